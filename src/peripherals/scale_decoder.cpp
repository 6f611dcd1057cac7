#include "peripherals/scale_decoder.h"

#include "common/conventions.h"
#include "peripherals/text_helpers.h"

#include <QScopeGuard>
#include <cmath>
#include <limits>
#include <optional>

namespace peripherals {

namespace {

// Repetitions of one weight: an idle scale repeats its zero all day, so the count stops at its top.
int contarMais(int contagem) {
    return contagem < std::numeric_limits<int>::max() ? contagem + 1 : contagem;
}

// Frames end with carriage returns and line feeds that some scales also scatter inside; positions
// are counted without them.
QString limpo(QString frame) {
    frame.remove(QLatin1Char('\r'));
    frame.remove(QLatin1Char('\n'));
    return frame;
}

void removerPrimeiro(QString& texto, QChar c) {
    const qsizetype posicao = texto.indexOf(c);
    if (posicao >= 0)
        texto.remove(posicao, 1);
}

// A numeric field of a frame: one comma and up to two dots may stand in it (thousands and decimal
// marks of the scale's display), blanks pad it; anything else (a sign, a letter, a second comma)
// makes it unreadable. Read in the workstation's number format, unscaled.
std::optional<double> lerCampoNumerico(QString campo) {
    removerPrimeiro(campo, QLatin1Char(','));
    removerPrimeiro(campo, QLatin1Char('.'));
    QString semMarcas = campo;
    removerPrimeiro(semMarcas, QLatin1Char('.'));
    semMarcas.remove(QLatin1Char(' '));
    if (SomenteNumeros(campo) != semMarcas)
        return std::nullopt;
    const double valor =
        common::textToNumber(campo, std::numeric_limits<double>::quiet_NaN(), common::formatSettings());
    if (!std::isfinite(valor))
        return std::nullopt;
    return valor;
}

bool ehDigito(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

void TBalanca::manterPesoAnterior() {
    FPeso = FPesoAnterior;
    FPesoEstavel = FPesoEstavelAnterior;
}

QString TBalanca::LerCaracterEstabilizacao(const QString& frame) const {
    return Copiar(limpo(frame), FPosicaoCaracterEstabilizacao, 1);
}

double TBalanca::FatorDecimal() const {
    return std::pow(10.0, FCasasDecimaisPeso);
}

double TBalanca::LerPeso(const QString& frame) const {
    const std::optional<double> campo =
        lerCampoNumerico(Copiar(limpo(frame), FPosicaoInicioPeso, FTamanhoPeso));
    if (!campo)
        return FPesoAnterior;
    const double peso = *campo / FatorDecimal();
    return std::isfinite(peso) ? peso : FPesoAnterior;
}

double TBalanca::LerSequenciaPesagem(const QString& frame) {
    const QString texto = limpo(frame);
    const QString resto = Copiar(texto, FPosicaoInicioIndicadorPesagem, static_cast<int>(texto.size()));
    // The sequence number ends at the first blank; the weight field starts right after it.
    FTamanhoIndicadorPesagem = static_cast<qint16>(resto.indexOf(QLatin1Char(' ')) + 1);
    FPosicaoInicioPeso = static_cast<qint16>(FPosicaoInicioIndicadorPesagem + FTamanhoIndicadorPesagem);
    const std::optional<double> sequencia =
        lerCampoNumerico(Copiar(texto, FPosicaoInicioIndicadorPesagem, FTamanhoIndicadorPesagem));
    return sequencia ? *sequencia : vSeqPesagemAnterior;
}

bool TBalanca::FrameProtocolo2Valido(const QString& frame) const {
    QString copia = frame;
    removerPrimeiro(copia, QLatin1Char('['));
    removerPrimeiro(copia, QLatin1Char(']'));
    if (copia.contains(QLatin1Char('[')) || copia.contains(QLatin1Char(']')))
        return false;
    removerPrimeiro(copia, QLatin1Char('.'));
    if (copia.contains(QLatin1Char('.')))
        return false;
    // "U" (unstable) may only lead the frame, and only once.
    return copia.indexOf(QLatin1Char('U'), 1) < 0;
}

double TBalanca::LerPesoProtocolo2(const QString& frame) {
    QString texto = limpo(frame);
    removerPrimeiro(texto, QLatin1Char('['));
    removerPrimeiro(texto, QLatin1Char(']'));
    texto.replace(QLatin1Char('.'), common::formatSettings().decimalSeparator);
    // A frame with nothing inside its brackets is no reading at all: the caller keeps the previous
    // weight and its stability.
    if (texto.isEmpty())
        throw std::runtime_error("quadro vazio");
    FPesoEstavel = ehDigito(texto.at(0)) || texto.at(0) == QLatin1Char('-');
    if (texto.at(0) == QLatin1Char('U'))
        texto.remove(0, 1);
    const double valor =
        common::textToNumber(texto, std::numeric_limits<double>::quiet_NaN(), common::formatSettings());
    if (!std::isfinite(valor))
        return FPesoAnterior;
    QuantidadeVezesPesoVerificado = valor == FPesoAnterior ? contarMais(QuantidadeVezesPesoVerificado) : 0;
    if (FUtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado < FQuantidadeVerificacoesPeso)
        FPesoEstavel = false;
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = false;
    FPesoAnterior = FPeso;
    return valor;
}

void TBalanca::processarString(const QVariant& frame) noexcept {
    FStringProcessada = false;
    try {
        decodificar(frame.toString());
    } catch (...) {
        // No frame may take the station down; one that cannot be read changes nothing.
        manterPesoAnterior();
        FStringProcessada = false;
    }
}

void TBalanca::decodificar(QString frame) {
    if (FTamanhoBuffer > 0) {
        if (frame.size() < FTamanhoBuffer) {
            manterPesoAnterior();
            return;
        }
        frame.truncate(FTamanhoBuffer);
    }

    if (FFormaEnvioPeso == 1) {
        const double sequencia = LerSequenciaPesagem(frame);
        if (sequencia != vSeqPesagemAnterior) {
            // A new weighing: the scale sends each weighing once, already stable.
            FPesoAnterior = FPeso;
            FPesoEstavel = true;
            FPeso = 0;
            QuantidadeVezesPesoVerificado = 0;
            FStringProcessada = true;
            vSeqPesagemAnterior = sequencia;
            return;
        }
    }

    if (FProtocoloCapturaPeso == 2) {
        if (!FrameProtocolo2Valido(frame)) {
            manterPesoAnterior();
            return;
        }
        FStringProcessada = true;
        FPeso = LerPesoProtocolo2(frame);
        // A bracketed weight counts once the same value came three frames running.
        QuantidadeChecagemPeso = FPeso == FPesoAnteriorChecagem ? contarMais(QuantidadeChecagemPeso) : 0;
        FPesoAnteriorChecagem = FPeso;
        if (QuantidadeChecagemPeso >= 2) {
            FStringProcessada = true;
        } else {
            FPeso = FPesoAnterior;
            FPesoEstavelAnterior = FPesoEstavel;
            FStringProcessada = false;
        }
        return;
    }

    FPeso = LerPeso(frame);
    QuantidadeVezesPesoVerificado = FPeso == FPesoAnterior ? contarMais(QuantidadeVezesPesoVerificado) : 0;
    if (FFormaEnvioPeso == 1)
        FPesoEstavel = true;
    else if (FUtilizaEstabilizacaoBalanca == 1)
        FPesoEstavel = LerCaracterEstabilizacao(frame) == FCaracterPesoEstavel;
    else if (FUtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso;
    else
        FPesoEstavel = false;
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = false;
    if (FUtilizaProtocoloPrt1)
        FPesoEstavel = true;
    FPesoAnterior = FPeso;
    FPesoEstavelAnterior = FPesoEstavel;
    FStringProcessada = true;
}

QString TBalanca::geraStringLeitura(const QString& pedaco) noexcept {
    try {
        // Whatever happens below, a stream that never yields a frame stops growing here.
        const qsizetype tamanho = FTamanhoBuffer > 0 ? FTamanhoBuffer : kTamanhoFramePadrao;
        // A frame longer than the usual cap still fits: room for two frames and their start characters.
        const qsizetype maximo = std::max<qsizetype>(kMaximoStringSerial, 2 * (tamanho + 1));
        const auto limitar = qScopeGuard([this, maximo] {
            if (FStringSerial.size() > maximo)
                FStringSerial = FStringSerial.right(maximo);
        });
        FStringSerial.append(pedaco);
        if (FStringSerial.size() < tamanho)
            return QString();
        qsizetype inicio = -1;
        for (qsizetype i = 0; i < FStringSerial.size(); ++i)
            if (FStringSerial.at(i).unicode() == FCaracterInicioString) {
                inicio = i;
                break;
            }
        if (inicio < 0)
            return QString();
        if (FStringSerial.size() - inicio - 1 < tamanho) {
            FStringSerial.remove(0, inicio);
            return QString();
        }
        QString frame = FStringSerial.mid(inicio + 1, tamanho);
        FStringSerial.remove(0, inicio + 1 + tamanho);
        return frame;
    } catch (...) {
        FStringSerial.clear();
        return QString();
    }
}

} // namespace peripherals
