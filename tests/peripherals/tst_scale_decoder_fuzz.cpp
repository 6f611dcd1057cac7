// Random frames and streams, from a fixed seed, through the scale decoder under every kind of
// configuration: it must never raise, never report a weight that is not a number, never invent a
// weight from a frame without digits, and keep its stream buffer bounded. STATION_FUZZ_ITERATIONS
// and STATION_FUZZ_SEED run it longer or elsewhere.
#include "common/conventions.h"
#include "peripherals/scale_decoder.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>
#include <cmath>

using peripherals::TBalanca;

namespace {

// One generator supplies both the configurations and the frames, so a failure repeats only when
// the draws before it are repeated in order; adding or moving a draw changes everything after it
// for the same seed.
class Frames {
public:
    explicit Frames(quint32 seed) : m_random(seed) {}
    // Both ends are included: bounded() leaves out its upper limit, hence the high + 1.
    int between(int low, int high) { return m_random.bounded(low, high + 1); }
    QString frame() {
        static const QString alphabet = QStringLiteral("0123456789 .,-[]USM\r\n\x02\x03");
        // About one frame in four may run to 600 characters, the rest to 30, so short frames
        // dominate while long ones still press on the stream buffer.
        const int length = between(0, 3) == 0 ? between(0, 600) : between(0, 30);
        QString text;
        text.reserve(length);
        const int kind = between(0, 2);
        for (int i = 0; i < length; ++i) {
            if (kind == 0)
                text += QChar(ushort(between(0, 255))); // binary
            else if (kind == 1)
                text += alphabet.at(between(0, int(alphabet.size()) - 1)); // scale-like noise
            else
                text += QChar(ushort('0' + between(0, 9))); // digits only
        }
        return text;
    }
    void configure(TBalanca& b) {
        // The ranges reach below zero on purpose, so the decoder also meets positions and sizes
        // that no frame can satisfy.
        b.setPosicaoInicioPeso(qint16(between(-2, 30)));
        b.setTamanhoPeso(qint16(between(-1, 20)));
        b.setCasasDecimaisPeso(qint16(between(-3, 6)));
        b.setUtilizaEstabilizacaoBalanca(qint16(between(0, 2)));
        b.setQuantidadeVerificacoesPeso(qint16(between(0, 4)));
        b.setUtilizaProtocoloPrt1(between(0, 1) == 1);
        // Yields 0 or 2, never 1.
        b.setProtocoloCapturaPeso(qint16(between(0, 1) * 2));
        b.setFormaEnvioPeso(qint16(between(0, 1)));
        b.setPosicaoInicioIndicadorPesagem(qint16(between(0, 5)));
        b.setPosicaoCaracterEstabilizacao(qint16(between(0, 10)));
        b.setCaracterPesoEstavel(between(0, 1) ? QStringLiteral("S") : QString());
        b.setTamanhoBuffer(qint16(between(-2, 30)));
        b.setCaracterInicioString(between(0, 3) == 0 ? between(0, 255) : 2);
    }

private:
    QRandomGenerator m_random;
};

// Only ASCII digits count.
bool hasDigit(const QString& text) {
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return true;
    return false;
}

// The fallback serves for a variable that is unset and for one that is not an integer.
int setting(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

class TestScaleDecoderFuzz : public QObject {
    Q_OBJECT

private slots:
    void randomFramesAndStreams() {
        const quint32 seed = quint32(setting("STATION_FUZZ_SEED", 20261215));
        const int iterations = setting("STATION_FUZZ_ITERATIONS", 20000);
        Frames random(seed);
        // Each configuration takes 100 frames: 20000 iterations make 200 decoders, and fewer than
        // 100 make none.
        for (int run = 0; run < iterations / 100; ++run) {
            TBalanca b;
            random.configure(b);
            // Starts with zero, the one weight allowed before a frame with digits has come.
            QSet<double> weightsSeen{0.0};
            QString recentStream;
            const int length = b.TamanhoBuffer() > 0 ? b.TamanhoBuffer() : TBalanca::kTamanhoFramePadrao;
            for (int i = 0; i < 100; ++i) {
                const QString frame = random.frame();
                b.processarString(frame);
                const QByteArray where =
                    QStringLiteral("seed %1 run %2 frame %3").arg(seed).arg(run).arg(i).toLatin1();
                QVERIFY2(std::isfinite(b.Peso()), where.constData());
                // Without digits the weight may stay or return to an earlier value, but a new one
                // fails.
                if (!hasDigit(frame))
                    QVERIFY2(weightsSeen.contains(b.Peso()), where.constData());
                weightsSeen.insert(b.Peso());

                // The window exceeds a full buffer plus the longest frame of 600, so a cut that
                // spans several frames is still found in it.
                recentStream = (recentStream + frame).right(TBalanca::kMaximoStringSerial + 700);
                const QString cut = b.geraStringLeitura(frame);
                QVERIFY2(cut.isEmpty() || cut.size() == length, where.constData());
                QVERIFY2(recentStream.contains(cut), where.constData());
                QVERIFY2(b.StringSerial().size() <= TBalanca::kMaximoStringSerial, where.constData());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestScaleDecoderFuzz)
#include "tst_scale_decoder_fuzz.moc"
