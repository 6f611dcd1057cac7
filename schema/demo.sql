-- Demo plant of the automated production station.
--
-- INSERT statements in the dialect of plant.sql (schema-qualified names). Load them once, into a
-- plant database just created from plant.sql: the loading tool checks that the database is empty.
-- Dates are relative to the day of loading (trunc(sysdate) is today at midnight), the workstation
-- is the bound parameter :estacao (upper case), and the users of the lines are the database user
-- that loads the demo (user).
--
-- Contents: company 1 with its parameters, four automated lines (one per supplier mode), one
-- process, seven products with packaging, texts in three languages and layouts, the default order of
-- the company and the orders of today, unused pre-labels for every line, the peripheral rows of
-- the workstation, three destinations (one with lot separation and sampling, one with lot per
-- order), box-number settings, ZPL layouts at 203, 300 and 600 dpi, a text layout, a layout of
-- records and fields with a Unicode field, the error label layout and the wording of common
-- database errors.

------------------------------------------------------------------------------------------------
-- Host configuration, company, error wording
------------------------------------------------------------------------------------------------

INSERT INTO zolta.config_zolta (id_config_zolta, utiliza_rendimento)
VALUES (1, 0);

INSERT INTO zolta_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, sif)
VALUES (1, 'FRIGORÍFICO DEMONSTRAÇÃO LTDA', 'FRIGODEMO', '00.000.000/0001-00', '9999');

INSERT INTO zolta.empresas_permitidas (codigo_empresa)
VALUES (1);

INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (1, 'UNIQUE constraint failed', 'Registro já cadastrado: a operação tentou gravar uma chave que já existe.', 10, 1);
INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (2, 'duplicate key value', 'Registro já cadastrado: a operação tentou gravar uma chave que já existe.', 10, 1);
INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (3, 'FOREIGN KEY constraint failed', 'O registro faz referência a um cadastro que não existe, ou ainda é usado por outro registro.', 20, 1);
INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (4, 'NOT NULL constraint failed', 'Um campo obrigatório não foi informado.', 20, 1);
INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (5, 'database is locked', 'O banco de dados da planta está ocupado por outra estação. Aguarde alguns segundos e tente novamente.', 30, 1);
INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (6, 'no such table', 'Tabela não encontrada no banco de dados da planta. A estrutura do banco precisa ser atualizada.', 30, 1);
INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (7, 'no such column', 'Coluna não encontrada no banco de dados da planta. A estrutura do banco precisa ser atualizada.', 30, 1);
INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (8, 'server closed the connection', 'A conexão com o banco de dados da planta foi perdida. Verifique a rede e reinicie o programa.', 40, 1);
INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (9, 'disk I/O error', 'Falha de gravação no disco do banco de dados da planta. Avise o suporte técnico.', 40, 1);
-- The same wordings for a plant database on a server, by the server's error codes.
INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (10, 'SQLSTATE 23503', 'O registro faz referência a um cadastro que não existe, ou ainda é usado por outro registro.', 20, 1);
INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (11, 'SQLSTATE 23502', 'Um campo obrigatório não foi informado.', 20, 1);
INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (12, 'SQLSTATE 55P03', 'O banco de dados da planta está ocupado por outra estação. Aguarde alguns segundos e tente novamente.', 30, 1);
INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (13, 'SQLSTATE 42P01', 'Tabela não encontrada no banco de dados da planta. A estrutura do banco precisa ser atualizada.', 30, 1);
INSERT INTO zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo)
VALUES (14, 'SQLSTATE 42703', 'Coluna não encontrada no banco de dados da planta. A estrutura do banco precisa ser atualizada.', 30, 1);

------------------------------------------------------------------------------------------------
-- Materials: warehouses, movement types, stock horizon
------------------------------------------------------------------------------------------------

INSERT INTO zolta_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, descricao)
VALUES (10, 1, 'CÂMARA DE PRODUTO ACABADO');
INSERT INTO zolta_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, descricao)
VALUES (20, 1, 'CÂMARA DE MATÉRIA-PRIMA');

INSERT INTO zolta_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, codigo_especie)
VALUES (1, 'ENTRADA DE PRODUÇÃO', 'PRD');
INSERT INTO zolta_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, codigo_especie)
VALUES (5, 'REPROCESSAMENTO', 'REP');
INSERT INTO zolta_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, codigo_especie)
VALUES (6, 'RECLASSIFICAÇÃO', 'RCL');

INSERT INTO zolta_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque)
VALUES (1, 2);

------------------------------------------------------------------------------------------------
-- Languages and label layouts (ZPL at 203, 300 and 600 dpi, a text layout, the error label, the
-- export layout of records and fields)
------------------------------------------------------------------------------------------------

INSERT INTO zolta_ven.idioma (id_idioma, descricao)
VALUES (14, 'PORTUGUÊS');
INSERT INTO zolta_ven.idioma (id_idioma, descricao)
VALUES (15, 'ESPANHOL');
INSERT INTO zolta_ven.idioma (id_idioma, descricao)
VALUES (16, 'INGLÊS');

