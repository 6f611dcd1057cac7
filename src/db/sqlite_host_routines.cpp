// The host routines of the plant database on the embedded engine. Each is a function registered on
// the connection under its mapped name (zolta.pkg_erro.mensagem_erro is
// zolta__pkg_erro__mensagem_erro); a procedure called in an anonymous block becomes a SELECT of it.
// docs/plant-database.md gives each routine's arguments, result and statements.

#include "db/errors.h"
#include "db/sqlite_connection_state.h"

#include <sqlite3.h>

namespace db {

namespace {

using Args = const std::vector<Value>&;

const QString kCompany = QStringLiteral("zolta.pkg_zolta.empresa");
const QString kCancelling = QStringLiteral("zolta_pcp.pkg_lote_entrada.v_cancelando_impressao");
const QString kReason = QStringLiteral("zolta_pcp.pkg_lote_entrada.v_motivo_nao_impressao");

Value integerOrNull(const Value& value) {
    return value.isNull() ? Value() : Value(value.asInteger());
}

// A procedure's statements run together: all or nothing, inside the caller's transaction when
// there is one.
void runAtomically(sqlite3* handle, const std::function<void()>& work) {
    sqliteExecute(handle, "SAVEPOINT host_routine");
    try {
        work();
    } catch (...) {
        try {
            sqliteExecute(handle, "ROLLBACK TO host_routine");
            sqliteExecute(handle, "RELEASE host_routine");
        } catch (...) {
            // the routine's own failure is the one to report
        }
        throw;
    }
    sqliteExecute(handle, "RELEASE host_routine");
}

// The routines that write to tables (the others read, or keep connection state).
const char* const kWritingRoutines[] = {
    "zolta_fis__pkg_inconsistencia_contabil__grava_inconsistencia",
    "zolta_fis__pkg_inconsistencia_contabil__zera_inconsistencia",
    "zolta_ven__pkg_layout_exp__setar_data_utilizacao",
    "zolta_pcp__pkg_parametro_balanca_item__setar_porta_serial_balanca",
    "zolta_pcp__pkg_conta_corrente_lote__incluir",
    "ora_executar_em_bloco",
};

} // namespace

bool callsWritingHostRoutine(const QString& sqliteStatement) {
    for (const char* name : kWritingRoutines)
        if (sqliteStatement.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

void registerSqliteHostRoutines(sqlite3* handle, SqliteConnectionState* state) {
    // The connection's number and date formats are the layer's own; nothing to set.
    registerSqliteFunction(handle, "zolta__set_nls_parameters", 0, false, [](Args) { return Value(); });

    // Current company of the session.
    registerSqliteFunction(handle, "zolta__pkg_zolta__set_empresa", 1, false, [state](Args a) {
        const Value company = integerOrNull(a[0]);
        state->setPackageVariable(kCompany, company);
        return company;
    });
    registerSqliteFunction(handle, "zolta__pkg_zolta__get_empresa", 0, false,
                           [state](Args) { return state->packageVariable(kCompany); });

    // The wording shown for a raw error text: the first active pattern found in it, or the text.
    registerSqliteFunction(handle, "zolta__pkg_erro__mensagem_erro", 1, false, [handle](Args a) {
        if (a[0].isNull())
            return Value();
        const Value wording =
            sqliteScalar(handle,
                         "SELECT m.mensagem FROM zolta__mensagem_erro m "
                         "WHERE m.ativo = 1 AND instr(ora_upper(?1), ora_upper(m.padrao)) > 0 "
                         "ORDER BY m.prioridade, m.id_mensagem_erro LIMIT 1",
                         {Value(a[0].asString())});
        return wording.isNull() ? Value(a[0].asString()) : wording;
    });

    // Accounting inconsistencies: pending rows move to the listed table, or are dropped.
    registerSqliteFunction(
        handle, "zolta_fis__pkg_inconsistencia_contabil__grava_inconsistencia", 0, false, [handle](Args) {
            runAtomically(handle, [handle] {
                sqliteExecute(handle, "INSERT INTO zolta_fis__inconsistencia_contabilizacao "
                                      "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                                      "SELECT codigo_empresa, data, chave, especie, documento, "
                                      "descricao_erro FROM zolta_fis__inconsistencia_contabil_pendente "
                                      "ORDER BY id_inconsistencia_pendente");
                sqliteExecute(handle, "DELETE FROM zolta_fis__inconsistencia_contabil_pendente");
            });
            return Value();
        });
    registerSqliteFunction(
        handle, "zolta_fis__pkg_inconsistencia_contabil__zera_inconsistencia", 0, false, [handle](Args) {
            sqliteExecute(handle, "DELETE FROM zolta_fis__inconsistencia_contabil_pendente");
            return Value();
        });

    // A row statement inside an anonymous block (the dialect passes it already in SQLite's form).
    registerSqliteFunction(handle, "ora_executar_em_bloco", 1, false, [handle](Args a) {
        sqliteExecute(handle, a[0].asString().toUtf8().constData());
        return Value();
    });

    registerSqliteFunction(
        handle, "zolta_ven__pkg_layout_exp__setar_data_utilizacao", 1, false, [handle](Args a) {
            sqliteExecute(
                handle,
                "UPDATE zolta_ven__layout_exp SET data_utilizacao = ora_sysdate() WHERE id_layout_exp = ?1",
                {a[0]});
            return Value();
        });

    registerSqliteFunction(handle, "zolta_pcp__pkg_parametro_balanca_item__setar_porta_serial_balanca", 2,
                           false, [handle](Args a) {
                               sqliteExecute(handle,
                                             "UPDATE zolta_pcp__parametro_balanca_item SET porta = ?2 "
                                             "WHERE id_parametro_balanca_item = ?1",
                                             {a[0], a[1]});
                               return Value();
                           });

    // 1 when the order's shift on the line holds the server's current time, 0 when not, null for an
    // order without a shift (usable in any shift) or an unknown order.
    registerSqliteFunction(
        handle, "zolta_pcp__pkg_linha_producao__visualizaopturno", 3, false, [handle](Args a) {
            return sqliteScalar(
                handle,
                "SELECT CASE WHEN t.id_turno_linha_producao IS NULL THEN NULL "
                "WHEN EXISTS (SELECT 1 FROM zolta_pcp__turno_linha_producao s "
                "  WHERE s.id_turno_linha_producao = t.id_turno_linha_producao "
                "    AND s.id_linha_producao = ?2 AND ifnull(s.ativo, 1) = 1 "
                "    AND ((s.hora_inicio < s.hora_fim AND ora_to_char(ora_sysdate(), 'HH24:MI') >= "
                "s.hora_inicio "
                "          AND ora_to_char(ora_sysdate(), 'HH24:MI') < s.hora_fim) "
                "      OR (s.hora_inicio >= s.hora_fim AND (ora_to_char(ora_sysdate(), 'HH24:MI') >= "
                "s.hora_inicio "
                "          OR ora_to_char(ora_sysdate(), 'HH24:MI') < s.hora_fim)))) THEN 1 ELSE 0 END "
                "FROM zolta_pcp__tabela_pcp t WHERE t.id_tabela_pcp = ?1",
                {a[0], a[1]});
        });

    // Order history: the newest row decides.
    registerSqliteFunction(
        handle, "zolta_pcp__pkg_historico_horas_tabela_pcp__situacao_tabela_pcp", 1, false, [handle](Args a) {
            return sqliteScalar(handle,
                                "SELECT ifnull((SELECT CASE WHEN h.situacao = 'F' THEN 'Finalizada' "
                                "ELSE 'Iniciada' END FROM zolta_pcp__historico_horas_tabela_pcp h "
                                "WHERE h.id_tabela_pcp = ?1 "
                                "ORDER BY h.id_historico_horas_tabela_pcp DESC LIMIT 1), "
                                "'Não Iniciada')",
                                {a[0]});
        });
    registerSqliteFunction(
        handle, "zolta_pcp__pkg_historico_horas_tabela_pcp__situacao_historico", 1, false, [handle](Args a) {
            return sqliteScalar(handle,
                                "SELECT h.situacao FROM zolta_pcp__historico_horas_tabela_pcp h "
                                "WHERE h.id_tabela_pcp = ?1 "
                                "ORDER BY h.id_historico_horas_tabela_pcp DESC LIMIT 1",
                                {a[0]});
        });

    // Packaging weight of one box: net weight + packages x (order tare, else the box's weight)
    // + pieces x the individual wrap of a piece.
    registerSqliteFunction(handle, "zolta_ven__peso_bruto_produto", 5, false, [handle](Args a) {
        return sqliteScalar(
            handle,
            "SELECT ifnull(?2, 0) + ifnull(?4, 1) * CASE WHEN ifnull(?5, 0) <> 0 THEN ?5 "
            "ELSE ifnull(emb.peso, 0) END + ifnull(?3, 0) * ifnull(emb.peso_embalagem_individual, 0) "
            "FROM zolta_ven__produto p LEFT JOIN zolta_ven__embalagem emb "
            "ON emb.id_embalagem = p.id_embalagem WHERE p.sequencial_produto = ?1",
            {a[0], Value(a[1].asFloat()), Value(a[2].asFloat()),
             a[3].isNull() ? Value() : Value(a[3].asFloat()), Value(a[4].asFloat())});
    });

    // Box-undo package variables, read by the stock entry's delete trigger.
    registerSqliteFunction(handle, "zolta_pcp__pkg_lote_entrada__set_cancelando_impressao", 1, false,
                           [state](Args a) {
                               const Value flag(a[0].isNull() ? std::int64_t{0} : a[0].asInteger());
                               state->setPackageVariable(kCancelling, flag);
                               return flag;
                           });
    registerSqliteFunction(handle, "zolta_pcp__pkg_lote_entrada__set_motivo_nao_impressao", 1, false,
                           [state](Args a) {
                               const Value reason = a[0].isNull() ? Value() : Value(a[0].asString());
                               state->setPackageVariable(kReason, reason);
                               return reason;
                           });
    registerSqliteFunction(handle, "zolta_pcp__pkg_lote_entrada__get_cancelando_impressao", 0, false,
                           [state](Args) {
                               const Value flag = state->packageVariable(kCancelling);
                               return flag.isNull() ? Value(std::int64_t{0}) : flag;
                           });
    registerSqliteFunction(handle, "zolta_pcp__pkg_lote_entrada__get_motivo_nao_impressao", 0, false,
                           [state](Args) { return state->packageVariable(kReason); });

    // Lot ledger: one entry with the 17 values in the ledger's column order.
    registerSqliteFunction(
        handle, "zolta_pcp__pkg_conta_corrente_lote__incluir", 17, false, [handle, state](Args a) {
            runAtomically(handle, [&] {
                const Value key(
                    drawSequence(handle, state, QStringLiteral("zolta_pcp.sq_conta_corrente_lote")));
                std::vector<Value> values{key};
                values.insert(values.end(), a.begin(), a.end());
                Value user;
                {
                    std::lock_guard lock(state->mutex);
                    user = Value(state->userName);
                }
                values.push_back(user);
                sqliteExecute(
                    handle,
                    "INSERT INTO zolta_pcp__conta_corrente_lote (id_conta_corrente_lote, id_lote_entrada, "
                    "id_pallet, id_carga, id_item_carga, id_nota_fiscal, id_item_nota_fiscal, "
                    "sequencial_produto, codigo_almoxarifado, numero_caixa, data_producao, peso, "
                    "id_lote_movimento, tipo_movimento, especie_movimento, observacao, entrada_saida, "
                    "quantidade, data_criacao, usuario_criacao) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
                    "?18, "
                    "ora_sysdate(), ?19)",
                    values);
            });
            return Value();
        });
}

} // namespace db
