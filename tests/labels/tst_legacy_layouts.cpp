// Layouts of records and fields over a real demo plant database: the column expression of every
// kind of field, the label's text at a file port, a network printer and the spooler byte for byte,
// its label file, the demo's layouts byte for byte on either engine, and the failures that undo the
// box.
#include "../module/demo_plant.h"
#include "common/conventions.h"
#include "db/query.h"
#include "label_run_probe.h"
#include "labels/label_layouts.h"
#include "module/database_services.h"
#include "module/module_library.h"
#include "private_cups.h"
#include "raw_listener.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cups/cups.h>

using db::FieldKind;
using db::Value;

// Lets the enum travel through a test data column and be fetched again with QFETCH.
Q_DECLARE_METATYPE(db::FieldKind)

namespace {

// Gives an empty array for a missing file too, so the row that expects nothing to be sent passes
// whether or not the port file was created.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A field of a test layout: the order of its record, then its own columns.
struct Campo {
    // Fields with the same number share a record and so one line of the label file. The number
    // also gives the record its id, 800 plus itself.
    int registro;
    QString tipo;
    QString conteudo;
    // A null Value here or in the width leaves that column of the layout empty.
    Value formato;
    Value tamanho;
    bool elimina;
};
using Campos = QList<Campo>;

// The quotes are doubled because this text sits inside an SQL literal. It sets a comma for
// decimals and a dot for thousands, so 1.5 prints as 01,50 whatever the session uses.
const QString kNls = QStringLiteral("'NLS_NUMERIC_CHARACTERS='',.'''");
// Eight digits: the width examples and the name of the label file depend on that length.
const QString kCaixa = QStringLiteral("00001234");

} // namespace

// Needed to pass a list of fields through a test data column. It has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Campos)

class TestLegacyLayouts : public QObject {
    Q_OBJECT

    DemoPlant m_plant;
    std::unique_ptr<db::TDatabase> m_host;
    QTemporaryDir m_dir;     // file ports
    // Kept apart from the file ports, so that listing the label folder shows label files and
    // nothing else.
    QTemporaryDir m_runtime; // the user's runtime folder: the label files are made under it
    QString m_port;

    void exec(const QString& sql, const std::vector<db::BoundParameter>& parameters = {}) {
        m_host->execute(sql, parameters);
    }
    // First column of the first row, or a null Value when there is none.
    Value scalar(const QString& sql) {
        const db::ResultSet r = m_host->execute(sql);
        return r.rows.empty() ? Value() : r.rows[0][0];
    }
    // Layout 80: its data statement, records 1 to 9 (those listed in `fixos` fixed-width), fields.
    void addLayout(const QString& sql, const Campos& campos, const QList<int>& fixos = {}, int ativo = 1) {
        // The number and the description TESTE come back in the error messages, which begin with
        // "80 - TESTE!".
        exec("insert into zolta_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout) "
             "values (80, 'TESTE', :sql, :ativo, null)",
             {{"sql", Value(sql)}, {"ativo", Value(ativo)}});
        // Remembers which records exist, so each is filed once, when its first field turns up. A
        // layout without fields therefore gets no records at all.
        QSet<int> registros;
        int campo = 0;
        for (const Campo& c : campos) {
            if (!registros.contains(c.registro)) {
                registros.insert(c.registro);
                exec("insert into zolta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, "
                     "ordem, "
                     "fixo) values (:id, 80, :ordem, :fixo)",
                     {{"id", Value(800 + c.registro)},
                      {"ordem", Value(c.registro)},
                      {"fixo", Value(fixos.contains(c.registro) ? 1 : 0)}});
            }
            ++campo;
            // Fields are filed out of order: the layout's order is the fields' own.
            exec(
                "insert into zolta_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, "
                "nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio) "
                "values (:id, :registro, :ordem, :nome, :tipo, :conteudo, :formato, :tamanho, :elimina)",
                {{"id", Value(9000 - campo)},
                 {"registro", Value(800 + c.registro)},
                 {"ordem", Value(campo)},
                 {"nome", Value(QStringLiteral("CAMPO_%1").arg(campo))},
                 {"tipo", Value(c.tipo)},
                 {"conteudo", Value(c.conteudo)},
                 {"formato", c.formato},
                 {"tamanho", c.tamanho},
                 {"elimina", Value(c.elimina ? 1 : 0)}});
        }
    }
    labels::TEtiqueta request(const QString& port) {
        labels::TEtiqueta etq;
        etq.idLayoutImpressao = 80;
        etq.portaImpressora = port;
        etq.numeroCaixa = kCaixa;
        etq.pesoLiquido = 1.5;
        etq.qtdPC = 7;
        // A day count with a time: 46371 is 15/12/2026 and .75 is 18:00. The time is there so that
        // a test can show it being dropped.
        etq.dataValidade = db::DateTime{46371.75};
        etq.codigoProduto = QStringLiteral("1005");
        etq.codigoEmpresa = Value(1);
        return etq;
    }
    QString pastaEtiquetas() const { return m_runtime.filePath(QStringLiteral("BRENVORA/ZOLTA")); }
    // Hidden and system files are listed too, so a leftover under such a name is noticed. A folder
    // that does not exist gives an empty list.
    QStringList arquivosEtiqueta() const {
        return QDir(pastaEtiquetas()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid() && m_runtime.isValid());
        qputenv("ClientName", "ESTACAO-TESTE");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        shell::CarregarModulo();
    }
    void init() {
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        m_host->open(m_plant.freshCopy());
        shell::Data_Base().attachHandle(m_host->hostConnection());
        m_port = m_dir.filePath(QStringLiteral("porta-%1.prn").arg(QTest::currentTestFunction()));
        QFile::remove(m_port);
    }
    void cleanup() {
        QVERIFY2(arquivosEtiqueta().isEmpty(), qPrintable(arquivosEtiqueta().join(' ')));
        shell::Data_Base().close();
        m_host.reset();
    }
    void cleanupTestCase() { shell::LiberarModulo(); }

