// Messages of line equipment cut out of what a connection delivers, whatever the reads.
#include "peripherals/message_assembler.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

using peripherals::TMontadorMensagens;

// Feeds byte pieces to a TMontadorMensagens, by receber or through the QBuffer it was built on,
// and compares the texts its mensagem signal carried with those expected. The rows and tests cover
// what ends a message: a line break, a pause, the size limit, or the device closing. A QSignalSpy
// records the signals and mensagens turns the recording into a list. A plain QCOMPARE runs no
// event loop, so it proves a message came during the call itself; QTRY_COMPARE runs the loop and
// is used where the pause must pass.
class TestMessageAssembler : public QObject {
    Q_OBJECT

    static QStringList mensagens(const QSignalSpy& espiao) {
        QStringList lista;
        for (const QList<QVariant>& sinal : espiao)
            lista << sinal.at(0).toString();
        return lista;
    }

private slots:
    void linesEndMessagesWhateverTheReads_data() {
        QTest::addColumn<QList<QByteArray>>("leituras");
        QTest::addColumn<QStringList>("esperadas");
        QTest::newRow("one read, two messages")
            << QList<QByteArray>{"A1\r\nB2\r\n"} << QStringList{"A1", "B2"};
        // Neither a read boundary nor a blank ends a message: the three reads join to "01A100001
        // 001001009 11.51", handed on only when the line break arrives.
        QTest::newRow("a message cut in three") << QList<QByteArray>{"01A10", "0001 0010", "01009 11.51\r\n"}
                                                << QStringList{"01A100001 001001009 11.51"};
        // The "\n" that opens the second read belongs to the "\r" before it, so it must not give
        // an empty message between "A" and "B".
        QTest::newRow("line break cut between reads")
            << QList<QByteArray>{"A\r", "\nB\n"} << QStringList{"A", "B"};
        QTest::newRow("empty lines are no messages")
            << QList<QByteArray>{"\r\n\r\n\n", "X\n"} << QStringList{"X"};
        // Byte 0x80 is the euro sign in code page 1252 but a control character in Latin-1, so this
        // row tells the two decodings apart.
        QTest::newRow("code page 1252") << QList<QByteArray>{"ERRO3 \x80\xe7\n"} << QStringList{"ERRO3 €ç"};
    }
    void linesEndMessagesWhateverTheReads() {
        QFETCH(QList<QByteArray>, leituras);
        QFETCH(QStringList, esperadas);
        QBuffer dispositivo;
        TMontadorMensagens montador(&dispositivo);
        QSignalSpy espiao(&montador, &TMontadorMensagens::mensagem);
        for (const QByteArray& leitura : leituras)
            montador.receber(leitura);
        QCOMPARE(mensagens(espiao), esperadas);
    }

    void aPauseEndsAMessageWithoutLineBreak() {
        QBuffer dispositivo;
        auto* montador = new TMontadorMensagens(&dispositivo);
        QSignalSpy espiao(montador, &TMontadorMensagens::mensagem);
        montador->receber("0000010010000100001R10");
        montador->receber("12%12340g");
        QCOMPARE(espiao.size(), 0); // more may come
        QTRY_COMPARE(espiao.size(), 1);
        QCOMPARE(mensagens(espiao), QStringList{"0000010010000100001R1012%12340g"});
        // After the pause, the next text is a new message.
        montador->receber("ERRO1");
        QTRY_COMPARE(espiao.size(), 2);
        QCOMPARE(espiao.at(1).at(0).toString(), QStringLiteral("ERRO1"));
    }

    void aMessageThatNeverEndsIsHandedOnAtItsLimit() {
        QBuffer dispositivo;
        auto* montador = new TMontadorMensagens(&dispositivo);
        QSignalSpy espiao(montador, &TMontadorMensagens::mensagem);
        const QByteArray bloco(4096, 'x');
        // Blocks are fed until their total reaches the limit, so it is the last one that brings
        // the message out, with no line break and no pause.
        for (qsizetype enviado = 0; enviado < TMontadorMensagens::kTamanhoMaximo; enviado += bloco.size())
            montador->receber(bloco);
        QCOMPARE(espiao.size(), 1);
        QCOMPARE(espiao.at(0).at(0).toString().size(), TMontadorMensagens::kTamanhoMaximo);
    }

    void theEndOfTheDeviceEndsItsLastMessageAtOnce_data() {
        QTest::addColumn<QByteArray>("recebido");
        QTest::addColumn<QByteArray>("naoLido");
        QTest::addColumn<QStringList>("esperadas");
        QTest::newRow("text waiting for its pause")
            << QByteArray("0000010010000100001R10") << QByteArray() << QStringList{"0000010010000100001R10"};
        QTest::newRow("bytes the device still holds")
            << QByteArray() << QByteArray("ERRO1") << QStringList{"ERRO1"};
        // "ERR" is already in the assembler and "O2" still in the device: closing must join them
        // before handing on, not give two messages.
        QTest::newRow("both make one message")
            << QByteArray("ERR") << QByteArray("O2") << QStringList{"ERRO2"};
        QTest::newRow("nothing after a whole message")
            << QByteArray("A1\r\n") << QByteArray() << QStringList{"A1"};
    }
    void theEndOfTheDeviceEndsItsLastMessageAtOnce() {
        // A device that closes may be deleted right after (the line server deletes its connections
        // as they end): its last message cannot wait for the pause.
        QFETCH(QByteArray, recebido);
        QFETCH(QByteArray, naoLido);
        QFETCH(QStringList, esperadas);
        QBuffer dispositivo;
        dispositivo.open(QIODevice::ReadWrite);
        auto* montador = new TMontadorMensagens(&dispositivo);
        QSignalSpy espiao(montador, &TMontadorMensagens::mensagem);
        montador->receber(recebido);
        dispositivo.write(naoLido);
        // QBuffer reads and writes at one shared position; without going back to 0 the unread
        // bytes would lie behind it.
        dispositivo.seek(0);
        dispositivo.close();
        QCOMPARE(mensagens(espiao), esperadas);
    }

    void readsTheDeviceItWatches() {
        QBuffer dispositivo;
        dispositivo.open(QIODevice::ReadWrite);
        auto* montador = new TMontadorMensagens(&dispositivo);
        QSignalSpy espiao(montador, &TMontadorMensagens::mensagem);
        dispositivo.write("NO LEIDO\r\n");
        dispositivo.seek(0);
        // Raised by hand, since no event loop runs here to deliver the buffer's own signal.
        emit dispositivo.readyRead();
        QCOMPARE(mensagens(espiao), QStringList{"NO LEIDO"});
    }
};

QTEST_MAIN(TestMessageAssembler)
#include "tst_message_assembler.moc"
