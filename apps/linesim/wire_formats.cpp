// The texts and frames the equipment puts on the wire for one box.
#include "simulated_equipment.h"

#include <algorithm>
#include <cmath>

namespace linesim {

namespace {

// Weight in grams to the milligram, without the decimals a whole number does not need.
QString gramas(double pesoKg) {
    QString texto = QString::number(std::round(pesoKg * 1000.0 * 1000.0) / 1000.0, 'f', 3);
    while (texto.endsWith(QLatin1Char('0')))
        texto.chop(1);
    if (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    return texto;
}

QString comZeros(qint64 numero, int largura) {
    return QString::number(numero).rightJustified(largura, QLatin1Char('0'));
}

} // namespace

QString leituraDaCaixa(const Caixa& caixa) {
    return comZeros(caixa.codigoProduto, 9) + comZeros(caixa.preEtiqueta, 10) + QStringLiteral("R10") +
           comZeros(caixa.pecas, 2) + QLatin1Char('%') + gramas(caixa.pesoKg) + QLatin1Char('g');
}

QString mensagemEmbaladora(const Caixa& caixa) {
    return QStringLiteral("01") + caixa.idAlfa.leftJustified(7, QLatin1Char(' '), true) + QLatin1Char(' ') +
           comZeros(caixa.codigoProduto, 6) + comZeros(caixa.pecas, 3) + QLatin1Char(' ') +
           QString::number(caixa.pesoKg, 'f', 2).rightJustified(5, QLatin1Char('0')) + QStringLiteral("\r\n");
}

QString mensagemNaoLido() {
    // The fields after the report are the frame's, empty.
    return QStringLiteral("01NO LEIDO000000000 00.00\r\n");
}

QString pacoteLeitor(const Caixa& caixa) {
    return leituraDaCaixa(caixa).left(25);
}

QByteArray quadroBalanca(double pesoKg, bool estavel) {
    const qint64 emGramas = std::clamp<qint64>(qRound64(pesoKg * 1000.0), 0, 9999999);
    QByteArray quadro;
    quadro += '\x02';
    quadro += estavel ? 'S' : 'M';
    quadro += ' ';
    quadro += comZeros(emGramas, 7).toLatin1();
    quadro += " kg";
    quadro += '\x03';
    quadro += "\r\n";
    return quadro;
}

QString embaralhar(const QString& mensagem) {
    QString resultado = mensagem;
    for (qsizetype i = 1; i < resultado.size(); ++i) {
        const char16_t c = resultado[i].unicode();
        if (c >= u'0' && c <= u'9')
            resultado[i] = QChar(u'A' + (c - u'0'));
    }
    return resultado;
}

} // namespace linesim
