<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AbreEstacao</name>
    <message>
        <source>.:: Advertência ::.</source>
        <translation>.:: Warning ::.</translation>
    </message>
    <message>
        <source>Data/hora do servidor é muito diferente do computador local.</source>
        <translation>The server&apos;s date/time is very different from this computer&apos;s.</translation>
    </message>
</context>
<context>
    <name>PagedReport</name>
    <message>
        <source>Impresso em %1</source>
        <translation>Printed on %1</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Page %1 of %2</translation>
    </message>
</context>
<context>
    <name>dialogs::TF_PesquisaGlobal5Report</name>
    <message>
        <source>Coluna inexistente na pesquisa: %1</source>
        <translation>Column not in the search: %1</translation>
    </message>
</context>
<context>
    <name>dialogs::TF_Preview</name>
    <message>
        <source>Visualização</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>Primeira página</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>Página anterior</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>Próxima página</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>Última página</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>Paginação</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>Ir para a página ...</source>
        <translation>Go to page ...</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Largura da Página</source>
        <translation>Page Width</translation>
    </message>
    <message>
        <source>Página Inteira</source>
        <translation>Whole Page</translation>
    </message>
    <message>
        <source>Tamanho Normal</source>
        <translation>Normal Size</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>Imprime</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Ir para página ...</source>
        <translation>Go to page ...</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Não foi possível imprimir o relatório.</source>
        <translation>The report could not be printed.</translation>
    </message>
</context>
<context>
    <name>dialogs::TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Accounting Inconsistencies</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>Total: %1</source>
        <translation>Total: %1</translation>
    </message>
    <message>
        <source>Relação Inconsistências Contabilização</source>
        <translation>Accounting Posting Inconsistencies</translation>
    </message>
    <message>
        <source>Empresa:</source>
        <translation>Company:</translation>
    </message>
    <message>
        <source>Período:</source>
        <translation>Period:</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Issued:</translation>
    </message>
    <message>
        <source>Pag.:</source>
        <translation>Page:</translation>
    </message>
</context>
<context>
    <name>dialogs::TPesquisaBase</name>
    <message>
        <source>Iniciado</source>
        <translation>Starting</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Ending</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Containing</translation>
    </message>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Starting with</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Ending with</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Upper case</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>&amp;Lower case</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Exact</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Clear All</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invert Selection</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Coluna inexistente na pesquisa: %1</source>
        <translation>Column not in the search: %1</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>Choose one of the states, &quot;Active&quot; or &quot;Inactive&quot;!</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>Filter error!</translation>
    </message>