INSERT INTO zolta_ven.layout_exp (id_layout_exp, descricao, prefixo, extensao, tipo, id_idioma, sql, ativo, novo_layout, layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi, codigo_empresa)
VALUES (1, 'CAIXA PADRÃO - ZPL', 'ETQ', 'zpl', 'E', 14, 'SELECT le.numero_caixa AS NUMERO_CAIXA,
       p.codigo_produto AS CODIGO_PRODUTO,
       nvl(pp.descricao, p.descricao) AS DESCRICAO,
       replace(trim(to_char(le.peso, ''99990.000'')), ''.'', '','') AS PESO_LIQUIDO,
       replace(trim(to_char(le.peso + nvl(le.tara_total, 0), ''99990.000'')), ''.'', '','') AS PESO_BRUTO,
       replace(trim(to_char(nvl(le.tara_total, 0), ''99990.000'')), ''.'', '','') AS TARA,
       le.quantidade AS PECAS,
       to_char(le.data_producao, ''DD/MM/YYYY'') AS DATA_PRODUCAO,
       to_char(le.data_validade, ''DD/MM/YYYY'') AS DATA_VALIDADE,
       e.razao_social AS EMPRESA,
       e.sif AS SIF,
       l.descricao AS LINHA,
       le.id_tabela_pcp AS OP,
       substr(''000000'' || p.codigo_produto, -6) || le.numero_caixa
         || substr(''000000'' || cast(round(le.peso * 1000) AS INTEGER), -6) AS CODIGO_BARRAS
  FROM zolta_pcp.lote_entrada le
  JOIN zolta_ven.produto p ON p.sequencial_produto = le.sequencial_produto
  LEFT JOIN zolta_ven.produto_pcp pp ON pp.sequencial_produto = le.sequencial_produto
                                    AND pp.id_idioma = :ID_IDIOMA
  LEFT JOIN zolta_pcp.linha_producao l ON l.id_linha_producao = le.id_linha_producao
  LEFT JOIN zolta_fis.empresa e ON e.codigo_empresa = l.codigo_empresa
 WHERE le.numero_caixa = :NUMERO_CAIXA', 1, 1, '^XA
^CI28
^PW800
^LL600
^LH0,0
^FO24,20^A0N,30,30^FD<<EMPRESA>>^FS
^FO24,56^A0N,22,22^FDSIF <<SIF>>^FS
^FO520,20^A0N,22,22^FDOP <<OP>>^FS
^FO520,56^A0N,22,22^FD<<LINHA>>^FS
^FO24,88^GB752,3,3^FS
^FO24,104^A0N,26,26^FDProduto <<CODIGO_PRODUTO>>^FS
^FO24,136^FB752,2,0,L,0^A0N,36,36^FD<<DESCRICAO>>^FS
^FO24,224^A0N,24,24^FDPeso líquido (kg)^FS
^FO24,254^A0N,60,60^FD<<PESO_LIQUIDO>>^FS
^FO420,224^A0N,24,24^FDTara: <<TARA>> kg^FS
^FO420,256^A0N,24,24^FDPeso bruto: <<PESO_BRUTO>> kg^FS
^FO420,288^A0N,24,24^FDPeças: <<PECAS>>^FS
^FO24,330^A0N,24,24^FDProdução: <<DATA_PRODUCAO>>^FS
^FO420,330^A0N,24,24^FDValidade: <<DATA_VALIDADE>>^FS
^FO24,364^GB752,3,3^FS
^FO40,384^BY2,3,120^BCN,120,Y,N,N^FD<<CODIGO_BARRAS>>^FS
^FO24,556^A0N,30,30^FDCaixa <<NUMERO_CAIXA>>^FS
^PQ1,0,1,Y
^XZ', '^XA
^CI28
^PW1200
^LL900
^LH0,0
^FO36,30^A0N,45,45^FD<<EMPRESA>>^FS
^FO36,84^A0N,33,33^FDSIF <<SIF>>^FS
^FO780,30^A0N,33,33^FDOP <<OP>>^FS
^FO780,84^A0N,33,33^FD<<LINHA>>^FS
^FO36,132^GB1128,4,4^FS
^FO36,156^A0N,39,39^FDProduto <<CODIGO_PRODUTO>>^FS
^FO36,204^FB1128,2,0,L,0^A0N,54,54^FD<<DESCRICAO>>^FS
^FO36,336^A0N,36,36^FDPeso líquido (kg)^FS
^FO36,381^A0N,90,90^FD<<PESO_LIQUIDO>>^FS
^FO630,336^A0N,36,36^FDTara: <<TARA>> kg^FS
^FO630,384^A0N,36,36^FDPeso bruto: <<PESO_BRUTO>> kg^FS
^FO630,432^A0N,36,36^FDPeças: <<PECAS>>^FS
^FO36,495^A0N,36,36^FDProdução: <<DATA_PRODUCAO>>^FS
^FO630,495^A0N,36,36^FDValidade: <<DATA_VALIDADE>>^FS
^FO36,546^GB1128,4,4^FS
^FO60,576^BY3,3,180^BCN,180,Y,N,N^FD<<CODIGO_BARRAS>>^FS
^FO36,834^A0N,45,45^FDCaixa <<NUMERO_CAIXA>>^FS
^PQ1,0,1,Y
^XZ', '^XA
^CI28
^PW2400
^LL1800
^LH0,0
^FO72,60^A0N,90,90^FD<<EMPRESA>>^FS
^FO72,168^A0N,66,66^FDSIF <<SIF>>^FS
^FO1560,60^A0N,66,66^FDOP <<OP>>^FS
^FO1560,168^A0N,66,66^FD<<LINHA>>^FS
^FO72,264^GB2256,9,9^FS
^FO72,312^A0N,78,78^FDProduto <<CODIGO_PRODUTO>>^FS
^FO72,408^FB2256,2,0,L,0^A0N,108,108^FD<<DESCRICAO>>^FS
^FO72,672^A0N,72,72^FDPeso líquido (kg)^FS
^FO72,762^A0N,180,180^FD<<PESO_LIQUIDO>>^FS
^FO1260,672^A0N,72,72^FDTara: <<TARA>> kg^FS
^FO1260,768^A0N,72,72^FDPeso bruto: <<PESO_BRUTO>> kg^FS
^FO1260,864^A0N,72,72^FDPeças: <<PECAS>>^FS
^FO72,990^A0N,72,72^FDProdução: <<DATA_PRODUCAO>>^FS
^FO1260,990^A0N,72,72^FDValidade: <<DATA_VALIDADE>>^FS
^FO72,1092^GB2256,9,9^FS
^FO120,1152^BY6,3,360^BCN,360,Y,N,N^FD<<CODIGO_BARRAS>>^FS
^FO72,1668^A0N,90,90^FDCaixa <<NUMERO_CAIXA>>^FS
^PQ1,0,1,Y
^XZ', 1);
INSERT INTO zolta_ven.layout_exp (id_layout_exp, descricao, prefixo, extensao, tipo, id_idioma, sql, ativo, novo_layout, layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi, codigo_empresa)
VALUES (2, 'CAIXA EXPORTAÇÃO - ZPL', 'ETQ', 'zpl', 'E', 16, 'SELECT le.numero_caixa AS NUMERO_CAIXA,
       p.codigo_produto AS CODIGO_PRODUTO,
       nvl(pp.descricao, p.descricao) AS DESCRICAO,
       replace(trim(to_char(le.peso, ''99990.000'')), ''.'', '','') AS PESO_LIQUIDO,
       replace(trim(to_char(le.peso + nvl(le.tara_total, 0), ''99990.000'')), ''.'', '','') AS PESO_BRUTO,
       replace(trim(to_char(nvl(le.tara_total, 0), ''99990.000'')), ''.'', '','') AS TARA,
       le.quantidade AS PECAS,
       to_char(le.data_producao, ''DD/MM/YYYY'') AS DATA_PRODUCAO,
       to_char(le.data_validade, ''DD/MM/YYYY'') AS DATA_VALIDADE,
       e.razao_social AS EMPRESA,
       e.sif AS SIF,
       l.descricao AS LINHA,
       le.id_tabela_pcp AS OP,
       substr(''000000'' || p.codigo_produto, -6) || le.numero_caixa
         || substr(''000000'' || cast(round(le.peso * 1000) AS INTEGER), -6) AS CODIGO_BARRAS,
       d.sigla AS DESTINO,
       CASE WHEN ls.id_lote_separacao IS NULL THEN NULL
            ELSE to_char(ls.data_lote, ''YYMMDD'') || ''-'' || ls.sequencia_lote END AS LOTE
  FROM zolta_pcp.lote_entrada le
  JOIN zolta_ven.produto p ON p.sequencial_produto = le.sequencial_produto
  LEFT JOIN zolta_ven.produto_pcp pp ON pp.sequencial_produto = le.sequencial_produto
                                    AND pp.id_idioma = :ID_IDIOMA
  LEFT JOIN zolta_pcp.linha_producao l ON l.id_linha_producao = le.id_linha_producao
  LEFT JOIN zolta_fis.empresa e ON e.codigo_empresa = l.codigo_empresa
  LEFT JOIN zolta_ven.ordem_venda ov ON ov.id_ordem_venda = le.id_ordem_venda
  LEFT JOIN zolta_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate
  LEFT JOIN zolta_pcp.pre_etiqueta pe
         ON pe.id_pre_etiqueta = (SELECT max(pa.id_pre_etiqueta)
                                    FROM zolta_pcp.producao_automatica pa
                                   WHERE pa.id_lote_entrada = le.id_lote_entrada)
  LEFT JOIN zolta_pcp.lote_separacao ls ON ls.id_lote_separacao = pe.id_lote_separacao
 WHERE le.numero_caixa = :NUMERO_CAIXA', 1, 1, '^XA
^CI28
^PW800
^LL600
^LH0,0
^FO24,20^A0N,30,30^FD<<EMPRESA>>^FS
^FO24,56^A0N,22,22^FDSIF <<SIF>> - <<DESTINO>>^FS
^FO520,20^A0N,22,22^FDOP <<OP>>^FS
^FO520,56^A0N,22,22^FDLote / Lot <<LOTE>>^FS
^FO24,88^GB752,3,3^FS
^FO24,104^A0N,26,26^FDProduto / Product <<CODIGO_PRODUTO>>^FS
^FO24,136^FB752,2,0,L,0^A0N,36,36^FD<<DESCRICAO>>^FS
^FO24,224^A0N,24,24^FDPeso líquido / Net weight (kg)^FS
^FO24,254^A0N,60,60^FD<<PESO_LIQUIDO>>^FS
^FO420,224^A0N,24,24^FDTara / Tare: <<TARA>> kg^FS
^FO420,256^A0N,24,24^FDBruto / Gross: <<PESO_BRUTO>> kg^FS
^FO420,288^A0N,24,24^FDPeças / Pieces: <<PECAS>>^FS
^FO24,330^A0N,24,24^FDProdução / Production: <<DATA_PRODUCAO>>^FS
^FO420,330^A0N,24,24^FDValidade / Expiry: <<DATA_VALIDADE>>^FS
^FO24,364^GB752,3,3^FS
^FO40,384^BY2,3,120^BCN,120,Y,N,N^FD<<CODIGO_BARRAS>>^FS
^FO24,556^A0N,30,30^FDCaixa / Box <<NUMERO_CAIXA>>^FS
^PQ1,0,1,Y
^XZ', '^XA
^CI28
^PW1200
^LL900
^LH0,0
^FO36,30^A0N,45,45^FD<<EMPRESA>>^FS
^FO36,84^A0N,33,33^FDSIF <<SIF>> - <<DESTINO>>^FS
^FO780,30^A0N,33,33^FDOP <<OP>>^FS
^FO780,84^A0N,33,33^FDLote / Lot <<LOTE>>^FS
^FO36,132^GB1128,4,4^FS
^FO36,156^A0N,39,39^FDProduto / Product <<CODIGO_PRODUTO>>^FS
^FO36,204^FB1128,2,0,L,0^A0N,54,54^FD<<DESCRICAO>>^FS
^FO36,336^A0N,36,36^FDPeso líquido / Net weight (kg)^FS
^FO36,381^A0N,90,90^FD<<PESO_LIQUIDO>>^FS
^FO630,336^A0N,36,36^FDTara / Tare: <<TARA>> kg^FS
^FO630,384^A0N,36,36^FDBruto / Gross: <<PESO_BRUTO>> kg^FS
^FO630,432^A0N,36,36^FDPeças / Pieces: <<PECAS>>^FS
^FO36,495^A0N,36,36^FDProdução / Production: <<DATA_PRODUCAO>>^FS
^FO630,495^A0N,36,36^FDValidade / Expiry: <<DATA_VALIDADE>>^FS
^FO36,546^GB1128,4,4^FS
^FO60,576^BY3,3,180^BCN,180,Y,N,N^FD<<CODIGO_BARRAS>>^FS
^FO36,834^A0N,45,45^FDCaixa / Box <<NUMERO_CAIXA>>^FS
^PQ1,0,1,Y
^XZ', '^XA
^CI28
^PW2400
^LL1800
^LH0,0
^FO72,60^A0N,90,90^FD<<EMPRESA>>^FS
^FO72,168^A0N,66,66^FDSIF <<SIF>> - <<DESTINO>>^FS
^FO1560,60^A0N,66,66^FDOP <<OP>>^FS
^FO1560,168^A0N,66,66^FDLote / Lot <<LOTE>>^FS
^FO72,264^GB2256,9,9^FS
^FO72,312^A0N,78,78^FDProduto / Product <<CODIGO_PRODUTO>>^FS
^FO72,408^FB2256,2,0,L,0^A0N,108,108^FD<<DESCRICAO>>^FS
^FO72,672^A0N,72,72^FDPeso líquido / Net weight (kg)^FS
^FO72,762^A0N,180,180^FD<<PESO_LIQUIDO>>^FS
^FO1260,672^A0N,72,72^FDTara / Tare: <<TARA>> kg^FS
^FO1260,768^A0N,72,72^FDBruto / Gross: <<PESO_BRUTO>> kg^FS
^FO1260,864^A0N,72,72^FDPeças / Pieces: <<PECAS>>^FS
^FO72,990^A0N,72,72^FDProdução / Production: <<DATA_PRODUCAO>>^FS
^FO1260,990^A0N,72,72^FDValidade / Expiry: <<DATA_VALIDADE>>^FS
^FO72,1092^GB2256,9,9^FS
^FO120,1152^BY6,3,360^BCN,360,Y,N,N^FD<<CODIGO_BARRAS>>^FS
^FO72,1668^A0N,90,90^FDCaixa / Box <<NUMERO_CAIXA>>^FS
^PQ1,0,1,Y
^XZ', 1);
INSERT INTO zolta_ven.layout_exp (id_layout_exp, descricao, prefixo, extensao, tipo, id_idioma, sql, ativo, novo_layout, layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi, codigo_empresa)
VALUES (3, 'CAIXA - TEXTO (LEGADO)', 'ETQ', 'txt', 'E', 14, 'SELECT le.numero_caixa AS NUMERO_CAIXA,
       p.codigo_produto AS CODIGO_PRODUTO,
       p.descricao AS DESCRICAO,
       le.peso AS PESO,
       le.tara_total AS TARA,
       le.quantidade AS PECAS,
       le.data_producao AS DATA_PRODUCAO,
       le.data_validade AS DATA_VALIDADE,
       e.razao_social AS EMPRESA,
       e.sif AS SIF
  FROM zolta_pcp.lote_entrada le
  JOIN zolta_ven.produto p ON p.sequencial_produto = le.sequencial_produto
  LEFT JOIN zolta_pcp.linha_producao l ON l.id_linha_producao = le.id_linha_producao
  LEFT JOIN zolta_fis.empresa e ON e.codigo_empresa = l.codigo_empresa
 WHERE le.numero_caixa = :NUMERO_CAIXA', 1, 0, NULL, NULL, NULL, 1);
INSERT INTO zolta_ven.layout_exp (id_layout_exp, descricao, prefixo, extensao, tipo, id_idioma, sql, ativo, novo_layout, layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi, codigo_empresa)
VALUES (4, 'ETIQUETA DE ERRO DA LINHA - ZPL', 'ETQ', 'zpl', 'E', 14, 'SELECT pa.id_producao_automatica AS REGISTRO,
       substr(pa.mensagem_erro, 1, 10) AS CODIGO,
       pa.mensagem_erro AS MENSAGEM,
       pa.string_plc AS LEITURA,
       pa.id_pre_etiqueta AS PRE_ETIQUETA,
       to_char(pa.data_criacao, ''DD/MM/YYYY HH24:MI:SS'') AS DATA_HORA,
       l.descricao AS LINHA
  FROM zolta_pcp.producao_automatica pa
  LEFT JOIN zolta_pcp.linha_producao l ON l.id_linha_producao = pa.id_linha_producao
 WHERE pa.id_producao_automatica = :NUMERO_CAIXA', 1, 1, '^XA
^CI28
^PW800
^LL600
^LH0,0
^FO24,20^GB752,80,80^FS
^FO44,36^A0N,50,50^FR^FDCAIXA REJEITADA^FS
^FO24,120^A0N,40,40^FD<<CODIGO>>^FS
^FO24,170^FB752,4,0,L,0^A0N,30,30^FD<<MENSAGEM>>^FS
^FO24,310^A0N,24,24^FDPré-etiqueta: <<PRE_ETIQUETA>>^FS
^FO24,345^A0N,24,24^FDLeitura: <<LEITURA>>^FS
^FO24,380^A0N,24,24^FD<<LINHA>>^FS
^FO24,415^A0N,24,24^FD<<DATA_HORA>>^FS
^FO40,460^BY2,3,80^BCN,80,Y,N,N^FD<<REGISTRO>>^FS
^PQ1,0,1,Y
^XZ', '^XA
^CI28
^PW1200
^LL900
^LH0,0
^FO36,30^GB1128,120,120^FS
^FO66,54^A0N,75,75^FR^FDCAIXA REJEITADA^FS
^FO36,180^A0N,60,60^FD<<CODIGO>>^FS
^FO36,255^FB1128,4,0,L,0^A0N,45,45^FD<<MENSAGEM>>^FS
^FO36,465^A0N,36,36^FDPré-etiqueta: <<PRE_ETIQUETA>>^FS
^FO36,518^A0N,36,36^FDLeitura: <<LEITURA>>^FS
^FO36,570^A0N,36,36^FD<<LINHA>>^FS
^FO36,622^A0N,36,36^FD<<DATA_HORA>>^FS
^FO60,690^BY3,3,120^BCN,120,Y,N,N^FD<<REGISTRO>>^FS
^PQ1,0,1,Y
^XZ', '^XA
^CI28
^PW2400
^LL1800
^LH0,0
^FO72,60^GB2256,240,240^FS
^FO132,108^A0N,150,150^FR^FDCAIXA REJEITADA^FS
^FO72,360^A0N,120,120^FD<<CODIGO>>^FS
^FO72,510^FB2256,4,0,L,0^A0N,90,90^FD<<MENSAGEM>>^FS
^FO72,930^A0N,72,72^FDPré-etiqueta: <<PRE_ETIQUETA>>^FS
^FO72,1035^A0N,72,72^FDLeitura: <<LEITURA>>^FS
^FO72,1140^A0N,72,72^FD<<LINHA>>^FS
^FO72,1245^A0N,72,72^FD<<DATA_HORA>>^FS
^FO120,1380^BY6,3,240^BCN,240,Y,N,N^FD<<REGISTRO>>^FS
^PQ1,0,1,Y
^XZ', 1);

INSERT INTO zolta_ven.layout_exp (id_layout_exp, descricao, prefixo, extensao, tipo, id_idioma, sql, ativo, novo_layout, layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi, codigo_empresa)
VALUES (5, 'CAIXA EXPORTAÇÃO - ZPL EM CAMPOS (LEGADO, UNICODE)', 'ETQ', 'zpl', 'E', 14, 'SELECT le.numero_caixa AS NUMERO_CAIXA,
       p.codigo_produto AS CODIGO_PRODUTO,
       p.descricao AS DESCRICAO,
       ''B751BB515B72F8808980'' AS DESCRICAO_CHINES,
       le.peso AS PESO,
       le.quantidade AS PECAS,
       le.data_producao AS DATA_PRODUCAO,
       le.data_validade AS DATA_VALIDADE
  FROM zolta_pcp.lote_entrada le
  JOIN zolta_ven.produto p ON p.sequencial_produto = le.sequencial_produto
 WHERE le.numero_caixa = :NUMERO_CAIXA', 1, 0, NULL, NULL, NULL, 1);

INSERT INTO zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao)
VALUES (31, 3, 1, 0, 'EMPRESA');
INSERT INTO zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao)
VALUES (32, 3, 2, 0, 'SIF');
INSERT INTO zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao)
VALUES (33, 3, 3, 1, 'PRODUTO');
INSERT INTO zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao)
VALUES (34, 3, 4, 1, 'PESO');
INSERT INTO zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao)
VALUES (35, 3, 5, 1, 'TARA E PECAS');
INSERT INTO zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao)
VALUES (36, 3, 6, 1, 'DATAS');
INSERT INTO zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao)
VALUES (37, 3, 7, 0, 'CAIXA');

INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (311, 31, 1, 'EMPRESA_1', 'C', 'EMPRESA: ', NULL, NULL, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (312, 31, 2, 'EMPRESA_2', 'V', 'EMPRESA', NULL, NULL, 1);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (321, 32, 1, 'SIF_1', 'C', 'SIF ', NULL, NULL, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (322, 32, 2, 'SIF_2', 'V', 'SIF', NULL, NULL, 1);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (331, 33, 1, 'PRODUTO_1', 'C', 'PRODUTO', NULL, 10, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (332, 33, 2, 'PRODUTO_2', 'V', 'CODIGO_PRODUTO', NULL, 8, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (333, 33, 3, 'PRODUTO_3', 'V', 'DESCRICAO', NULL, 50, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (341, 34, 1, 'PESO_1', 'C', 'PESO LIQ.', NULL, 10, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (342, 34, 2, 'PESO_2', 'V', 'PESO', '99990.000', 10, 1);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (343, 34, 3, 'PESO_3', 'C', ' KG', NULL, 3, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (351, 35, 1, 'TARA_1', 'C', 'TARA', NULL, 10, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (352, 35, 2, 'TARA_2', 'V', 'TARA', '90.000', 6, 1);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (353, 35, 3, 'TARA_3', 'C', ' KG   PECAS: ', NULL, 13, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (354, 35, 4, 'TARA_4', 'V', 'PECAS', '990', 3, 1);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (361, 36, 1, 'DATAS_1', 'C', 'PRODUCAO', NULL, 10, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (362, 36, 2, 'DATAS_2', 'V', 'DATA_PRODUCAO', 'DD/MM/YYYY', 12, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (363, 36, 3, 'DATAS_3', 'C', 'VALIDADE', NULL, 10, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (364, 36, 4, 'DATAS_4', 'V', 'DATA_VALIDADE', 'DD/MM/YYYY', 10, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (371, 37, 1, 'CAIXA_1', 'C', 'CAIXA: ', NULL, NULL, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (372, 37, 2, 'CAIXA_2', 'V', 'NUMERO_CAIXA', NULL, NULL, 1);

-- The export box label of product 1007 (layout 5): ZPL written by records of constants and
-- fields, two of them fixed-width, with the product's Chinese name held as hexadecimal UTF-16. Its
-- Unicode field sends the whole label straight to the printer as one text.
INSERT INTO zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao)
VALUES (51, 5, 1, 0, 'INÍCIO');
INSERT INTO zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao)
VALUES (52, 5, 2, 1, 'CAIXA');
INSERT INTO zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao)
VALUES (53, 5, 3, 0, 'PRODUTO');
INSERT INTO zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao)
VALUES (54, 5, 4, 0, 'PRODUTO EM CHINÊS');
INSERT INTO zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao)
VALUES (55, 5, 5, 1, 'PESO E PEÇAS');
INSERT INTO zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao)
VALUES (56, 5, 6, 0, 'DATAS E FIM');
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (511, 51, 1, 'INICIO', 'C', '^XA^CI28^PW800^LL600', NULL, NULL, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (521, 52, 1, 'CAIXA_1', 'C', '^FO30,30^A0N,40,40^FDCAIXA', NULL, 27, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (522, 52, 2, 'CAIXA_2', 'V', 'NUMERO_CAIXA', NULL, 11, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (523, 52, 3, 'CAIXA_3', 'C', '^FS', NULL, 3, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (531, 53, 1, 'PRODUTO_1', 'C', '^FO30,90^A0N,30,30^FD', NULL, NULL, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (532, 53, 2, 'PRODUTO_2', 'V', 'CODIGO_PRODUTO', NULL, NULL, 1);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (533, 53, 3, 'PRODUTO_3', 'C', ' - ', NULL, NULL, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (534, 53, 4, 'PRODUTO_4', 'V', 'DESCRICAO', NULL, NULL, 1);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (535, 53, 5, 'PRODUTO_5', 'C', '^FS', NULL, NULL, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (541, 54, 1, 'CHINES_1', 'C', '^FO30,140^A@N,30,30,E:SIMSUN.TTF^FD', NULL, NULL, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (542, 54, 2, 'CHINES_2', 'U', 'DESCRICAO_CHINES', NULL, NULL, 1);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (543, 54, 3, 'CHINES_3', 'C', '^FS', NULL, NULL, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (551, 55, 1, 'PESO_1', 'C', '^FO30,190^A0N,30,30^FDPESO LIQ.', NULL, 32, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (552, 55, 2, 'PESO_2', 'V', 'PESO', '99990.000', 8, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (553, 55, 3, 'PESO_3', 'C', ' KG  PECAS ', NULL, 11, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (554, 55, 4, 'PESO_4', 'V', 'PECAS', '990', 3, 1);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (555, 55, 5, 'PESO_5', 'C', '^FS', NULL, 3, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (561, 56, 1, 'DATAS_1', 'C', '^FO30,240^A0N,30,30^FDPRODUCAO ', NULL, NULL, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (562, 56, 2, 'DATAS_2', 'V', 'DATA_PRODUCAO', 'DD/MM/YYYY', NULL, 1);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (563, 56, 3, 'DATAS_3', 'C', ' VALIDADE ', NULL, NULL, 0);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (564, 56, 4, 'DATAS_4', 'V', 'DATA_VALIDADE', 'DD/MM/YYYY', NULL, 1);
INSERT INTO zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (565, 56, 5, 'DATAS_5', 'C', '^FS^XZ', NULL, NULL, 0);

------------------------------------------------------------------------------------------------
-- Products: lines, packaging, groups, materials, products, texts per language
------------------------------------------------------------------------------------------------

INSERT INTO zolta_ven.linha (id_linha, descricao, origem)
VALUES (1, 'CORTES BOVINOS DA DESOSSA', 'P');

INSERT INTO zolta_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica, peso_embalagem_individual)
VALUES (1, 'CAIXA DE PAPELÃO 25 KG', 0.8, 0, 0, 0);
INSERT INTO zolta_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica, peso_embalagem_individual)
VALUES (2, 'CAIXA DE PAPELÃO COM SACO PLÁSTICO', 0.8, 1, 0.05, 0.01);
INSERT INTO zolta_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica, peso_embalagem_individual)
VALUES (3, 'CAIXA PLÁSTICA RETORNÁVEL', 1.5, 0, 0, 0);

INSERT INTO zolta_pcp.familia (id_familia, descricao)
VALUES (1, 'BOVINOS');

INSERT INTO zolta_pcp.grupo (id_grupo, descricao, id_familia)
VALUES (1, 'DIANTEIRO', 1);
INSERT INTO zolta_pcp.grupo (id_grupo, descricao, id_familia)
VALUES (2, 'TRASEIRO', 1);
INSERT INTO zolta_pcp.grupo (id_grupo, descricao, id_familia)
VALUES (3, 'COSTELA', 1);

INSERT INTO zolta_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp, ativo)
VALUES (5001, 'COSTELA BOVINA CONGELADA', 10, 1, 1);
INSERT INTO zolta_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp, ativo)
VALUES (5002, 'ACÉM BOVINO RESFRIADO', 10, 1, 1);
INSERT INTO zolta_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp, ativo)
VALUES (5003, 'PICANHA BOVINA RESFRIADA PESO PADRÃO', 10, 1, 1);
INSERT INTO zolta_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp, ativo)
VALUES (5004, 'FRALDINHA BOVINA EMBALADA A VÁCUO', 10, 1, 1);
INSERT INTO zolta_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp, ativo)
VALUES (5005, 'CONTRAFILÉ BOVINO CONGELADO EXPORTAÇÃO', 10, 2, 1);
INSERT INTO zolta_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp, ativo)
VALUES (5006, 'MÚSCULO BOVINO CONGELADO', 10, 3, 1);
INSERT INTO zolta_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp, ativo)
VALUES (5007, 'PEITO BOVINO CONGELADO EXPORTAÇÃO', 10, 5, 1);
INSERT INTO zolta_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp, ativo)
VALUES (5900, 'CARCAÇA BOVINA (MATÉRIA-PRIMA)', 20, NULL, 1);

INSERT INTO zolta_pcp.familia_materia_prima (id_familia_materia_prima, id_familia, codigo_material)
VALUES (1, 1, 5900);

INSERT INTO zolta_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, id_linha, id_embalagem, id_grupo, codigo_almoxarifado, codigo_unidade_medida, dias_validade, dias_congelamento, calcula_validade_sobre, permite_peso_padrao, tipo_peso_padrao, peso_liquido, peso_bruto, variacao_peso_padrao_minimo, variacao_peso_padrao_maximo, tara_producao, utiliza_gancheira, tara_gancheira, tara_carretilha, quantidade_embalagem, embalagem_individual, embalagem_coletiva, ativo)
VALUES (1, '1001', 'COSTELA BOVINA CONGELADA', 5001, 1, 1, 3, 10, 'KG', 365, 1, 'E', 0, NULL, 20, 20.8, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1);
INSERT INTO zolta_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, id_linha, id_embalagem, id_grupo, codigo_almoxarifado, codigo_unidade_medida, dias_validade, dias_congelamento, calcula_validade_sobre, permite_peso_padrao, tipo_peso_padrao, peso_liquido, peso_bruto, variacao_peso_padrao_minimo, variacao_peso_padrao_maximo, tara_producao, utiliza_gancheira, tara_gancheira, tara_carretilha, quantidade_embalagem, embalagem_individual, embalagem_coletiva, ativo)
VALUES (2, '1002', 'ACÉM BOVINO RESFRIADO', 5002, 1, 1, 1, 10, 'KG', 30, 0, 'E', 0, NULL, 18, 18.8, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1);
INSERT INTO zolta_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, id_linha, id_embalagem, id_grupo, codigo_almoxarifado, codigo_unidade_medida, dias_validade, dias_congelamento, calcula_validade_sobre, permite_peso_padrao, tipo_peso_padrao, peso_liquido, peso_bruto, variacao_peso_padrao_minimo, variacao_peso_padrao_maximo, tara_producao, utiliza_gancheira, tara_gancheira, tara_carretilha, quantidade_embalagem, embalagem_individual, embalagem_coletiva, ativo)
VALUES (3, '1003', 'PICANHA BOVINA RESFRIADA PESO PADRÃO', 5003, 1, 3, 2, 10, 'KG', 45, 0, 'E', 1, 'V', 18, 19.5, 0.5, 1.0, 0, 0, 0, 0, 1, 0, 1, 1);
INSERT INTO zolta_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, id_linha, id_embalagem, id_grupo, codigo_almoxarifado, codigo_unidade_medida, dias_validade, dias_congelamento, calcula_validade_sobre, permite_peso_padrao, tipo_peso_padrao, peso_liquido, peso_bruto, variacao_peso_padrao_minimo, variacao_peso_padrao_maximo, tara_producao, utiliza_gancheira, tara_gancheira, tara_carretilha, quantidade_embalagem, embalagem_individual, embalagem_coletiva, ativo)
VALUES (4, '1004', 'FRALDINHA BOVINA EMBALADA A VÁCUO', 5004, 1, 2, 2, 10, 'KG', 60, 0, 'E', 0, NULL, 15, 15.8, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1);
INSERT INTO zolta_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, id_linha, id_embalagem, id_grupo, codigo_almoxarifado, codigo_unidade_medida, dias_validade, dias_congelamento, calcula_validade_sobre, permite_peso_padrao, tipo_peso_padrao, peso_liquido, peso_bruto, variacao_peso_padrao_minimo, variacao_peso_padrao_maximo, tara_producao, utiliza_gancheira, tara_gancheira, tara_carretilha, quantidade_embalagem, embalagem_individual, embalagem_coletiva, ativo)
VALUES (5, '1005', 'CONTRAFILÉ BOVINO CONGELADO EXPORTAÇÃO', 5005, 1, 1, 2, 10, 'KG', 730, 1, 'E', 0, NULL, 25, 25.8, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1);
INSERT INTO zolta_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, id_linha, id_embalagem, id_grupo, codigo_almoxarifado, codigo_unidade_medida, dias_validade, dias_congelamento, calcula_validade_sobre, permite_peso_padrao, tipo_peso_padrao, peso_liquido, peso_bruto, variacao_peso_padrao_minimo, variacao_peso_padrao_maximo, tara_producao, utiliza_gancheira, tara_gancheira, tara_carretilha, quantidade_embalagem, embalagem_individual, embalagem_coletiva, ativo)
VALUES (6, '1006', 'MÚSCULO BOVINO CONGELADO', 5006, 1, 1, 1, 10, 'KG', 365, 1, 'E', 0, NULL, 20, 20.8, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1);
INSERT INTO zolta_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, id_linha, id_embalagem, id_grupo, codigo_almoxarifado, codigo_unidade_medida, dias_validade, dias_congelamento, calcula_validade_sobre, permite_peso_padrao, tipo_peso_padrao, peso_liquido, peso_bruto, variacao_peso_padrao_minimo, variacao_peso_padrao_maximo, tara_producao, utiliza_gancheira, tara_gancheira, tara_carretilha, quantidade_embalagem, embalagem_individual, embalagem_coletiva, ativo)
VALUES (7, '1007', 'PEITO BOVINO CONGELADO EXPORTAÇÃO', 5007, 1, 1, 1, 10, 'KG', 730, 1, 'E', 0, NULL, 20, 20.8, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1);

INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (11, 1, 14, 'COSTELA BOVINA CONGELADA');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (12, 1, 15, 'COSTILLA BOVINA CONGELADA');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (13, 1, 16, 'FROZEN BEEF RIBS');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (21, 2, 14, 'ACÉM BOVINO RESFRIADO');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (22, 2, 15, 'AGUJA BOVINA REFRIGERADA');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (23, 2, 16, 'CHILLED BEEF CHUCK');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (31, 3, 14, 'PICANHA BOVINA RESFRIADA');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (32, 3, 15, 'TAPA DE CUADRIL BOVINA REFRIGERADA');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (33, 3, 16, 'CHILLED BEEF RUMP CAP');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (41, 4, 14, 'FRALDINHA BOVINA A VÁCUO');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (42, 4, 15, 'VACÍO BOVINO ENVASADO AL VACÍO');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (43, 4, 16, 'VACUUM PACKED BEEF FLANK');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (51, 5, 14, 'CONTRAFILÉ BOVINO CONGELADO');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (52, 5, 15, 'BIFE ANGOSTO BOVINO CONGELADO');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (53, 5, 16, 'FROZEN BEEF STRIPLOIN');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (61, 6, 14, 'MÚSCULO BOVINO CONGELADO');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (62, 6, 15, 'MÚSCULO BOVINO CONGELADO');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (63, 6, 16, 'FROZEN BEEF SHIN');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (71, 7, 14, 'PEITO BOVINO CONGELADO');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (72, 7, 15, 'PECHO BOVINO CONGELADO');
INSERT INTO zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
VALUES (73, 7, 16, 'FROZEN BEEF BRISKET');

------------------------------------------------------------------------------------------------
-- Destinations, sales orders
------------------------------------------------------------------------------------------------

INSERT INTO zolta_pec.destino_abate (id_destino_abate, sigla, descricao, tipo_destino, mercado_interno, modelo_rastreabilidade, utiliza_controle_peca, utiliza_separacao_lote, qtde_maxima_kg_lote, formatacao_lote, tempo_parada_lote, utiliza_coleta_lote, coleta_primeira_caixa_lote, coleta_ultima_caixa_lote, coleta_aleatoria_caixa_lote, qtde_caixa_coleta_lote, controle_lote_por_op)
VALUES (1, 'MI', 'MERCADO INTERNO', 'D', 1, 'N', 0, 0, 0, NULL, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO zolta_pec.destino_abate (id_destino_abate, sigla, descricao, tipo_destino, mercado_interno, modelo_rastreabilidade, utiliza_controle_peca, utiliza_separacao_lote, qtde_maxima_kg_lote, formatacao_lote, tempo_parada_lote, utiliza_coleta_lote, coleta_primeira_caixa_lote, coleta_ultima_caixa_lote, coleta_aleatoria_caixa_lote, qtde_caixa_coleta_lote, controle_lote_por_op)
VALUES (2, 'UE', 'UNIÃO EUROPEIA', 'E', 0, 'S', 0, 1, 500, 'AAMMDD-SEQ', 0.0208, 1, 1, 1, 1, 3, 0);
INSERT INTO zolta_pec.destino_abate (id_destino_abate, sigla, descricao, tipo_destino, mercado_interno, modelo_rastreabilidade, utiliza_controle_peca, utiliza_separacao_lote, qtde_maxima_kg_lote, formatacao_lote, tempo_parada_lote, utiliza_coleta_lote, coleta_primeira_caixa_lote, coleta_ultima_caixa_lote, coleta_aleatoria_caixa_lote, qtde_caixa_coleta_lote, controle_lote_por_op)
VALUES (3, 'CN', 'CHINA', 'E', 0, 'B', 0, 1, 3000, 'AAMMDD-SEQ', 0.0417, 0, 0, 0, 0, 0, 1);

INSERT INTO zolta_ven.ordem_venda (id_ordem_venda, codigo_empresa, id_destino_abate, codigo_cliente, data_emissao, situacao)
VALUES (1, 1, 1, 1001, trunc(sysdate) - 2, 'A');
INSERT INTO zolta_ven.ordem_venda (id_ordem_venda, codigo_empresa, id_destino_abate, codigo_cliente, data_emissao, situacao)
VALUES (2, 1, 2, 2001, trunc(sysdate) - 2, 'A');
INSERT INTO zolta_ven.ordem_venda (id_ordem_venda, codigo_empresa, id_destino_abate, codigo_cliente, data_emissao, situacao)
VALUES (3, 1, 3, 3001, trunc(sysdate) - 2, 'A');

------------------------------------------------------------------------------------------------
-- Production parameters, box numbers, lot parameter, process
------------------------------------------------------------------------------------------------

INSERT INTO zolta_pcp.parametros (codigo_empresa, id_tabela_pcp, utiliza_controle_producao, producao, reprocessamento, reclassificacao, hora_inicio_dia, habilitado_ue, tara_carretilha, tara_gancheira, informar_layout_reprocesso)
VALUES (1, 1, 0, 1, 5, 6, '05:00', 0, 0.35, 0.5, 0);

INSERT INTO zolta_pcp.parametro_numero_etiqueta (codigo_empresa, formato_numero_caixa, imprime_empresa)
VALUES (1, '00000000', 1);

INSERT INTO zolta_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, operacao, descricao, ativo)
VALUES (1, 1, '1', 'PR', 'LOTE DE PRODUÇÃO', 1);

INSERT INTO zolta_pcp.processo (id_processo, descricao, codigo_almoxarifado, agrupar, possui_processo_irmao, ativo)
VALUES (1, 'EMBALAGEM AUTOMÁTICA', 10, 'EMB', 0, 1);

INSERT INTO zolta_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao, ativo)
VALUES (1, 'ETIQUETA DANIFICADA', 1);
INSERT INTO zolta_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao, ativo)
VALUES (2, 'ETIQUETA ILEGÍVEL', 1);
INSERT INTO zolta_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao, ativo)
VALUES (3, 'CONFERÊNCIA DA EXPEDIÇÃO', 1);

------------------------------------------------------------------------------------------------
-- Lines of every supplier mode, their users, processes and shifts
------------------------------------------------------------------------------------------------

INSERT INTO zolta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, utiliza_esteira_automatizada, fornecedor_esteira_automat, host_automatizacao, port_automatizacao, timeout_pesagem, imprime_etiqueta_erro, tipo_processo, codigo_fabrica, codigo_almoxarifado_producao, id_layout_pre_etq_erro, desativar_controle_pc_produz, permite_selecionar_op, lote_abate_etiqueta_op_destino, informar_qtde_pecas, possui_etapas_producao, localiza_op_said_prod_codbarra, identifica_produto_produzir, permite_alt_dt_impres_sd_prd)
VALUES (1, 1, 'LINHA 01 - ESTEIRA COM CONTROLADOR (OPC)', 1, 1, 'Asuan', '127.0.0.1', 47101, 7000, 0, 'D', '1', 10, 4, 1, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO zolta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, utiliza_esteira_automatizada, fornecedor_esteira_automat, host_automatizacao, port_automatizacao, timeout_pesagem, imprime_etiqueta_erro, tipo_processo, codigo_fabrica, codigo_almoxarifado_producao, id_layout_pre_etq_erro, desativar_controle_pc_produz, permite_selecionar_op, lote_abate_etiqueta_op_destino, informar_qtde_pecas, possui_etapas_producao, localiza_op_said_prod_codbarra, identifica_produto_produzir, permite_alt_dt_impres_sd_prd)
VALUES (2, 1, 'LINHA 02 - EMBALADORA COM LEITOR', 1, 1, 'Aplipack', '127.0.0.1', 47102, 7000, 0, 'D', '2', 10, 4, 1, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO zolta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, utiliza_esteira_automatizada, fornecedor_esteira_automat, host_automatizacao, port_automatizacao, timeout_pesagem, imprime_etiqueta_erro, tipo_processo, codigo_fabrica, codigo_almoxarifado_producao, id_layout_pre_etq_erro, desativar_controle_pc_produz, permite_selecionar_op, lote_abate_etiqueta_op_destino, informar_qtde_pecas, possui_etapas_producao, localiza_op_said_prod_codbarra, identifica_produto_produzir, permite_alt_dt_impres_sd_prd)
VALUES (3, 1, 'LINHA 03 - ESTEIRA COM SERVIDOR TCP', 1, 1, 'Torfresma', '127.0.0.1', 47103, 7000, 1, 'D', '3', 10, 4, 1, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO zolta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, utiliza_esteira_automatizada, fornecedor_esteira_automat, host_automatizacao, port_automatizacao, timeout_pesagem, imprime_etiqueta_erro, tipo_processo, codigo_fabrica, codigo_almoxarifado_producao, id_layout_pre_etq_erro, desativar_controle_pc_produz, permite_selecionar_op, lote_abate_etiqueta_op_destino, informar_qtde_pecas, possui_etapas_producao, localiza_op_said_prod_codbarra, identifica_produto_produzir, permite_alt_dt_impres_sd_prd)
VALUES (4, 1, 'LINHA 04 - BALANÇA E LEITOR DE CÓDIGO', 1, 1, 'Balanca/Leitor', '127.0.0.1', 47104, 3000, 1, 'D', '4', 10, 4, 1, 0, 0, 0, 0, 0, 0, 0);

