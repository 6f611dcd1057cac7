-- Host routines of the plant database on the server engine (PostgreSQL), run after plant.sql.
--
-- The embedded engine registers these routines on its connection (src/db/sqlite_host_routines.cpp);
-- on the server they are functions of the schema named "<package>__<routine>": the server rewrite
-- of the plant dialect calls zolta.pkg_erro.mensagem_erro(...) as zolta.pkg_erro__mensagem_erro(...)
-- and a procedure called in an anonymous block as a SELECT of it. docs/plant-database.md gives each
-- routine's arguments, result and statements.
--
-- Package state (the current company, the box-undo variables) is kept per session in custom
-- settings named after the package variable ('zolta_pcp.pkg_lote_entrada.v_cancelando_impressao'),
-- set for the session (set_config(..., false)). An unset variable reads as NULL.
-- Numbers arrive as numeric (the layer sends them untyped, the column compares them as it would
-- compare the value itself); the results have the types of the embedded routines.
--
-- The script can be run again: every routine is replaced.

-- Objects that exist already are skipped without a notice each (for this transaction only).
SET LOCAL client_min_messages = warning;

------------------------------------------------------------------------------------------------
-- zolta: session, error wording
------------------------------------------------------------------------------------------------

-- The session's number and date formats are the layer's own; nothing to set.
CREATE OR REPLACE FUNCTION zolta.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$ BEGIN END $$;

-- Current company of the session.
CREATE OR REPLACE FUNCTION zolta.pkg_zolta__set_empresa(p_codigo_empresa numeric) RETURNS integer
LANGUAGE sql AS $$
    SELECT nullif(set_config('zolta.pkg_zolta.empresa',
                             coalesce(trunc(p_codigo_empresa)::integer::text, ''), false), '')::integer
$$;

CREATE OR REPLACE FUNCTION zolta.pkg_zolta__get_empresa() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('zolta.pkg_zolta.empresa', true), '')::integer
$$;

-- The wording shown for a raw error text: the first active pattern found in it, or the text.
CREATE OR REPLACE FUNCTION zolta.pkg_erro__mensagem_erro(p_erro text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT m.mensagem FROM zolta.mensagem_erro m
                      WHERE m.ativo = 1 AND strpos(upper(p_erro), upper(m.padrao)) > 0
                      ORDER BY m.prioridade, m.id_mensagem_erro LIMIT 1),
                    p_erro)
$$;