</context>
<context>
    <name>labels</name>
    <message>
        <source>Impressora sem papel</source>
        <translation>Printer out of paper</translation>
    </message>
    <message>
        <source>Cabeça da impressora aberta</source>
        <translation>Printer head open</translation>
    </message>
    <message>
        <source>Impressora sem fita</source>
        <translation>Printer out of ribbon</translation>
    </message>
    <message>
        <source>Impressora em pausa</source>
        <translation>Printer paused</translation>
    </message>
    <message>
        <source>%1 - etiqueta não enviada para a porta %2</source>
        <translation>%1 - label not sent to port %2</translation>
    </message>
    <message>
        <source>Rastreabilidade Ativada para esta OP!<byte value="xd"/><byte value="xd"/>Quantidade de Peças informada (%1) ultrapassou a quantidade restante possível(%2) em Relação a Matéria Prima que Entrou na Produção!</source>
        <translation>Traceability Enabled for this PO!<byte value="xd"/><byte value="xd"/>The Piece Quantity given (%1) exceeded the remaining possible quantity(%2) in Relation to the Raw Material that Entered Production!</translation>
    </message>
    <message>
        <source>É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código =&gt; %1</source>
        <translation>The Factory Code must be set in the Production Lines Register! Line code =&gt; %1</translation>
    </message>
    <message>
        <source>Ordem de Produção não informada!<byte value="xd"/>É necessário Informar!</source>
        <translation>Production Order not given!<byte value="xd"/>It must be Given!</translation>
    </message>
    <message>
        <source>Informe o Lote!</source>
        <translation>Give the Lot!</translation>
    </message>
    <message>
        <source>Informe o Produto!</source>
        <translation>Give the Product!</translation>
    </message>
    <message>
        <source>Informe a Quantidade de Peças!</source>
        <translation>Give the Piece Quantity!</translation>
    </message>
    <message>
        <source>Tara inválida, não pode ser negativa!</source>
        <translation>Invalid tare, it cannot be negative!</translation>
    </message>
    <message>
        <source>Peso inválido!<byte value="xd"/>Peso 0(zerado)!</source>
        <translation>Invalid weight!<byte value="xd"/>Weight 0(zero)!</translation>
    </message>
    <message>
        <source>Quantidade inferior à quantidade mínima exigida para cada caixa!<byte value="xd"/>( Mínimo: %1 )</source>
        <translation>Quantity below the minimum quantity required for each box!<byte value="xd"/>( Minimum: %1 )</translation>
    </message>
    <message>
        <source>Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: %1 )</source>
        <translation>Quantity above the maximum quantity allowed for each box! ( Maximum: %1 )</translation>
    </message>
    <message>
        <source>Item em Pausa!</source>
        <translation>Item Paused!</translation>
    </message>
    <message>
        <source>Item já concluído!</source>
        <translation>Item already concluded!</translation>
    </message>
    <message>
        <source>Operação não permitida! Já existe lançamento de produção manual para este produto %1 e OP %2 !</source>
        <translation>Operation not allowed! A manual production entry already exists for this product %1 and PO %2!</translation>
    </message>
    <message>
        <source>Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!</source>
        <translation>The Raw-Material return weight exceeded the item planned in the PO!</translation>
    </message>
    <message>
        <source>Idioma não cadastrado para o produto selecionado!</source>
        <translation>Language not registered for the selected product!</translation>
    </message>
    <message>
        <source>Peso inválido!<byte value="xd"/>Deve estar entre %1 e %2</source>
        <translation>Invalid weight!<byte value="xd"/>It must be between %1 and %2</translation>
    </message>
    <message>
        <source>Data de Produção(%1) inválida!!<byte value="xd"/>A maior data possível setada nos parâmetros de Materiais (parâmetro &quot;Dias Futuro Estoque&quot;) é %2.<byte value="xd"/>Altere o parâmetro ou modifique a data de produção na Ordem de Produção.</source>
        <translation>Invalid Production Date(%1)!!<byte value="xd"/>The latest date allowed by the Materials parameters (parameter &quot;Future Stock Days&quot;) is %2.<byte value="xd"/>Change the parameter or the production date in the Production Order.</translation>
    </message>
    <message>
        <source>Data de Validade(%1) inválida!!</source>
        <translation>Invalid Expiry Date(%1)!!</translation>
    </message>
    <message>
        <source>Ordem de Produção não Iniciada pelo Controle de Produção!</source>
        <translation>Production Order not Started by Production Control!</translation>
    </message>
    <message>
        <source>Rendimento ativado!!!<byte value="xd"/>Produto %1 não possui &quot;parâmetro de rendimento&quot; cadastrado.<byte value="xd"/>Processo abortado!</source>
        <translation>Yield enabled!!!<byte value="xd"/>Product %1 has no &quot;yield parameter&quot; registered.<byte value="xd"/>Process aborted!</translation>
    </message>
    <message>
        <source>Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: %1 Kg, Quantidade Produzida %2 Kg. Ordem de Recebimento %3 de %4 ID. Rastreio: %5</source>
        <translation>Attention! Not enough balance left to produce! Quantity received: %1 Kg, Quantity Produced %2 Kg. Receiving Order %3 of %4 Trace ID: %5</translation>
    </message>
    <message>
        <source>Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que exista ao menos %1Kg lançados na Entrada da Produção !</source>
        <translation>Attention! There is no balance for the Stock Return. This operation needs at least %1Kg entered in the Production Input!</translation>
    </message>
    <message>
        <source>Problemas ao abrir conexão com a porta %1 da impressora !</source>
        <translation>Problems opening the connection to printer port %1!</translation>
    </message>
    <message>
        <source>Etiqueta guardada ilegível: %1</source>
        <translation>Stored label unreadable: %1</translation>
    </message>