INSERT INTO zolta_pcp.usuario_linha_producao (id_usuario_linha_producao, id_linha_producao, usuario)
VALUES (1, 1, user);
INSERT INTO zolta_pcp.usuario_linha_producao (id_usuario_linha_producao, id_linha_producao, usuario)
VALUES (2, 2, user);
INSERT INTO zolta_pcp.usuario_linha_producao (id_usuario_linha_producao, id_linha_producao, usuario)
VALUES (3, 3, user);
INSERT INTO zolta_pcp.usuario_linha_producao (id_usuario_linha_producao, id_linha_producao, usuario)
VALUES (4, 4, user);

INSERT INTO zolta_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo, sequencia, pesagem_saida)
VALUES (1, 1, 1, 1, 'M');
INSERT INTO zolta_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo, sequencia, pesagem_saida)
VALUES (2, 2, 1, 1, 'M');
INSERT INTO zolta_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo, sequencia, pesagem_saida)
VALUES (3, 3, 1, 1, 'M');
INSERT INTO zolta_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo, sequencia, pesagem_saida)
VALUES (4, 4, 1, 1, 'M');

INSERT INTO zolta_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, descricao, hora_inicio, hora_fim, ativo)
VALUES (11, 1, 'TURNO A', '05:00', '14:00', 1);
INSERT INTO zolta_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, descricao, hora_inicio, hora_fim, ativo)
VALUES (12, 1, 'TURNO B', '14:00', '23:00', 1);
INSERT INTO zolta_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, descricao, hora_inicio, hora_fim, ativo)
VALUES (13, 1, 'TURNO C', '23:00', '05:00', 1);
INSERT INTO zolta_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, descricao, hora_inicio, hora_fim, ativo)
VALUES (21, 2, 'TURNO A', '05:00', '14:00', 1);
INSERT INTO zolta_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, descricao, hora_inicio, hora_fim, ativo)
VALUES (22, 2, 'TURNO B', '14:00', '23:00', 1);
INSERT INTO zolta_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, descricao, hora_inicio, hora_fim, ativo)
VALUES (23, 2, 'TURNO C', '23:00', '05:00', 1);
INSERT INTO zolta_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, descricao, hora_inicio, hora_fim, ativo)
VALUES (31, 3, 'TURNO A', '05:00', '14:00', 1);
INSERT INTO zolta_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, descricao, hora_inicio, hora_fim, ativo)
VALUES (32, 3, 'TURNO B', '14:00', '23:00', 1);
INSERT INTO zolta_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, descricao, hora_inicio, hora_fim, ativo)
VALUES (33, 3, 'TURNO C', '23:00', '05:00', 1);
INSERT INTO zolta_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, descricao, hora_inicio, hora_fim, ativo)
VALUES (41, 4, 'TURNO A', '05:00', '14:00', 1);
INSERT INTO zolta_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, descricao, hora_inicio, hora_fim, ativo)
VALUES (42, 4, 'TURNO B', '14:00', '23:00', 1);
INSERT INTO zolta_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, descricao, hora_inicio, hora_fim, ativo)
VALUES (43, 4, 'TURNO C', '23:00', '05:00', 1);

