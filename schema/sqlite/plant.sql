-- Plant database of the automated production station: definition for the embedded engine (SQLite).
--
-- Written in the SQL dialect of the station, with schema-qualified names (zolta, zolta_fis, zolta_mat,
-- zolta_pcp, zolta_pec, zolta_ven). The database layer rewrites the text before SQLite sees it:
-- schema.name becomes the table schema__name, a call schema.package.routine(...) becomes the
-- function schema__package__routine(...), and CREATE SEQUENCE lines are kept by the layer itself.
--
-- Conventions:
--   INTEGER   keys, codes that are numbers, flags (0/1), counts
--   NUMERIC   decimal quantities: weights and tares in kg, percentages, days with fraction
--   VARCHAR   texts, codes the statements compare as texts (codigo_produto, codigo_fabrica, ...)
--   DATE      every date or date-time: REAL day count since 1899-12-30, time of day as the fraction
--   BLOB      images
-- Defaults that read the clock are written as julianday('now','localtime') - 2415018.5, the same
-- day count as sysdate.
--
-- The script can be run again on an existing database: every object is created only when absent.
-- The history tables of a plant (stock entries, production records, pre-labels, lots) grow by
-- thousands of rows a day. Every lookup the station makes for one box has an index below, so a box costs the
-- same on the first day and after years. Day filters must be written as ranges
-- (col >= day AND col < day + 1) to use them: trunc(col) = day uses an index only when one is
-- declared on trunc(col) (the production records have one, for the station's grid).
--
-- The file is a plain SQLite file: SQLite's own tool (sqlite3) checks, copies and writes it. Its
-- indexes name SQLite's functions only (trunc with one argument stays SQLite's own trunc, which the
-- math functions of Debian's library provide); the layer remakes an index an earlier version made on
-- its own ora_trunc when it opens the file. The one exception is the delete trigger of the stock
-- entry (at the end), which calls the layer's clock and package getters: a connection without them
-- reads and writes everything but a delete of a stock entry.

------------------------------------------------------------------------------------------------
-- One-row table for SELECT ... FROM dual
------------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS dual (dummy VARCHAR(1));
INSERT INTO dual (dummy) SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM dual);

------------------------------------------------------------------------------------------------
-- Sequences
------------------------------------------------------------------------------------------------

CREATE SEQUENCE zolta_pcp.sq_lote_entrada;
CREATE SEQUENCE zolta_pcp.sq_producao_automatica;
CREATE SEQUENCE zolta_pcp.sq_numero_caixa;
CREATE SEQUENCE zolta_pcp.sq_lote_separacao;
CREATE SEQUENCE zolta_pcp.sq_lote_entrada_lote_abate;
CREATE SEQUENCE zolta_pcp.sq_conta_corrente_lote;
CREATE SEQUENCE zolta_pcp.sq_pre_etiqueta START WITH 1000001;

------------------------------------------------------------------------------------------------
-- zolta: host session, configuration, IN-clause lists, error wording
------------------------------------------------------------------------------------------------

-- Rows the host leaves for the module at connection time ("*BDE*" + parameter name).
-- No key: two rows may name the same parameter, n_value orders them.
CREATE TABLE IF NOT EXISTS zolta.zolta_session (
    name                VARCHAR(100) NOT NULL,
    c_value             VARCHAR(4000),
    n_value             NUMERIC
);
CREATE INDEX IF NOT EXISTS zolta.ix_zolta_session_name ON zolta.zolta_session (name, n_value);

-- Host configuration: one row, read column by column.
CREATE TABLE IF NOT EXISTS zolta.config_zolta (
    id_config_zolta     INTEGER PRIMARY KEY,
    utiliza_rendimento  INTEGER DEFAULT 0
);

-- Lists of any length for IN clauses: rows of one key, one value each in numero, data or caracter.
CREATE TABLE IF NOT EXISTS zolta.clausula_in (
    chave               INTEGER NOT NULL,
    numero              NUMERIC,
    data                DATE,
    caracter            VARCHAR(4000)
);
CREATE INDEX IF NOT EXISTS zolta.ix_clausula_in_chave ON zolta.clausula_in (chave, numero);

-- Companies the station may work for.
CREATE TABLE IF NOT EXISTS zolta.empresas_permitidas (
    codigo_empresa      INTEGER PRIMARY KEY
);

-- Wording of database errors for the user (zolta.pkg_erro.mensagem_erro): the first active row, by
-- prioridade, whose padrao occurs in the raw error text gives the text shown.
CREATE TABLE IF NOT EXISTS zolta.mensagem_erro (
    id_mensagem_erro    INTEGER PRIMARY KEY,
    padrao              VARCHAR(200) NOT NULL,
    mensagem            VARCHAR(1000) NOT NULL,
    prioridade          INTEGER DEFAULT 100,
    ativo               INTEGER DEFAULT 1
);

------------------------------------------------------------------------------------------------
-- zolta_fis: companies, accounting inconsistencies
------------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS zolta_fis.empresa (
    codigo_empresa      INTEGER PRIMARY KEY,
    razao_social        VARCHAR(100) NOT NULL,
    nome_fantasia       VARCHAR(60),
    cnpj                VARCHAR(18),
    sif                 VARCHAR(10),
    logotipo            BLOB
);

-- Inconsistencies of a failed accounting posting, listed by the inconsistency window.
CREATE TABLE IF NOT EXISTS zolta_fis.inconsistencia_contabilizacao (
    id_inconsistencia_contabilizacao INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    data                DATE,
    chave               VARCHAR(100),
    especie             VARCHAR(30),
    documento           VARCHAR(60),
    descricao_erro      VARCHAR(4000)
);
CREATE INDEX IF NOT EXISTS zolta_fis.ix_inconsistencia_contab_data
    ON zolta_fis.inconsistencia_contabilizacao (data, especie);

-- Inconsistencies found by a posting and not yet reported (state of pkg_inconsistencia_contabil):
-- grava_inconsistencia moves them to inconsistencia_contabilizacao, zera_inconsistencia drops them.
CREATE TABLE IF NOT EXISTS zolta_fis.inconsistencia_contabil_pendente (
    id_inconsistencia_pendente INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    data                DATE,
    chave               VARCHAR(100),
    especie             VARCHAR(30),
    documento           VARCHAR(60),
    descricao_erro      VARCHAR(4000)
);

------------------------------------------------------------------------------------------------
-- zolta_mat: warehouses, materials, movement types
------------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS zolta_mat.almoxarifado (
    codigo_almoxarifado INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER NOT NULL,
    descricao           VARCHAR(60)
);

-- Material of a product: its warehouse and its default label layout.
CREATE TABLE IF NOT EXISTS zolta_mat.material (
    codigo_material     INTEGER PRIMARY KEY,
    descricao           VARCHAR(100),
    codigo_almoxarifado INTEGER,
    id_layout_exp       INTEGER,
    ativo               INTEGER DEFAULT 1
);