</context>
<context>
    <name>labels::TExecucaoEtiqueta</name>
    <message>
        <source>Problemas ao gerar Etiqueta Testeira! <byte value="xd"/></source>
        <translation>Problems generating the box label! <byte value="xd"/></translation>
    </message>
    <message>
        <source>O número de caixa %1 pertence a mais de uma caixa</source>
        <translation>Box number %1 belongs to more than one box</translation>
    </message>
    <message>
        <source>Verifique a existência do Layout Informado(%1)!</source>
        <translation>Check that the given layout (%1) exists!</translation>
    </message>
    <message>
        <source>O Layout Informado(%1) encontra-se inativo! Por favor, verifique!</source>
        <translation>The given layout (%1) is inactive! Please check!</translation>
    </message>
    <message>
        <source>Não foi possível criar a pasta dos arquivos de impressão!</source>
        <translation>Could not create the folder of the print files!</translation>
    </message>
    <message>
        <source>Não foi possível criar o arquivo de impressão &quot;%1&quot;!</source>
        <translation>Could not create the print file &quot;%1&quot;!</translation>
    </message>
    <message>
        <source>Etiqueta não impressa, faça a pesagem novamente.Layout (%1) ! Parametros: </source>
        <translation>Label not printed, weigh the box again.Layout (%1) ! Parameters: </translation>
    </message>
    <message>
        <source>Total parametros: %1</source>
        <translation>Total parameters: %1</translation>
    </message>
    <message>
        <source>Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !<byte value="xd"/>%1 - %2!<byte value="xd"/><byte value="xd"/>%3</source>
        <translation>Error printing the label. Check the print layout !<byte value="xd"/>%1 - %2!<byte value="xd"/><byte value="xd"/>%3</translation>
    </message>
    <message>
        <source>Problemas ao acessar o arquivo de impressão &quot;%1&quot;!</source>
        <translation>Problems accessing the print file &quot;%1&quot;!</translation>
    </message>
    <message>
        <source>Problemas ao ler o arquivo de impressão &quot;%1&quot;!</source>
        <translation>Problems reading the print file &quot;%1&quot;!</translation>
    </message>
    <message>
        <source>Problemas ao abrir a porta %1 da impressora !</source>
        <translation>Problems opening printer port %1!</translation>
    </message>
    <message>
        <source>Problemas ao enviar dados para a impressora !</source>
        <translation>Problems sending data to the printer!</translation>
    </message>
    <message>
        <source>Problemas ao fechar a conexão com a impressora !</source>
        <translation>Problems closing the connection to the printer!</translation>
    </message>
    <message>
        <source>Problemas ao abrir conexão com a porta %1 da impressora !</source>
        <translation>Problems opening the connection to printer port %1!</translation>
    </message>
    <message>
        <source>Impressora Padrão não localizada !<byte value="xd"/>Caso não exista impressora Padrão Instale uma ou use impressão diretamente para porta da Impressora selecionando por exemplo a porta &quot;LPT1&quot;!</source>
        <translation>Default printer not found!<byte value="xd"/>If there is no default printer, install one or print directly to the printer&apos;s port, choosing for example the port &quot;LPT1&quot;!</translation>
    </message>
    <message>
        <source>Problemas ao adicionar a impressão na fila de Impressão!<byte value="xd"/><byte value="xd"/>Código Técnico do Erro =&gt; %1</source>
        <translation>Problems adding the print job to the print queue!<byte value="xd"/><byte value="xd"/>Technical error code =&gt; %1</translation>
    </message>
    <message>
        <source>Problemas ao transferir dados da impressão para fila de Impressão!<byte value="xd"/><byte value="xd"/>Código Técnico do Erro =&gt; %1</source>
        <translation>Problems transferring the print data to the print queue!<byte value="xd"/><byte value="xd"/>Technical error code =&gt; %1</translation>
    </message>
    <message>
        <source>Problemas ao escalonar impressão na fila de Impressão!<byte value="xd"/><byte value="xd"/>Código Técnico do Erro =&gt; %1</source>
        <translation>Problems scheduling the print job in the print queue!<byte value="xd"/><byte value="xd"/>Technical error code =&gt; %1</translation>
    </message>
</context>
<context>
    <name>labels::TParametrosEtiquetaList</name>
    <message>
        <source>Layout Etiqueta (%1) não localizado. Por favor verifique.</source>
        <translation>Label layout (%1) not found. Please check.</translation>
    </message>
    <message>
        <source>O campo Comando SQL do Layout Etiqueta (%1) está vazio. Por favor verifique.</source>
        <translation>The SQL statement field of label layout (%1) is empty. Please check.</translation>
    </message>
    <message>
        <source>O campo Código ZPL 203 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique.</source>
        <translation>The ZPL code 203 dpi field of label layout (%1) is empty. Please check.</translation>
    </message>
    <message>
        <source>O campo Código ZPL 300 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique.</source>
        <translation>The ZPL code 300 dpi field of label layout (%1) is empty. Please check.</translation>
    </message>
    <message>
        <source>O campo Código ZPL 600 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique.</source>
        <translation>The ZPL code 600 dpi field of label layout (%1) is empty. Please check.</translation>
    </message>
    <message>
        <source>Parâmetro (%1) informado no SQL do Layout de Etiqueta (%2) não previsto na Rotina de Impressão</source>
        <translation>Parameter (%1) used in the SQL of label layout (%2) is not provided by the printing routine</translation>
    </message>
    <message>
        <source>Atenção Problemas no parâmetro %1 com valor %2 e tipo de dados %3</source>
        <translation>Attention: problems with parameter %1, value %2, data type %3</translation>
    </message>