------------------------------------------------------------------------------------------------
-- Production orders: the default order of the company and the orders of today, with items
------------------------------------------------------------------------------------------------

INSERT INTO zolta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, prioridade, situacao, id_linha_producao, data_programacao, operacao, data_criacao, usuario_criacao)
VALUES (1, 1, 'OP PADRÃO DA EMPRESA - LINHA 01', 99, 'A', 1, NULL, 'P', trunc(sysdate) - 1, user);
INSERT INTO zolta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, prioridade, situacao, id_linha_producao, data_programacao, operacao, data_criacao, usuario_criacao)
VALUES (2, 1, 'OP DO DIA - LINHA 01', 1, 'A', 1, trunc(sysdate), 'P', trunc(sysdate) - 1, user);
INSERT INTO zolta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, prioridade, situacao, id_linha_producao, data_programacao, operacao, data_criacao, usuario_criacao)
VALUES (3, 1, 'OP DO DIA - LINHA 02', 1, 'A', 2, trunc(sysdate), 'P', trunc(sysdate) - 1, user);
INSERT INTO zolta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, prioridade, situacao, id_linha_producao, data_programacao, operacao, data_criacao, usuario_criacao)
VALUES (4, 1, 'OP DO DIA - LINHA 03', 1, 'A', 3, trunc(sysdate), 'P', trunc(sysdate) - 1, user);
INSERT INTO zolta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, prioridade, situacao, id_linha_producao, data_programacao, operacao, data_criacao, usuario_criacao)
VALUES (5, 1, 'OP DO DIA - LINHA 04', 1, 'A', 4, trunc(sysdate), 'P', trunc(sysdate) - 1, user);

