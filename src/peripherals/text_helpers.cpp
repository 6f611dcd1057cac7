#include "peripherals/text_helpers.h"

#include "common/conventions.h"

#include <QDir>

namespace peripherals {

namespace {
// Longest temporary folder the work directory is built on; a longer one is taken as unusable and the
// fixed folder is used instead.
constexpr qsizetype kMaximoDiretorioTemporario = 260;
} // namespace

QString SomenteNumeros(const QString& texto) {
    QString digitos;
    digitos.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos.append(c);
    return digitos;
}

double TextoParaNumero(const QString& texto, double padrao) {
    const common::FormatSettings formato = common::formatSettings();
    QString semMilhares = texto;
    semMilhares.remove(formato.thousandSeparator);
    return common::textToNumber(semMilhares, padrao, formato);
}

QString DiretorioTrabalho() {
    QString temporario = QDir::tempPath();
    QString diretorio;
    if (temporario.isEmpty() || temporario.size() > kMaximoDiretorioTemporario) {
        diretorio = QStringLiteral("/tmp/ZOLTA/");
    } else {
        if (!temporario.endsWith(QLatin1Char('/')))
            temporario.append(QLatin1Char('/'));
        diretorio = temporario + QStringLiteral("BRENVORA/");
    }
    QDir().mkpath(diretorio);
    return diretorio;
}

QString Copiar(const QString& texto, int inicio, int quantidade) {
    if (inicio < 1)
        inicio = 1;
    if (quantidade <= 0 || inicio > texto.size())
        return QString();
    return texto.mid(inicio - 1, quantidade);
}

} // namespace peripherals
