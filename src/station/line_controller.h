#pragma once
// Lines driven by their programmable controller: the box's reading string is held by the
// controller, one character code per data tag, and two handshake tags say when a box is ready
// (the identifier tag, "DTR") and whether the station is available (the write tag, "DSR").
//
// Set up on the user-interface thread when the reading thread is built (library, tag names,
// connection, 34 tags); the reading thread polls the identifier tag and reads the data tags; the
// handshake writes and the disconnection run on the user-interface thread. Every call on the
// connection goes through one lock, so no read runs on an item the other thread is removing.

#include "opc/opc_client.h"
#include "station/opc_binding.h"
#include "station/reading_thread.h"

#include <QString>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace station {

// A tag that could not be read, or whose value is not what the station expects.
class TErroTag : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TAquisicaoControlador : public TAquisicao {
public:
    // Channels of the handshake tags; the data tags are channels 0 to QtdeTagLeitura.
    static constexpr int kCanalEscrita = 98;
    static constexpr int kCanalIdentificador = 99;
    static constexpr int kCanais = 100;
    // While the identifier tag cannot be read, the poll waits this long between tries.
    static constexpr int kPausaFalhaMs = 1000;

    // `pastaBiblioteca`: the folder the OPC client library is loaded from (the host program's).
    TAquisicaoControlador(TThreadLeitura& thread, QString pastaBiblioteca);
    ~TAquisicaoControlador() override;

    bool configurar() override;
    QString obterLeitura() override { return ObterLeitura(); }
    void desconectarThread() override { DesconectarThread(); }
    // The end of the run, also one that an error ended: the controller learns the station is gone.
    void desconectarPerifericos() override { aoParar(); }
    void aoParar() override;
    void aoAguardar() override;
    void aoSincronizar() override;

    // Tag set-up (user-interface thread, from configurar()).
    bool ConectaOPC(const QString& servidor);
    void AdicionaTag(const QString& nome, int canal);
    // The text as the value of the channel's tag; false (and, with avisarFalha, a log line) when
    // it did not go.
    bool EscreveTag(int canal, const QString& texto, bool avisarFalha = true);
    // The channel's current value as text (empty when it holds nothing). Raises TErroTag when the
    // read fails or the channel has no tag.
    QString LeTag(int canal);
    QString ObterLeitura();
    void DesconectarThread();

    // A tag's value as text, or why it could not be read.
    struct TValorTag {
        QString valor;
        QString falha;
    };
    // The identifier tag and the data tags (in this order) read in one request. False when the
    // library cannot (each tag is then read on its own); raises TErroTag when the request fails.
    bool LeTagsJuntas(std::vector<TValorTag>& valores);
    // A variant as LeTag gives it: a text, a number as the workstation writes it, a flag as "True"/"False".
    static QString textoDaVariante(const OpcVariant& valor);

    // Tag names and connection state.
    int QtdeTagLeitura = 0;
    QString TagServer, TagIdent, TagRead, TagWrite;
    int myconnectionhandle = -1;
    int mygrouphandle = -1;
    int mynumselecteditems = 0;
    std::array<int32_t, kCanais> myitemhandle{};
    std::array<OpcVariant, kCanais> myitemdata{};
    int myquality = 0;
    QByteArray mysvrname, mymachinename, mygroupname, myitemname;
    bool myenablebuf = true;
    int mybuffer = 100;
    int32_t myrate = 0;
    float mydeadband = 0.0f;

private:
    // An error row of the set-up (new key, the line, the text) and its line in the logs.
    void registrarErro(const QString& erro, const QString& detalhe);
    void removerTudo();
    // The identifier tag says a box is ready.
    static bool dtrLevantado(const QString& valor);
    // A box failed at a poll since which no DTR reset was written: DTR still shows that box.
    bool falhaSemReset() const;
    static QByteArray primeiros100(const QString& texto);

    TThreadLeitura& m_thread;
    QString m_pastaBiblioteca;
    TBibliotecaOpc m_biblioteca;
    // One call on the connection at a time (reads from the reading thread, writes and the
    // disconnection from the user-interface thread).
    std::recursive_mutex m_chamadas;
    // Set by the first step of a stop: nothing more is written, reads end without a box.
    std::atomic<bool> m_encerrando{false};
    bool m_paradaEscrita = false;
    // The identifier tag could not be read at the last poll: the outage was recorded once.
    bool m_identificadorFalhando = false;
    // Handshake writes that did not reach the controller, said again by the poll: the station's
    // "available", and the reset of DTR for the box just handled.
    std::atomic<bool> m_disponivelPendente{false};
    std::atomic<bool> m_resetPendente{false};
    // DTR resets written so far, and their count when a box last failed on its data (none once
    // DTR is seen down).
    std::atomic<unsigned> m_resetsEscritos{0};
    std::optional<unsigned> m_falhaDesdeReset;
};

} // namespace station
