// Loading a workstation's peripheral parameters from a real plant database file: the default item,
// a named item, every fall-back (item to workstation, item to scale model, the others), the
// conversions, a workstation without items and one without parameters; and writing a scale's port
// back so that the next load returns it.
#include "db/query.h"
#include "demo_plant.h"
#include "module/database_services.h"
#include "module/module_library.h"
#include "peripherals/peripheral_parameters.h"
#include "peripherals/serial_ports.h"

using namespace peripherals;
using P = TParidadePeriferico;
using C = TControleFluxo;

// Declared as metatypes so that addColumn<P>() and addColumn<C>() can keep these enums in the data
// tables and QFETCH can take them out again. The macro has to stand outside any namespace, hence
// the full names despite the aliases above.
Q_DECLARE_METATYPE(peripherals::TParidadePeriferico)
Q_DECLARE_METATYPE(peripherals::TControleFluxo)

class TestPeripheralParameters : public QObject {
    Q_OBJECT

    DemoPlant m_plant;
    // Owns the connection that shell::Data_Base() is attached to, so it has to outlive that
    // attachment: init() opens it before attaching, cleanup() closes Data_Base() before resetting
    // it.
    std::unique_ptr<db::TDatabase> m_host;

    // A workstation of our own, each scale column set where a fall-back is to be seen: item 11 is
    // its default scale on model 10, item 12 another scale without a model.
    void addFallbackWorkstation() {
        // The name and routine are in lower case, with accented letters, so that the upper-casing
        // on load shows. The sequence length 5 is there to lose against item 11's own 3, while the
        // start position 2 has no rival in the item.
        m_host->execute(QString::fromUtf8(
            "insert into zolta_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso, "
            "posicao_inicio_seq_pesagem, tamanho_seq_pesagem) values (10, 'indicador ção', 'g2', 1, 2, 5)"));
        // Values differ from those of the items, so a loaded value tells which row it came from:
        // 4800 here against 19200 in item 11. Some are there to be misread on purpose: 'Impar'
        // without its accent, the flow control 'xon', and 2 in a yes/no column.
        m_host->execute(QString::fromUtf8(
            "insert into zolta_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, "
            "balanca, "
            "porta, armazena_buffer, bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo, "
            "caracter_estab, caracter_zerada, sleep, numero_decimais, variacao_verificacao_peso, "
            "utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao, porta_leitor, "
            "bits_parada_leitor, "
            "paridade_leitor, controle_fluxo_leitor, string_fim_leitor, equip_clas_paridade, "
            "equip_clas_confirmacao_auto, usa_spool_impressao_etiqueta, porta_leitor_ph, terminal_dif, "
            "porta_impressora_1, equip_clas_inicio_lombo) values (10, 1, 'FALLBACK', 'modelo da estação', "
            "'com2', 1, 4800, 7, 1.5, 'Ímpar', 'Hardware', 'E', 'Z', 15, 2, 0.25, null, 0, '/dev/ttyUSB1', "
            "2, 'Impar', 'xon', '#', 'Espaço', 2, 1, 'com9', 1, 'lpt1', 12)"));
        // PADRAO 1 makes this the item loaded when 0 is asked for. Columns left out here, such as
        // porta and bits_dados, are null and so fall back to the workstation row.
        m_host->execute(QString::fromUtf8(
            "insert into zolta_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, "
            "id_balanca, padrao, comunicacao, bits_segundos, paridade, tamanho_seq_pesagem, "
            "detectar_porta_serial, protocolo_captura_peso, comando_leitura_balanca) values "
            "(11, 10, 10, 1, 'S', 19200, 'marca', 3, 1, 1, 5)"));
        // With PADRAO 0 this item is reached only by its number. It names no id_balanca, speed or
        // parity, so the model fall-back finds nothing and the line settings come from the
        // workstation.
        m_host->execute(QString::fromUtf8(
            "insert into zolta_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, "
            "padrao, comunicacao, porta, armazena_buffer, caracter_estab, tamanho_buffer, ip, ip_porta) "
            "values (12, 10, 0, 'I', '/dev/ttyUSB3', 0, 'K', 25, 'balanca.local', 47105)"));
    }

private slots:
    // Runs once, ahead of the first init(), which already uses shell::Data_Base().
    void initTestCase() { shell::CarregarModulo(); }
    // Qt Test calls this before each test function and again for each data row. The same rows 10,
    // 11 and 12 are inserted every time, so each run needs a database that doesn't hold them yet;
    // what a test deletes or writes must not reach the next one either.
    void init() {
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        m_host->open(m_plant.freshCopy());
        // The loader takes no database argument and reads through Data_Base(); sharing the host's
        // connection lets it see the rows inserted through m_host.
        shell::Data_Base().attachHandle(m_host->hostConnection());
        addFallbackWorkstation();
    }
    // Also runs after databaseErrorsReachTheCaller(), which has closed Data_Base() itself, so
    // close() is then called a second time.
    void cleanup() {
        shell::Data_Base().close();
        m_host.reset();
    }
    void cleanupTestCase() { shell::LiberarModulo(); }