</context>
<context>
    <name>peripherals</name>
    <message>
        <source>.:: Advertência ::.</source>
        <translation>.:: Warning ::.</translation>
    </message>
    <message>
        <source>Porta de Comunicação parametrizada &quot;%1&quot; não existe ou está indisponível.</source>
        <translation>The configured communication port &quot;%1&quot; does not exist or is unavailable.</translation>
    </message>
    <message>
        <source>Porta TCP inválida.</source>
        <translation>Invalid TCP port.</translation>
    </message>
    <message>
        <source>Não foi possível abrir a porta de comunicação &quot;%1:%2<byte value="xd"/>%3</source>
        <translation>Could not open the communication port &quot;%1:%2<byte value="xd"/>%3</translation>
    </message>
    <message>
        <source>Dispositivo desconhecido.<byte value="xd"/>Entre em contato com o suporte técnico!</source>
        <translation>Unknown device.<byte value="xd"/>Please contact technical support!</translation>
    </message>
    <message>
        <source>Aviso</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na Estação de Trabalho!!</source>
        <translation>Attention! Scale not found! Check that the scale is switched on and connected to the workstation!!</translation>
    </message>
    <message>
        <source>Endereço não encontrado.</source>
        <translation>Address not found.</translation>
    </message>
</context>
<context>
    <name>shell::TF_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copy technical information</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>shell::TF_Global_Form5</name>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insert a title&gt;</translation>
    </message>
</context>
<context>
    <name>shell::TF_MensagemPadrao</name>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Sim</source>
        <translation>&amp;Yes</translation>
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
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Close the screen</translation>
    </message>
</context>
<context>
    <name>station</name>
    <message>
        <source>Aguardando impressão</source>
        <translation>Waiting to be printed</translation>
    </message>
    <message>
        <source>Etiqueta não impressa</source>
        <translation>Label not printed</translation>
    </message>
</context>
<context>
    <name>station::TAquisicaoEquipamentos</name>
    <message>
        <source>Aviso</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.</source>
        <translation>ATTENTION! No scales are configured. Please check.</translation>
    </message>
    <message>
        <source>ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique.</source>
        <translation>ATTENTION! Workstation without a configured serial port. Please check.</translation>
    </message>
    <message>
        <source>Porta TCP inválida.</source>
        <translation>Invalid TCP port.</translation>
    </message>
    <message>
        <source>Não foi possível abrir a porta de comunicação</source>
        <translation>Could not open the communication port</translation>
    </message>
