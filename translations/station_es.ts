<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AbreEstacao</name>
    <message>
        <source>.:: Advertência ::.</source>
        <translation>.:: Advertencia ::.</translation>
    </message>
    <message>
        <source>Data/hora do servidor é muito diferente do computador local.</source>
        <translation>La fecha/hora del servidor es muy diferente de la del ordenador local.</translation>
    </message>
</context>
<context>
    <name>PagedReport</name>
    <message>
        <source>Impresso em %1</source>
        <translation>Impreso el %1</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
</context>
<context>
    <name>dialogs::TF_PesquisaGlobal5Report</name>
    <message>
        <source>Coluna inexistente na pesquisa: %1</source>
        <translation>Columna inexistente en la búsqueda: %1</translation>
    </message>
</context>
<context>
    <name>dialogs::TF_Preview</name>
    <message>
        <source>Visualização</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Cerrar la ventana</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>Primeira página</source>
        <translation>Primera página</translation>
    </message>
    <message>
        <source>Página anterior</source>
        <translation>Página anterior</translation>
    </message>
    <message>
        <source>Próxima página</source>
        <translation>Página siguiente</translation>
    </message>
    <message>
        <source>Última página</source>
        <translation>Última página</translation>
    </message>
    <message>
        <source>Paginação</source>
        <translation>Paginación</translation>
    </message>
    <message>
        <source>Ir para a página ...</source>
        <translation>Ir a la página ...</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Largura da Página</source>
        <translation>Ancho de página</translation>
    </message>
    <message>
        <source>Página Inteira</source>
        <translation>Página entera</translation>
    </message>
    <message>
        <source>Tamanho Normal</source>
        <translation>Tamaño normal</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>Imprime</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Ir para página ...</source>
        <translation>Ir a la página ...</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
    <message>
        <source>Não foi possível imprimir o relatório.</source>
        <translation>No fue posible imprimir el informe.</translation>
    </message>
</context>
<context>
    <name>dialogs::TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Clave</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Especie</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Inconsistencias Contables</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>Total: %1</source>
        <translation>Total: %1</translation>
    </message>
    <message>
        <source>Relação Inconsistências Contabilização</source>
        <translation>Relación de Inconsistencias de Contabilización</translation>
    </message>
    <message>
        <source>Empresa:</source>
        <translation>Empresa:</translation>
    </message>
    <message>
        <source>Período:</source>
        <translation>Período:</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Emisión:</translation>
    </message>
    <message>
        <source>Pag.:</source>
        <translation>Pág.:</translation>
    </message>
</context>
<context>
    <name>dialogs::TPesquisaBase</name>
    <message>
        <source>Iniciado</source>
        <translation>Iniciado</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Finalizado</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Conteniendo</translation>
    </message>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancela</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Iniciado por</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Finalizado por</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Activos</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactivos</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Seleccionar Todos</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Desmarcar Todos</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invertir Selección</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancela</translation>
    </message>
    <message>
        <source>Coluna inexistente na pesquisa: %1</source>
        <translation>Columna inexistente en la búsqueda: %1</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>¡Informe una de las situaciones, &quot;Activo&quot; o &quot;Inactivo&quot;!</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>¡Error en el filtro!</translation>
    </message>
