// The OPC client library as the station loads it (WTClient.so from the programs' folder, calls
// looked up by their documented names) against a real OPC UA server: what a failed load says,
// values of each kind both ways, a read that fails leaving the variant alone (alone or among several
// items read in one request), and a connection that comes back after the controller restarted.
#include "opc/ua/ua_client.h"
#include "opc_server_process.h"
#include "station/opc_binding.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>
#include <cstring>

using station::TBibliotecaOpc;

namespace {

OpcVariant texto(const char* valor) {
    OpcVariant v{};
    v.vt = OPC_VT_BSTR;
    std::strncpy(v.text, valor, sizeof v.text - 1);
    return v;
}

OpcVariant inteiro(int32_t valor) {
    OpcVariant v{};
    v.vt = OPC_VT_I4;
    v.integer = valor;
    return v;
}

} // namespace

Q_DECLARE_METATYPE(OpcVariant)

class TestOpcClientLibrary : public QObject {
    Q_OBJECT

    opctest::ServidorOpc m_servidor{QStringLiteral(OPC_TEST_DIR)};
    TBibliotecaOpc m_opc;

private slots:
    void initTestCase() {
        const QString falta = m_servidor.faltando();
        QVERIFY2(falta.isEmpty(), qPrintable(falta));
        QVERIFY(m_servidor.iniciar());
        QString erro;
        QVERIFY2(m_opc.carregar(QCoreApplication::applicationDirPath(), &erro), qPrintable(erro));
    }
    void cleanupTestCase() { m_servidor.parar(); }

    void loadFailures_data() {
        QTest::addColumn<QByteArray>("conteudo"); // the file put where the library is looked for
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("no file") << QByteArray()
                                 << "Ocorreu uma falha na carga da biblioteca dinâmica \"WTClient.DLL\"!";
        QTest::newRow("not a library") << QByteArray(4096, 'x') << "invalid ELF header";
        QFile zlib(QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1"));
        QVERIFY(zlib.open(QIODevice::ReadOnly));
        QTest::newRow("a library without the calls") << zlib.readAll() << "undefined symbol: ConnectOPC";
    }
    void loadFailures() {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, mensagem);
        QTemporaryDir pasta;
        if (!conteudo.isEmpty()) {
            QFile arquivo(pasta.filePath(TBibliotecaOpc::kArquivoBiblioteca));
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            arquivo.write(conteudo);
        }
        TBibliotecaOpc biblioteca;
        QString erro;
        QVERIFY(!biblioteca.carregar(pasta.path(), &erro));
        QVERIFY2(erro.contains(mensagem), qPrintable(erro));
        QVERIFY(!biblioteca.carregada());
    }

