// The database services every part of the module uses, on the module's connection over a real
// demo plant database file.
#include "common/conventions.h"
#include "db/errors.h"
#include "db/query.h"
#include "demo_plant.h"
#include "module/data_module.h"
#include "module/database_services.h"
#include "module/module_library.h"

#include <QBuffer>
#include <QImage>
#include <QSysInfo>

using namespace shell;
using db::Value;

// Runs the module's database functions against a copy of the demo plant, one scenario per slot.
// For each test, and each row of a data-driven one, init opens a copy through m_host and attaches
// Data_Base() to that same connection. The functions under test and the test's own SQL therefore
// share one session: a company or clock offset set through m_host is what the functions see next.
// Some tests close Data_Base() midway to see how a function answers without a connection, and the
// next init attaches it again.
Q_DECLARE_METATYPE(db::Value)

class TestDatabaseServices : public QObject {
    Q_OBJECT

    DemoPlant m_plant;
    // Owns the connection that Data_Base() borrows, so it must stay alive until the module has
    // closed its side.
    std::unique_ptr<db::TDatabase> m_host;

    // First cell of the first row, read through the host and not through the functions under test.
    // No row gives a null Value, so it looks the same as a null cell.
    Value scalar(const QString& sql) {
        const db::ResultSet r = m_host->execute(sql);
        return r.rows.empty() ? Value() : r.rows[0][0];
    }

private slots:
    void initTestCase() { CarregarModulo(); }
    // Qt Test calls this before every data row too, so emptied tables, clock offsets and inserted
    // companies do not reach the next case.
    void init() {
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        m_host->open(m_plant.freshCopy());
        // Comes after open, because the handle passed on is that of the open connection.
        Data_Base().attachHandle(m_host->hostConnection());
    }
    // The module lets go of the borrowed handle before its owner is destroyed. Tests that closed
    // Data_Base() themselves reach this as a second close.
    void cleanup() {
        Data_Base().close();
        m_host.reset();
    }
    void cleanupTestCase() { LiberarModulo(); }