</context>
<context>
    <name>labels</name>
    <message>
        <source>Impressora sem papel</source>
        <translation>Impresora sin papel</translation>
    </message>
    <message>
        <source>Cabeça da impressora aberta</source>
        <translation>Cabezal de la impresora abierto</translation>
    </message>
    <message>
        <source>Impressora sem fita</source>
        <translation>Impresora sin cinta</translation>
    </message>
    <message>
        <source>Impressora em pausa</source>
        <translation>Impresora en pausa</translation>
    </message>
    <message>
        <source>%1 - etiqueta não enviada para a porta %2</source>
        <translation>%1 - etiqueta no enviada al puerto %2</translation>
    </message>
    <message>
        <source>Rastreabilidade Ativada para esta OP!<byte value="xd"/><byte value="xd"/>Quantidade de Peças informada (%1) ultrapassou a quantidade restante possível(%2) em Relação a Matéria Prima que Entrou na Produção!</source>
        <translation>¡Trazabilidad Activada para esta OP!<byte value="xd"/><byte value="xd"/>¡La Cantidad de Piezas informada (%1) superó la cantidad restante posible(%2) en Relación a la Materia Prima que Entró en la Producción!</translation>
    </message>
    <message>
        <source>É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código =&gt; %1</source>
        <translation>¡Es necesario parametrizar el Código de Fábrica en el Registro de Líneas de Producción! Línea código =&gt; %1</translation>
    </message>
    <message>
        <source>Ordem de Produção não informada!<byte value="xd"/>É necessário Informar!</source>
        <translation>¡Orden de Producción no informada!<byte value="xd"/>¡Es necesario Informarla!</translation>
    </message>
    <message>
        <source>Informe o Lote!</source>
        <translation>¡Informe el Lote!</translation>
    </message>
    <message>
        <source>Informe o Produto!</source>
        <translation>¡Informe el Producto!</translation>
    </message>
    <message>
        <source>Informe a Quantidade de Peças!</source>
        <translation>¡Informe la Cantidad de Piezas!</translation>
    </message>
    <message>
        <source>Tara inválida, não pode ser negativa!</source>
        <translation>¡Tara inválida, no puede ser negativa!</translation>
    </message>
    <message>
        <source>Peso inválido!<byte value="xd"/>Peso 0(zerado)!</source>
        <translation>¡Peso inválido!<byte value="xd"/>¡Peso 0(en cero)!</translation>
    </message>
    <message>
        <source>Quantidade inferior à quantidade mínima exigida para cada caixa!<byte value="xd"/>( Mínimo: %1 )</source>
        <translation>¡Cantidad inferior a la cantidad mínima exigida para cada caja!<byte value="xd"/>( Mínimo: %1 )</translation>
    </message>
    <message>
        <source>Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: %1 )</source>
        <translation>¡Cantidad superior a la cantidad máxima permitida para cada caja! ( Máximo: %1 )</translation>
    </message>
    <message>
        <source>Item em Pausa!</source>
        <translation>¡Ítem en Pausa!</translation>
    </message>
    <message>
        <source>Item já concluído!</source>
        <translation>¡Ítem ya concluido!</translation>
    </message>
    <message>
        <source>Operação não permitida! Já existe lançamento de produção manual para este produto %1 e OP %2 !</source>
        <translation>¡Operación no permitida! ¡Ya existe un registro de producción manual para este producto %1 y OP %2!</translation>
    </message>
    <message>
        <source>Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!</source>
        <translation>¡El peso del retorno de Materia Prima superó el ítem programado en la OP!</translation>
    </message>
    <message>
        <source>Idioma não cadastrado para o produto selecionado!</source>
        <translation>¡Idioma no registrado para el producto seleccionado!</translation>
    </message>
    <message>
        <source>Peso inválido!<byte value="xd"/>Deve estar entre %1 e %2</source>
        <translation>¡Peso inválido!<byte value="xd"/>Debe estar entre %1 y %2</translation>
    </message>
    <message>
        <source>Data de Produção(%1) inválida!!<byte value="xd"/>A maior data possível setada nos parâmetros de Materiais (parâmetro &quot;Dias Futuro Estoque&quot;) é %2.<byte value="xd"/>Altere o parâmetro ou modifique a data de produção na Ordem de Produção.</source>
        <translation>¡¡Fecha de Producción(%1) inválida!!<byte value="xd"/>La mayor fecha posible definida en los parámetros de Materiales (parámetro &quot;Días Futuro Stock&quot;) es %2.<byte value="xd"/>Cambie el parámetro o modifique la fecha de producción en la Orden de Producción.</translation>
    </message>
    <message>
        <source>Data de Validade(%1) inválida!!</source>
        <translation>¡¡Fecha de Vencimiento(%1) inválida!!</translation>
    </message>
    <message>
        <source>Ordem de Produção não Iniciada pelo Controle de Produção!</source>
        <translation>¡Orden de Producción no Iniciada por el Control de Producción!</translation>
    </message>
    <message>
        <source>Rendimento ativado!!!<byte value="xd"/>Produto %1 não possui &quot;parâmetro de rendimento&quot; cadastrado.<byte value="xd"/>Processo abortado!</source>
        <translation>¡¡¡Rendimiento activado!!!<byte value="xd"/>El producto %1 no tiene &quot;parámetro de rendimiento&quot; registrado.<byte value="xd"/>¡Proceso abortado!</translation>
    </message>
    <message>
        <source>Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: %1 Kg, Quantidade Produzida %2 Kg. Ordem de Recebimento %3 de %4 ID. Rastreio: %5</source>
        <translation>¡Atención! ¡Saldo a producir insuficiente! Cantidad recibida: %1 Kg, Cantidad Producida %2 Kg. Orden de Recepción %3 del %4 ID. Rastreo: %5</translation>
    </message>
    <message>
        <source>Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que exista ao menos %1Kg lançados na Entrada da Produção !</source>
        <translation>¡Atención! No hay saldo para realizar el Retorno de Stock. Para esta operación es necesario que existan al menos %1Kg registrados en la Entrada de la Producción.</translation>
    </message>
    <message>
        <source>Problemas ao abrir conexão com a porta %1 da impressora !</source>
        <translation>¡Problemas al abrir la conexión con el puerto %1 de la impresora!</translation>
    </message>
    <message>
        <source>Etiqueta guardada ilegível: %1</source>
        <translation>Etiqueta guardada ilegible: %1</translation>
    </message>