    void defaultItemOfTheDemoWorkstation() {
        const TParametrizacaoPeriferico p =
            CarregarParametrizacaoPeriferico(1, QStringLiteral("ESTACAO-TESTE"), 0);
        QVERIFY(p.Parametrizado);
        QCOMPARE(p.id_parametro_balanca_item, db::Value(1.0)); // the item with PADRAO 1, as a float
        QCOMPARE(p.id_parametro_balanca, db::Value(1.0));
        QCOMPARE(p.balancaComunicacao, QStringLiteral("I"));
        QCOMPARE(p.balancaIP, QStringLiteral("127.0.0.1"));
        QCOMPARE(p.balancaIpPorta, 47105);
        QCOMPARE(p.TamanhoBuffer, 12);
        QCOMPARE(p.Balanca, QString::fromUtf8("GENÉRICA"));
        QCOMPARE(p.TipoRotinaBalanca, QStringLiteral("G"));
        QCOMPARE(p.BitsSegundos, 9600); // the workstation's, the item has none
        QCOMPARE(p.CaracterInicio, 2);
        QCOMPARE(p.StringFimLeitor, QStringLiteral("\n"));
        QCOMPARE(p.portaImpressora1, QStringLiteral("/tmp/zolta_demo_impressora_1.prn"));
    }

    // Item 0 selects item 11 by its PADRAO. Each expected value is then the item's own if set,
    // else that of the workstation or the model, depending on the field.
    void fallbacksAndConversions() {
        const TParametrizacaoPeriferico p =
            CarregarParametrizacaoPeriferico(1, QStringLiteral("FALLBACK"), 0);
        QVERIFY(p.Parametrizado);
        QCOMPARE(p.id_parametro_balanca_item, db::Value(11.0));
        // item, else workstation
        QCOMPARE(p.BitsSegundos, 19200);
        // The item's 'marca' wins over the workstation's 'Ímpar' and is recognised in lower case.
        QCOMPARE(p.Paridade, P::ppMarca);
        QCOMPARE(p.PortaComunicacao, QStringLiteral("COM2")); // the plant's port names in upper case
        QCOMPARE(p.BitsDados, 7);
        QCOMPARE(p.BitsParada, 1.5);
        QCOMPARE(p.ControleFluxo, C::cfHardware);
        QCOMPARE(p.VariacaoVerificacaoPeso, 0.25);
        QCOMPARE(p.TempoEspera, 15);
        QCOMPARE(p.NumeroDecimais, 2);
        QVERIFY(p.ArmazenaBuffer);
        // This 0 is not the untouched default, which is 1 as nothingFoundKeepsTheDefaults() shows:
        // a null column overwrites it.
        QCOMPARE(p.UtilizaEstabilizacaoBalanca, 0); // null in both: the loaded value is 0
        // item, else model
        QCOMPARE(p.FormaEnvioPeso, 1);
        QCOMPARE(p.PosicaoInicioIndicadorPesagem, 2);
        // The item's 3, not the model's 5.
        QCOMPARE(p.TamanhoIndicadorPesagem, 3);
        // the others
        QCOMPARE(p.Balanca, QString::fromUtf8("INDICADOR ÇÃO"));
        QCOMPARE(p.TipoRotinaBalanca, QStringLiteral("G2"));
        // Item 11 sets no tamanho_buffer, and the missing value loads as 0.
        QCOMPARE(p.TamanhoBuffer, 0);
        // item only
        QCOMPARE(p.detectar_porta_serial, qint16(1));
        QCOMPARE(p.protocoloBalancaPrix, qint16(1));
        QCOMPARE(p.protocoloCapturaPeso, qint16(1));
        QCOMPARE(p.ComandoLeituraPrix, qint16(5));
        QCOMPARE(p.balancaIP, QString());
        // workstation only
        QCOMPARE(p.UtilizaEstabilizacaoBalancao, 0);
        QCOMPARE(p.PortaComunicacaoLeitor, QStringLiteral("/dev/ttyUSB1")); // a device keeps its case
        QCOMPARE(p.BitsParadaLeitor, 2.0);
        QCOMPARE(p.ParidadeLeitor, P::ppEspaco); // "Impar" without its accent
        // The column holds 'xon', which is not a known text and so means no flow control.
        QCOMPARE(p.ControleFluxoLeitor, C::cfNenhum);
        QCOMPARE(p.StringFimLeitor, QStringLiteral("#"));
        QCOMPARE(p.EquipClasParidade, P::ppEspaco);
        QVERIFY(!p.EquipClasConfirmacaoAuto); // only 1 is true
        QVERIFY(p.UsaSpoolImpressaoEtiqueta);
        QCOMPARE(p.PortaComunicacaoLeitorPH, QStringLiteral("COM9"));
        QCOMPARE(p.PosicaoInicialLombo, qint16(12));
        QCOMPARE(p.terminalDIF, qint16(1));
        QCOMPARE(p.portaImpressora1, QStringLiteral("lpt1")); // printer ports as written
        QCOMPARE(p.id_parametro_balanca, db::Value(10.0));
    }