    // Every kind of field, in a fixed-width and in a free record, trimmed or not: column PESO,
    // model 00.00, width 8, record 3.
    void columnExpressions_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<FieldKind>("kind");
        QTest::addColumn<bool>("fixo");
        QTest::addColumn<bool>("elimina");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* tipo, FieldKind kind, bool fixo, bool elimina,
                            const QString& expected) {
            // Turns the plain literals into the exact column types, which QFETCH insists on.
            QTest::newRow(name) << QString::fromLatin1(tipo) << kind << fixo << elimina << expected;
        };
        // Numbers carry the separators explicitly; the date expression below has none and keeps a
        // blank before its comma. The rows compare whole strings, so such blanks count.
        const QString to_char_n = "TO_CHAR(\"PESO\", '00.00', " + kNls + ")";
        const QString to_char_d = "TO_CHAR(\"PESO\" , '00.00')";
        const auto C = FieldKind::Text; // a constant's kind is not looked at
        // Trimming wins over the fixed width: with both set, the width of 8 does not appear in the
        // expression.
        row("constant fixed trimmed", "C", C, true, true, " TRIM('PESO') AS X3");
        row("constant free trimmed", "C", C, false, true, " TRIM('PESO') AS X3");
        row("constant fixed", "C", C, true, false, " RPAD('PESO', 8) AS X3");
        row("constant free", "C", C, false, false, "'PESO' AS X3");
        row("integer fixed trimmed", "V", FieldKind::Integer, true, true, " TRIM(" + to_char_n + ") AS X3");
        row("float free trimmed", "V", FieldKind::Float, false, true, " TRIM( " + to_char_n + ") AS X3");
        // A fixed number is trimmed before it is padded, since TO_CHAR puts a blank for the sign
        // in front. Without the trim, that blank would take up one of the 8 places.
        row("float fixed", "V", FieldKind::Float, true, false, " RPAD(TRIM(" + to_char_n + "), 8) AS X3");
        row("integer free", "V", FieldKind::Integer, false, false, " " + to_char_n + " AS X3");
        row("date fixed trimmed", "V", FieldKind::DateTime, true, true, " TRIM(" + to_char_d + ") AS X3");
        row("date free trimmed", "V", FieldKind::DateTime, false, true, " TRIM( " + to_char_d + ") AS X3");
        // A date has no sign blank, so it is padded without the inner trim that a number gets.
        row("date fixed", "V", FieldKind::DateTime, true, false, " RPAD(" + to_char_d + ", 8) AS X3");
        row("date free", "V", FieldKind::DateTime, false, false, " " + to_char_d + " AS X3");
        row("text fixed trimmed", "V", FieldKind::Text, true, true, " TRIM(\"PESO\") AS X3");
        row("text free trimmed", "V", FieldKind::Text, false, true, " TRIM(\"PESO\") AS X3");
        row("text fixed", "V", FieldKind::Text, true, false, " RPAD(\"PESO\", 8) AS X3");
        row("text free", "V", FieldKind::Text, false, false, " \"PESO\" AS X3");
        // No expression at all is built for a blob, fixed or not being of no account to the
        // expected result here.
        row("blob", "V", FieldKind::Blob, true, false, QString());
        // The type U changes only the column's name, by a suffix; the expression in front is the
        // one a V field of the same kind gets.
        row("unicode text fixed", "U", FieldKind::Text, true, false, " RPAD(\"PESO\", 8) AS X3UNICODE");
        row("unicode number free trimmed", "U", FieldKind::Float, false, true,
            " TRIM( " + to_char_n + ") AS X3UNICODE");
        row("unicode date free", "U", FieldKind::DateTime, false, false, " " + to_char_d + " AS X3UNICODE");
    }
    void columnExpressions() {
        QFETCH(QString, tipo);
        QFETCH(FieldKind, kind);
        QFETCH(bool, fixo);
        QFETCH(bool, elimina);
        QFETCH(QString, expected);
        labels::TCampoLayout campo;
        campo.tipo = tipo;
        campo.conteudo = QStringLiteral("PESO");
        campo.formato = QStringLiteral("00.00");
        campo.tamanho = QStringLiteral("8");
        // Becomes the number in the column's name, X3.
        campo.ordemRegistro = QStringLiteral("3");
        campo.registroFixo = fixo;
        campo.eliminaEspacoVazio = elimina;
        // The expression is built from the field and the kind alone, so no layout rows are filed
        // for this test.
        QCOMPARE(labels::MontaCampoLayout(campo, kind), expected);
    }

    // Quotes inside a constant, a model or a column name stay inside their literal or identifier.
    void quotesAreDoubled() {
        labels::TCampoLayout campo;
        campo.tipo = QStringLiteral("C");
        campo.conteudo = QStringLiteral("D'AGUA");
        campo.ordemRegistro = QStringLiteral("1");
        // The one quote in D'AGUA becomes two inside the SQL literal; left single, it would end
        // the literal after the D.
        QCOMPARE(labels::MontaCampoLayout(campo, FieldKind::Text), QStringLiteral("'D''AGUA' AS X1"));
        campo.tipo = QStringLiteral("V");
        campo.conteudo = QStringLiteral("A\"B");
        // A model is an SQL literal, so only its single quote is doubled and its double quotes
        // stay. In the column name it is the other way round: A"B becomes A""B.
        campo.formato = QStringLiteral("DD\"'\"MM");
        QCOMPARE(labels::MontaCampoLayout(campo, FieldKind::DateTime),
                 QStringLiteral(" TO_CHAR(\"A\"\"B\" , 'DD\"''\"MM') AS X1"));
    }

    // What reaches a file port: the label file's lines (one per record, trimmed) joined, then CR LF,
    // in code page 1252.
    void textAtAPort_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Campos>("campos");
        QTest::addColumn<QList<int>>("fixos");
        QTest::addColumn<QByteArray>("expected");
        const Value n;
        QTest::newRow("fixed number 00.00 width 8")
            << "SELECT :PESO AS PESO FROM dual"
            << Campos{{1, "V", "PESO", Value("00.00"), Value(8), false}, {1, "C", "KG", n, Value(2), false}}
            << QList<int>{1} << QByteArray("01,50   KG\r\n");
        // Record 1's two fields make one line; record 2's padding is trimmed at its line's end, so
        // record 3 starts a line of its own right after it.
        QTest::newRow("one line per record")
            << "SELECT :NUMERO_CAIXA AS CAIXA, 'AÇÃO' AS NOME FROM dual"
            << Campos{{1, "V", "CAIXA", n, n, false},
                      {1, "V", "NOME", n, n, false},
                      {2, "C", "AB", n, Value(5), false},
                      {3, "C", " C", n, n, false}}
            << QList<int>{2} << QByteArray(kCaixa.toLatin1() + "A\xC7\xC3O" + "ABC\r\n");
        QTest::newRow("constant with a quote, trimmed value, thousands")
            << "SELECT 1234567.891 AS VALOR, '  X  ' AS TEXTO FROM dual"
            << Campos{{1, "C", "D'AGUA ", n, n, false},
                      {1, "V", "VALOR", Value("9,999,990.00"), n, true},
                      {1, "V", "TEXTO", n, n, true},
                      {1, "C", "|", n, n, false}}
            << QList<int>{} << QByteArray("D'AGUA 1.234.567,89X|\r\n");
        QTest::newRow("date and number columns of a table")
            << "SELECT le.data_producao, le.peso FROM zolta_pcp.lote_entrada le WHERE le.numero_caixa = "
               ":NUMERO_CAIXA"
            << Campos{{1, "V", "DATA_PRODUCAO", Value("DD/MM/YYYY"), Value(11), false},
                      {1, "V", "PESO", Value("990.000"), Value(6), false}}
            << QList<int>{1} << QByteArray("15/12/2026 24,350\r\n");
        // The values of the names such a layout knows: the expiry day without its time, the company
        // of the request when it has no line.
        QTest::newRow("parameters of the label")
            << "SELECT :DATA_VALIDADE AS VALIDADE, :EMPRESA AS EMPRESA, :quantidade AS PECAS FROM dual"
            << Campos{{1, "V", "VALIDADE", Value("DD/MM/YYYY HH24:MI"), n, false},
                      {1, "C", "/", n, n, false},
                      {1, "V", "EMPRESA", Value("0"), n, true},
                      {1, "C", "/", n, n, false},
                      {1, "V", "PECAS", Value("00"), n, true}}
            << QList<int>{} << QByteArray("15/12/2026 00:00/1/07\r\n");
        // One empty line per row of the data statement: nothing to send.
        QTest::newRow("a layout without fields") << "SELECT 1 AS UM FROM dual UNION ALL SELECT 2 FROM dual"
                                                 << Campos{} << QList<int>{} << QByteArray();
        // A number or a date without a model goes through TO_CHAR with an empty one, which is null in
        // the plant's original database: the field prints nothing on every engine, not even the
        // blanks of its width.
        QTest::newRow("number and date without a model")
            << "SELECT le.peso AS PESO, le.data_producao AS PRODUCAO, 'X' AS TEXTO FROM "
               "zolta_pcp.lote_entrada "
               "le WHERE le.numero_caixa = :NUMERO_CAIXA"
            << Campos{{1, "C", "[", n, n, false},           {1, "V", "PESO", n, n, false},
                      {1, "V", "PRODUCAO", n, n, false},    {1, "V", "TEXTO", n, n, true},
                      {1, "V", "PESO", n, n, true},         {1, "C", "]", n, n, false},
                      {2, "V", "PESO", n, Value(8), false}, {2, "V", "PRODUCAO", n, Value(10), false},
                      {2, "C", "|", n, Value(1), false}}
            << QList<int>{2} << QByteArray("[X]|\r\n");
        // Each engine names the statement's unquoted columns its own way (the server in lower case,
        // the file as written, the original database in upper case): a field finds its column in
        // any letter case, and a name with a quote in it reaches the label statement quoted.
        QTest::newRow("column names in any letter case")
            << "SELECT 'a' AS Nome, 'b' AS \"Outro\", 'c' AS \"A\"\"b\", 2.5 AS peso FROM dual"
            << Campos{{1, "V", "NOME", n, n, false},
                      {1, "V", "outro", n, n, false},
                      {1, "V", "A\"b", n, n, false},
                      {1, "V", "Peso", Value("0.0"), n, true}}
            << QList<int>{} << QByteArray("abc2,5\r\n");
    }
    void textAtAPort() {
        QFETCH(QString, sql);
        QFETCH(Campos, campos);
        QFETCH(QList<int>, fixos);
        QFETCH(QByteArray, expected);
        exec("insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, peso) "
             "values (900, :numero, :producao, 24.35)",
             {{"numero", Value(kCaixa)}, {"producao", Value(db::DateTime{46371.75})}});
        addLayout(sql, campos, fixos);
        ProbeRun run(request(m_port));
        QVERIFY(run.ImprimeEtiqueta(false));
        QVERIFY(run.etiquetaImpressa);
        QVERIFY(!run.Impressaodll);
        QVERIFY2(run.messages.empty(), qPrintable(run.messages.empty() ? QString() : run.messages[0].text));
        QCOMPARE(readFile(m_port), expected);
        QVERIFY(
            !scalar("select data_utilizacao from zolta_ven.layout_exp where id_layout_exp = 80").isNull());
    }

    // The demo's box layouts print the same bytes on every engine, those of the plant's original
    // database: layout 3 (records and fields) at a file port through its label file in code page
    // 1252, layout 5 (records and fields with a Unicode field) straight to the port as one text in
    // UTF-8, and the ZPL layout 1 at 203 dpi.
    void demoLayoutsPrintTheSameOnEveryEngine_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("3: records and fields")
            << 3
            << QByteArray("EMPRESA: FRIGOR\xCD"
                          "FICO DEMONSTRA\xC7\xC3O LTDA"
                          "SIF 9999"
                          "PRODUTO   1007    PEITO BOVINO CONGELADO EXPORTA\xC7\xC3O"
                          "PESO LIQ. 24,350 KG"
                          "TARA      0,800 KG   PECAS: 12"
                          "PRODUCAO  05/03/2026  VALIDADE  05/03/2028"
                          "CAIXA: 00001234\r\n");
        QTest::newRow("5: records and fields, Unicode")
            << 5
            << QByteArray("^XA^CI28^PW800^LL600"
                          "^FO30,30^A0N,40,40^FDCAIXA 00001234   ^FS"
                          "^FO30,90^A0N,30,30^FD1007 - PEITO BOVINO CONGELADO EXPORTAÇÃO^FS"
                          "^FO30,140^A@N,30,30,E:SIMSUN.TTF^FD冷冻牛胸肉^FS"
                          "^FO30,190^A0N,30,30^FDPESO LIQ. 24,350   KG  PECAS 12^FS"
                          "^FO30,240^A0N,30,30^FDPRODUCAO 05/03/2026 VALIDADE 05/03/2028^FS^XZ\r\n");
        QTest::newRow("1: ZPL") << 1
                                << QByteArray(
                                       "^XA\n"
                                       "^CI28\n"
                                       "^PW800\n"
                                       "^LL600\n"
                                       "^LH0,0\n"
                                       "^FO24,20^A0N,30,30^FDFRIGORÍFICO DEMONSTRAÇÃO LTDA^FS\n"
                                       "^FO24,56^A0N,22,22^FDSIF 9999^FS\n"
                                       "^FO520,20^A0N,22,22^FDOP 4^FS\n"
                                       "^FO520,56^A0N,22,22^FDLINHA 03 - ESTEIRA COM SERVIDOR TCP^FS\n"
                                       "^FO24,88^GB752,3,3^FS\n"
                                       "^FO24,104^A0N,26,26^FDProduto 1007^FS\n"
                                       "^FO24,136^FB752,2,0,L,0^A0N,36,36^FDPEITO BOVINO CONGELADO^FS\n"
                                       "^FO24,224^A0N,24,24^FDPeso líquido (kg)^FS\n"
                                       "^FO24,254^A0N,60,60^FD24,350^FS\n"
                                       "^FO420,224^A0N,24,24^FDTara: 0,800 kg^FS\n"
                                       "^FO420,256^A0N,24,24^FDPeso bruto: 25,150 kg^FS\n"
                                       "^FO420,288^A0N,24,24^FDPeças: 12^FS\n"
                                       "^FO24,330^A0N,24,24^FDProdução: 05/03/2026^FS\n"
                                       "^FO420,330^A0N,24,24^FDValidade: 05/03/2028^FS\n"
                                       "^FO24,364^GB752,3,3^FS\n"
                                       "^FO40,384^BY2,3,120^BCN,120,Y,N,N^FD00100700001234024350^FS\n"
                                       "^FO24,556^A0N,30,30^FDCaixa 00001234^FS\n"
                                       "^PQ1,0,1,Y\n"
                                       "^XZ\r\n");
    }
    void demoLayoutsPrintTheSameOnEveryEngine() {
        QFETCH(int, layout);
        QFETCH(QByteArray, expected);
        // A box of product 1007 of order 4 on line 3, produced in the afternoon.
        const auto dia = [](int ano, int mes, int d, int hora) {
            return Value(db::DateTime{common::toDayCount(QDateTime(QDate(ano, mes, d), QTime(hora, 0)))});
        };
        exec(
            "insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, "
            "tara_total, quantidade, data_producao, data_validade, id_linha_producao, id_tabela_pcp) "
            "values (901, :numero, 7, 24.35, 0.8, 12, :producao, :validade, 3, 4)",
            {{"numero", Value(kCaixa)}, {"producao", dia(2026, 3, 5, 14)}, {"validade", dia(2028, 3, 5, 0)}});
        labels::TEtiqueta etq = request(m_port);
        etq.idLayoutImpressao = layout;
        etq.idIdioma = Value(14);
        ProbeRun run(etq);
        QVERIFY(run.ImprimeEtiqueta(false));
        QVERIFY2(run.messages.empty(), qPrintable(run.messages.empty() ? QString() : run.messages[0].text));
        QCOMPARE(readFile(m_port), expected);
    }

    // A Unicode field sends every value of the label as one text, without separators or line ends,
    // straight to the port (UTF-8, then CR LF); the label file is made and removed all the same.
    void aUnicodeFieldSendsOneString() {
        // The number is padded to 10, so two blanks follow its 8 digits. The U field holds hex
        // text that arrives as the letters A and ç, low byte first; the plain Ç and the constant
        // are then joined to it with nothing between.
        addLayout("SELECT :NUMERO_CAIXA AS CAIXA, '4100E700' AS NOME, 'Ç' AS TEXTO FROM dual",
                  {{1, "V", "CAIXA", Value(), Value(10), false},
                   {2, "U", "NOME", Value(), Value(), true},
                   {2, "V", "TEXTO", Value(), Value(), false},
                   {3, "C", " FIM", Value(), Value(), false}},
                  {1});
        RawListener printer;
        ProbeRun run(request(printer.url()));
        QVERIFY(run.ImprimeEtiqueta(false));
        QVERIFY(run.messages.empty());
        QVERIFY(!run.Impressaodll);
        // The bytes come in over a connection, so they may arrive after the print call has
        // returned; the payloads are read only after this wait.
        QVERIFY(printer.waitFor(1));
        QCOMPARE(printer.payloads().size(), size_t(1));
        QCOMPARE(printer.payloads()[0], QByteArray("00001234  A\xC3\xA7\xC3\x87 FIM\r\n"));
    }

    // Through the spooler the label file goes byte for byte: one line per record, CR LF. A file
    // already named after the box is left alone, and the label takes a timestamped name.
    void anExistingFileGivesATimestampedName() {
        // Without the spooler's program there is nothing to test against, so the test is skipped
        // and not failed.
        if (PrivateCups::program().isEmpty())
            QSKIP("cupsd is not installed (scripts/install-deps.sh installs it)");
        RawListener printer;
        PrivateCups spooler;
        QString erro;
        // A private spooler with one queue, whose printer is the listener above, so the test sees
        // exactly the bytes the queue delivers.
        QVERIFY2(spooler.start({{QStringLiteral("etiquetas"), printer.port()}}, &erro), qPrintable(erro));

        QVERIFY(QDir().mkpath(pastaEtiquetas()));
        // The very name the label would take for this box, already in use before printing starts.
        const QString antigo = pastaEtiquetas() + QStringLiteral("/etiqueta_") + kCaixa;
        QFile planted(antigo);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("OLD");
        planted.close();

        // In record 1 the word CAIXA is padded to 8 and the box number follows it; FIM is in a
        // record of its own and so on a second line.
        addLayout("SELECT :NUMERO_CAIXA AS CAIXA FROM dual",
                  {{1, "C", "CAIXA", Value(), Value(8), false},
                   {1, "V", "CAIXA", Value(), Value(), true},
                   {2, "C", "FIM", Value(), Value(), false}},
                  {1});
        // No port is given: with the spooler switched on, the label goes to the queue.
        labels::TEtiqueta etq = request(QString());
        etq.usaSpoolImpressora = true;
        ProbeRun run(etq);
        QVERIFY(run.ImprimeEtiqueta(false));
        QVERIFY(run.messages.empty());
        QVERIFY(printer.waitFor(1));
        // Unlike at a file port, where the lines are joined into one, each record keeps its own CR
        // LF here.
        QCOMPARE(printer.payloads()[0], QByteArray("CAIXA   00001234\r\nFIM\r\n"));

        cups_job_t* jobs = nullptr;
        // Asks for jobs in every state and of every user, since the job may already be finished by
        // the time it is looked up.
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "etiquetas", 0, CUPS_WHICHJOBS_ALL);
        QCOMPARE(count, 1);
        // Copied before the job list is freed, as the title belongs to that list.
        const QString title = QString::fromUtf8(jobs[0].title);
        cupsFreeJobs(count, jobs);
        // The usual name with digits and underscores added behind it; the bare name would mean
        // that the planted file's name had been used.
        QVERIFY2(QRegularExpression(QStringLiteral("^etiqueta_00001234\\d{6}_\\d{2}_\\d{2}_\\d{2}$"))
                     .match(title)
                     .hasMatch(),
                 qPrintable(title));
        // Neither overwritten nor removed by the print. The test then deletes it itself, because
        // cleanup insists on an empty folder.
        QCOMPARE(readFile(antigo), QByteArray("OLD"));
        QVERIFY(QFile::remove(antigo));
    }

    // Every failure undoes the box once, with its reason, and tells the operator.
    void failuresUndoTheBox_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("ativo");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("reason");
        const QString erro = "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r80 - TESTE!\r\r";
        const QString inativo = "O Layout Informado(80) encontra-se inativo! Por favor, verifique!";
        const QString semDados = "Etiqueta não impressa, faça a pesagem novamente.Layout (80) ! Parametros: "
                                 "NUMERO_CAIXA = 00001234\rpeso = 1,5\rTotal parametros: 2";
        QTest::newRow("no data") << "SELECT 1 AS UM FROM dual WHERE :NUMERO_CAIXA = 'X' AND :peso > 0"
                                 << "UM" << 1 << "" << QStringList{semDados} << "02-" + semDados;
        QTest::newRow("inactive layout")
            << "SELECT 1 AS UM FROM dual"
            << "UM" << 0 << "" << QStringList{inativo, erro + inativo} << "03-" + erro + inativo;
        QTest::newRow("field not in the statement") << "SELECT 1 AS UM FROM dual"
                                                    << "DOIS" << 1 << "" << QStringList{erro} << "03-" + erro;
        QTest::newRow("parameter no label offers") << "SELECT 1 AS UM FROM dual WHERE :LOTE = 1"
                                                   << "UM" << 1 << "" << QStringList{erro} << "03-" + erro;
        QTest::newRow("parameter only ZPL layouts know")
            << "SELECT 1 AS UM FROM dual WHERE :DATA IS NOT NULL"
            << "UM" << 1 << "" << QStringList{erro} << "03-" + erro;
        // A text: only a label with something in it goes to the printer.
        QTest::newRow("printer that cannot be opened")
            << "SELECT 'UM' AS UM FROM dual"
            << "UM" << 1 << "/dev/zolta-sem-impressora"
            << QStringList{"Problemas ao abrir a porta /dev/zolta-sem-impressora da impressora !"}
            << "04-Falha na impressão";
    }
    void failuresUndoTheBox() {
        QFETCH(QString, sql);
        QFETCH(QString, field);
        QFETCH(int, ativo);
        QFETCH(QString, port);
        QFETCH(QStringList, messages);
        QFETCH(QString, reason);
        exec("insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso) "
             "values (900, :numero, 1, 1.5)",
             {{"numero", Value(kCaixa)}});
        addLayout(sql, {{1, "V", field, Value(), Value(), false}}, {}, ativo);
        labels::TEtiqueta etq = request(port.isEmpty() ? m_port : port);
        etq.geraLoteEntrada = true;
        etq.idLoteEntradaGerado = Value(900);
        ProbeRun run(etq);
        run.etiquetaImpressa = true;
        QVERIFY(!run.ImprimeEtiqueta(false));
        QVERIFY(!run.etiquetaImpressa);

        QCOMPARE(int(run.messages.size()), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            // The last message of a failed step ends with the error's own text.
            QVERIFY2(run.messages[size_t(i)].text.startsWith(messages[i]),
                     qPrintable(run.messages[size_t(i)].text));
            QVERIFY(run.messages[size_t(i)].sound);
        }
        const bool passo11 = reason.startsWith(QLatin1String("03-"));
        QCOMPARE(run.messages.back().fontSize, passo11 ? 9 : 20);
        const db::ResultSet undone =
            m_host->execute("select id_lote_entrada, motivo from zolta_pcp.lote_entrada_cancelamento");
        QCOMPARE(undone.rows.size(), size_t(1));
        QCOMPARE(undone.rows[0][0].asInteger(), 900);
        QCOMPARE(undone.rows[0][1].asString(), passo11 ? "03-" + run.messages.back().text : reason);
        QCOMPARE(scalar("select count(*) from zolta_pcp.lote_entrada").asInteger(), 0);
        QVERIFY(!QFile::exists(m_port));
    }
};

QTEST_MAIN(TestLegacyLayouts)
#include "tst_legacy_layouts.moc"