</context>
<context>
    <name>labels::TExecucaoEtiqueta</name>
    <message>
        <source>Problemas ao gerar Etiqueta Testeira! <byte value="xd"/></source>
        <translation>¡Problemas al generar la Etiqueta de Caja! <byte value="xd"/></translation>
    </message>
    <message>
        <source>O número de caixa %1 pertence a mais de uma caixa</source>
        <translation>El número de caja %1 pertenece a más de una caja</translation>
    </message>
    <message>
        <source>Verifique a existência do Layout Informado(%1)!</source>
        <translation>¡Verifique la existencia del Diseño Informado(%1)!</translation>
    </message>
    <message>
        <source>O Layout Informado(%1) encontra-se inativo! Por favor, verifique!</source>
        <translation>¡El Diseño Informado(%1) está inactivo! ¡Por favor, verifique!</translation>
    </message>
    <message>
        <source>Não foi possível criar a pasta dos arquivos de impressão!</source>
        <translation>¡No fue posible crear la carpeta de los archivos de impresión!</translation>
    </message>
    <message>
        <source>Não foi possível criar o arquivo de impressão &quot;%1&quot;!</source>
        <translation>¡No fue posible crear el archivo de impresión &quot;%1&quot;!</translation>
    </message>
    <message>
        <source>Etiqueta não impressa, faça a pesagem novamente.Layout (%1) ! Parametros: </source>
        <translation>Etiqueta no impresa, pese la caja nuevamente.Diseño (%1) ! Parámetros: </translation>
    </message>
    <message>
        <source>Total parametros: %1</source>
        <translation>Total parámetros: %1</translation>
    </message>
    <message>
        <source>Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !<byte value="xd"/>%1 - %2!<byte value="xd"/><byte value="xd"/>%3</source>
        <translation>Error al Imprimir la Etiqueta. ¡Verifique el Diseño de Impresión !<byte value="xd"/>%1 - %2!<byte value="xd"/><byte value="xd"/>%3</translation>
    </message>
    <message>
        <source>Problemas ao acessar o arquivo de impressão &quot;%1&quot;!</source>
        <translation>¡Problemas al acceder al archivo de impresión &quot;%1&quot;!</translation>
    </message>
    <message>
        <source>Problemas ao ler o arquivo de impressão &quot;%1&quot;!</source>
        <translation>¡Problemas al leer el archivo de impresión &quot;%1&quot;!</translation>
    </message>
    <message>
        <source>Problemas ao abrir a porta %1 da impressora !</source>
        <translation>¡Problemas al abrir el puerto %1 de la impresora!</translation>
    </message>
    <message>
        <source>Problemas ao enviar dados para a impressora !</source>
        <translation>¡Problemas al enviar datos a la impresora!</translation>
    </message>
    <message>
        <source>Problemas ao fechar a conexão com a impressora !</source>
        <translation>¡Problemas al cerrar la conexión con la impresora!</translation>
    </message>
    <message>
        <source>Problemas ao abrir conexão com a porta %1 da impressora !</source>
        <translation>¡Problemas al abrir la conexión con el puerto %1 de la impresora!</translation>
    </message>
    <message>
        <source>Impressora Padrão não localizada !<byte value="xd"/>Caso não exista impressora Padrão Instale uma ou use impressão diretamente para porta da Impressora selecionando por exemplo a porta &quot;LPT1&quot;!</source>
        <translation>¡Impresora Predeterminada no encontrada!<byte value="xd"/>Si no existe una impresora Predeterminada instale una o use la impresión directa al puerto de la Impresora seleccionando por ejemplo el puerto &quot;LPT1&quot;!</translation>
    </message>
    <message>
        <source>Problemas ao adicionar a impressão na fila de Impressão!<byte value="xd"/><byte value="xd"/>Código Técnico do Erro =&gt; %1</source>
        <translation>¡Problemas al agregar la impresión a la cola de Impresión!<byte value="xd"/><byte value="xd"/>Código Técnico del Error =&gt; %1</translation>
    </message>
    <message>
        <source>Problemas ao transferir dados da impressão para fila de Impressão!<byte value="xd"/><byte value="xd"/>Código Técnico do Erro =&gt; %1</source>
        <translation>¡Problemas al transferir los datos de la impresión a la cola de Impresión!<byte value="xd"/><byte value="xd"/>Código Técnico del Error =&gt; %1</translation>
    </message>
    <message>
        <source>Problemas ao escalonar impressão na fila de Impressão!<byte value="xd"/><byte value="xd"/>Código Técnico do Erro =&gt; %1</source>
        <translation>¡Problemas al programar la impresión en la cola de Impresión!<byte value="xd"/><byte value="xd"/>Código Técnico del Error =&gt; %1</translation>
    </message>