    // Asking for 12 bypasses the default item 11, although 12 has PADRAO 0.
    void namedItem() {
        const TParametrizacaoPeriferico p =
            CarregarParametrizacaoPeriferico(1, QStringLiteral("FALLBACK"), 12);
        QCOMPARE(p.id_parametro_balanca_item, db::Value(12.0));
        QCOMPARE(p.PortaComunicacao, QStringLiteral("/dev/ttyUSB3"));
        QVERIFY(!p.ArmazenaBuffer); // the item's 0 over the workstation's 1
        QCOMPARE(p.CaracterEstab, QStringLiteral("K"));
        // Fall-back works column by column: the item replaces caracter_estab with 'K' but has no
        // caracter_zerada, so the workstation's 'Z' stays.
        QCOMPARE(p.CaracterOsc, QStringLiteral("Z"));
        QCOMPARE(p.TamanhoBuffer, 25);
        QCOMPARE(p.balancaIpPorta, 47105);
        QCOMPARE(p.Balanca, QString::fromUtf8("MODELO DA ESTAÇÃO")); // no model: the workstation's name
        // Without a model the routine is "G", not empty; the workstation row has no routine of its
        // own to offer.
        QCOMPARE(p.TipoRotinaBalanca, QStringLiteral("G"));
        QCOMPARE(p.FormaEnvioPeso, 0);
        QCOMPARE(p.BitsSegundos, 4800);
        QCOMPARE(p.Paridade, P::ppImpar);
    }

    // A workstation row alone is enough for Parametrizado. The item number becomes 0, the
    // item-only fields stay empty or 0, and the rest comes from the workstation.
    void workstationWithoutItems() {
        m_host->execute("delete from zolta_pcp.parametro_balanca_item where id_parametro_balanca = 10");
        const TParametrizacaoPeriferico p =
            CarregarParametrizacaoPeriferico(1, QStringLiteral("FALLBACK"), 0);
        QVERIFY(p.Parametrizado);
        QCOMPARE(p.id_parametro_balanca_item, db::Value(0.0));
        QCOMPARE(p.balancaComunicacao, QString());
        QCOMPARE(p.detectar_porta_serial, qint16(0));
        QCOMPARE(p.TipoRotinaBalanca, QStringLiteral("G"));
        QCOMPARE(p.Balanca, QString::fromUtf8("MODELO DA ESTAÇÃO"));
        QCOMPARE(p.BitsSegundos, 4800);
        QCOMPARE(p.PortaComunicacao, QStringLiteral("COM2"));
    }

