#pragma once
// The OPC client library as the station uses it: loaded at run time from a folder (the host
// program's), its calls looked up by their documented names. Those names carry the size of the
// arguments after an "@" ("_ConnectOPC@12"), which a Linux library cannot export; each is mapped to
// the plain name the library exports ("ConnectOPC").

#include "opc/opc_client.h"

#include <QString>
#include <QStringList>

namespace station {

class TBibliotecaOpc {
public:
    // The name every message uses, and the file looked for in the folder.
    static inline const QString kNomeBiblioteca = QStringLiteral("WTClient.DLL");
    static inline const QString kArquivoBiblioteca = QStringLiteral("WTClient.so");
    // The entry points, by their documented names, in the order they are looked up.
    static const QStringList& pontosDeEntrada();
    // The name a documented entry point is exported under: "_ConnectOPC@12" -> "ConnectOPC".
    static QString nomeExportado(const QString& pontoDeEntrada);

    TBibliotecaOpc() = default;
    ~TBibliotecaOpc();
    TBibliotecaOpc(const TBibliotecaOpc&) = delete;
    TBibliotecaOpc& operator=(const TBibliotecaOpc&) = delete;

    // Loads the library from `pasta` and looks up every entry point. False with the reason: the
    // file is missing ("Ocorreu uma falha na carga da biblioteca dinâmica ..."), or the system's
    // own message when it refuses the file or a name is not in it.
    bool carregar(const QString& pasta, QString* erro);
    bool carregada() const { return m_handle != nullptr; }

    // The calls; only valid once loaded.
    decltype(&::ConnectOPC) ConnectOPC = nullptr;
    decltype(&::AddOPCGroup) AddOPCGroup = nullptr;
    decltype(&::AddOPCItem) AddOPCItem = nullptr;
    decltype(&::ReadOPCItem) ReadOPCItem = nullptr;
    decltype(&::WriteOPCItem) WriteOPCItem = nullptr;
    decltype(&::RemoveOPCItem) RemoveOPCItem = nullptr;
    decltype(&::RemoveOPCGroup) RemoveOPCGroup = nullptr;
    decltype(&::DisconnectOPC) DisconnectOPC = nullptr;
    decltype(&::NumberOfOPCItems) NumberOfOPCItems = nullptr;
    decltype(&::GetOPCItemName) GetOPCItemName = nullptr;
    decltype(&::ConvertFileTimeToVBDate) ConvertFileTimeToVBDate = nullptr;
    // Beyond the documented calls, used when the library has them: why the calling thread's last
    // call failed, and a read of several items in one request.
    decltype(&::OPCLastError) OPCLastError = nullptr;
    decltype(&::ReadOPCItems) ReadOPCItems = nullptr;

    // The last failure of this thread as text.
    QString ultimoErro() const;

private:
    void* m_handle = nullptr;
};

} // namespace station