------------------------------------------------------------------------------------------------
-- zolta_fis: accounting inconsistencies, pending rows move to the listed table or are dropped
------------------------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION zolta_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO zolta_fis.inconsistencia_contabilizacao
        (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM zolta_fis.inconsistencia_contabil_pendente
     ORDER BY id_inconsistencia_pendente;
    DELETE FROM zolta_fis.inconsistencia_contabil_pendente;
END
$$;

CREATE OR REPLACE FUNCTION zolta_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
LANGUAGE sql AS $$ DELETE FROM zolta_fis.inconsistencia_contabil_pendente $$;

------------------------------------------------------------------------------------------------
-- zolta_ven: layouts, packaging weight
------------------------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION zolta_ven.pkg_layout_exp__setar_data_utilizacao(p_id_layout_exp numeric)
RETURNS void
LANGUAGE sql AS $$
    UPDATE zolta_ven.layout_exp SET data_utilizacao = localtimestamp(0) WHERE id_layout_exp = p_id_layout_exp
$$;

-- Packaging weight of one box: net weight + packages x (order tare, else the box's weight)
-- + pieces x the individual wrap of a piece; NULL for an unknown product.
CREATE OR REPLACE FUNCTION zolta_ven.peso_bruto_produto(p_sequencial_produto numeric, p_peso_liquido numeric,
                                                        p_pecas numeric, p_embalagens numeric,
                                                        p_tara_ordem numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(p_peso_liquido, 0)
           + coalesce(p_embalagens, 1) * CASE WHEN coalesce(p_tara_ordem, 0) <> 0 THEN p_tara_ordem
                                              ELSE coalesce(emb.peso, 0) END
           + coalesce(p_pecas, 0) * coalesce(emb.peso_embalagem_individual, 0)
      FROM zolta_ven.produto p
      LEFT JOIN zolta_ven.embalagem emb ON emb.id_embalagem = p.id_embalagem
     WHERE p.sequencial_produto = p_sequencial_produto
$$;

------------------------------------------------------------------------------------------------
-- zolta_pcp: scales, shifts, order history, box undo, lot ledger
------------------------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION zolta_pcp.pkg_parametro_balanca_item__setar_porta_serial_balanca(
    p_id_parametro_balanca_item numeric, p_porta text)
RETURNS void
LANGUAGE sql AS $$
    UPDATE zolta_pcp.parametro_balanca_item SET porta = p_porta
     WHERE id_parametro_balanca_item = p_id_parametro_balanca_item
$$;

-- 1 when the order's shift on the line holds the server's current time, 0 when not, NULL for an
-- order without a shift (usable in any shift) or an unknown order. The mode is not used.
CREATE OR REPLACE FUNCTION zolta_pcp.pkg_linha_producao__visualizaopturno(p_id_tabela_pcp numeric,
                                                                          p_id_linha_producao numeric,
                                                                          p_modo text)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE
             WHEN t.id_turno_linha_producao IS NULL THEN NULL
             WHEN EXISTS (SELECT 1 FROM zolta_pcp.turno_linha_producao s
                           WHERE s.id_turno_linha_producao = t.id_turno_linha_producao
                             AND s.id_linha_producao = p_id_linha_producao AND coalesce(s.ativo, 1) = 1
                             AND ((s.hora_inicio < s.hora_fim
                                   AND to_char(localtimestamp(0), 'HH24:MI') >= s.hora_inicio
                                   AND to_char(localtimestamp(0), 'HH24:MI') < s.hora_fim)
                               OR (s.hora_inicio >= s.hora_fim
                                   AND (to_char(localtimestamp(0), 'HH24:MI') >= s.hora_inicio
                                        OR to_char(localtimestamp(0), 'HH24:MI') < s.hora_fim))))
             THEN 1 ELSE 0 END
      FROM zolta_pcp.tabela_pcp t
     WHERE t.id_tabela_pcp = p_id_tabela_pcp
$$;

-- Order history: the newest row decides.
CREATE OR REPLACE FUNCTION zolta_pcp.pkg_historico_horas_tabela_pcp__situacao_tabela_pcp(p_id_tabela_pcp numeric)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT CASE WHEN h.situacao = 'F' THEN 'Finalizada' ELSE 'Iniciada' END
                       FROM zolta_pcp.historico_horas_tabela_pcp h
                      WHERE h.id_tabela_pcp = p_id_tabela_pcp
                      ORDER BY h.id_historico_horas_tabela_pcp DESC LIMIT 1),
                    'Não Iniciada')
$$;

CREATE OR REPLACE FUNCTION zolta_pcp.pkg_historico_horas_tabela_pcp__situacao_historico(p_id_tabela_pcp numeric)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT h.situacao::text FROM zolta_pcp.historico_horas_tabela_pcp h
     WHERE h.id_tabela_pcp = p_id_tabela_pcp
     ORDER BY h.id_historico_horas_tabela_pcp DESC LIMIT 1
$$;

-- Box-undo package variables, read by the stock entry's delete trigger (plant.sql).
CREATE OR REPLACE FUNCTION zolta_pcp.pkg_lote_entrada__set_cancelando_impressao(p_cancelando numeric)
RETURNS integer
LANGUAGE sql AS $$
    SELECT set_config('zolta_pcp.pkg_lote_entrada.v_cancelando_impressao',
                      coalesce(trunc(p_cancelando)::integer, 0)::text, false)::integer
$$;

CREATE OR REPLACE FUNCTION zolta_pcp.pkg_lote_entrada__set_motivo_nao_impressao(p_motivo text) RETURNS text
LANGUAGE sql AS $$
    SELECT nullif(set_config('zolta_pcp.pkg_lote_entrada.v_motivo_nao_impressao', coalesce(p_motivo, ''), false),
                  '')
$$;

CREATE OR REPLACE FUNCTION zolta_pcp.pkg_lote_entrada__get_cancelando_impressao() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('zolta_pcp.pkg_lote_entrada.v_cancelando_impressao', true), '')::integer,
                    0)