    // Texts, numbers and flags, written as the station writes (a text) and as values; a text goes
    // into a flag or number tag as that type.
    void valuesBothWays_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<OpcVariant>("escrito");
        QTest::addColumn<int>("tipoLido");
        QTest::addColumn<qint64>("inteiroLido");
        QTest::addColumn<QString>("textoLido");
        QTest::newRow("text") << "Linha01.DTR" << texto("1") << int(OPC_VT_BSTR) << qint64(0) << "1";
        QTest::newRow("character code")
            << "Linha01.Dados[0]" << inteiro(65) << int(OPC_VT_I4) << qint64(65) << "";
        QTest::newRow("text into a flag")
            << "Linha01.Sinal" << texto("1") << int(OPC_VT_BOOL) << qint64(-1) << "";
        QTest::newRow("text into a number")
            << "Linha01.Numero" << texto("7") << int(OPC_VT_I4) << qint64(7) << "";
        QTest::newRow("accented text")
            << "Linha01.Dados01" << texto("Lingüiça") << int(OPC_VT_BSTR) << qint64(0) << "Lingüiça";
    }
    void valuesBothWays() {
        QFETCH(QString, tag);
        QFETCH(OpcVariant, escrito);
        QFETCH(int, tipoLido);
        QFETCH(qint64, inteiroLido);
        QFETCH(QString, textoLido);
        const int32_t conexao = m_opc.ConnectOPC("", m_servidor.endereco().toUtf8().constData(), -1);
        QVERIFY2(conexao != -1, qPrintable(m_opc.ultimoErro()));
        int32_t taxa = 0;
        float banda = 0;
        const int32_t grupo = m_opc.AddOPCGroup(conexao, "", &taxa, &banda);
        const int32_t item = m_opc.AddOPCItem(conexao, grupo, tag.toUtf8().constData());
        QVERIFY2(item != -1, qPrintable(m_opc.ultimoErro()));
        QCOMPARE(m_opc.WriteOPCItem(conexao, grupo, item, &escrito, 0), 0);
        OpcVariant lido{};
        int64_t horario = 0;
        int32_t qualidade = 0;
        QCOMPARE(m_opc.ReadOPCItem(conexao, grupo, item, &lido, &horario, &qualidade), 0);
        QCOMPARE(int(lido.vt), tipoLido);
        QCOMPARE(qint64(lido.integer), inteiroLido);
        QCOMPARE(QString::fromUtf8(lido.text), textoLido);
        QCOMPARE(qualidade, int32_t(OPC_QUALITY_GOOD));
        // The source time as a day count, within a minute of now.
        const double agora =
            QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).msecsTo(QDateTime::currentDateTimeUtc()) /
            86400000.0;
        QVERIFY(std::abs(m_opc.ConvertFileTimeToVBDate(horario) - agora) < 1.0 / 1440);
        QCOMPARE(m_opc.NumberOfOPCItems(conexao), 1);
        char nome[101] = {};
        QCOMPARE(m_opc.GetOPCItemName(conexao, 0, nome, sizeof nome), 0);
        QCOMPARE(QString::fromUtf8(nome), tag);
        m_opc.RemoveOPCItem(conexao, grupo, item);
        QCOMPARE(m_opc.NumberOfOPCItems(conexao), 0);
        m_opc.RemoveOPCGroup(conexao, grupo);
        m_opc.DisconnectOPC(conexao);
        QCOMPARE(m_opc.NumberOfOPCItems(conexao), -1);
    }

    // A read that fails (a value too long for a variant, an unknown handle, the controller gone)
    // leaves the variant as it was and says why; once the controller is back the same handles work.
    void failedCallsAndAControllerThatRestarts() {
        QCOMPARE(m_opc.ConnectOPC("", "Linha01", -1), -1);
        QVERIFY(m_opc.ultimoErro().contains(QStringLiteral("opc.tcp://")));
        const int32_t conexao = m_opc.ConnectOPC("", m_servidor.endereco().toUtf8().constData(), -1);
        QVERIFY(conexao != -1);
        const int32_t grupo = m_opc.AddOPCGroup(conexao, "", nullptr, nullptr);
        QCOMPARE(m_opc.AddOPCItem(conexao, grupo, "Linha01.NaoExiste"), -1);
        QVERIFY2(m_opc.ultimoErro().contains(QStringLiteral("BadNodeIdUnknown")),
                 qPrintable(m_opc.ultimoErro()));
        const int32_t item = m_opc.AddOPCItem(conexao, grupo, "Linha01.Dados02");

        const OpcVariant anterior = texto("anterior");
        OpcVariant lido = anterior;
        int32_t qualidade = OPC_QUALITY_GOOD;
        const std::string longo(OPC_VARIANT_TEXT_CAPACITY, 'x');
        opcua::UaClient outro(opcua::ClientSettings{m_servidor.endereco().toStdString(), 3000});
        QVERIFY(outro.connect().ok);
        QVERIFY(outro.writeTag("Linha01.Dados02", longo).ok);
        QVERIFY(m_opc.ReadOPCItem(conexao, grupo, item, &lido, nullptr, &qualidade) != 0);
        QVERIFY(std::memcmp(&lido, &anterior, sizeof lido) == 0);
        QCOMPARE(qualidade, int32_t(OPC_QUALITY_BAD));
        QVERIFY(m_opc.ReadOPCItem(conexao, grupo, item + 100, &lido, nullptr, nullptr) != 0);
        QVERIFY(std::memcmp(&lido, &anterior, sizeof lido) == 0);
        // Several items in one request: each item's own outcome, the one too long left alone.
        const int32_t outroItem = m_opc.AddOPCItem(conexao, grupo, "Linha01.Dados03");
        QVERIFY(outro.writeTag("Linha01.Dados03", std::string("curto")).ok);
        const int32_t itens[2] = {item, outroItem};
        OpcVariant juntos[2] = {anterior, anterior};
        int32_t qualidades[2] = {}, resultados[2] = {};
        QCOMPARE(m_opc.ReadOPCItems(conexao, grupo, 2, itens, juntos, nullptr, qualidades, resultados), 0);
        QVERIFY(resultados[0] != 0);
        QVERIFY(std::memcmp(&juntos[0], &anterior, sizeof anterior) == 0);
        QCOMPARE(qualidades[0], int32_t(OPC_QUALITY_BAD));
        QCOMPARE(resultados[1], 0);
        QCOMPARE(QString::fromUtf8(juntos[1].text), QStringLiteral("curto"));
        // An unknown handle among them: nothing read.
        const int32_t comDesconhecido[2] = {outroItem, outroItem + 100};
        juntos[1] = anterior;
        QVERIFY(m_opc.ReadOPCItems(conexao, grupo, 2, comDesconhecido, juntos, nullptr, nullptr,
                                   resultados) != 0);
        QVERIFY(std::memcmp(&juntos[1], &anterior, sizeof anterior) == 0);
        QVERIFY(outro.writeTag("Linha01.Dados02", std::string("curto")).ok);
        outro.disconnect();

        m_servidor.parar(true);
        QVERIFY(m_opc.ReadOPCItem(conexao, grupo, item, &lido, nullptr, nullptr) != 0);
        QVERIFY(std::memcmp(&lido, &anterior, sizeof lido) == 0);
        QVERIFY(!m_opc.ultimoErro().isEmpty());
        QVERIFY(m_servidor.iniciar(m_servidor.porta()));
        // A restarted server holds its tags' first values again.
        QTRY_VERIFY_WITH_TIMEOUT(m_opc.ReadOPCItem(conexao, grupo, item, &lido, nullptr, nullptr) == 0,
                                 10000);
        QCOMPARE(int(lido.vt), int(OPC_VT_BSTR));
        QCOMPARE(QString::fromUtf8(lido.text), QString());
        m_opc.DisconnectOPC(conexao);
    }
};

QTEST_GUILESS_MAIN(TestOpcClientLibrary)
#include "tst_opc_client_library.moc"