INSERT INTO zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao, quantidade_produzir, quantidade_produzida, tolerancia, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_idioma, id_parametro_lote, tara_ordem_producao, id_processo, id_ordem_venda, imprimir_data_abate_reprocesso, fator_rastreabilidade_desossa, id_layout_exp, id_layout_exp_reprocesso)
VALUES (101, 1, 1, 'A', 1, 100000, 0, 5, 'U', 1, 30, 10, 30, 14, 1, 0, 1, NULL, 0, 1, 1, 1);
INSERT INTO zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao, quantidade_produzir, quantidade_produzida, tolerancia, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_idioma, id_parametro_lote, tara_ordem_producao, id_processo, id_ordem_venda, imprimir_data_abate_reprocesso, fator_rastreabilidade_desossa, id_layout_exp, id_layout_exp_reprocesso)
VALUES (102, 1, 2, 'A', 2, 100000, 0, 5, 'U', 1, 30, 8, 25, 14, 1, 0, 1, NULL, 0, 1, 1, 1);
INSERT INTO zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao, quantidade_produzir, quantidade_produzida, tolerancia, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_idioma, id_parametro_lote, tara_ordem_producao, id_processo, id_ordem_venda, imprimir_data_abate_reprocesso, fator_rastreabilidade_desossa, id_layout_exp, id_layout_exp_reprocesso)
VALUES (201, 2, 1, 'A', 1, 400, 0, 5, 'U', 1, 30, 10, 30, 14, 1, 0, 1, NULL, 0, 1, 1, 1);
INSERT INTO zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao, quantidade_produzir, quantidade_produzida, tolerancia, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_idioma, id_parametro_lote, tara_ordem_producao, id_processo, id_ordem_venda, imprimir_data_abate_reprocesso, fator_rastreabilidade_desossa, id_layout_exp, id_layout_exp_reprocesso)
VALUES (202, 2, 2, 'A', 2, 3000, 0, 0, 'P', 1, 30, 8, 25, 14, 1, 0, 1, NULL, 0, 1, 1, 1);
INSERT INTO zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao, quantidade_produzir, quantidade_produzida, tolerancia, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_idioma, id_parametro_lote, tara_ordem_producao, id_processo, id_ordem_venda, imprimir_data_abate_reprocesso, fator_rastreabilidade_desossa, id_layout_exp, id_layout_exp_reprocesso)
VALUES (301, 3, 3, 'A', 1, 300, 0, 5, 'U', 0, 30, 15, 22, 14, 1, 0, 1, NULL, 0, 1, 1, 1);
INSERT INTO zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao, quantidade_produzir, quantidade_produzida, tolerancia, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_idioma, id_parametro_lote, tara_ordem_producao, id_processo, id_ordem_venda, imprimir_data_abate_reprocesso, fator_rastreabilidade_desossa, id_layout_exp, id_layout_exp_reprocesso)
VALUES (302, 3, 4, 'A', 2, 3000, 0, 0, 'P', 0, 30, 5, 25, 14, 1, 0, 1, 3, 0, 1, 1, 1);
INSERT INTO zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao, quantidade_produzir, quantidade_produzida, tolerancia, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_idioma, id_parametro_lote, tara_ordem_producao, id_processo, id_ordem_venda, imprimir_data_abate_reprocesso, fator_rastreabilidade_desossa, id_layout_exp, id_layout_exp_reprocesso)
VALUES (401, 4, 5, 'A', 1, 5000, 0, 0, 'P', 0, 30, 15, 30, 16, 1, 0, 1, 2, 0, 1, 2, 2);
INSERT INTO zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao, quantidade_produzir, quantidade_produzida, tolerancia, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_idioma, id_parametro_lote, tara_ordem_producao, id_processo, id_ordem_venda, imprimir_data_abate_reprocesso, fator_rastreabilidade_desossa, id_layout_exp, id_layout_exp_reprocesso)
VALUES (402, 4, 1, 'A', 2, 400, 0, 5, 'U', 0, 30, 10, 30, 14, 1, 0, 1, 1, 0, 1, 1, 1);
INSERT INTO zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao, quantidade_produzir, quantidade_produzida, tolerancia, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_idioma, id_parametro_lote, tara_ordem_producao, id_processo, id_ordem_venda, imprimir_data_abate_reprocesso, fator_rastreabilidade_desossa, id_layout_exp, id_layout_exp_reprocesso)
VALUES (403, 4, 7, 'A', 3, 300, 0, 5, 'U', 0, 30, 10, 30, 14, 1, 0, 1, 1, 0, 1, 5, 5);
INSERT INTO zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao, quantidade_produzir, quantidade_produzida, tolerancia, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_idioma, id_parametro_lote, tara_ordem_producao, id_processo, id_ordem_venda, imprimir_data_abate_reprocesso, fator_rastreabilidade_desossa, id_layout_exp, id_layout_exp_reprocesso)
VALUES (501, 5, 2, 'A', 1, 300, 0, 5, 'U', 0, 30, 8, 25, 14, 1, 0, 1, NULL, 0, 1, 1, 1);
INSERT INTO zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao, quantidade_produzir, quantidade_produzida, tolerancia, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_idioma, id_parametro_lote, tara_ordem_producao, id_processo, id_ordem_venda, imprimir_data_abate_reprocesso, fator_rastreabilidade_desossa, id_layout_exp, id_layout_exp_reprocesso)
VALUES (502, 5, 6, 'A', 2, 300, 0, 5, 'U', 0, 30, 10, 30, 14, 1, 0, 1, NULL, 0, 1, 3, 3);