$$;

CREATE OR REPLACE FUNCTION zolta_pcp.pkg_lote_entrada__get_motivo_nao_impressao() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('zolta_pcp.pkg_lote_entrada.v_motivo_nao_impressao', true), '')
$$;

-- Lot ledger: one entry with the 17 values in the ledger's column order, by the session's user.
CREATE OR REPLACE FUNCTION zolta_pcp.pkg_conta_corrente_lote__incluir(
    p_id_lote_entrada numeric, p_id_pallet numeric, p_id_carga numeric, p_id_item_carga numeric,
    p_id_nota_fiscal numeric, p_id_item_nota_fiscal numeric, p_sequencial_produto numeric,
    p_codigo_almoxarifado numeric, p_numero_caixa text, p_data_producao timestamp, p_peso numeric,
    p_id_lote_movimento numeric, p_tipo_movimento numeric, p_especie_movimento text, p_observacao text,
    p_entrada_saida text, p_quantidade numeric)
RETURNS void
LANGUAGE sql AS $$
    INSERT INTO zolta_pcp.conta_corrente_lote
        (id_conta_corrente_lote, id_lote_entrada, id_pallet, id_carga, id_item_carga, id_nota_fiscal,
         id_item_nota_fiscal, sequencial_produto, codigo_almoxarifado, numero_caixa, data_producao, peso,
         id_lote_movimento, tipo_movimento, especie_movimento, observacao, entrada_saida, quantidade,
         data_criacao, usuario_criacao)
    VALUES
        (nextval('zolta_pcp.sq_conta_corrente_lote'), p_id_lote_entrada, p_id_pallet, p_id_carga,
         p_id_item_carga, p_id_nota_fiscal, p_id_item_nota_fiscal, p_sequencial_produto,
         p_codigo_almoxarifado, p_numero_caixa, p_data_producao, p_peso, p_id_lote_movimento,
         p_tipo_movimento, p_especie_movimento, p_observacao, p_entrada_saida, p_quantidade,
         localtimestamp(0), coalesce(nullif(current_setting('zolta.usuario', true), ''), upper(session_user::text)))
$$;

------------------------------------------------------------------------------------------------
-- public: date arithmetic of the plant dialect on the server's timestamps (sysdate is
-- localtimestamp(0)): a number added to or taken from a date-time counts days, as on the plant's
-- server, and the difference of two date-times is their distance in days. The compatibility
-- extension gives these only to its own date type.
------------------------------------------------------------------------------------------------

-- One function and operator per kind of day count (whole numbers of both sizes, decimals), so
-- that the server finds them as exact matches: the compatibility extension's operators on its own
-- date type would otherwise be as good a match for a whole number.
DO $$
DECLARE
    v_dias text;
BEGIN
    FOREACH v_dias IN ARRAY ARRAY['integer', 'bigint', 'numeric'] LOOP
        EXECUTE format('CREATE OR REPLACE FUNCTION public.plant_timestamp_plus_days(p_data timestamp, p_dias %1$s)'
                       ' RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT'
                       ' AS $f$ SELECT p_data OPERATOR(pg_catalog.+) p_dias * interval ''1 day'' $f$', v_dias);
        EXECUTE format('CREATE OR REPLACE FUNCTION public.plant_days_plus_timestamp(p_dias %1$s, p_data timestamp)'
                       ' RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT'
                       ' AS $f$ SELECT p_data OPERATOR(pg_catalog.+) p_dias * interval ''1 day'' $f$', v_dias);
        EXECUTE format('CREATE OR REPLACE FUNCTION public.plant_timestamp_minus_days(p_data timestamp, p_dias %1$s)'
                       ' RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT'
                       ' AS $f$ SELECT p_data OPERATOR(pg_catalog.-) p_dias * interval ''1 day'' $f$', v_dias);
        IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                        WHERE n.nspname = 'public' AND o.oprname = '+' AND o.oprleft = 'timestamp'::regtype
                          AND o.oprright = v_dias::regtype) THEN
            EXECUTE format('CREATE OPERATOR public.+ (LEFTARG = timestamp, RIGHTARG = %1$s,'
                           ' FUNCTION = public.plant_timestamp_plus_days)', v_dias);
        END IF;
        IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                        WHERE n.nspname = 'public' AND o.oprname = '+' AND o.oprleft = v_dias::regtype
                          AND o.oprright = 'timestamp'::regtype) THEN
            EXECUTE format('CREATE OPERATOR public.+ (LEFTARG = %1$s, RIGHTARG = timestamp,'
                           ' FUNCTION = public.plant_days_plus_timestamp)', v_dias);
        END IF;
        IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                        WHERE n.nspname = 'public' AND o.oprname = '-' AND o.oprleft = 'timestamp'::regtype
                          AND o.oprright = v_dias::regtype) THEN
            EXECUTE format('CREATE OPERATOR public.- (LEFTARG = timestamp, RIGHTARG = %1$s,'
                           ' FUNCTION = public.plant_timestamp_minus_days)', v_dias);
        END IF;
    END LOOP;