    void nothingFoundKeepsTheDefaults_data() {
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("workstation");
        QTest::addColumn<int>("item");
        QTest::newRow("unknown workstation") << 1 << "NINGUEM" << 0;
        QTest::newRow("another company") << 2 << "FALLBACK" << 0;
        // Item 1 exists, but belongs to ESTACAO-TESTE. A number that doesn't fit the workstation
        // gives nothing at all, rather than falling back to the default item 11.
        QTest::newRow("item of another workstation") << 1 << "FALLBACK" << 1;
        QTest::newRow("workstation names are exact") << 1 << "fallback" << 0;
    }
    void nothingFoundKeepsTheDefaults() {
        QFETCH(int, company);
        QFETCH(QString, workstation);
        QFETCH(int, item);
        const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(company, workstation, item);
        QVERIFY(!p.Parametrizado);
        // The two stabilization flags start at 1, unlike the other numbers, so a caller that
        // ignores Parametrizado sees them switched on.
        QCOMPARE(p.UtilizaEstabilizacaoBalanca, 1);
        QCOMPARE(p.UtilizaEstabilizacaoBalancao, 1);
        QCOMPARE(p.id_parametro_balanca_item, db::Value(0));
        QCOMPARE(p.id_parametro_balanca, db::Value(0));
        QCOMPARE(p.PortaComunicacao, QString());
        QCOMPARE(p.TipoRotinaBalanca, QString());
        QCOMPARE(p.BitsParada, 0.0);
        QCOMPARE(p.Paridade, P::ppNenhum);
    }

    // Case is ignored, for the accented letter too, but the accent itself counts. Whatever matches
    // no other name ends as ppEspaco, even an empty text, whereas a load that finds nothing leaves
    // ppNenhum.
    void parityTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<P>("parity");
        QTest::newRow("Nenhum") << "Nenhum" << P::ppNenhum;
        QTest::newRow("par") << "par" << P::ppPar;
        QTest::newRow("Ímpar") << QString::fromUtf8("Ímpar") << P::ppImpar;
        QTest::newRow("ímpar, accent in lower case") << QString::fromUtf8("ímpar") << P::ppImpar;
        QTest::newRow("Impar without accent") << "Impar" << P::ppEspaco;
        QTest::newRow("Marca") << "Marca" << P::ppMarca;
        QTest::newRow("Espaço") << QString::fromUtf8("Espaço") << P::ppEspaco;
        QTest::newRow("empty") << "" << P::ppEspaco;
    }
    void parityTexts() {
        QFETCH(QString, text);
        QFETCH(P, parity);
        QCOMPARE(ParidadeDoTexto(text), parity);
    }

    // Unknown texts end as cfNenhum here, so "XON/XOFF" does not select software flow control;
    // only the word "Software" does.
    void flowControlTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<C>("flow");
        QTest::newRow("Nenhum") << "Nenhum" << C::cfNenhum;
        QTest::newRow("hardware") << "hardware" << C::cfHardware;
        QTest::newRow("Software") << "Software" << C::cfSoftware;
        QTest::newRow("XON/XOFF") << "XON/XOFF" << C::cfNenhum;
        QTest::newRow("empty") << "" << C::cfNenhum;
    }
    void flowControlTexts() {
        QFETCH(QString, text);
        QFETCH(C, flow);
        QCOMPARE(ControleFluxoDoTexto(text), flow);
    }

    // Item 12 has a port of its own, '/dev/ttyUSB3', so reading back '/dev/ttyACM2' proves the
    // write reached the row that the next load prefers. Each check loads again instead of looking
    // at p.
    void detectedPortIsReturnedByTheNextLoad() {
        TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, QStringLiteral("FALLBACK"), 12);
        SalvarPortaSerialBalanca(p, QStringLiteral("/dev/ttyACM2"));
        QCOMPARE(CarregarParametrizacaoPeriferico(1, QStringLiteral("FALLBACK"), 12).PortaComunicacao,
                 QStringLiteral("/dev/ttyACM2"));
        SalvarPortaSerialBalanca(p, QStringLiteral("  ")); // a blank name writes nothing
        QCOMPARE(CarregarParametrizacaoPeriferico(1, QStringLiteral("FALLBACK"), 12).PortaComunicacao,
                 QStringLiteral("/dev/ttyACM2"));
        // The other item is untouched.
        QCOMPARE(CarregarParametrizacaoPeriferico(1, QStringLiteral("FALLBACK"), 11).PortaComunicacao,
                 QStringLiteral("COM2"));
    }

    // A closed database must throw, not return a result with Parametrizado false: the caller could
    // not tell that from a workstation that has no parameters.
    void databaseErrorsReachTheCaller() {
        shell::Data_Base().close();
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 CarregarParametrizacaoPeriferico(1, QStringLiteral("FALLBACK"), 0));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class, or the test would not link.
QTEST_MAIN(TestPeripheralParameters)
#include "tst_peripheral_parameters.moc"