</context>
<context>
    <name>labels::TParametrosEtiquetaList</name>
    <message>
        <source>Layout Etiqueta (%1) não localizado. Por favor verifique.</source>
        <translation>Diseño de Etiqueta (%1) no encontrado. Por favor verifique.</translation>
    </message>
    <message>
        <source>O campo Comando SQL do Layout Etiqueta (%1) está vazio. Por favor verifique.</source>
        <translation>El campo Comando SQL del Diseño de Etiqueta (%1) está vacío. Por favor verifique.</translation>
    </message>
    <message>
        <source>O campo Código ZPL 203 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique.</source>
        <translation>El campo Código ZPL 203 dpi del Diseño de Etiqueta (%1) está vacío. Por favor verifique.</translation>
    </message>
    <message>
        <source>O campo Código ZPL 300 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique.</source>
        <translation>El campo Código ZPL 300 dpi del Diseño de Etiqueta (%1) está vacío. Por favor verifique.</translation>
    </message>
    <message>
        <source>O campo Código ZPL 600 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique.</source>
        <translation>El campo Código ZPL 600 dpi del Diseño de Etiqueta (%1) está vacío. Por favor verifique.</translation>
    </message>
    <message>
        <source>Parâmetro (%1) informado no SQL do Layout de Etiqueta (%2) não previsto na Rotina de Impressão</source>
        <translation>Parámetro (%1) informado en el SQL del Diseño de Etiqueta (%2) no previsto en la Rutina de Impresión</translation>
    </message>
    <message>
        <source>Atenção Problemas no parâmetro %1 com valor %2 e tipo de dados %3</source>
        <translation>Atención Problemas en el parámetro %1 con valor %2 y tipo de datos %3</translation>
    </message>
</context>
<context>
    <name>peripherals</name>
    <message>
        <source>.:: Advertência ::.</source>
        <translation>.:: Advertencia ::.</translation>
    </message>
    <message>
        <source>Porta de Comunicação parametrizada &quot;%1&quot; não existe ou está indisponível.</source>
        <translation>El puerto de comunicación configurado &quot;%1&quot; no existe o no está disponible.</translation>
    </message>
    <message>
        <source>Porta TCP inválida.</source>
        <translation>Puerto TCP inválido.</translation>
    </message>
    <message>
        <source>Não foi possível abrir a porta de comunicação &quot;%1:%2<byte value="xd"/>%3</source>
        <translation>No fue posible abrir el puerto de comunicación &quot;%1:%2<byte value="xd"/>%3</translation>
    </message>
    <message>
        <source>Dispositivo desconhecido.<byte value="xd"/>Entre em contato com o suporte técnico!</source>
        <translation>Dispositivo desconocido.<byte value="xd"/>¡Póngase en contacto con el soporte técnico!</translation>
    </message>
    <message>
        <source>Aviso</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na Estação de Trabalho!!</source>
        <translation>¡Atención! ¡Balanza no encontrada! ¡¡Verifique que la balanza esté encendida y conectada a la estación de trabajo!!</translation>
    </message>
    <message>
        <source>Endereço não encontrado.</source>
        <translation>Dirección no encontrada.</translation>
    </message>
