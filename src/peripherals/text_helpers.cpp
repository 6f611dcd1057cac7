#include "peripherals/text_helpers.h"

#include "common/conventions.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace peripherals {

namespace {

const QString kPasta = QStringLiteral("BRENVORA");

// A folder the user can keep private files in: a real folder (a link is not followed), owned by the
// user, that nobody else may write. One that others may only read is closed to them when `fechar`.
bool pastaPrivada(const QString& caminho, bool fechar) {
    const QByteArray nome = QFile::encodeName(caminho);
    struct stat estado {};
    if (::lstat(nome.constData(), &estado) != 0 || !S_ISDIR(estado.st_mode) || estado.st_uid != ::geteuid() ||
        (estado.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    return !fechar || (estado.st_mode & 077) == 0 || ::chmod(nome.constData(), 0700) == 0;
}

// The folder at `caminho`, made private when it is not there yet; false when what is there is not
// a private folder of the user.
bool pastaPrivadaCriada(const QString& caminho) {
    // A folder another process made at the same moment is judged like any folder found there.
    if (::mkdir(QFile::encodeName(caminho).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return pastaPrivada(caminho, true);
}

// The fresh folder that replaced a refused one for this process, and the folder it replaced.
std::mutex g_substitutaMutex;
QString g_recusada;
QString g_substituta;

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
    const QString execucao = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(execucao) && pastaPrivada(execucao, false)) {
        const QString pasta = QDir(execucao).filePath(kPasta);
        if (pastaPrivadaCriada(pasta))
            return pasta + QLatin1Char('/');
    }

    const QString temporario = QDir::tempPath();
    QDir().mkpath(temporario);
    const QString pasta = QDir(temporario).filePath(kPasta + QLatin1Char('-') + QString::number(::geteuid()));
    if (pastaPrivadaCriada(pasta))
        return pasta + QLatin1Char('/');

    // Someone else's folder, a link or a folder others may write stands where ours should be. It is
    // left alone, and a fresh folder of a name nobody can foresee takes its place.
    std::lock_guard trava(g_substitutaMutex);
    if (g_recusada != pasta || !pastaPrivada(g_substituta, true)) {
        QByteArray modelo = QFile::encodeName(pasta + QStringLiteral("-XXXXXX"));
        if (!::mkdtemp(modelo.data()))
            return QString();
        qWarning("%s", qPrintable(QStringLiteral(
                                      "The work folder %1 is not private to this user; %2 is used instead.")
                                      .arg(pasta, QFile::decodeName(modelo))));
        g_recusada = pasta;
        g_substituta = QFile::decodeName(modelo);
    }
    return g_substituta + QLatin1Char('/');
}

QString Copiar(const QString& texto, int inicio, int quantidade) {
    if (inicio < 1)
        inicio = 1;
    if (quantidade <= 0 || inicio > texto.size())
        return QString();
    return texto.mid(inicio - 1, quantidade);
}

} // namespace peripherals