    void companyName() {
        m_host->execute("insert into zolta_fis.empresa (codigo_empresa, razao_social) values (7, "
                        "'frigorífico são joão')");
        QCOMPARE(NomeEmpresa(1), QStringLiteral("FRIGORÍFICO DEMONSTRAÇÃO LTDA"));
        QCOMPARE(NomeEmpresa(7), QStringLiteral("FRIGORíFICO SãO JOãO")); // ASCII letters only
        // An unknown code gives empty text, not an exception.
        QCOMPARE(NomeEmpresa(99), QString());
        // All companies: no statement at all, so it answers even without a connection.
        Data_Base().close();
        QCOMPARE(NomeEmpresa(0), QStringLiteral("<Todas>"));
        QCOMPARE(NomeEmpresa(-1), QStringLiteral("<Todas>"));
        // A real code does need the database: on the same closed connection it throws, while codes
        // 0 and -1 above still answered.
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, NomeEmpresa(1));
    }

    // A missing logo, undecodable bytes and a closed connection must all end in a null image
    // instead of an exception.
    void companyLogoNeverFails() {
        QVERIFY(LogotipoEmpresa().isNull()); // the demo company has none
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        // QImage opens the buffer for writing itself. The unequal sides, 4 by 3, would reveal
        // swapped dimensions in the size check below.
        picture.save(&buffer, "BMP");
        db::TQuery update(&Data_Base(),
                          "update zolta_fis.empresa set logotipo = :logo where codigo_empresa = 1");
        update.paramByName("logo").setValue(Value(bmp));
        update.execSql();
        QCOMPARE(LogotipoEmpresa().size(), QSize(4, 3));
        // Another company current: its logo (none).
        m_host->execute("BEGIN ZOLTA.PKG_ZOLTA.SET_EMPRESA(2); END;");
        QVERIFY(LogotipoEmpresa().isNull());
        // Back to company 1, the row the update writes. With company 2 still current the image
        // would be null for want of a logo, and the bad bytes would go untested.
        m_host->execute("BEGIN ZOLTA.PKG_ZOLTA.SET_EMPRESA(1); END;");
        update.paramByName("logo").setValue(Value(QByteArray("not a bitmap")));
        update.execSql();
        QVERIFY(LogotipoEmpresa().isNull());
        Data_Base().close();
        QVERIFY(LogotipoEmpresa().isNull());
    }

    void databaseUserAndCurrentCompany() {
        QCOMPARE(UsuarioBanco(), scalar("select user from dual").asString());
        QVERIFY(!UsuarioBanco().isEmpty());
        QCOMPARE(EmpresaAtual(), Value(1)); // set by the after-connect with no "DEFAULT COMPANY"
        m_host->execute("BEGIN ZOLTA.PKG_ZOLTA.SET_EMPRESA(3); END;");
        QCOMPARE(EmpresaAtual(), Value(3));
        // Checked apart from the value, so a company number delivered as a float or text fails
        // here.
        QCOMPARE(EmpresaAtual().kind(), db::ValueKind::Integer);
    }

    void valueByKey_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("key");
        // Value can be a column of the test table because it is declared as a metatype above.
        QTest::addColumn<Value>("keyValue");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<Value>("expected");
        QTest::newRow("company of a line") << "ZOLTA_PCP.LINHA_PRODUCAO"
                                           << "CODIGO_EMPRESA"
                                           << "ID_LINHA_PRODUCAO" << Value(2.0) << "" << Value(1.0);
        QTest::newRow("key as integer") << "ZOLTA_PCP.LINHA_PRODUCAO"
                                        << "FORNECEDOR_ESTEIRA_AUTOMAT"
                                        << "ID_LINHA_PRODUCAO" << Value(3) << "" << Value("Torfresma");
        QTest::newRow("condition keeps the row")
            << "ZOLTA_PCP.LINHA_PRODUCAO"
            << "CODIGO_EMPRESA"
            << "ID_LINHA_PRODUCAO" << Value(2) << "ATIVA = 1" << Value(1.0);
        QTest::newRow("condition drops the row")
            << "ZOLTA_PCP.LINHA_PRODUCAO"
            << "CODIGO_EMPRESA"
            << "ID_LINHA_PRODUCAO" << Value(2) << "ATIVA = 0 or 1 = 0" << Value();
        // Column and key may be SQL expressions, not just column names. The count comes back as an
        // integer, hence int64 1 here where CODIGO_EMPRESA gives 1.0.
        QTest::newRow("expression as key")
            << "ZOLTA_PCP.PARAMETRO_BALANCA"
            << "count(*)"
            << "upper(ESTACAO)" << Value("ESTACAO-TESTE") << "" << Value(std::int64_t(1));
        QTest::newRow("no such key") << "ZOLTA_PCP.LINHA_PRODUCAO"
                                     << "CODIGO_EMPRESA"
                                     << "ID_LINHA_PRODUCAO" << Value(999) << "" << Value();
        // In SQL a comparison with null is never true, so no row matches.
        QTest::newRow("null key finds nothing") << "ZOLTA_PCP.LINHA_PRODUCAO"
                                                << "CODIGO_EMPRESA"
                                                << "ID_LINHA_PRODUCAO" << Value() << "" << Value();
    }
    void valueByKey() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, key);
        QFETCH(Value, keyValue);
        QFETCH(QString, condition);
        QFETCH(Value, expected);
        // Compared as debug text, so that a mismatch shows both sides readably.
        QCOMPARE(BuscaValorCampo(table, column, key, keyValue, condition).debugText(), expected.debugText());
    }

    void configurationValue() {
        QCOMPARE(ValorConfiguracao("utiliza_rendimento").isNull(), false);
        m_host->execute("delete from zolta.config_zolta");
        QVERIFY(ValorConfiguracao("utiliza_rendimento").isNull());
        // Thrown even with the table emptied: a null result means there is no value, not that the
        // column name is wrong.
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, ValorConfiguracao("coluna_que_nao_existe"));
    }

    void nextSequenceValue() {
        const double first = ProximoSequencial("ZOLTA_PCP.SQ_NUMERO_CAIXA");
        // The surrounding blanks are trimmed, so this draws from the same sequence and gets the
        // very next number.
        QCOMPARE(ProximoSequencial("  ZOLTA_PCP.SQ_NUMERO_CAIXA "), first + 1);
        try {
            // The message is compared as well, so the exception is caught by hand; it must quote
            // the name without its blanks.
            ProximoSequencial(" ZOLTA_PCP.SQ_QUE_NAO_EXISTE ");
            QFAIL("an unknown sequence gave a number");
        } catch (const db::DatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("Sequence ZOLTA_PCP.SQ_QUE_NAO_EXISTE não existe!"));
        }
        Data_Base().close(); // a lost connection reads the same
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, ProximoSequencial("ZOLTA_PCP.SQ_NUMERO_CAIXA"));
    }

    void serverClock() {
        // Both clocks count days, so 1.0 / 24 / 60 allows one minute of difference.
        QVERIFY(qAbs(DataHoraServidor().days - common::nowDayCount()) < 1.0 / 24 / 60);
        m_host->execute("select db_set_clock_offset(1.5) from dual");
        // An offset of 1.5 days moves the server 36 hours ahead; taking it off again must leave
        // less than a minute.
        QVERIFY(qAbs(DataHoraServidor().days - common::nowDayCount() - 1.5) < 1.0 / 24 / 60);
    }

    // Each value goes to the column of its kind: numbers to numero, moments to data, text to
    // caracter, with the other columns left null.
    void inClauseList() {
        // A quarter past the whole day is 06:00, so the time of day has to survive storage too.
        const db::DateTime day{46000.25};
        InsereClausulaIn(9, Value(12.0));
        InsereClausulaIn(9, Value(13));
        InsereClausulaIn(9, Value(day));
        InsereClausulaIn(9, Value("abc"));
        // The same number under another key, to show later that clearing key 9 leaves key 8 alone.
        InsereClausulaIn(8, Value(12.0));
        QCOMPARE(scalar("select count(*) from zolta.clausula_in where chave = 9 and numero in (12, 13) "
                        "and data is null and caracter is null")
                     .asInteger(),
                 std::int64_t(2));
        QCOMPARE(
            scalar("select data from zolta.clausula_in where chave = 9 and data is not null").asDateTime(),
            day);
        QCOMPARE(scalar("select caracter from zolta.clausula_in where chave = 9 and caracter is not null"),
                 Value("abc"));
        // Null and binary values have no column to go to, so both must be refused.
        for (const Value& invalid : {Value(), Value(QByteArray("\x01"))}) {
            try {
                InsereClausulaIn(9, invalid);
                QFAIL("an invalid value was inserted");
            } catch (const db::DatabaseError& e) {
                QCOMPARE(e.message(), QStringLiteral("Tipo de dado inválido!"));
            }
        }
        // Still the four valid values (12, 13, the day and "abc"): the refused calls left no row
        // behind.
        QCOMPARE(scalar("select count(*) from zolta.clausula_in where chave = 9").asInteger(),
                 std::int64_t(4));
        // The list stands in an IN clause; clearing a key leaves the others.
        QCOMPARE(scalar("select count(*) from zolta_pcp.linha_producao where id_linha_producao in "
                        "(select numero from zolta.clausula_in where chave = 8)")
                     .asInteger(),
                 std::int64_t(0));
        LimpaClausulaIn(9);
        QCOMPARE(scalar("select count(*) from zolta.clausula_in where chave = 9").asInteger(),
                 std::int64_t(0));
        QCOMPARE(scalar("select count(*) from zolta.clausula_in where chave = 8").asInteger(),
                 std::int64_t(1));
    }

    void workstationName_data() {
        // The fallback name: the first 15 characters of the host name, with ASCII letters
        // upper-cased.
        const QString computer = common::upperAscii(QSysInfo::machineHostName().left(15));
        QTest::addColumn<QByteArray>("clientName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unset") << QByteArray() << computer;
        QTest::newRow("blank") << QByteArray("   ") << computer;
        QTest::newRow("two letters") << QByteArray("AB") << computer;
        // Length is judged after trimming: seven bytes become "abc", and three letters are too
        // few, so the computer's name is used.
        QTest::newRow("three letters after trimming") << QByteArray("  abc  ") << computer;
        QTest::newRow("Console") << QByteArray("Console") << computer;
        QTest::newRow("MS Sans Serif") << QByteArray("MS Sans Serif") << computer;
        QTest::newRow("question mark") << QByteArray("term?nal") << computer;
        QTest::newRow("y diaeresis") << QString::fromUtf8("termÿnal").toUtf8() << computer;
        QTest::newRow("terminal name") << QByteArray("caixa-linha2") << QStringLiteral("CAIXA-LINHA2");
        QTest::newRow("four letters, accents stay")
            << QByteArray(" estação ") << QString::fromUtf8("ESTAçãO");
    }
    void workstationName() {
        QFETCH(QByteArray, clientName);
        QFETCH(QString, expected);
        // A null QByteArray stands for a variable that is not set, as opposed to one set to
        // blanks.
        if (clientName.isNull())
            qunsetenv("ClientName");
        else
            qputenv("ClientName", clientName);
        QCOMPARE(NomeEstacao(), expected);
        // The environment belongs to the whole process, so the name must not linger for later
        // tests.
        qunsetenv("ClientName");
    }

    void layoutUseDate() {
        // Two days ahead, so a date stamped now from the server's clock stands out from the local
        // time.
        m_host->execute("select db_set_clock_offset(2) from dual");
        SetarDataUtilizacaoLayout("data_base", 1);
        // The stamp should be about now + 2 days; the limit of 1.9 leaves 2.4 hours of slack.
        // Layout 2 must stay below it, which shows that only the given id was touched.
        QVERIFY(scalar("select data_utilizacao from zolta_ven.layout_exp where id_layout_exp = 1").asFloat() >
                common::nowDayCount() + 1.9);
        QVERIFY(scalar("select data_utilizacao from zolta_ven.layout_exp where id_layout_exp = 2").asFloat() <
                common::nowDayCount() + 1.9);
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, SetarDataUtilizacaoLayout("Outro_Banco", 1));
    }

    void hexToText_data() {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("two letters") << QByteArray("41004200") << QStringLiteral("AB");
        QTest::newRow("lower-case digits, accent") << QByteArray("e700e300") << QString::fromUtf8("çã");
        // Digits pair into bytes, and bytes into UTF-16 units with the low byte first: "ac20" is
        // AC 20, that is U+20AC.
        QTest::newRow("beyond Latin-1") << QByteArray("ac20") << QString::fromUtf8("€");
        QTest::newRow("three digits: one byte, no character") << QByteArray("410") << QString();
        // Bytes 41 00 make "A"; the lone 42 has no high byte and is dropped.
        QTest::newRow("odd last byte ignored") << QByteArray("410042") << QStringLiteral("A");
        // The pairs read 41, 00, 4z: the third is not hexadecimal, so reading ends there and the
        // valid digits further on are not used.
        QTest::newRow("stops at a bad pair") << QByteArray("41004zz00043") << QStringLiteral("A");
    }
    void hexToText() {
        QFETCH(QByteArray, hex);
        QFETCH(QString, expected);
        QCOMPARE(HexParaUnicode(hex), expected);
    }
};

QTEST_MAIN(TestDatabaseServices)
#include "tst_database_services.moc"