</context>
<context>
    <name>shell::TF_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copiar información técnica</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>shell::TF_Global_Form5</name>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insertar un título&gt;</translation>
    </message>
</context>
<context>
    <name>shell::TF_MensagemPadrao</name>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>&amp;Sim</source>
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;Não</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>shell::TF_Single_Form5</name>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Cerrar la pantalla</translation>
    </message>
</context>
<context>
    <name>station</name>
    <message>
        <source>Aguardando impressão</source>
        <translation>Esperando impresión</translation>
    </message>
    <message>
        <source>Etiqueta não impressa</source>
        <translation>Etiqueta no impresa</translation>
    </message>
</context>
<context>
    <name>station::TAquisicaoEquipamentos</name>
    <message>
        <source>Aviso</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.</source>
        <translation>¡ATENCIÓN! No hay balanzas configuradas. Por favor verifique.</translation>
    </message>
    <message>
        <source>ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique.</source>
        <translation>¡ATENCIÓN! Terminal sin puerto serie configurado. Por favor verifique.</translation>
    </message>
    <message>
        <source>Porta TCP inválida.</source>
        <translation>Puerto TCP inválido.</translation>
    </message>
    <message>
        <source>Não foi possível abrir a porta de comunicação</source>
        <translation>No fue posible abrir el puerto de comunicación</translation>
    </message>
</context>
<context>
    <name>station::TF_ProducaoAutomatizada</name>
    <message>
        <source>Produção Automática - Asuan</source>
        <translation>Producción Automática - Asuan</translation>
    </message>
    <message>
        <source>Parado</source>
        <translation>Parado</translation>
    </message>
    <message>
        <source>Reinício recusado - nova tentativa em %1 s</source>
        <translation>Reinicio rechazado - nuevo intento en %1 s</translation>
    </message>
    <message>
        <source>Produção Automática - Conexão Balança/Leitor Serial</source>
        <translation>Producción Automática - Conexión Balanza/Lector Serie</translation>
    </message>
    <message>
        <source>Linha de Produção</source>
        <translation>Línea de Producción</translation>
    </message>
    <message>
        <source>Data de Produção</source>
        <translation>Fecha de Producción</translation>
    </message>
    <message>
        <source>Estação de Trabalho</source>
        <translation>Estación de Trabajo</translation>
    </message>
    <message>
        <source>Atualiza Informações</source>
        <translation>Actualiza Informaciones</translation>
    </message>
    <message>
        <source>Tabela de Erros PLC/ERP</source>
        <translation>Tabla de Errores PLC/ERP</translation>
    </message>
    <message>
        <source>Legendas:</source>
        <translation>Leyendas:</translation>
    </message>
    <message>
        <source>Erros gerais</source>
        <translation>Errores generales</translation>
    </message>
    <message>
        <source>Caixa já utilizada</source>
        <translation>Caja ya utilizada</translation>
    </message>
    <message>
        <source>Monitorar</source>
        <translation>Monitorear</translation>
    </message>
    <message>
        <source>Iniciar</source>
        <translation>Iniciar</translation>
    </message>
    <message>
        <source>Parar</source>
        <translation>Parar</translation>
    </message>
    <message>
        <source>Aguardando iniciar o processo...</source>
        <translation>Esperando iniciar el proceso...</translation>
    </message>
    <message>
        <source>Aguardando a pesagem...</source>
        <translation>Esperando el pesaje...</translation>
    </message>
    <message>
        <source>Tabela de Erros do PLC / ERP</source>
        <translation>Tabla de Errores del PLC / ERP</translation>
    </message>
    <message>
        <source>Código DataMatrix</source>
        <translation>Código DataMatrix</translation>
    </message>
    <message>
        <source>Descrição do Erro</source>
        <translation>Descripción del Error</translation>
    </message>
    <message>
        <source>Etiqueta não impressa</source>
        <translation>Etiqueta no impresa</translation>
    </message>
    <message>
        <source>Número da caixa</source>
        <translation>Número de la caja</translation>
    </message>
    <message>
        <source>Reimprimir pendentes</source>
        <translation>Reimprimir pendientes</translation>
    </message>
    <message>
        <source>Reimprimir pendentes (%1)</source>
        <translation>Reimprimir pendientes (%1)</translation>
    </message>
    <message>
        <source>Etiquetas pendentes reimpressas: %1</source>
        <translation>Etiquetas pendientes reimpresas: %1</translation>
    </message>
    <message>
        <source>Etiquetas pendentes reimpressas: %1; continuam pendentes: %2 (%3)</source>
        <translation>Etiquetas pendientes reimpresas: %1; siguen pendientes: %2 (%3)</translation>
    </message>
    <message>
        <source>Reimprimir etiqueta</source>
        <translation>Reimprimir etiqueta</translation>
    </message>
    <message>
        <source>Etiquetas pendentes: %1</source>
        <translation>Etiquetas pendientes: %1</translation>
    </message>
    <message>
        <source>Informe o número da caixa</source>
        <translation>Informe el número de la caja</translation>
    </message>
    <message>
        <source>A caixa %1 não tem etiqueta pendente</source>
        <translation>La caja %1 no tiene etiqueta pendiente</translation>
    </message>
    <message>
        <source>Reimprimindo a etiqueta da caixa %1...</source>
        <translation>Reimprimiendo la etiqueta de la caja %1...</translation>
    </message>
    <message>
        <source>Etiqueta da caixa %1 reimpressa</source>
        <translation>Etiqueta de la caja %1 reimpresa</translation>
    </message>
    <message>
        <source>Etiqueta da caixa %1 não impressa: %2</source>
        <translation>Etiqueta de la caja %1 no impresa: %2</translation>
    </message>
    <message>
        <source>A etiqueta da caixa %1 já está sendo impressa</source>
        <translation>La etiqueta de la caja %1 ya se está imprimiendo</translation>
    </message>
    <message>
        <source>Resultado da reimpressão da caixa %1 não registrado: %2</source>
        <translation>Resultado de la reimpresión de la caja %1 no registrado: %2</translation>
    </message>