INSERT INTO zolta_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, data_inicio, situacao, usuario, observacao)
VALUES (1, 1, trunc(sysdate) - 30, 'S', user, 'OP padrão liberada para produção contínua');
INSERT INTO zolta_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, data_inicio, situacao, usuario, observacao)
VALUES (2, 2, trunc(sysdate) + 5.0 / 24, 'A', user, 'Início do turno A');
INSERT INTO zolta_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, data_inicio, situacao, usuario, observacao)
VALUES (3, 3, trunc(sysdate) + 5.0 / 24, 'A', user, 'Início do turno A');
INSERT INTO zolta_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, data_inicio, situacao, usuario, observacao)
VALUES (4, 4, trunc(sysdate) + 5.0 / 24, 'A', user, 'Início do turno A');
INSERT INTO zolta_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, data_inicio, situacao, usuario, observacao)
VALUES (5, 5, trunc(sysdate) + 5.0 / 24, 'A', user, 'Início do turno A');

------------------------------------------------------------------------------------------------
-- Pre-labels (unused): barcode = product code padded to 9 digits + key padded to 10
------------------------------------------------------------------------------------------------

INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100001, 'A100001', '0000010010000100001', 1, 1, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100002, 'A100002', '0000010010000100002', 1, 1, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100003, 'A100003', '0000010010000100003', 1, 1, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100004, 'A100004', '0000010010000100004', 1, 1, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100005, 'A100005', '0000010010000100005', 1, 1, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100006, 'A100006', '0000010010000100006', 1, 1, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100007, 'A100007', '0000010020000100007', 1, 2, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100008, 'A100008', '0000010020000100008', 1, 2, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100009, 'A100009', '0000010020000100009', 1, 2, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100010, 'A100010', '0000010020000100010', 1, 2, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100011, 'A100011', '0000010020000100011', 1, 2, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100012, 'A100012', '0000010020000100012', 1, 2, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100013, 'A100013', '0000010030000100013', 2, 3, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100014, 'A100014', '0000010030000100014', 2, 3, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100015, 'A100015', '0000010030000100015', 2, 3, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100016, 'A100016', '0000010030000100016', 2, 3, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100017, 'A100017', '0000010030000100017', 2, 3, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100018, 'A100018', '0000010030000100018', 2, 3, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100019, 'A100019', '0000010040000100019', 2, 4, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100020, 'A100020', '0000010040000100020', 2, 4, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100021, 'A100021', '0000010040000100021', 2, 4, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100022, 'A100022', '0000010040000100022', 2, 4, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100023, 'A100023', '0000010040000100023', 2, 4, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100024, 'A100024', '0000010040000100024', 2, 4, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100025, 'A100025', '0000010050000100025', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100026, 'A100026', '0000010050000100026', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100027, 'A100027', '0000010050000100027', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100028, 'A100028', '0000010050000100028', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100029, 'A100029', '0000010050000100029', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100030, 'A100030', '0000010050000100030', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100031, 'A100031', '0000010050000100031', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100032, 'A100032', '0000010050000100032', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100033, 'A100033', '0000010050000100033', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100034, 'A100034', '0000010050000100034', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100035, 'A100035', '0000010050000100035', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100036, 'A100036', '0000010050000100036', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100037, 'A100037', '0000010010000100037', 3, 1, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100038, 'A100038', '0000010010000100038', 3, 1, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100039, 'A100039', '0000010010000100039', 3, 1, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100040, 'A100040', '0000010010000100040', 3, 1, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100041, 'A100041', '0000010020000100041', 4, 2, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100042, 'A100042', '0000010020000100042', 4, 2, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100043, 'A100043', '0000010020000100043', 4, 2, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100044, 'A100044', '0000010020000100044', 4, 2, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100045, 'A100045', '0000010020000100045', 4, 2, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100046, 'A100046', '0000010020000100046', 4, 2, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100047, 'A100047', '0000010060000100047', 4, 6, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100048, 'A100048', '0000010060000100048', 4, 6, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100049, 'A100049', '0000010060000100049', 4, 6, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100050, 'A100050', '0000010060000100050', 4, 6, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100051, 'A100051', '0000010060000100051', 4, 6, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100052, 'A100052', '0000010060000100052', 4, 6, trunc(sysdate) - 1, 'N', 0, 0);
-- More boxes of product 1005 for line 03: its destination groups them into 500 kg lots, and a day's
-- run fills one lot, with its samples, and opens the next.
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100053, 'A100053', '0000010050000100053', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100054, 'A100054', '0000010050000100054', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100055, 'A100055', '0000010050000100055', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100056, 'A100056', '0000010050000100056', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100057, 'A100057', '0000010050000100057', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100058, 'A100058', '0000010050000100058', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100059, 'A100059', '0000010050000100059', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100060, 'A100060', '0000010050000100060', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100061, 'A100061', '0000010050000100061', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100062, 'A100062', '0000010050000100062', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100063, 'A100063', '0000010050000100063', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100064, 'A100064', '0000010050000100064', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100065, 'A100065', '0000010050000100065', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100066, 'A100066', '0000010050000100066', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100067, 'A100067', '0000010050000100067', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100068, 'A100068', '0000010050000100068', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100069, 'A100069', '0000010050000100069', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100070, 'A100070', '0000010050000100070', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100071, 'A100071', '0000010050000100071', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100072, 'A100072', '0000010050000100072', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100073, 'A100073', '0000010050000100073', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100074, 'A100074', '0000010050000100074', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100075, 'A100075', '0000010050000100075', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100076, 'A100076', '0000010050000100076', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100077, 'A100077', '0000010050000100077', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100078, 'A100078', '0000010050000100078', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100079, 'A100079', '0000010050000100079', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100080, 'A100080', '0000010050000100080', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100081, 'A100081', '0000010050000100081', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100082, 'A100082', '0000010050000100082', 3, 5, trunc(sysdate) - 1, 'N', 0, 0);
-- Boxes of product 1007 for line 03, whose label is the export layout of records and fields. They
-- are filed with the time they were put on the line, so the simulated line leaves them to a reading
-- sent by hand (and to the tests): the demo's run plays only the boxes above.
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, data_criacao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100901, 'A100901', '0000010070000100901', 3, 7, trunc(sysdate) - 1, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, data_criacao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100902, 'A100902', '0000010070000100902', 3, 7, trunc(sysdate) - 1, trunc(sysdate) - 1, 'N', 0, 0);
INSERT INTO zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, id_linha_producao, sequencial_produto, data_emissao, data_criacao, amostra, amostra_automatica, ultima_etiqueta_lote)
VALUES (100903, 'A100903', '0000010070000100903', 3, 7, trunc(sysdate) - 1, trunc(sysdate) - 1, 'N', 0, 0);

