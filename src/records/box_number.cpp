/*
 * Builds a box number in two guarded steps: the line's factory code is read first, then the
 * company's settings and a fresh sequence value are turned into text. Neither step lets a
 * std::exception out, so callers learn of a failure from the result alone. The overload at the end
 * runs the same steps on the shared connection and passes on just the text.
 */
#include "records/box_number.h"

#include "common/conventions.h"
#include "db/query.h"
#include "module/database_services.h"

namespace records {

TNumeroCaixa GeraNumeroCaixa(db::TDatabase& banco, double idLinhaProducao) {
    TNumeroCaixa resultado;
    try {
        db::TQuery consulta(&banco, QStringLiteral("select lp.codigo_fabrica\n"
                                                   "  from zolta_pcp.linha_producao lp\n"
                                                   " where lp.id_linha_producao = :id_linha_producao"));
        consulta.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(idLinhaProducao);
        consulta.open();
        // A missing row still sets the field, to an empty text; it stays absent only when the
        // query throws.
        resultado.codigoFabrica = consulta.isEmpty()
                                      ? QString()
                                      : consulta.fieldByName(QStringLiteral("codigo_fabrica")).asString();
    } catch (const std::exception&) {
        // Not reported: the number is then made without the code, or fails below when it is asked for.
    }
    const QString fabrica = resultado.codigoFabrica.value_or(QString());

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
        const QString formato =
            parametros.isEmpty() ? QString()
                                 : parametros.fieldByName(QStringLiteral("formato_numero_caixa")).asString();
        const bool imprimeEmpresa =
            !parametros.isEmpty() && parametros.fieldByName(QStringLiteral("imprime_empresa")).asFloat() == 1;

        // Drawn after the lookups, so a failure in those uses up no sequence value.
        const double sequencia = shell::ProximoSequencial(QStringLiteral("ZOLTA_PCP.SQ_NUMERO_CAIXA"));
        QString numero =
            common::formatNumber(formato.isEmpty() ? QStringLiteral("00000000") : formato, sequencia);
        // With the default picture, sequence 1234 gives "00001234"; factory code "7" makes it
        // "00001234007".
        if (imprimeEmpresa)
            numero += common::formatNumber(QStringLiteral("000"), common::textToNumber(fabrica));
        resultado.numero = numero;
    } catch (const std::exception&) {
        resultado.numero.clear();
    }
    return resultado;
}

// An empty text means failure and must be checked: GravaCaixaAceita throws on it, so the box is
// not stocked.
QString GeraNumeroCaixa(double idLinhaProducao) {
    return GeraNumeroCaixa(shell::Data_Base(), idLinhaProducao).numero;
}

} // namespace records
