#pragma once
// Rows of zolta_pcp.producao_automatica: one per handled reading, "Gerado Lote Entrada" for an
// accepted box or the error message of a rejected box, a failed turn or a failed start.

#include "db/query.h"
#include "db/value.h"

namespace records {

struct TRegistroProducaoAutomatica {
    db::Value id_linha_producao;
    db::Value string_plc;
    db::Value mensagem_erro;
    db::Value id_tabela_pcp;
    db::Value id_pre_etiqueta;
    db::Value id_lote_entrada;
    db::Value data_producao;
};

// The sizes of the text columns; longer texts are cut to them.
inline constexpr qsizetype kTamanhoStringPlc = 200;
inline constexpr qsizetype kTamanhoMensagemErro = 1000;

// The reading as a production record keeps it (cut to its column; see GravarProducaoAutomatica).
QString leituraComoGravada(const QString& leitura);

// Takes a new key from zolta_pcp.sq_producao_automatica on Q_Aux and inserts the row through
// Q_InsereProducao_Automatica; creation time and user come from the server. Returns the key.
// Every column is bound on every call: a writer that has no value for a column writes null, never
// the value an earlier writer left in the statement.
double GravarProducaoAutomatica(db::TQuery& Q_Aux, db::TQuery& Q_InsereProducao_Automatica,
                                const TRegistroProducaoAutomatica& registro);

} // namespace records
