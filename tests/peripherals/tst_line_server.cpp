// The station's listening socket for line equipment, over real loopback connections: what a peer
// sent before its connection ends is delivered, however the connection ends.
#include "peripherals/line_server.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

using peripherals::TServidorEquipamento;

class TestLineServer : public QObject {
    Q_OBJECT

    static QStringList mensagens(const QSignalSpy& espiao) {
        QStringList lista;
        for (const QList<QVariant>& sinal : espiao)
            lista << sinal.at(1).toString();
        return lista;
    }
    static void conectar(QTcpSocket& equipamento, const TServidorEquipamento& servidor) {
        equipamento.connectToHost(QHostAddress::LocalHost, servidor.serverPort());
        QVERIFY(equipamento.waitForConnected(3000));
    }

private slots:
    void whatAPeerSentBeforeClosingIsDelivered_data() {
        QTest::addColumn<QByteArray>("enviado");
        QTest::addColumn<QStringList>("esperadas");
        QTest::newRow("a reading without terminator") << QByteArray("0000010010000100001R1012%12340g")
                                                      << QStringList{"0000010010000100001R1012%12340g"};
        QTest::newRow("a whole message, then a cut one")
            << QByteArray("ERRO1\r\n0000010010") << QStringList{"ERRO1", "0000010010"};
        QTest::newRow("whole messages only") << QByteArray("ERRO2\r\n") << QStringList{"ERRO2"};
    }
    void whatAPeerSentBeforeClosingIsDelivered() {
        QFETCH(QByteArray, enviado);
        QFETCH(QStringList, esperadas);
        TServidorEquipamento servidor;
        QVERIFY(servidor.listen(QHostAddress::LocalHost, 0));
        QSignalSpy recebidas(&servidor, &TServidorEquipamento::mensagemRecebida);
        QSignalSpy erros(&servidor, &TServidorEquipamento::erroCliente);
        {
            QTcpSocket equipamento;
            conectar(equipamento, servidor);
            equipamento.write(enviado);
            // Closed at once: well before the pause that would end a message without terminator.
            equipamento.disconnectFromHost();
            if (equipamento.state() != QAbstractSocket::UnconnectedState)
                QVERIFY(equipamento.waitForDisconnected(3000));
        }
        QTRY_COMPARE(mensagens(recebidas), esperadas);
        // Once the station's end of the connection is gone, nothing more comes of it.
        QPointer<QTcpSocket> conexao = recebidas.at(0).at(0).value<QTcpSocket*>();
        QTRY_VERIFY(conexao.isNull());
        QCOMPARE(mensagens(recebidas), esperadas);
        QCOMPARE(erros.size(), 0); // the peer closing is how equipment leaves
    }

    void aPeerThatConnectsAgainEndsItsEarlierConnectionWithItsLastMessage() {
        TServidorEquipamento servidor;
        QVERIFY(servidor.listen(QHostAddress::LocalHost, 0));
        QSignalSpy recebidas(&servidor, &TServidorEquipamento::mensagemRecebida);
        QTcpSocket anterior;
        conectar(anterior, servidor);
        // One write: once its whole message is in, the cut one waits for its pause.
        anterior.write("ERRO1\r\n0000010010");
        QTRY_COMPARE(mensagens(recebidas), QStringList{"ERRO1"});
        QTcpSocket nova;
        conectar(nova, servidor);
        QTRY_COMPARE(mensagens(recebidas), (QStringList{"ERRO1", "0000010010"}));
        QTRY_COMPARE(servidor.conexoes().size(), 1);
        nova.write("ERRO2\r\n");
        QTRY_COMPARE(mensagens(recebidas), (QStringList{"ERRO1", "0000010010", "ERRO2"}));
    }
};

QTEST_MAIN(TestLineServer)
#include "tst_line_server.moc"
