#pragma once
// TBalanca: turns what a weighing scale sends into a weight (kilograms) and a stability flag. It
// knows nothing of ports or databases: the caller hands it one frame at a time (processarString), or
// first cuts frames out of a network stream (geraStringLeitura). How a frame is read is set entirely
// by the properties. One decoder belongs to one reading thread; it has no locks.
//
// Frames come from outside equipment and may be garbled, cut, oversized or binary: neither public
// operation ever raises, and a frame that cannot be read keeps the previous weight.

#include <QString>
#include <QVariant>

namespace peripherals {

class TBalanca {
public:
    TBalanca() = default;

    // Decodes one frame (a variant holding text); afterwards Peso, PesoEstavel and StringProcessada
    // hold the outcome.
    void processarString(const QVariant& frame) noexcept;
    // Appends a piece of a received stream and returns the next whole frame (the characters after
    // the start character), or "" while none is complete.
    QString geraStringLeitura(const QString& pedaco) noexcept;

    qint16 PosicaoCaracterEstabilizacao() const { return FPosicaoCaracterEstabilizacao; }
    void setPosicaoCaracterEstabilizacao(qint16 v) { FPosicaoCaracterEstabilizacao = v; }
    QString CaracterPesoEstavel() const { return FCaracterPesoEstavel; }
    void setCaracterPesoEstavel(const QString& v) { FCaracterPesoEstavel = v; }
    qint16 PosicaoInicioPeso() const { return FPosicaoInicioPeso; }
    void setPosicaoInicioPeso(qint16 v) { FPosicaoInicioPeso = v; }
    qint16 TamanhoPeso() const { return FTamanhoPeso; }
    void setTamanhoPeso(qint16 v) { FTamanhoPeso = v; }
    qint16 CasasDecimaisPeso() const { return FCasasDecimaisPeso; }
    void setCasasDecimaisPeso(qint16 v) { FCasasDecimaisPeso = v; }
    qint16 UtilizaEstabilizacaoBalanca() const { return FUtilizaEstabilizacaoBalanca; }
    void setUtilizaEstabilizacaoBalanca(qint16 v) { FUtilizaEstabilizacaoBalanca = v; }
    qint16 QuantidadeVerificacoesPeso() const { return FQuantidadeVerificacoesPeso; }
    void setQuantidadeVerificacoesPeso(qint16 v) { FQuantidadeVerificacoesPeso = v; }
    double Peso() const { return FPeso; }
    bool PesoEstavel() const { return FPesoEstavel; }
    bool StringProcessada() const { return FStringProcessada; }
    void setStringProcessada(bool v) { FStringProcessada = v; }
    bool UtilizaProtocoloPrt1() const { return FUtilizaProtocoloPrt1; }
    void setUtilizaProtocoloPrt1(bool v) { FUtilizaProtocoloPrt1 = v; }
    qint16 ProtocoloCapturaPeso() const { return FProtocoloCapturaPeso; }
    void setProtocoloCapturaPeso(qint16 v) { FProtocoloCapturaPeso = v; }
    int CaracterInicioString() const { return FCaracterInicioString; }
    void setCaracterInicioString(int v) { FCaracterInicioString = v; }
    double UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
    void setUltimaLeituraBalanca(double v) { FUltimaLeituraBalanca = v; }
    qint16 TamanhoBuffer() const { return FTamanhoBuffer; }
    void setTamanhoBuffer(qint16 v) { FTamanhoBuffer = v; }
    qint16 FormaEnvioPeso() const { return FFormaEnvioPeso; }
    void setFormaEnvioPeso(qint16 v) { FFormaEnvioPeso = v; }
    qint16 PosicaoInicioIndicadorPesagem() const { return FPosicaoInicioIndicadorPesagem; }
    void setPosicaoInicioIndicadorPesagem(qint16 v) { FPosicaoInicioIndicadorPesagem = v; }
    qint16 TamanhoIndicadorPesagem() const { return FTamanhoIndicadorPesagem; }
    void setTamanhoIndicadorPesagem(qint16 v) { FTamanhoIndicadorPesagem = v; }

    // The stream text kept between calls of geraStringLeitura.
    const QString& StringSerial() const { return FStringSerial; }

    // Consecutive readings equal to the last accepted weight.
    int QuantidadeVezesPesoVerificado = 0;
    // Consecutive equal readings of bracketed frames.
    int QuantidadeChecagemPeso = 0;
    // Last weighing sequence number.
    double vSeqPesagemAnterior = 0;

    // Frame length used by geraStringLeitura when TamanhoBuffer is 0, and the most of a stream it
    // keeps between calls.
    static constexpr int kTamanhoFramePadrao = 25;
    static constexpr int kMaximoStringSerial = 200;

private:
    QString LerCaracterEstabilizacao(const QString& frame) const;
    double FatorDecimal() const;
    double LerPeso(const QString& frame) const;
    double LerSequenciaPesagem(const QString& frame);
    double LerPesoProtocolo2(const QString& frame);
    bool FrameProtocolo2Valido(const QString& frame) const;
    void decodificar(QString frame);
    void manterPesoAnterior();

    qint16 FPosicaoCaracterEstabilizacao = 0;
    QString FCaracterPesoEstavel;
    qint16 FPosicaoInicioPeso = 0;
    qint16 FTamanhoPeso = 0;
    qint16 FCasasDecimaisPeso = 0;
    qint16 FUtilizaEstabilizacaoBalanca = 0;
    qint16 FQuantidadeVerificacoesPeso = 0;
    double FPesoAnterior = 0;
    double FPesoAnteriorChecagem = 0;
    double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    bool FPesoEstavelAnterior = false;
    bool FUtilizaProtocoloPrt1 = false;
    qint16 FProtocoloCapturaPeso = 0;
    QString FStringSerial;
    int FCaracterInicioString = 0;
    double FUltimaLeituraBalanca = 0; // day count
    qint16 FTamanhoBuffer = 0;
    qint16 FFormaEnvioPeso = 0;
    qint16 FPosicaoInicioIndicadorPesagem = 0;
    qint16 FTamanhoIndicadorPesagem = 0;
};

} // namespace peripherals