------------------------------------------------------------------------------------------------
-- The day so far: boxes the station rejected earlier today (the grid of the station shows them)
------------------------------------------------------------------------------------------------

INSERT INTO zolta_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, string_plc, mensagem_erro, usuario_criacao)
VALUES (zolta_pcp.sq_producao_automatica.NEXTVAL, 1, NULL, '0000010010000999999B1 03%12345g', 'ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)', user);
INSERT INTO zolta_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, string_plc, mensagem_erro, usuario_criacao)
VALUES (zolta_pcp.sq_producao_automatica.NEXTVAL, 1, 100052, '0000010060000100052B1 03%0g', 'ERROR_0002: Não leitura de peso na balança', user);
INSERT INTO zolta_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, string_plc, mensagem_erro, usuario_criacao)
VALUES (zolta_pcp.sq_producao_automatica.NEXTVAL, 3, NULL, 'ERRO1', 'ERROR_0024: Timeout do leitor (ERRO1) Torfresma', user);

------------------------------------------------------------------------------------------------
-- Workstation peripherals (:estacao): scale models, parameters, scales, printer ports, tags
------------------------------------------------------------------------------------------------

INSERT INTO zolta_pcp.balanca (id_balanca, nome_modelo_balanca, descricao, rotina, forma_envio_peso, posicao_inicio_seq_pesagem, tamanho_seq_pesagem)
VALUES (1, 'GENÉRICA', 'Indicador de pesagem com quadro posicional', 'G', 0, NULL, NULL);
INSERT INTO zolta_pcp.balanca (id_balanca, nome_modelo_balanca, descricao, rotina, forma_envio_peso, posicao_inicio_seq_pesagem, tamanho_seq_pesagem)
VALUES (2, 'GENÉRICA SEQUENCIAL', 'Indicador que envia cada pesagem uma vez, com sequência', 'G', 1, 1, 4);

INSERT INTO zolta_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, armazena_buffer, bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo, caracter_estab, caracter_zerada, casas_decimais_arredonda_peso, inicio_string, fim_string, intervalo_peso, mascara_string_peso, numero_decimais, posicoes_estab, posicoes_peso, quantidade_verificacao_peso, variacao_verificacao_peso, sleep, tamanho_string, utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao, porta_leitor, tipo_leitor, string_inicio_leitor, string_fim_leitor, bits_segundos_leitor, bits_dados_leitor, bits_parada_leitor, paridade_leitor, controle_fluxo_leitor, enviar_feedback_leitor_serial, ativa_leitor_2, utiliza_leitor_ph, equip_clas_utiliza, usa_spool_impressao_etiqueta, terminal_sem_porta_serial, utiliza_rfid, trocar_prod_balanca_zerada, terminal_dif, porta_impressora_1, porta_impressora_2, resolucao_impressora_zebra, plc_comunicacao, plc_tag_server, plc_tag_identificador, plc_tag_read_item1, plc_tag_write_item1)
VALUES (1, 1, :estacao, 'GENÉRICA', 0, 9600, 8, 1, 'Nenhum', 'Nenhum', 'S', 'M', 3, 2, 3, 0, '0000000', 3, 1, 3, 3, 0.005, 10, 7, 1, 1, '/tmp/zolta_demo_leitor', 'SERIAL', NULL, '
', 9600, 8, 1, 'Nenhum', 'Nenhum', 0, 0, 0, 0, 0, 0, 0, 0, 0, '/tmp/zolta_demo_impressora_1.prn', '/tmp/zolta_demo_impressora_2.prn', '1', 'OPC', 'opc.tcp://127.0.0.1:47101', 'Linha01.DTR', 'Linha01.Dados', 'Linha01.DSR');

INSERT INTO zolta_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, descricao_balanca, padrao, comunicacao, ip, ip_porta, porta, detectar_porta_serial, comando_leitura_balanca, protocolo_captura_peso, tamanho_buffer)
VALUES (1, 1, 1, 'BALANÇA DA LINHA 04 (REDE)', 1, 'I', '127.0.0.1', 47105, NULL, 0, 0, 0, 12);
INSERT INTO zolta_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, descricao_balanca, padrao, comunicacao, ip, ip_porta, porta, detectar_porta_serial, comando_leitura_balanca, protocolo_captura_peso, tamanho_buffer)
VALUES (2, 1, 1, 'BALANÇA SERIAL RESERVA', 0, 'S', NULL, NULL, '/tmp/zolta_demo_balanca', 0, 0, 0, 12);