CREATE TABLE IF NOT EXISTS zolta_mat.parametro_materiais (
    codigo_empresa      INTEGER PRIMARY KEY,
    dias_futuros_estoque INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS zolta_mat.tipo_movimentacao (
    codigo_tipo_movimentacao INTEGER PRIMARY KEY,
    descricao           VARCHAR(60),
    codigo_especie      VARCHAR(5)
);

------------------------------------------------------------------------------------------------
-- zolta_ven: products, packaging, texts, sales orders, receptions, label layouts
------------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS zolta_ven.idioma (
    id_idioma           INTEGER PRIMARY KEY,
    descricao           VARCHAR(60)
);

-- Product line: origin code the product details are looked up with ('P','E','M','I','T').
CREATE TABLE IF NOT EXISTS zolta_ven.linha (
    id_linha            INTEGER PRIMARY KEY,
    descricao           VARCHAR(60),
    origem              VARCHAR(1)
);

CREATE TABLE IF NOT EXISTS zolta_ven.embalagem (
    id_embalagem        INTEGER PRIMARY KEY,
    descricao           VARCHAR(60),
    peso                NUMERIC DEFAULT 0,              -- outer packaging (box), kg
    utiliza_embalagem_plastica INTEGER DEFAULT 0,       -- 1 = plastic wrapping replaces part of it
    peso_embalagem_plastica NUMERIC DEFAULT 0,          -- wrapping, kg
    peso_embalagem_individual NUMERIC DEFAULT 0         -- individual wrap of one piece, kg
);

CREATE TABLE IF NOT EXISTS zolta_ven.produto (
    sequencial_produto  INTEGER PRIMARY KEY,
    codigo_produto      VARCHAR(20) NOT NULL,           -- text, no leading zeros ('1001')
    descricao           VARCHAR(100),
    codigo_material     INTEGER,
    id_linha            INTEGER,
    id_embalagem        INTEGER,
    id_grupo            INTEGER,
    codigo_almoxarifado INTEGER,
    codigo_unidade_medida VARCHAR(5),                   -- 'KG', 'UN'
    tipo_peca           VARCHAR(10),
    dias_validade       INTEGER DEFAULT 0,
    dias_congelamento   INTEGER DEFAULT 0,
    calcula_validade_sobre VARCHAR(1) DEFAULT 'E',      -- 'E' label date, else slaughter date
    permite_peso_padrao INTEGER DEFAULT 0,
    tipo_peso_padrao    VARCHAR(1),                     -- 'V' = standard weight with a window
    peso_liquido        NUMERIC DEFAULT 0,
    peso_bruto          NUMERIC DEFAULT 0,
    variacao_peso_padrao_minimo NUMERIC DEFAULT 0,
    variacao_peso_padrao_maximo NUMERIC DEFAULT 0,
    tara_producao       NUMERIC DEFAULT 0,
    tipo_classificacao  VARCHAR(5),                     -- 'CCO' = hung on reel and hook
    utiliza_gancheira   INTEGER DEFAULT 0,
    tara_gancheira      NUMERIC DEFAULT 0,
    tara_carretilha     NUMERIC DEFAULT 0,
    quantidade_embalagem INTEGER DEFAULT 0,
    embalagem_individual INTEGER DEFAULT 0,
    embalagem_coletiva  INTEGER DEFAULT 0,
    ativo               INTEGER DEFAULT 1
);
CREATE UNIQUE INDEX IF NOT EXISTS zolta_ven.ux_produto_codigo ON zolta_ven.produto (codigo_produto);
CREATE INDEX IF NOT EXISTS zolta_ven.ix_produto_grupo ON zolta_ven.produto (id_grupo);
CREATE INDEX IF NOT EXISTS zolta_ven.ix_produto_material ON zolta_ven.produto (codigo_material);

-- Product text per label language.
CREATE TABLE IF NOT EXISTS zolta_ven.produto_pcp (
    id_produto_pcp      INTEGER PRIMARY KEY,
    sequencial_produto  INTEGER NOT NULL REFERENCES zolta_ven.produto (sequencial_produto),
    id_idioma           INTEGER NOT NULL,
    descricao           VARCHAR(200)
);
CREATE UNIQUE INDEX IF NOT EXISTS zolta_ven.ux_produto_pcp_idioma
    ON zolta_ven.produto_pcp (sequencial_produto, id_idioma);

CREATE TABLE IF NOT EXISTS zolta_ven.ordem_venda (
    id_ordem_venda      INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    id_destino_abate    INTEGER,
    codigo_cliente      INTEGER,
    data_emissao        DATE,
    situacao            VARCHAR(1) DEFAULT 'A'
);

CREATE TABLE IF NOT EXISTS zolta_ven.recepcao_produto (
    id_recepcao_produto INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    data_recepcao       DATE,
    documento           VARCHAR(60)
);

-- Label layouts: a data statement (sql) and either ZPL templates per resolution (novo_layout = 1)
-- or records and fields of a text layout.
CREATE TABLE IF NOT EXISTS zolta_ven.layout_exp (
    id_layout_exp       INTEGER PRIMARY KEY,
    descricao           VARCHAR(100),
    prefixo             VARCHAR(30),
    extensao            VARCHAR(10),
    tipo                VARCHAR(5),
    id_idioma           INTEGER,
    sql                 VARCHAR(8000),
    ativo               INTEGER DEFAULT 1,
    novo_layout         INTEGER DEFAULT 0,
    layout_etiqueta     VARCHAR(16000),                 -- ZPL, 203 dpi
    layout_etiqueta_300dpi VARCHAR(16000),
    layout_etiqueta_600dpi VARCHAR(16000),
    data_utilizacao     DATE,
    codigo_empresa      INTEGER
);

CREATE TABLE IF NOT EXISTS zolta_ven.layout_exp_registro (
    id_layout_exp_registro INTEGER PRIMARY KEY,
    id_layout_exp       INTEGER NOT NULL REFERENCES zolta_ven.layout_exp (id_layout_exp),
    ordem               INTEGER NOT NULL,
    fixo                INTEGER DEFAULT 0,              -- 1 = fixed-width record
    descricao           VARCHAR(60)
);
CREATE INDEX IF NOT EXISTS zolta_ven.ix_layout_exp_registro
    ON zolta_ven.layout_exp_registro (id_layout_exp, ordem);

CREATE TABLE IF NOT EXISTS zolta_ven.layout_exp_campo (
    id_layout_exp_campo INTEGER PRIMARY KEY,
    id_layout_exp_registro INTEGER NOT NULL
                        REFERENCES zolta_ven.layout_exp_registro (id_layout_exp_registro),
    ordem               INTEGER NOT NULL,
    nome                VARCHAR(60),
    tipo                VARCHAR(1),                     -- 'V' column, 'U' hex UTF-16 column, else constant
    conteudo            VARCHAR(400),
    formato             VARCHAR(60),
    tamanho             INTEGER,
    elimina_espaco_vazio INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS zolta_ven.ix_layout_exp_campo
    ON zolta_ven.layout_exp_campo (id_layout_exp_registro, ordem);

------------------------------------------------------------------------------------------------
-- zolta_pec: slaughter destinations and slaughter / deboning records
------------------------------------------------------------------------------------------------

-- Destination (market) of a sales order, with lot separation and sampling rules.
CREATE TABLE IF NOT EXISTS zolta_pec.destino_abate (
    id_destino_abate    INTEGER PRIMARY KEY,
    sigla               VARCHAR(10),
    descricao           VARCHAR(60),
    tipo_destino        VARCHAR(1),
    mercado_interno     INTEGER DEFAULT 0,
    modelo_rastreabilidade VARCHAR(1),                  -- 'N', 'S', 'B'
    utiliza_controle_peca INTEGER DEFAULT 0,
    utiliza_separacao_lote INTEGER DEFAULT 0,
    qtde_maxima_kg_lote NUMERIC DEFAULT 0,
    formatacao_lote     VARCHAR(60),
    tempo_parada_lote   NUMERIC DEFAULT 0,              -- days
    utiliza_coleta_lote INTEGER DEFAULT 0,
    coleta_primeira_caixa_lote INTEGER DEFAULT 0,
    coleta_ultima_caixa_lote INTEGER DEFAULT 0,
    coleta_aleatoria_caixa_lote INTEGER DEFAULT 0,
    qtde_caixa_coleta_lote INTEGER DEFAULT 0,
    controle_lote_por_op INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS zolta_pec.ordem_compra_gado (
    id_ordem_compra_gado INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    data_abate          DATE,
    fornecedor          VARCHAR(100),
    quantidade_animais  INTEGER
);
CREATE INDEX IF NOT EXISTS zolta_pec.ix_ordem_compra_gado_data
    ON zolta_pec.ordem_compra_gado (codigo_empresa, data_abate);

CREATE TABLE IF NOT EXISTS zolta_pec.lote_abate (
    id_lote_abate       INTEGER PRIMARY KEY,
    id_ordem_compra_gado INTEGER,
    codigo_empresa      INTEGER,
    numero_lote         INTEGER,
    data_abate          DATE,
    quantidade_animais  INTEGER
);
CREATE INDEX IF NOT EXISTS zolta_pec.ix_lote_abate_ordem ON zolta_pec.lote_abate (id_ordem_compra_gado);

CREATE TABLE IF NOT EXISTS zolta_pec.registro_abate (
    id_registro_abate   INTEGER PRIMARY KEY,
    id_lote_abate       INTEGER,
    codigo_empresa      INTEGER,
    data_abate          DATE,
    cracha              VARCHAR(20),
    sequencia           INTEGER,
    imprimiu            INTEGER DEFAULT 0,
    segunda_via         INTEGER DEFAULT 0,
    usuario_segunda_via VARCHAR(30)
);
CREATE INDEX IF NOT EXISTS zolta_pec.ix_registro_abate_data
    ON zolta_pec.registro_abate (codigo_empresa, data_abate, cracha);
CREATE INDEX IF NOT EXISTS zolta_pec.ix_registro_abate_lote ON zolta_pec.registro_abate (id_lote_abate);

CREATE TABLE IF NOT EXISTS zolta_pec.carcaca_pesagem (
    id_carcaca_pesagem  INTEGER PRIMARY KEY,
    id_registro_abate   INTEGER,
    banda               INTEGER,
    peso                NUMERIC,
    data_pesagem        DATE,
    resultado_classificacao VARCHAR(2)                  -- 'EX', 'NR', ...
);
CREATE INDEX IF NOT EXISTS zolta_pec.ix_carcaca_pesagem_registro
    ON zolta_pec.carcaca_pesagem (id_registro_abate);

CREATE TABLE IF NOT EXISTS zolta_pec.pesagem_desossa (
    id_pesagem_desossa  INTEGER PRIMARY KEY,
    id_ordem_producao   INTEGER,
    sequencial_produto  INTEGER,
    peso                NUMERIC,
    data_pesagem        DATE
);
CREATE INDEX IF NOT EXISTS zolta_pec.ix_pesagem_desossa_ordem
    ON zolta_pec.pesagem_desossa (id_ordem_producao, sequencial_produto);

CREATE TABLE IF NOT EXISTS zolta_pec.entrada_desossa_retorno (
    id_entrada_desossa_retorno INTEGER PRIMARY KEY,
    id_ordem_producao   INTEGER,
    sequencial_produto  INTEGER,
    peso_retorno        NUMERIC,
    data_criacao        DATE
);
CREATE INDEX IF NOT EXISTS zolta_pec.ix_entrada_desossa_retorno_op
    ON zolta_pec.entrada_desossa_retorno (id_ordem_producao);

------------------------------------------------------------------------------------------------
-- zolta_pcp: lines, processes, parameters
------------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS zolta_pcp.linha_producao (
    id_linha_producao   INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER NOT NULL,
    descricao           VARCHAR(100),
    ativa               INTEGER DEFAULT 1,
    utiliza_esteira_automatizada INTEGER DEFAULT 0,
    fornecedor_esteira_automat VARCHAR(30),             -- 'Asuan', 'Aplipack', 'Torfresma', other
    host_automatizacao  VARCHAR(100),
    port_automatizacao  INTEGER,
    timeout_pesagem     INTEGER,                        -- ms
    imprime_etiqueta_erro INTEGER DEFAULT 0,
    tipo_processo       VARCHAR(2),                     -- 'D', 'E', 'M', 'I', 'T', 'RE', ...
    codigo_fabrica      VARCHAR(10),
    codigo_almoxarifado_producao INTEGER,
    id_layout_pre_etq_produto INTEGER,
    id_layout_pre_etq_quantidade INTEGER,
    id_layout_etq_entrada_desossa INTEGER,
    id_layout_pre_etq_erro INTEGER,
    desativar_controle_pc_produz INTEGER DEFAULT 0,
    permite_selecionar_op INTEGER DEFAULT 0,
    lote_abate_etiqueta_op_destino INTEGER DEFAULT 0,
    informar_qtde_pecas INTEGER DEFAULT 0,
    possui_etapas_producao INTEGER DEFAULT 0,
    localiza_op_said_prod_codbarra INTEGER DEFAULT 0,
    identifica_produto_produzir INTEGER DEFAULT 0,
    permite_alt_dt_impres_sd_prd INTEGER DEFAULT 0
);

-- Database users who may run a line.
CREATE TABLE IF NOT EXISTS zolta_pcp.usuario_linha_producao (
    id_usuario_linha_producao INTEGER PRIMARY KEY,
    id_linha_producao   INTEGER NOT NULL REFERENCES zolta_pcp.linha_producao (id_linha_producao),
    usuario             VARCHAR(30) NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS zolta_pcp.ux_usuario_linha_producao
    ON zolta_pcp.usuario_linha_producao (id_linha_producao, usuario);

-- Working shifts of a line ('HH24:MI', an end before the start runs past midnight).
CREATE TABLE IF NOT EXISTS zolta_pcp.turno_linha_producao (
    id_turno_linha_producao INTEGER PRIMARY KEY,
    id_linha_producao   INTEGER NOT NULL,
    descricao           VARCHAR(60),
    hora_inicio         VARCHAR(5) NOT NULL,
    hora_fim            VARCHAR(5) NOT NULL,
    ativo               INTEGER DEFAULT 1
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_turno_linha_producao
    ON zolta_pcp.turno_linha_producao (id_linha_producao);

CREATE TABLE IF NOT EXISTS zolta_pcp.processo (
    id_processo         INTEGER PRIMARY KEY,
    descricao           VARCHAR(100),
    codigo_almoxarifado INTEGER,
    agrupar             VARCHAR(20),
    possui_processo_irmao INTEGER DEFAULT 0,
    ativo               INTEGER DEFAULT 1
);

-- Processes of a line, in order, pesagem_saida 'M' = the exit weighing of that process is manual.
CREATE TABLE IF NOT EXISTS zolta_pcp.linha_producao_processo (
    id_linha_producao_processo INTEGER PRIMARY KEY,
    id_linha_producao   INTEGER NOT NULL,
    id_processo         INTEGER NOT NULL,
    sequencia           INTEGER,
    pesagem_saida       VARCHAR(1)
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_linha_producao_processo
    ON zolta_pcp.linha_producao_processo (id_linha_producao, sequencia);

-- Production parameters of a company. (hora_transacao of the company parameter query is not a
-- column: it is to_char(sysdate,'HH24:MI').)
CREATE TABLE IF NOT EXISTS zolta_pcp.parametros (
    codigo_empresa      INTEGER PRIMARY KEY,
    id_tabela_pcp       INTEGER,                        -- default production order of the company
    utiliza_controle_producao INTEGER DEFAULT 0,
    producao            INTEGER,                        -- movement type of production
    reprocessamento     INTEGER,                        -- movement type of reprocessing
    reclassificacao     INTEGER,                        -- movement type of reclassification
    hora_inicio_dia     VARCHAR(5),                     -- 'HH24:MI', start of the production day
    habilitado_ue       INTEGER DEFAULT 0,
    tara_carretilha     NUMERIC DEFAULT 0,
    tara_gancheira      NUMERIC DEFAULT 0,
    informar_layout_reprocesso INTEGER DEFAULT 0
);

-- Box number settings of a company.
CREATE TABLE IF NOT EXISTS zolta_pcp.parametro_numero_etiqueta (
    codigo_empresa      INTEGER PRIMARY KEY,
    formato_numero_caixa VARCHAR(30),
    imprime_empresa     INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS zolta_pcp.parametro_lote (
    id_parametro_lote   INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    numero_lote         VARCHAR(20),
    operacao            VARCHAR(2),                     -- 'RP' reprocessing, 'RC' reclassification
    descricao           VARCHAR(100),
    ativo               INTEGER DEFAULT 1
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_parametro_lote_numero ON zolta_pcp.parametro_lote (numero_lote);

CREATE TABLE IF NOT EXISTS zolta_pcp.parametros_produto_retorno (
    id_parametros_produto_retorno INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER NOT NULL,
    sequencial_produto  INTEGER NOT NULL,
    tipo_peca_retorno   VARCHAR(10)
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_parametros_produto_retorno
    ON zolta_pcp.parametros_produto_retorno (codigo_empresa, sequencial_produto);

------------------------------------------------------------------------------------------------
-- zolta_pcp: workstation peripherals
------------------------------------------------------------------------------------------------

-- Scale models.
CREATE TABLE IF NOT EXISTS zolta_pcp.balanca (
    id_balanca          INTEGER PRIMARY KEY,
    nome_modelo_balanca VARCHAR(60),
    descricao           VARCHAR(100),
    rotina              VARCHAR(5),                     -- 'G' = generic decoding
    forma_envio_peso    INTEGER,
    posicao_inicio_seq_pesagem INTEGER,
    tamanho_seq_pesagem INTEGER
);

-- Peripherals of one workstation (estacao, upper case) for one company. The scale columns are the
-- fall-backs of the workstation for its scale items.
CREATE TABLE IF NOT EXISTS zolta_pcp.parametro_balanca (
    id_parametro_balanca INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER NOT NULL,
    estacao             VARCHAR(60) NOT NULL,
    balanca             VARCHAR(60),
    -- scale (fall-backs of the items)
    porta               VARCHAR(100),
    armazena_buffer     INTEGER,
    bits_segundos       INTEGER,
    bits_dados          INTEGER,
    bits_parada         NUMERIC,
    paridade            VARCHAR(10),                    -- 'Nenhum', 'Par', 'Ímpar', 'Marca', 'Espaço'
    controle_fluxo      VARCHAR(10),                    -- 'Nenhum', 'Hardware', 'Software'
    caracter_estab      VARCHAR(1),
    caracter_zerada     VARCHAR(1),
    casas_decimais_arredonda_peso INTEGER,
    inicio_string       INTEGER,                        -- character code, 0 = none
    fim_string          INTEGER,
    intervalo_peso      INTEGER,
    mascara_string_peso VARCHAR(30),
    numero_decimais     INTEGER,
    posicoes_estab      INTEGER,
    posicoes_peso       INTEGER,
    quantidade_verificacao_peso INTEGER,
    variacao_verificacao_peso NUMERIC,
    sleep               INTEGER,                        -- ms before a scale text is decoded
    tamanho_string      INTEGER,
    utiliza_estabilizacao_balanca INTEGER DEFAULT 1,
    utiliza_estabilizacao_balancao INTEGER DEFAULT 1,
    -- barcode reader 1
    porta_leitor        VARCHAR(100),
    tipo_leitor         VARCHAR(20),
    string_inicio_leitor VARCHAR(10),
    string_fim_leitor   VARCHAR(10),
    bits_segundos_leitor INTEGER,
    bits_dados_leitor   INTEGER,
    bits_parada_leitor  NUMERIC,
    paridade_leitor     VARCHAR(10),
    controle_fluxo_leitor VARCHAR(10),
    enviar_feedback_leitor_serial INTEGER DEFAULT 0,
    -- barcode reader 2
    ativa_leitor_2      INTEGER DEFAULT 0,
    porta_leitor_2      VARCHAR(100),
    tipo_leitor_2       VARCHAR(20),
    string_inicio_leitor_2 VARCHAR(10),
    string_fim_leitor_2 VARCHAR(10),
    bits_segundos_leitor_2 INTEGER,
    bits_dados_leitor_2 INTEGER,
    bits_parada_leitor_2 NUMERIC,
    paridade_leitor_2   VARCHAR(10),
    controle_fluxo_leitor_2 VARCHAR(10),
    env_feedback_leitor_serial_2 INTEGER DEFAULT 0,
    tamanho_string_leitor_2 INTEGER,
    -- pH reader
    utiliza_leitor_ph   INTEGER DEFAULT 0,
    porta_leitor_ph     VARCHAR(100),
    tipo_leitor_ph      VARCHAR(20),
    bits_segundos_leitor_ph INTEGER,
    bits_dados_leitor_ph INTEGER,
    bits_parada_leitor_ph NUMERIC,
    paridade_leitor_ph  VARCHAR(10),
    controle_fluxo_leitor_ph VARCHAR(10),
    string_inicio_leitor_ph VARCHAR(10),
    string_fim_leitor_ph VARCHAR(10),
    tamanho_medicao_ph  INTEGER,
    posicao_inicio_medicao_ph INTEGER,
    numero_decimais_medicao_ph INTEGER,
    tamanho_string_leitor_ph INTEGER,
    -- carcass classification device
    equip_clas_utiliza  INTEGER DEFAULT 0,
    equip_clas_confirmacao_auto INTEGER DEFAULT 0,
    equip_clas_carc_ini_str VARCHAR(10),
    equip_clas_carc_fim_str VARCHAR(10),
    equip_clas_porta    VARCHAR(100),
    equip_clas_bits_segundos INTEGER,
    equip_clas_bits_dados INTEGER,
    equip_clas_bits_parada NUMERIC,
    equip_clas_paridade VARCHAR(10),
    equip_clas_controle_fluxo VARCHAR(10),
    equip_clas_inicio_toucinho INTEGER,
    equip_clas_tamanho_toucinho INTEGER,
    equip_clas_inicio_lombo INTEGER,
    equip_clas_tamanho_lombo INTEGER,
    equip_clas_inicio_pcm INTEGER,
    equip_clas_tamanho_pcm INTEGER,
    -- workstation
    usa_spool_impressao_etiqueta INTEGER DEFAULT 0,
    terminal_sem_porta_serial INTEGER DEFAULT 0,
    utiliza_rfid        INTEGER DEFAULT 0,
    trocar_prod_balanca_zerada INTEGER DEFAULT 0,
    terminal_dif        INTEGER DEFAULT 0,
    porta_impressora_1  VARCHAR(200),
    porta_impressora_2  VARCHAR(200),
    resolucao_impressora_zebra VARCHAR(1),              -- '1' 203 dpi, '2' 300 dpi, '3' 600 dpi
    -- line controller tags
    plc_comunicacao     VARCHAR(20),
    plc_tag_server      VARCHAR(100),
    plc_tag_identificador VARCHAR(100),
    plc_tag_read_item1  VARCHAR(100),
    plc_tag_write_item1 VARCHAR(100)
);
CREATE UNIQUE INDEX IF NOT EXISTS zolta_pcp.ux_parametro_balanca_estacao
    ON zolta_pcp.parametro_balanca (estacao, codigo_empresa);

-- Scales of a workstation. The scale columns left null fall back to the workstation row (and
-- forma_envio_peso / posicao_inicio_seq_pesagem / tamanho_seq_pesagem to the model row): no defaults.
CREATE TABLE IF NOT EXISTS zolta_pcp.parametro_balanca_item (
    id_parametro_balanca_item INTEGER PRIMARY KEY,
    id_parametro_balanca INTEGER NOT NULL
                        REFERENCES zolta_pcp.parametro_balanca (id_parametro_balanca),
    id_balanca          INTEGER,
    descricao_balanca   VARCHAR(100),
    padrao              INTEGER,                        -- 1 (or null) = default scale
    comunicacao         VARCHAR(1),                     -- 'S' serial, 'I' network
    ip                  VARCHAR(60),
    ip_porta            INTEGER,
    detectar_porta_serial INTEGER,
    comando_leitura_balanca INTEGER,
    protocolo_captura_peso INTEGER,
    tamanho_buffer      INTEGER,
    forma_envio_peso    INTEGER,
    posicao_inicio_seq_pesagem INTEGER,
    tamanho_seq_pesagem INTEGER,
    porta               VARCHAR(100),
    armazena_buffer     INTEGER,
    bits_segundos       INTEGER,
    bits_dados          INTEGER,
    bits_parada         NUMERIC,
    paridade            VARCHAR(10),
    controle_fluxo      VARCHAR(10),
    caracter_estab      VARCHAR(1),
    caracter_zerada     VARCHAR(1),
    casas_decimais_arredonda_peso INTEGER,
    inicio_string       INTEGER,
    fim_string          INTEGER,
    intervalo_peso      INTEGER,
    mascara_string_peso VARCHAR(30),
    numero_decimais     INTEGER,
    posicoes_estab      INTEGER,
    posicoes_peso       INTEGER,
    quantidade_verificacao_peso INTEGER,
    variacao_verificacao_peso NUMERIC,
    sleep               INTEGER,
    tamanho_string      INTEGER,
    utiliza_estabilizacao_balanca INTEGER
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_parametro_balanca_item
    ON zolta_pcp.parametro_balanca_item (id_parametro_balanca, padrao);

------------------------------------------------------------------------------------------------
-- zolta_pcp: production orders
------------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS zolta_pcp.tabela_pcp (
    id_tabela_pcp       INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    descricao           VARCHAR(100),
    prioridade          INTEGER,                        -- lower value is chosen first
    situacao            VARCHAR(1) DEFAULT 'A',         -- 'A' active, 'C' concluded
    id_linha_producao   INTEGER,
    data_programacao    DATE,                           -- null = generic order without date
    operacao            VARCHAR(2) DEFAULT 'P',
    id_ordem_venda      INTEGER,
    lote_abate_etiqueta VARCHAR(30),
    id_familia          INTEGER,
    id_turno_linha_producao INTEGER,                    -- null = any shift
    data_criacao        DATE,
    usuario_criacao     VARCHAR(30)
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_tabela_pcp_linha_data
    ON zolta_pcp.tabela_pcp (id_linha_producao, data_programacao, situacao);

CREATE TABLE IF NOT EXISTS zolta_pcp.item_tabela_pcp (
    id_item_tabela_pcp  INTEGER PRIMARY KEY,
    id_tabela_pcp       INTEGER NOT NULL REFERENCES zolta_pcp.tabela_pcp (id_tabela_pcp),
    sequencial_produto  INTEGER NOT NULL,
    situacao            VARCHAR(1) DEFAULT 'A',         -- 'A' active, 'C' concluded, 'P' paused
    prioridade_producao INTEGER,
    quantidade_produzir NUMERIC,
    quantidade_produzida NUMERIC DEFAULT 0,             -- manual production entered elsewhere
    tolerancia          NUMERIC DEFAULT 0,              -- percent
    tipo_unidade_medida VARCHAR(1) DEFAULT 'U',         -- 'U' boxes, 'P' kg
    qtd_minima_pecas    INTEGER,
    qtd_maxima_pecas    INTEGER,
    limite_minimo_peso  NUMERIC,
    limite_maximo_peso  NUMERIC,
    dias_validade       INTEGER,
    data_producao       DATE,
    data_etiqueta       DATE,
    data_abate          DATE,
    id_idioma           INTEGER,
    id_parametro_lote   INTEGER,
    tara_ordem_producao NUMERIC,
    tara_embalagem      NUMERIC,
    sexo                VARCHAR(1),
    id_processo         INTEGER,
    id_ordem_venda      INTEGER,
    imprimir_data_abate_reprocesso INTEGER DEFAULT 0,
    fator_rastreabilidade_desossa NUMERIC,
    id_layout_exp       INTEGER,
    id_layout_exp_reprocesso INTEGER,
    origem              VARCHAR(1)                      -- null = the product lines origin
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_item_tabela_pcp_ordem
    ON zolta_pcp.item_tabela_pcp (id_tabela_pcp, sequencial_produto);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_item_tabela_pcp_produto
    ON zolta_pcp.item_tabela_pcp (sequencial_produto, situacao);

-- Working-hours history of an order, the newest row (highest key) gives its state:
-- 'A' a work period is open, 'S' started and carried on, 'P' paused, 'F' finished.
CREATE TABLE IF NOT EXISTS zolta_pcp.historico_horas_tabela_pcp (
    id_historico_horas_tabela_pcp INTEGER PRIMARY KEY,
    id_tabela_pcp       INTEGER NOT NULL,
    data_inicio         DATE,
    data_fim            DATE,
    situacao            VARCHAR(1),
    usuario             VARCHAR(30),
    observacao          VARCHAR(200)
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_historico_horas_tabela_pcp
    ON zolta_pcp.historico_horas_tabela_pcp (id_tabela_pcp, id_historico_horas_tabela_pcp);

-- Production orders of the floor (deboning runs) that belong to a production table.
CREATE TABLE IF NOT EXISTS zolta_pcp.ordem_producao (
    id_ordem_producao   INTEGER PRIMARY KEY,
    id_tabela_pcp       INTEGER,
    id_linha_producao   INTEGER,
    codigo_empresa      INTEGER,
    data_producao       DATE,
    situacao            VARCHAR(1)
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_ordem_producao_tabela ON zolta_pcp.ordem_producao (id_tabela_pcp);

------------------------------------------------------------------------------------------------
-- zolta_pcp: product groups, families, compositions, traced receptions
------------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS zolta_pcp.familia (
    id_familia          INTEGER PRIMARY KEY,
    descricao           VARCHAR(60)
);

CREATE TABLE IF NOT EXISTS zolta_pcp.grupo (
    id_grupo            INTEGER PRIMARY KEY,
    descricao           VARCHAR(60),
    id_familia          INTEGER
);

-- Raw materials (materials) of a family, for the yield rule.
CREATE TABLE IF NOT EXISTS zolta_pcp.familia_materia_prima (
    id_familia_materia_prima INTEGER PRIMARY KEY,
    id_familia          INTEGER NOT NULL,
    codigo_material     INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_familia_materia_prima
    ON zolta_pcp.familia_materia_prima (id_familia, codigo_material);

-- Raw-material products of a group, for the piece balance.
CREATE TABLE IF NOT EXISTS zolta_pcp.grupo_materia_prima (
    id_grupo_materia_prima INTEGER PRIMARY KEY,
    id_grupo            INTEGER NOT NULL,
    sequencial_produto  INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_grupo_materia_prima
    ON zolta_pcp.grupo_materia_prima (id_grupo, sequencial_produto);

-- Composition rows of a product: the groups whose pieces go into it.
CREATE TABLE IF NOT EXISTS zolta_pcp.familia_composicao_produto (
    id_familia_composicao_produto INTEGER PRIMARY KEY,
    id_familia          INTEGER,
    sequencial_produto  INTEGER NOT NULL,
    id_grupo            INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_familia_composicao_produto
    ON zolta_pcp.familia_composicao_produto (sequencial_produto);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_familia_composicao_grupo
    ON zolta_pcp.familia_composicao_produto (id_grupo);

CREATE TABLE IF NOT EXISTS zolta_pcp.recepcao_item_rastreado (
    id_recepcao_item_rastreado INTEGER PRIMARY KEY,
    id_recepcao_produto INTEGER,
    sequencial_produto  INTEGER,
    peso                NUMERIC,
    quantidade          NUMERIC,
    ignorar_recepcao    INTEGER DEFAULT 0
);

------------------------------------------------------------------------------------------------
-- zolta_pcp: pre-labels, separation lots, boxes, production records
------------------------------------------------------------------------------------------------

-- Pre-printed box labels. Barcode: product code padded to 9 digits + id_pre_etiqueta padded to 10.
CREATE TABLE IF NOT EXISTS zolta_pcp.pre_etiqueta (
    id_pre_etiqueta     INTEGER PRIMARY KEY,
    id_alfa             VARCHAR(7),                     -- alphanumeric id read by packing machines
    codigo_barras       VARCHAR(19),
    id_linha_producao   INTEGER,
    sequencial_produto  INTEGER,
    id_tabela_pcp       INTEGER,
    id_lote_separacao   INTEGER,
    peso_liquido        NUMERIC,
    tara                NUMERIC,
    pecas               INTEGER,
    data_emissao        DATE,                           -- when the pre-label was printed
    data_criacao        DATE,                           -- when the box was weighed into a lot
    sequencia_etiqueta  INTEGER,
    amostra             VARCHAR(1) DEFAULT 'N',
    amostra_automatica  INTEGER DEFAULT 0,
    user_separacao_amostra VARCHAR(30),
    data_separacao_amostra DATE,
    data_coleta_amostra DATE,
    ultima_etiqueta_lote INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS zolta_pcp.ux_pre_etiqueta_alfa ON zolta_pcp.pre_etiqueta (id_alfa);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_pre_etiqueta_lote
    ON zolta_pcp.pre_etiqueta (id_lote_separacao, amostra);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_pre_etiqueta_ordem
    ON zolta_pcp.pre_etiqueta (id_tabela_pcp, sequencial_produto, ultima_etiqueta_lote);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_pre_etiqueta_ordem_lote
    ON zolta_pcp.pre_etiqueta (id_tabela_pcp, sequencial_produto, id_lote_separacao);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_pre_etiqueta_criacao
    ON zolta_pcp.pre_etiqueta (data_criacao, sequencial_produto);

-- Separation lots: boxes of one product and production date grouped up to a weight limit.
CREATE TABLE IF NOT EXISTS zolta_pcp.lote_separacao (
    id_lote_separacao   INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    data_lote           DATE,
    sequencial_produto  INTEGER,
    sequencia_lote      INTEGER,
    peso_limite_lote    NUMERIC,
    peso_produzido      NUMERIC,
    total_amostras      INTEGER,
    situacao            VARCHAR(1) DEFAULT 'A'          -- 'A' open, 'F' closed
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_lote_separacao_produto
    ON zolta_pcp.lote_separacao (data_lote, sequencial_produto, id_lote_separacao);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_lote_separacao_sequencia
    ON zolta_pcp.lote_separacao (data_lote, sequencia_lote);

-- Stock entry of a box.
CREATE TABLE IF NOT EXISTS zolta_pcp.lote_entrada (
    id_lote_entrada     INTEGER PRIMARY KEY,
    numero_caixa        VARCHAR(30),
    data_producao       DATE,
    sequencial_produto  INTEGER,
    peso                NUMERIC,
    tipo_movimento      INTEGER,
    especie_movimento   VARCHAR(5),
    id_parametro_lote   INTEGER,
    data_validade       DATE,
    quantidade          INTEGER,
    tipo_embalagem      INTEGER,
    tara_total          NUMERIC,
    tara_embalagem      NUMERIC,
    tara_caixa          NUMERIC,
    estorno             INTEGER DEFAULT 0,
    segunda_via         INTEGER DEFAULT 0,
    liberado            INTEGER DEFAULT 0,
    reimpressao         INTEGER DEFAULT 0,
    producao            INTEGER DEFAULT 0,
    reprocessamento     INTEGER DEFAULT 0,
    cancelado           INTEGER DEFAULT 0,
    codigo_almoxarifado INTEGER,
    data_etiqueta       DATE,
    usuario_criacao     VARCHAR(30),
    id_idioma           INTEGER,
    data_impressa       DATE,
    data_abate          DATE,
    data_congelamento   DATE,
    sexo                VARCHAR(1),
    origem              VARCHAR(1),
    nome_terminal       VARCHAR(60),
    id_tabela_pcp       INTEGER,
    id_item_tabela_pcp  INTEGER,
    id_linha_producao   INTEGER,
    id_ordem_venda      INTEGER,
    codigo_sif          VARCHAR(10),
    id_local_producao   INTEGER,
    id_pallet           INTEGER,
    id_lote_anterior    INTEGER,
    peso_padrao_real    NUMERIC,
    id_processo         INTEGER,
    agruparprocesso     VARCHAR(20),
    utiliza_processo_producao INTEGER DEFAULT 0,
    qtde_vara           NUMERIC,
    id_recipiente_industrial INTEGER,
    tara_total_vara     NUMERIC,
    peso_recipiente     NUMERIC,
    id_recepcao_origem  INTEGER,
    id_rastreio_origem  INTEGER,
    id_item_recepcao_produto INTEGER,
    id_item_lote_devolucao INTEGER
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_lote_entrada_caixa ON zolta_pcp.lote_entrada (numero_caixa);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_lote_entrada_item
    ON zolta_pcp.lote_entrada (id_item_tabela_pcp, producao, peso);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_lote_entrada_ordem
    ON zolta_pcp.lote_entrada (id_tabela_pcp, sequencial_produto);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_lote_entrada_rastreio
    ON zolta_pcp.lote_entrada (id_rastreio_origem);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_lote_entrada_anterior
    ON zolta_pcp.lote_entrada (id_lote_anterior);

-- One row per deleted stock entry, written by the delete trigger below, motivo is the reason the
-- label generator gave when it removed the box because its label could not be produced.
CREATE TABLE IF NOT EXISTS zolta_pcp.lote_entrada_cancelamento (
    id_lote_entrada_cancelamento INTEGER PRIMARY KEY,
    id_lote_entrada     INTEGER NOT NULL,
    numero_caixa        VARCHAR(30),
    sequencial_produto  INTEGER,
    peso                NUMERIC,
    quantidade          INTEGER,
    data_producao       DATE,
    id_tabela_pcp       INTEGER,
    id_item_tabela_pcp  INTEGER,
    id_linha_producao   INTEGER,
    nome_terminal       VARCHAR(60),
    usuario_criacao     VARCHAR(30),
    cancelando_impressao INTEGER,
    motivo              VARCHAR(4000),
    data_cancelamento   DATE
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_lote_entrada_cancel_lote
    ON zolta_pcp.lote_entrada_cancelamento (id_lote_entrada);

-- One production record per reading the station handled ("Gerado Lote Entrada" or an error text).
CREATE TABLE IF NOT EXISTS zolta_pcp.producao_automatica (
    id_producao_automatica INTEGER PRIMARY KEY,
    id_linha_producao   INTEGER,
    id_pre_etiqueta     INTEGER,
    id_lote_entrada     INTEGER,
    id_tabela_pcp       INTEGER,
    data_producao       DATE,
    data_criacao        DATE DEFAULT (julianday('now', 'localtime') - 2415018.5),
    usuario_criacao     VARCHAR(30),
    string_plc          VARCHAR(200),
    mensagem_erro       VARCHAR(1000),
    origem_automatica   INTEGER DEFAULT 1               -- 1 = written by the station
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_producao_automatica_pre
    ON zolta_pcp.producao_automatica (id_pre_etiqueta, id_lote_entrada);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_producao_automatica_lote
    ON zolta_pcp.producao_automatica (id_lote_entrada);
-- The station's grid reads a day's records newest first, a few at a time, of one line or of all: the
-- day is an equality (trunc) so that the key order follows it and a load stops after its rows. The
-- statement's trunc(pa.data_criacao) and these trunc(data_criacao) are both SQLite's own trunc.
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_producao_automatica_dia
    ON zolta_pcp.producao_automatica (trunc(data_criacao), id_producao_automatica);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_producao_automatica_linha_dia
    ON zolta_pcp.producao_automatica (id_linha_producao, trunc(data_criacao), id_producao_automatica);

-- Box labels the station stocked and has not seen printed. A box's row is written in the box's own
-- transaction and removed once its label is out, so a printer that failed (or a process stopped
-- between the box and its label) leaves the row behind: the day's list and the run summary show it,
-- and the label is printed again by its box number. requisicao is the label as it was asked for. A
-- printing holds the row for a while (reservada_ate), so that no two print the same box at once.
CREATE TABLE IF NOT EXISTS zolta_pcp.etiqueta_caixa_pendente (
    id_lote_entrada     INTEGER PRIMARY KEY,
    numero_caixa        VARCHAR(30) NOT NULL,
    id_linha_producao   INTEGER,
    nome_terminal       VARCHAR(60),
    data_criacao        DATE DEFAULT (julianday('now', 'localtime') - 2415018.5),
    tentativas          INTEGER DEFAULT 0 NOT NULL,
    motivo              VARCHAR(1000),
    requisicao          VARCHAR(16000) NOT NULL,
    reservada_ate       DATE                            -- a printing of it is under way until then
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_etiqueta_caixa_pendente_caixa
    ON zolta_pcp.etiqueta_caixa_pendente (numero_caixa);

-- Pieces of each slaughter lot packed in a box.
CREATE TABLE IF NOT EXISTS zolta_pcp.lote_entrada_lote_abate (
    id_lote_entrada_lote_abate INTEGER PRIMARY KEY,
    id_lote_entrada     INTEGER NOT NULL,
    id_lote_abate       INTEGER NOT NULL,
    quantidade_peca     NUMERIC
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_lote_entrada_lote_abate
    ON zolta_pcp.lote_entrada_lote_abate (id_lote_entrada, id_lote_abate);

-- Lot ledger: movements of boxes (written through zolta_pcp.pkg_conta_corrente_lote.incluir).
CREATE TABLE IF NOT EXISTS zolta_pcp.conta_corrente_lote (
    id_conta_corrente_lote INTEGER PRIMARY KEY,
    id_lote_entrada     INTEGER,
    id_pallet           INTEGER,
    id_carga            INTEGER,
    id_item_carga       INTEGER,
    id_nota_fiscal      INTEGER,
    id_item_nota_fiscal INTEGER,
    sequencial_produto  INTEGER,
    codigo_almoxarifado INTEGER,
    numero_caixa        VARCHAR(30),
    data_producao       DATE,
    peso                NUMERIC,
    id_lote_movimento   INTEGER,
    tipo_movimento      INTEGER,
    especie_movimento   VARCHAR(5),
    observacao          VARCHAR(200),
    entrada_saida       VARCHAR(1),                     -- 'E' incoming, 'S' outgoing
    quantidade          NUMERIC,
    data_criacao        DATE,
    usuario_criacao     VARCHAR(30)
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_conta_corrente_lote
    ON zolta_pcp.conta_corrente_lote (id_lote_entrada, data_criacao);

-- Internal labels packed into a box.
CREATE TABLE IF NOT EXISTS zolta_pcp.etiqueta_interna (
    id_etiqueta_interna INTEGER PRIMARY KEY,
    id_lote_entrada     INTEGER,
    sequencial_produto  INTEGER,
    codigo_barras       VARCHAR(60),
    data_criacao        DATE
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_etiqueta_interna_lote ON zolta_pcp.etiqueta_interna (id_lote_entrada);

-- Shelves (of a product, or loose when sequencial_produto is null) and their slots.
CREATE TABLE IF NOT EXISTS zolta_pcp.prateleira (
    id_prateleira       INTEGER PRIMARY KEY,
    numero_prateleira   INTEGER,
    corredor            INTEGER,
    sequencial_produto  INTEGER,
    descricao           VARCHAR(60)
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_prateleira_produto ON zolta_pcp.prateleira (sequencial_produto);

CREATE TABLE IF NOT EXISTS zolta_pcp.item_prateleira (
    id_item_prateleira  INTEGER PRIMARY KEY,
    id_prateleira       INTEGER NOT NULL,
    ordem               INTEGER,
    id_lote_entrada     INTEGER                         -- set = slot occupied
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_item_prateleira_ordem ON zolta_pcp.item_prateleira (id_prateleira, ordem);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_item_prateleira_lote ON zolta_pcp.item_prateleira (id_lote_entrada);

CREATE TABLE IF NOT EXISTS zolta_pcp.motivo_segunda_via (
    id_motivo_segunda_via INTEGER PRIMARY KEY,
    descricao           VARCHAR(60),
    ativo               INTEGER DEFAULT 1
);

-- Second copies printed for a box (the insert names only the three data columns).
CREATE TABLE IF NOT EXISTS zolta_pcp.segunda_via (
    id_segunda_via      INTEGER PRIMARY KEY,
    id_lote_entrada     INTEGER,
    id_motivo_segunda_via INTEGER,
    estacao             VARCHAR(60),
    data_criacao        DATE DEFAULT (julianday('now', 'localtime') - 2415018.5)
);
CREATE INDEX IF NOT EXISTS zolta_pcp.ix_segunda_via_lote ON zolta_pcp.segunda_via (id_lote_entrada);

------------------------------------------------------------------------------------------------
-- Box undo: every deleted stock entry is recorded, with the reason the label generator set in the
-- package variables of zolta_pcp.pkg_lote_entrada (per connection), and the rows that pointed at
-- the box are released: its slaughter-lot pieces are dropped, shelf slots and internal labels are
-- freed, and its production record no longer holds it, so the pre-label can be weighed again.
-- It calls the layer's functions (the package getters, and sysdate, the layer's clock): on a
-- connection that lacks them, SQLite's own tool for one, deleting a stock entry fails.
------------------------------------------------------------------------------------------------

CREATE TRIGGER IF NOT EXISTS zolta_pcp.trg_lote_entrada_exclusao
AFTER DELETE ON zolta_pcp.lote_entrada
FOR EACH ROW
BEGIN
    INSERT INTO zolta_pcp.lote_entrada_cancelamento
        (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, data_producao,
         id_tabela_pcp, id_item_tabela_pcp, id_linha_producao, nome_terminal, usuario_criacao,
         cancelando_impressao, motivo, data_cancelamento)
    VALUES
        (OLD.id_lote_entrada, OLD.numero_caixa, OLD.sequencial_produto, OLD.peso, OLD.quantidade,
         OLD.data_producao, OLD.id_tabela_pcp, OLD.id_item_tabela_pcp, OLD.id_linha_producao,
         OLD.nome_terminal, OLD.usuario_criacao,
         coalesce(zolta_pcp.pkg_lote_entrada.get_cancelando_impressao(), 0),
         CASE WHEN coalesce(zolta_pcp.pkg_lote_entrada.get_cancelando_impressao(), 0) = 1
              THEN zolta_pcp.pkg_lote_entrada.get_motivo_nao_impressao() END,
         sysdate);
    DELETE FROM zolta_pcp.lote_entrada_lote_abate WHERE id_lote_entrada = OLD.id_lote_entrada;
    UPDATE zolta_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_lote_entrada = OLD.id_lote_entrada;
    UPDATE zolta_pcp.etiqueta_interna SET id_lote_entrada = NULL WHERE id_lote_entrada = OLD.id_lote_entrada;
    UPDATE zolta_pcp.producao_automatica SET id_lote_entrada = NULL WHERE id_lote_entrada = OLD.id_lote_entrada;
END;
