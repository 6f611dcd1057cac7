#pragma once
// The equipment of the lines read without a line controller: a packing machine the station connects
// to, line equipment that connects to the station, or a barcode reader and a scale (serial or
// network). Set up on the user-interface thread when a reading thread is built; read by that thread.
//
// The equipment objects live on the user-interface thread, where their events fill the window's
// received-text slots; the reading thread only polls the slots and, for the answer to line
// equipment, has the write made on the socket's own thread.

#include "peripherals/peripheral_parameters.h"
#include "peripherals/scale_decoder.h"
#include "station/reading_thread.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <memory>

class QObject;
class QSerialPort;
class QTcpSocket;

namespace peripherals {
class TSeparadorPacotes;
class TServidorEquipamento;
} // namespace peripherals

namespace station {

// The messages in a text line equipment sent. Equipment that sends its next box before it has its
// answer can have two messages arrive in one read, with no pause between them that would tell them
// apart; a whole reading at the front (product and pre-label digits, "R", four characters, "%", the
// weight and its unit "g") followed by more text is a message of its own, and so on with the rest.
// Anything else stays one message.
QStringList separarLeiturasJuntas(const QString& texto);

class TAquisicaoEquipamentos : public TAquisicao {
public:
    explicit TAquisicaoEquipamentos(TThreadLeitura& thread);
    ~TAquisicaoEquipamentos() override;

    bool configurar() override { return VerificarPerifericos(); }
    QString obterLeitura() override { return ObterLeitura(); }
    void desconectarThread() override;
    void desconectarPerifericos() override;
    bool responder(const QString& resposta) override;

    // Set-up, user-interface thread. False aborts the start (the reason was shown).
    bool VerificarPerifericos();
    void CriaListaBalanca();
    QObject* ListaBalanca(int indice) const;
    void SetarConfiguracaoLeitor();
    void SetarConfiguracaoBalancaGenerica();
    void SetarConfiguracaoBalanca();

    // Acquisition, reading thread.
    QString ObterLeitura();
    QString LeituraGenerica(const QString& textoBalanca);
    static QString CompletaZeros(const QString& texto, int tamanho);

    static constexpr int kIntervaloReconexaoMs = 2000;

    // The equipment copies (absent where the mode has none).
    QPointer<QSerialPort> ComPortLeitor;
    QPointer<peripherals::TSeparadorPacotes> DataPacketLeitor;
    QPointer<QSerialPort> ComPortBalanca; // an entry of FListaDeBalanca once the scale is set up
    QPointer<peripherals::TSeparadorPacotes> DataPacketBalanca;
    QPointer<QTcpSocket> ssClientBalanca;
    QPointer<QTcpSocket> ssClientAutomatizacao;
    QPointer<peripherals::TServidorEquipamento> ssServerAutomatizacao;

    peripherals::TParametrizacaoPeriferico parametroPeriferico;
    std::unique_ptr<peripherals::TBalanca> objBalanca;
    // One connection object per scale port of the workstation; built once.
    std::unique_ptr<QList<QObject*>> FListaDeBalanca;

private:
    void ConfigurarEmbaladora();
    void ConfigurarServidorEquipamento();
    static void avisarFalhaAbertura(const QString& erro);
    // Connects a TCP client again, every kIntervaloReconexaoMs, whenever it is down before a stop.
    void manterConectado(QTcpSocket* cliente, const QString& host, qint64 porta);
    // Takes ownership of an equipment object and routes its events to the window's handlers.
    template <typename T> T* criar(T* objeto);

    QString ObterLeituraEmbaladora();
    QString ObterLeituraEquipamentoLinha();
    QString ObterLeituraBalancaLeitor();
    // Waits until the slot's text (trimmed) is new; empty when termination was requested first.
    template <typename Teste> QString aguardarMensagem(Teste novaMensagem);
    // The box's pre-label by its alphanumeric id or by its number; sets vLinhaProducao.
    bool LocalizarPreEtiqueta(bool porIdAlfa, const db::Value& chave, QString* numero);
    // The line of the last pre-label found, among the user's active automated lines.
    bool LocalizarLinha(bool lerLimite);
    QString pesar(const QString& codigo);
    QString gramas(double quilos) const;
    bool pesando() const;
    void limparBuffersSeriais();

    TThreadLeitura& m_thread;
    TRetornosEquipamento& m_retornos;
    // Set by the first step of a stop (or of the end of the run): no connection is made again.
    std::atomic<bool> m_encerrando{false};
    // Every equipment object this acquisition made, destroyed with it on the user-interface thread.
    QList<QPointer<QObject>> m_objetos;
};

} // namespace station
