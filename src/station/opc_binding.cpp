/*
 * Binds an OPC client library, opened at run time, to typed function pointers. carregar walks the
 * names of pontosDeEntrada, reduces each with nomeExportado and looks it up, and only when all of
 * them are found does it store the handle and the pointers; a failed load therefore leaves the
 * object as it was. The pointers must not be used before a successful load or after the object is
 * destroyed, since the destructor closes the library.
 */
#include "station/opc_binding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <dlfcn.h>

namespace station {

const QStringList& TBibliotecaOpc::pontosDeEntrada() {
    // The order is a contract with carregar, which stores address i for name i and assigns the
    // pointers by number. A swapped pair would give a pointer the address of a function with
    // another signature, and the casts would not notice. A new name also needs a larger address
    // array.
    static const QStringList nomes{QStringLiteral("_ConnectOPC@12"),
                                   QStringLiteral("_AddOPCGroup@16"),
                                   QStringLiteral("_AddOPCItem@12"),
                                   QStringLiteral("_ReadOPCItem@24"),
                                   QStringLiteral("_WriteOPCItem@20"),
                                   QStringLiteral("_RemoveOPCItem@12"),
                                   QStringLiteral("_RemoveOPCGroup@8"),
                                   QStringLiteral("_DisconnectOPC@4"),
                                   QStringLiteral("_NumberOfOPCItems@4"),
                                   QStringLiteral("_GetOPCItemName@16"),
                                   QStringLiteral("_ConvertFileTimeToVBDate@8")};
    return nomes;
}

QString TBibliotecaOpc::nomeExportado(const QString& pontoDeEntrada) {
    // Both decorations are optional, so an already plain name comes back unchanged, as does text
    // that does not match at all.
    static const QRegularExpression decoracao(QStringLiteral("^_?([A-Za-z_][A-Za-z0-9_]*)(@[0-9]+)?$"));
    const QRegularExpressionMatch nome = decoracao.match(pontoDeEntrada);
    return nome.hasMatch() ? nome.captured(1) : pontoDeEntrada;
}

TBibliotecaOpc::~TBibliotecaOpc() {
    if (m_handle)
        dlclose(m_handle);
}

// On every failure the reason is written through `erro`, which must not be null; on success it is
// left untouched.
bool TBibliotecaOpc::carregar(const QString& pasta, QString* erro) {
    const QString arquivo = QDir(pasta).filePath(kArquivoBiblioteca);
    if (!QFileInfo::exists(arquivo)) {
        *erro =
            QStringLiteral("Ocorreu uma falha na carga da biblioteca dinâmica \"%1\"!").arg(kNomeBiblioteca);
        return false;
    }
    // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails the
    // load and not a later call. RTLD_LOCAL keeps its symbols from libraries loaded afterwards.
    void* handle = dlopen(QFile::encodeName(arquivo).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *erro = QString::fromLocal8Bit(dlerror());
        return false;
    }
    void* enderecos[11] = {};
    const QStringList& nomes = pontosDeEntrada();
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        // Clears any older error, so that the text read after a failed lookup belongs to this
        // name.
        dlerror();
        enderecos[i] = dlsym(handle, nomeExportado(nomes[i]).toLatin1().constData());
        if (!enderecos[i]) {
            const char* motivo = dlerror();
            *erro = motivo ? QString::fromLocal8Bit(motivo)
                           : QStringLiteral("%1: %2 não encontrado").arg(arquivo, nomes[i]);
            // The reason is already copied into `erro`; closing first could overwrite the text
            // dlerror returned.
            dlclose(handle);
            return false;
        }
    }
    // These two are optional: a null address is stored as it is and does not fail the load, so
    // callers test the pointer before using it.
    void* ultimoErro = dlsym(handle, "OPCLastError");
    void* leituraConjunta = dlsym(handle, "ReadOPCItems");
    m_handle = handle;
    ConnectOPC = reinterpret_cast<decltype(ConnectOPC)>(enderecos[0]);
    AddOPCGroup = reinterpret_cast<decltype(AddOPCGroup)>(enderecos[1]);
    AddOPCItem = reinterpret_cast<decltype(AddOPCItem)>(enderecos[2]);
    ReadOPCItem = reinterpret_cast<decltype(ReadOPCItem)>(enderecos[3]);
    WriteOPCItem = reinterpret_cast<decltype(WriteOPCItem)>(enderecos[4]);
    RemoveOPCItem = reinterpret_cast<decltype(RemoveOPCItem)>(enderecos[5]);
    RemoveOPCGroup = reinterpret_cast<decltype(RemoveOPCGroup)>(enderecos[6]);
    DisconnectOPC = reinterpret_cast<decltype(DisconnectOPC)>(enderecos[7]);
    NumberOfOPCItems = reinterpret_cast<decltype(NumberOfOPCItems)>(enderecos[8]);
    GetOPCItemName = reinterpret_cast<decltype(GetOPCItemName)>(enderecos[9]);
    ConvertFileTimeToVBDate = reinterpret_cast<decltype(ConvertFileTimeToVBDate)>(enderecos[10]);
    // A replacement library need not have the calls beyond the documented ones.
    OPCLastError = reinterpret_cast<decltype(OPCLastError)>(ultimoErro);
    ReadOPCItems = reinterpret_cast<decltype(ReadOPCItems)>(leituraConjunta);
    return true;
}

QString TBibliotecaOpc::ultimoErro() const {
    const char* texto = OPCLastError ? OPCLastError() : nullptr;
    // A library without the error call, a null text and an empty text all give the same fallback.
    return texto && *texto ? QString::fromUtf8(texto) : QStringLiteral("sem detalhes da biblioteca");
}

} // namespace station