</context>
<context>
    <name>station::TF_ProducaoAutomatizada</name>
    <message>
        <source>Produção Automática - Asuan</source>
        <translation>Automated Production - Asuan</translation>
    </message>
    <message>
        <source>Parado</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>Reinício recusado - nova tentativa em %1 s</source>
        <translation>Restart refused - trying again in %1 s</translation>
    </message>
    <message>
        <source>Produção Automática - Conexão Balança/Leitor Serial</source>
        <translation>Automated Production - Scale/Serial Reader Connection</translation>
    </message>
    <message>
        <source>Linha de Produção</source>
        <translation>Production Line</translation>
    </message>
    <message>
        <source>Data de Produção</source>
        <translation>Production Date</translation>
    </message>
    <message>
        <source>Estação de Trabalho</source>
        <translation>Workstation</translation>
    </message>
    <message>
        <source>Atualiza Informações</source>
        <translation>Refresh Information</translation>
    </message>
    <message>
        <source>Tabela de Erros PLC/ERP</source>
        <translation>PLC/ERP Error Table</translation>
    </message>
    <message>
        <source>Legendas:</source>
        <translation>Legend:</translation>
    </message>
    <message>
        <source>Erros gerais</source>
        <translation>General errors</translation>
    </message>
    <message>
        <source>Caixa já utilizada</source>
        <translation>Box already used</translation>
    </message>
    <message>
        <source>Monitorar</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>Iniciar</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Parar</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Aguardando iniciar o processo...</source>
        <translation>Waiting to start the process...</translation>
    </message>
    <message>
        <source>Aguardando a pesagem...</source>
        <translation>Waiting for the weighing...</translation>
    </message>
    <message>
        <source>Tabela de Erros do PLC / ERP</source>
        <translation>PLC / ERP Error Table</translation>
    </message>
    <message>
        <source>Código DataMatrix</source>
        <translation>DataMatrix Code</translation>
    </message>
    <message>
        <source>Descrição do Erro</source>
        <translation>Error Description</translation>
    </message>
    <message>
        <source>Etiqueta não impressa</source>
        <translation>Label not printed</translation>
    </message>
    <message>
        <source>Número da caixa</source>
        <translation>Box number</translation>
    </message>
    <message>
        <source>Reimprimir pendentes</source>
        <translation>Reprint pending</translation>
    </message>
    <message>
        <source>Reimprimir pendentes (%1)</source>
        <translation>Reprint pending (%1)</translation>
    </message>
    <message>
        <source>Etiquetas pendentes reimpressas: %1</source>
        <translation>Pending labels reprinted: %1</translation>
    </message>
    <message>
        <source>Etiquetas pendentes reimpressas: %1; continuam pendentes: %2 (%3)</source>
        <translation>Pending labels reprinted: %1; still pending: %2 (%3)</translation>
    </message>
    <message>
        <source>Reimprimir etiqueta</source>
        <translation>Reprint label</translation>
    </message>
    <message>
        <source>Etiquetas pendentes: %1</source>
        <translation>Pending labels: %1</translation>
    </message>
    <message>
        <source>Informe o número da caixa</source>
        <translation>Enter the box number</translation>
    </message>
    <message>
        <source>A caixa %1 não tem etiqueta pendente</source>
        <translation>Box %1 has no pending label</translation>
    </message>
    <message>
        <source>Reimprimindo a etiqueta da caixa %1...</source>
        <translation>Reprinting the label of box %1...</translation>
    </message>
    <message>
        <source>Etiqueta da caixa %1 reimpressa</source>
        <translation>Label of box %1 reprinted</translation>
    </message>
    <message>
        <source>Etiqueta da caixa %1 não impressa: %2</source>
        <translation>Label of box %1 not printed: %2</translation>
    </message>
    <message>
        <source>A etiqueta da caixa %1 já está sendo impressa</source>
        <translation>The label of box %1 is already being printed</translation>
    </message>
    <message>
        <source>Resultado da reimpressão da caixa %1 não registrado: %2</source>
        <translation>Outcome of the reprint of box %1 not recorded: %2</translation>
    </message>
</context>
<context>
    <name>station::TMainTableModel</name>
    <message>
        <source>Registro</source>
        <translation>Recorded</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Serial</translation>
    </message>
    <message>
        <source>Produto</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Peso Bruto</source>
        <translation>Gross Weight</translation>
    </message>
    <message>
        <source>Tara</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>Peso Liquido</source>
        <translation>Net Weight</translation>
    </message>
    <message>
        <source>Qtd</source>
        <translation>Qty</translation>
    </message>
    <message>
        <source>OP</source>
        <translation>PO</translation>
    </message>
    <message>
        <source>Número</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Etiqueta pendente</source>
        <translation>Pending label</translation>
    </message>
</context>
<context>
    <name>station::TThreadLeitura</name>
    <message>
        <source>ERP Disponível - Aguardando Retorno Server Aplipack...</source>
        <translation>ERP Available - Waiting for the Aplipack Server...</translation>
    </message>
    <message>
        <source>ERP Disponível - Aguardando Retorno...</source>
        <translation>ERP Available - Waiting for a Reply...</translation>
    </message>
    <message>
        <source>ERP Disponível - Aguardando...</source>
        <translation>ERP Available - Waiting...</translation>
    </message>
    <message>
        <source>Executando Processo...</source>
        <translation>Running the Process...</translation>
    </message>
    <message>
        <source>Processando Retorno...</source>
        <translation>Processing the Reply...</translation>
    </message>
    <message>
        <source>Lendo Peso...</source>
        <translation>Reading the Weight...</translation>
    </message>
    <message>
        <source>Banco de dados indisponível - aguardando (tentativa %1)...</source>
        <translation>Database unavailable - waiting (attempt %1)...</translation>
    </message>
</context>
</TS>