</context>
<context>
    <name>station::TMainTableModel</name>
    <message>
        <source>Registro</source>
        <translation>Registro</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Serial</translation>
    </message>
    <message>
        <source>Produto</source>
        <translation>Producto</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Peso Bruto</source>
        <translation>Peso Bruto</translation>
    </message>
    <message>
        <source>Tara</source>
        <translation>Tara</translation>
    </message>
    <message>
        <source>Peso Liquido</source>
        <translation>Peso Neto</translation>
    </message>
    <message>
        <source>Qtd</source>
        <translation>Cant</translation>
    </message>
    <message>
        <source>OP</source>
        <translation>OP</translation>
    </message>
    <message>
        <source>Número</source>
        <translation>Número</translation>
    </message>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Etiqueta pendente</source>
        <translation>Etiqueta pendiente</translation>
    </message>
</context>
<context>
    <name>station::TThreadLeitura</name>
    <message>
        <source>ERP Disponível - Aguardando Retorno Server Aplipack...</source>
        <translation>ERP Disponible - Esperando Respuesta Server Aplipack...</translation>
    </message>
    <message>
        <source>ERP Disponível - Aguardando Retorno...</source>
        <translation>ERP Disponible - Esperando Respuesta...</translation>
    </message>
    <message>
        <source>ERP Disponível - Aguardando...</source>
        <translation>ERP Disponible - Esperando...</translation>
    </message>
    <message>
        <source>Executando Processo...</source>
        <translation>Ejecutando Proceso...</translation>
    </message>
    <message>
        <source>Processando Retorno...</source>
        <translation>Procesando Respuesta...</translation>
    </message>
    <message>
        <source>Lendo Peso...</source>
        <translation>Leyendo Peso...</translation>
    </message>
    <message>
        <source>Banco de dados indisponível - aguardando (tentativa %1)...</source>
        <translation>Base de datos no disponible - esperando (intento %1)...</translation>
    </message>
</context>
</TS>