END
$$;

CREATE OR REPLACE FUNCTION public.plant_timestamp_difference(p_fim timestamp, p_inicio timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT extract(epoch FROM p_fim OPERATOR(pg_catalog.-) p_inicio) / 86400 $$;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                    WHERE n.nspname = 'public' AND o.oprname = '-'
                      AND o.oprleft = 'timestamp'::regtype AND o.oprright = 'timestamp'::regtype) THEN
        CREATE OPERATOR public.- (LEFTARG = timestamp, RIGHTARG = timestamp,
                                  FUNCTION = public.plant_timestamp_difference);
    END IF;
END
$$;

------------------------------------------------------------------------------------------------
-- public: to_char of a number with the NLS argument ('NLS_NUMERIC_CHARACTERS='',.'''), which the
-- compatibility extension lacks. The model's decimal places ('.' or D) show the first character,
-- its group places (',' or G) the second, as the embedded engine's to_char does.
------------------------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION public.to_char(p_numero numeric, p_formato text, p_nls text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_caracteres text[] := regexp_match(p_nls, '^\s*NLS_NUMERIC_CHARACTERS\s*=\s*''(.)(.)''\s*$', 'i');
BEGIN
    IF p_nls IS NULL THEN
        RETURN pg_catalog.to_char(p_numero, translate(p_formato, 'DdGg', '..,,'));
    END IF;
    IF v_caracteres IS NULL OR v_caracteres[1] = v_caracteres[2]
       OR v_caracteres[1] ~ '[0-9+<>\s-]' OR v_caracteres[2] ~ '[0-9+<>\s-]' THEN
        RAISE EXCEPTION 'ORA-12702: invalid NLS parameter string used in SQL function';
    END IF;
    IF p_numero IS NULL THEN
        RETURN NULL;
    END IF;
    RETURN nullif(translate(pg_catalog.to_char(p_numero, translate(p_formato, 'DdGg', '..,,')), '.,',
                            v_caracteres[1] || v_caracteres[2]), '');
END
$$;

------------------------------------------------------------------------------------------------
-- The station's role. Every session of the module enables it (SET ROLE "ZOLTA_USER"): the server
-- lets a login take it only when the role was granted to that login, and the role holds exactly
-- the rights the station needs on the plant's schemas. The login that creates the plant database
-- is granted it here; grant it to each station's login as well (GRANT "ZOLTA_USER" TO station).
------------------------------------------------------------------------------------------------
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'ZOLTA_USER') THEN
        CREATE ROLE "ZOLTA_USER" NOLOGIN;
    END IF;
END
$$;
GRANT USAGE ON SCHEMA zolta, zolta_fis, zolta_mat, zolta_pcp, zolta_pec, zolta_ven TO "ZOLTA_USER";
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA zolta, zolta_fis, zolta_mat, zolta_pcp,
    zolta_pec, zolta_ven TO "ZOLTA_USER";
GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA zolta, zolta_fis, zolta_mat, zolta_pcp,
    zolta_pec, zolta_ven TO "ZOLTA_USER";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA zolta, zolta_fis, zolta_mat, zolta_pcp, zolta_pec, zolta_ven
    TO "ZOLTA_USER";
GRANT "ZOLTA_USER" TO CURRENT_USER;
