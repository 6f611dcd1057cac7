/*
 * Builds a box number in two separately guarded stages. The first looks up the line's factory
 * code; the second finds the line's company, reads that company's numbering parameters, draws from
 * the sequence and formats the result. A failed lookup in the first stage does not stop the
 * second, while an exception in the second ends in an empty string.
 */
#include "station/box_number.h"

#include "common/conventions.h"
#include "db/query.h"
#include "module/database_services.h"

namespace station {

QString GeraNumeroCaixa(double idLinhaProducao, QString* codigoFabrica) {
    db::TDatabase& banco = shell::Data_Base();
    QString fabrica;
    try {
        db::TQuery consulta(&banco, QStringLiteral("select lp.codigo_fabrica\n"
                                                   "  from zolta_pcp.linha_producao lp\n"
                                                   " where lp.id_linha_producao = :id_linha_producao"));
        consulta.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(idLinhaProducao);
        consulta.open();
        if (!consulta.isEmpty())
            fabrica = consulta.fieldByName(QStringLiteral("codigo_fabrica")).asString();
    } catch (const std::exception&) {
        fabrica.clear(); // the number is then made without it, or fails below when it is asked for
    }
    // Handed over before the number is attempted, so the caller's string is overwritten even when
    // the result is empty.
    if (codigoFabrica)
        *codigoFabrica = fabrica;

    try {
        const db::Value empresa = shell::BuscaValorCampo(
            QStringLiteral("ZOLTA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
            QStringLiteral("ID_LINHA_PRODUCAO"), db::Value(idLinhaProducao));
        db::TQuery parametros(
            &banco, QStringLiteral("select p.formato_numero_caixa, p.imprime_empresa\n"
                                   "  from zolta_pcp.parametro_numero_etiqueta p\n"
                                   "  join zolta_fis.empresa e on e.codigo_empresa = p.codigo_empresa\n"
                                   " where p.codigo_empresa = :codigo_empresa"));
        parametros.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa.asFloat());
        parametros.open();
        // A company without a parameter row is treated like one with an empty picture: both get
        // the default below.
        const QString formato =
            parametros.isEmpty() ? QString()
                                 : parametros.fieldByName(QStringLiteral("formato_numero_caixa")).asString();
        const bool imprimeEmpresa =
            !parametros.isEmpty() && parametros.fieldByName(QStringLiteral("imprime_empresa")).asFloat() == 1;

        // Drawn only after the parameter reads, so a failure in those uses up no sequence value.
        const double sequencia = shell::ProximoSequencial(QStringLiteral("ZOLTA_PCP.SQ_NUMERO_CAIXA"));
        QString numero =
            common::formatNumber(formato.isEmpty() ? QStringLiteral("00000000") : formato, sequencia);
        // With the default picture, sequence 1234 and factory code 7 give 00001234007.
        if (imprimeEmpresa)
            numero += common::formatNumber(QStringLiteral("000"), common::textToNumber(fabrica));
        return numero;
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace station
