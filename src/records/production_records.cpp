#include "records/production_records.h"

namespace records {

namespace {

// Equipment decides what a reading holds: a text longer than its column keeps its beginning, so
// that an oversized or binary message is recorded instead of failing the record (and with it the
// station).
// A null character, which text columns refuse, is kept as a question mark. An empty text is stored
// as null, as the plant's server database does.
db::Value cabeNaColuna(const db::Value& valor, qsizetype tamanho) {
    if (valor.kind() != db::ValueKind::Text)
        return valor;
    if (valor.text().isEmpty())
        return db::Value();
    QString texto = valor.text().left(tamanho);
    texto.replace(QChar(u'\0'), QLatin1Char('?'));
    return db::Value(texto);
}

} // namespace

QString leituraComoGravada(const QString& leitura) {
    return cabeNaColuna(db::Value(leitura), kTamanhoStringPlc).asString();
}

double GravarProducaoAutomatica(db::TQuery& Q_Aux, db::TQuery& Q_InsereProducao_Automatica,
                                const TRegistroProducaoAutomatica& registro) {
    Q_Aux.close();
    Q_Aux.setSql(
        QStringLiteral(" select zolta_pcp.sq_producao_automatica.nextval id_producao_automatica from dual"));
    Q_Aux.open();
    const double chave = Q_Aux.fieldByName(QStringLiteral("id_producao_automatica")).asFloat();
    Q_Aux.close();

    auto& insere = Q_InsereProducao_Automatica;
    insere.paramByName(QStringLiteral("id_producao_automatica")).setAsFloat(chave);
    insere.paramByName(QStringLiteral("id_linha_producao")).setValue(registro.id_linha_producao);
    insere.paramByName(QStringLiteral("string_plc"))
        .setValue(cabeNaColuna(registro.string_plc, kTamanhoStringPlc));
    insere.paramByName(QStringLiteral("mensagem_erro"))
        .setValue(cabeNaColuna(registro.mensagem_erro, kTamanhoMensagemErro));
    insere.paramByName(QStringLiteral("id_tabela_pcp")).setValue(registro.id_tabela_pcp);
    insere.paramByName(QStringLiteral("id_pre_etiqueta")).setValue(registro.id_pre_etiqueta);
    insere.paramByName(QStringLiteral("id_lote_entrada")).setValue(registro.id_lote_entrada);
    insere.paramByName(QStringLiteral("data_producao")).setValue(registro.data_producao);
    insere.execSql();
    return chave;
}

} // namespace records
