// Label layouts and ZPL printing over a real demo plant database: the demo's layouts byte for byte
// at every printer resolution, placeholders, one label per row, the layout's messages, and the
// parameters a label offers to its layout.
#include "../module/demo_plant.h"
#include "common/conventions.h"
#include "db/query.h"
#include "label_run_probe.h"
#include "labels/label_error.h"
#include "labels/zpl_parameters.h"
#include "module/database_services.h"
#include "module/module_library.h"
#include "plant_seams.h"
#include "raw_listener.h"

#include <QTemporaryDir>

using db::Value;
using labels::TTipoDado;

// Registers Value with Qt's metatype system so that it can be a column type in the data tables and
// be read back with QFETCH. It stands outside the anonymous namespace because the macro
// specialises a Qt template, which has to be done at global scope.
Q_DECLARE_METATYPE(db::Value)

namespace {

using Placeholders = QList<QPair<QString, QString>>;

// Turns calendar parts into the day count the database layer uses for dates. The time defaults to
// midnight, so dia(2026, 3, 5) is a pure date, while the error record passes 14, 30, 15 to get a
// time of day as well.
db::DateTime dia(int ano, int mes, int d, int h = 0, int m = 0, int s = 0) {
    return db::DateTime{common::toDayCount(QDateTime(QDate(ano, mes, d), QTime(h, m, s)))};
}

// A file that is missing and one that is empty both come back as an empty array. Tests that care
// about the difference also check QFile::exists().
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A layout of the test's own: one template per resolution, a data statement of three rows.
const char* const kLayoutTeste = "90";
// The first SELECT names the columns for all three rows, and ORDER BY fixes the row order, which
// UNION ALL alone does not promise. With a weight of 12.5 the rows carry 12.5, 25 and 37.5. NOME
// holds UTF-16 code units in hexadecimal, low byte first: 4100 4200 is "AB", E700 E300 is "çã",
// and the third row is empty.
const QString kSqlTresLinhas =
    QStringLiteral("SELECT 1 AS SEQ, :peso AS PESO, '41004200' AS NOME, :NUMERO_CAIXA AS CAIXA FROM dual\n"
                   "UNION ALL SELECT 2, :peso * 2, 'E700E300', 'B' FROM dual\n"
                   "UNION ALL SELECT 3, :peso * 3, '', 'C' FROM dual\n"
                   "ORDER BY 1");

} // namespace

// Each test function, and each row of its data table, runs on a fresh plant copy. The test
// prepares and inspects the data through m_host, while the labels code works through
// shell::Data_Base(), which init() attaches to the same connection, so both sides see the same
// rows.
class TestLabelPrinting : public QObject {
    Q_OBJECT

    DemoPlant m_plant;
    QString m_location; // the test's plant copy
    std::unique_ptr<db::TDatabase> m_host;
    // The folder lives as long as the test object and is deleted with it, so the port files of all
    // tests share it and need distinct names or removal between runs.
    QTemporaryDir m_dir;
    QString m_port; // a file port in the test's folder

    // Values with accents, dates or ZPL characters go in as bound parameters, so no test has to
    // quote them inside the statement.
    void exec(const QString& sql, const std::vector<db::BoundParameter>& parameters = {}) {
        m_host->execute(sql, parameters);
    }
    // Gives the first column of the first row. No row at all gives a null Value, the same as a row
    // holding null, so a check for null means something only when the row is known to exist.
    Value scalar(const QString& sql, const std::vector<db::BoundParameter>& parameters = {}) {
        const db::ResultSet r = m_host->execute(sql, parameters);
        return r.rows.empty() ? Value() : r.rows[0][0];
    }
    // There is no WHERE clause, so every workstation row gets the code and the test need not know
    // which row is its own. Codes "1", "2" and "3" pick the 203, 300 and 600 dpi templates; a null
    // Value clears the code.
    void setResolution(const Value& code) {
        exec("update zolta_pcp.parametro_balanca set resolucao_impressora_zebra = :r", {{"r", code}});
    }
    // The key is fixed at 90, so a test adds one such layout per plant copy. Tests that leave the
    // resolution as the demo has it fill in only the 203 dpi template and pass null for the
    // others; they depend on the demo's workstation choosing 203 dpi.
    void addTestLayout(const QString& sql, const Value& t203, const Value& t300, const Value& t600) {
        exec("insert into zolta_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout, "
             "layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi) "
             "values (90, 'TESTE', :sql, 1, 1, :t203, :t300, :t600)",
             {{"sql", Value(sql)}, {"t203", t203}, {"t300", t300}, {"t600", t600}});
    }
    // The common request that tests adjust before running. The product code (1005) and the company
    // (1) differ on purpose of the checks: companyOfInternalLabels() tells by the printed value
    // which of the two went into EMPRESA.
    labels::TEtiqueta request(double layout, const QString& port) {
        labels::TEtiqueta etq;
        etq.idLayoutImpressao = layout;
        etq.portaImpressora = port;
        etq.numeroCaixa = QStringLiteral("00001234");
        etq.idIdioma = Value(14);
        etq.pesoLiquido = 12.5;
        etq.codigoProduto = QStringLiteral("1005");
        etq.codigoEmpresa = Value(1);
        return etq;
    }
    // Counts the times a layout is marked as used.
    void countLayoutMarks() { PlantSeams(m_plant, *m_host, m_location).noteLayoutMarks(); }
    // The marcas_layout table is not part of the queries' usual schema: call countLayoutMarks()
    // before printing, as the tests that use this count do.
    int layoutMarks(int layout) {
        return int(
            scalar("select count(*) from marcas_layout where id_layout_exp = :id", {{"id", Value(layout)}})
                .asInteger());
    }

private slots:
    void initTestCase() {
        // All the file ports are made in this folder, so without it every later comparison of
        // printed bytes would fail for the wrong reason.
        QVERIFY(m_dir.isValid());
        qputenv("ClientName", "ESTACAO-TESTE"); // the workstation the demo's peripheral row is filed under
        shell::CarregarModulo();
    }
    // The host connection has to be open before its handle is passed to the module. The port file
    // is named after the test function and not after the data row, so the rows of one table share
    // a file; removing it here keeps the labels of one row from being read as those of the next.
    void init() {
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        m_location = m_plant.freshCopy();
        m_host->open(m_location);
        shell::Data_Base().attachHandle(m_host->hostConnection());
        m_port = m_dir.filePath(QStringLiteral("porta-%1.prn").arg(QTest::currentTestFunction()));
        QFile::remove(m_port);
    }
    // The module's database works on the host's connection, so it is closed first and the host is
    // destroyed after it.
    void cleanup() {
        shell::Data_Base().close();
        m_host.reset();
    }
    void cleanupTestCase() { shell::LiberarModulo(); }

    // The demo's layouts print byte for byte: the workstation's template with every placeholder
    // filled from the box's records, in UTF-8, followed by CR LF.
    void demoLayouts_data() {
        // Each row gives the layout, the resolution code, the template column that code should
        // select, the box or record number, the language and the text expected in place of each
        // placeholder.
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QString>("templateColumn");
        QTest::addColumn<QString>("boxNumber");
        QTest::addColumn<int>("language");
        QTest::addColumn<Placeholders>("values");

        // These are the rows inserted by demoLayouts() as a label shows them: weights with a
        // decimal comma and three places, dates as day/month/year. The gross weight is 24,350 +
        // 0,800 = 25,150. The barcode splits into 001005, 00001234 and 024350, which match the
        // product code, the box number and the net weight without its comma.
        const Placeholders box = {{"NUMERO_CAIXA", "00001234"},
                                  {"CODIGO_PRODUTO", "1005"},
                                  {"PESO_LIQUIDO", "24,350"},
                                  {"PESO_BRUTO", "25,150"},
                                  {"TARA", "0,800"},
                                  {"PECAS", "12"},
                                  {"DATA_PRODUCAO", "05/03/2026"},
                                  {"DATA_VALIDADE", "05/03/2028"},
                                  {"EMPRESA", "FRIGORÍFICO DEMONSTRAÇÃO LTDA"},
                                  {"SIF", "9999"},
                                  {"OP", "2"},
                                  {"CODIGO_BARRAS", "00100500001234024350"}};
        const Placeholders domestic = box + Placeholders{{"DESCRICAO", "CONTRAFILÉ BOVINO CONGELADO"},
                                                         {"LINHA", "LINHA 04 - BALANÇA E LEITOR DE CÓDIGO"}};
        // This label asks for the description in language 16, hence the English text, and shows a
        // destination and a lot where the domestic one shows the line. The lot text 260305-3
        // matches the lot's day, 5 March 2026, followed by its sequence 3.
        const Placeholders exportBox =
            box +
            Placeholders{{"DESCRICAO", "FROZEN BEEF STRIPLOIN"}, {"DESTINO", "UE"}, {"LOTE", "260305-3"}};
        // These values come from record 777. CODIGO is the part of the stored message before the
        // colon, while MENSAGEM is the whole message, and DATA_HORA keeps the seconds of the
        // record's creation time.
        const Placeholders error = {{"REGISTRO", "777"},
                                    {"CODIGO", "ERROR_0005"},
                                    {"MENSAGEM", "ERROR_0005: Pré-Etiqueta já utilizada"},
                                    {"LEITURA", "000001005000010000112%24350g"},
                                    {"PRE_ETIQUETA", "100001"},
                                    {"DATA_HORA", "05/03/2026 14:30:15"},
                                    {"LINHA", "LINHA 04 - BALANÇA E LEITOR DE CÓDIGO"}};

        const QList<QPair<QString, QString>> resolutions = {
            {"1", "layout_etiqueta"}, {"2", "layout_etiqueta_300dpi"}, {"3", "layout_etiqueta_600dpi"}};
        // Three layouts at three resolutions make nine rows. The error label carries "777" as its
        // box number, because for that layout the number is the key of the automatic production
        // record and not a box.
        for (const auto& [code, column] : resolutions) {
            QTest::addRow("box %s", qPrintable(column))
                << 1 << code << column << "00001234" << 14 << domestic;
            QTest::addRow("export box %s", qPrintable(column))
                << 2 << code << column << "00001234" << 16 << exportBox;
            QTest::addRow("error label %s", qPrintable(column))
                << 4 << code << column << "777" << 14 << error;
        }
    }
    void demoLayouts() {
        QFETCH(int, layout);
        QFETCH(QString, resolution);
        QFETCH(QString, templateColumn);
        QFETCH(QString, boxNumber);
        QFETCH(int, language);
        QFETCH(Placeholders, values);

        // The box of the demo's export destination, in lot 3 of its day, and a rejected box's record.
        exec("insert into zolta_pcp.lote_separacao (id_lote_separacao, codigo_empresa, data_lote, "
             "sequencial_produto, sequencia_lote, situacao) values (41, 1, :dia, 5, 3, 'A')",
             {{"dia", Value(dia(2026, 3, 5))}});
        // Puts pre-label 100001 in lot 41, from which the export label gets its lot text.
        exec("update zolta_pcp.pre_etiqueta set id_lote_separacao = 41 where id_pre_etiqueta = 100001");
        exec("insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
             "data_validade, sequencial_produto, peso, tara_total, quantidade, id_linha_producao, "
             "id_tabela_pcp, id_ordem_venda) values (501, '00001234', :producao, :validade, 5, 24.35, 0.8, "
             "12, 4, 2, 2)",
             {{"producao", Value(dia(2026, 3, 5))}, {"validade", Value(dia(2028, 3, 5))}});
        // Box 501 has no column here that names its pre-label. This record joins the two, and
        // through pre-label 100001 the box is tied to lot 41.
        exec("insert into zolta_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
             "id_pre_etiqueta, id_lote_entrada, data_criacao, string_plc, mensagem_erro) values "
             "(776, 4, 100001, 501, :criacao, '000001005000010000112%24350g', 'Gerado Lote Entrada')",
             {{"criacao", Value(dia(2026, 3, 5, 14, 20))}});
        // The rejected reading names no box: id_lote_entrada is left out and stays null. Its time,
        // 14:30:15, is the one expected in DATA_HORA.
        exec("insert into zolta_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
             "id_pre_etiqueta, data_criacao, string_plc, mensagem_erro) values (777, 4, 100001, :criacao, "
             "'000001005000010000112%24350g', 'ERROR_0005: Pré-Etiqueta já utilizada')",
             {{"criacao", Value(dia(2026, 3, 5, 14, 30, 15))}});
        setResolution(Value(resolution));

        // The expected text starts from the template stored in the plant, so the test checks how
        // it is filled and need not hold a second copy of the template.
        QString expected =
            scalar(QStringLiteral("select %1 from zolta_ven.layout_exp where id_layout_exp = :id")
                       .arg(templateColumn),
                   {{"id", Value(layout)}})
                .asString();
        for (const auto& [placeholder, value] : values) {
            // Catches a value in the table that the template does not use; replace() would pass
            // over it silently. The check after the loop covers the opposite case, a placeholder
            // with no value.
            QVERIFY2(expected.contains("<<" + placeholder + ">>"), qPrintable(placeholder));
            expected.replace("<<" + placeholder + ">>", value);
        }
        QVERIFY2(!expected.contains("<<"), "every placeholder of the template has a value in the test");

        labels::TEtiqueta etq = request(layout, m_port);
        etq.numeroCaixa = boxNumber;
        etq.idIdioma = Value(language);
        ProbeRun run(etq);
        // The argument picks the layout: false prints the request's primary layout, true the
        // secondary one, as layoutChoice() exercises.
        QVERIFY(run.ImprimeEtiqueta(false));
        QVERIFY(run.etiquetaImpressa);
        QVERIFY(run.messages.empty());
        QCOMPARE(readFile(m_port), expected.toUtf8() + "\r\n");
        // A label that was sent also stamps the layout's data_utilizacao. The opposite case is in
        // unreachablePrinter(), where the column has to stay null.
        QVERIFY(!scalar("select data_utilizacao from zolta_ven.layout_exp where id_layout_exp = :id",
                        {{"id", Value(layout)}})
                     .isNull());
    }

    // One label per row; a placeholder written exactly as its column is filled wherever it stands,
    // in any letter case; one the template writes only in another case stays; hexadecimal UTF-16
    // columns decoded; the layout marked as used once per label.
    void placeholdersAndOneLabelPerRow() {
        countLayoutMarks();
        // PESO is written once in upper case, so the other two spellings are filled too. NOME
        // stands alone only as <<nome>>, so that text reaches the printer untouched, while
        // <<UNICODE NOME>> reads the same column and decodes it.
        addTestLayout(
            kSqlTresLinhas,
            Value("^XA^FD<<SEQ>>:<<PESO>>/<<peso>>/<<Peso>>|<<nome>>|<<UNICODE NOME>>|<<CAIXA>>^XZ"), Value(),
            Value());
        // A listener keeps each label as a payload of its own, so the three can be counted and
        // compared one by one; a file port would hold them joined together.
        RawListener printer;
        ProbeRun run(request(90, printer.url()));
        QVERIFY(run.ImprimeEtiqueta(false));
        QVERIFY(run.messages.empty());
        QVERIFY(printer.waitFor(3));
        const std::vector<QByteArray> labels = printer.payloads();
        QCOMPARE(labels.size(), size_t(3));
        QCOMPARE(labels[0], QByteArray("^XA^FD1:12,5/12,5/12,5|<<nome>>|AB|00001234^XZ\r\n"));
        // Twice 12.5 prints as "25", with no decimal part, and the four bytes are "çã" in UTF-8.
        // On the next label the empty NOME leaves nothing between the two bars.
        QCOMPARE(labels[1], QByteArray("^XA^FD2:25/25/25|<<nome>>|\xc3\xa7\xc3\xa3|B^XZ\r\n"));
        QCOMPARE(labels[2], QByteArray("^XA^FD3:37,5/37,5/37,5|<<nome>>||C^XZ\r\n"));
        QCOMPARE(layoutMarks(90), 3);
    }

    // A statement that names its columns in lower case (no aliases) fills the same upper-case
    // placeholders, as on the plant's server.
    void columnsNamedWithoutAliases() {
        // The template also holds <<peso>>, filled because <<PESO>> stands beside it, as in
        // placeholdersAndOneLabelPerRow().
        addTestLayout(QStringLiteral("select le.numero_caixa, le.peso from zolta_pcp.lote_entrada le "
                                     "where le.numero_caixa = :NUMERO_CAIXA"),
                      Value("^XA^FD<<NUMERO_CAIXA>> <<PESO>> <<peso>>^XZ"), Value(), Value());
        // The key and the number CX-1 belong to this test; the request is given the same number so
        // that the statement finds this one row and prints one label.
        exec(QStringLiteral("insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso) "
                            "values (900001, 'CX-1', 19.5)"));
        labels::TEtiqueta etq = request(90, m_port);
        etq.numeroCaixa = QStringLiteral("CX-1");
        ProbeRun run(etq);
        QVERIFY(run.ImprimeEtiqueta(false));
        QVERIFY(run.messages.empty());
        QCOMPARE(readFile(m_port), QByteArray("^XA^FDCX-1 19,5 19,5^XZ\r\n"));
    }

    // A column given in quotes keeps its spelling, as on the plant's server: its placeholder is
    // written the same way, and an upper-case one is not it; unquoted aliases stay upper case.
    void quotedAliasesKeepTheirSpelling() {
        // Covers three spellings: quoted "Caixa" and "Peso" match placeholders of the same mixed
        // case, the unquoted Pecas becomes PECAS, and quoted "qtd" stays lower case, which is why
        // <<QTD>> is still in the expected label.
        addTestLayout(QStringLiteral("select le.numero_caixa as \"Caixa\", le.peso as \"Peso\", "
                                     "le.quantidade as Pecas, le.quantidade as \"qtd\" "
                                     "from zolta_pcp.lote_entrada le where le.numero_caixa = :NUMERO_CAIXA"),
                      Value("^XA^FD<<Caixa>>|<<Peso>>|<<PECAS>>|<<QTD>>^XZ"), Value(), Value());
        exec(QStringLiteral(
            "insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, quantidade) "
            "values (900001, 'CX-1', 19.5, 12)"));
        labels::TEtiqueta etq = request(90, m_port);
        etq.numeroCaixa = QStringLiteral("CX-1");
        ProbeRun run(etq);
        QVERIFY(run.ImprimeEtiqueta(false));
        QVERIFY(run.messages.empty());
        QCOMPARE(readFile(m_port), QByteArray("^XA^FDCX-1|19,5|12|<<QTD>>^XZ\r\n"));
    }

    // Every value goes into ZPL as data only: a field whose values hold "^", "~" or a control
    // character gets ^FH before its ^FD or ^FV and those values (and the escape character) written as
    // the escape character and hex digits; the layout's own ^FH and its escape character are kept;
    // a field whose values hold none of them goes exactly as the template writes it.
    void valuesAreFieldDataOnly_data() {
        // Each row gives the template, the value put in for VALOR and the exact ZPL expected. The
        // other column, OUTRO, holds "fixo" in every row.
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("esperado");
        const QString campo = "^XA^FO24,20^A0N,30,30^FD<<VALOR>>^FS^XZ";
        QTest::newRow("plain value, unchanged") << campo << "CONTRAFILÉ 1,5 kg"
                                                << "^XA^FO24,20^A0N,30,30^FDCONTRAFILÉ 1,5 kg^FS^XZ";
        QTest::newRow("underscore alone, unchanged: no ^FH, so plain text")
            << campo << "ERROR_0001"
            << "^XA^FO24,20^A0N,30,30^FDERROR_0001^FS^XZ";
        // The caret becomes _5E, the tilde _7E and the underscore _5F. The underscore has to be
        // escaped as well once ^FH is there, or the printer would take it and the two characters
        // after it for an escape.
        QTest::newRow("caret, tilde and underscore")
            << campo << "A^FS^XZ~JA_1"
            << "^XA^FO24,20^A0N,30,30^FH^FDA_5EFS_5EXZ_7EJA_5F1^FS^XZ";
        // The escape works on UTF-8 bytes, not on characters: U+0085 is two bytes and becomes
        // _C2_85, while CR, LF, 10 and 7F take one escape each.
        QTest::newRow("control characters") << campo << QString("L1\r\nL2\x10\x7f") + QChar(0x85)
                                            << "^XA^FO24,20^A0N,30,30^FH^FDL1_0D_0AL2_10_7F_C2_85^FS^XZ";
        // The value has no caret or tilde, but the template already turned escapes on, so a bare
        // underscore would be misread and becomes _5F.
        QTest::newRow("template with ^FH: its escape character escaped") << "^XA^FO24,20^FH^FD<<VALOR>>^FS^XZ"
                                                                         << "A_B"
                                                                         << "^XA^FO24,20^FH^FDA_5FB^FS^XZ";
        // Here the template names the backslash as its escape character. The underscore is then
        // ordinary text and stays, and the backslash itself is written as \5C.
        QTest::newRow("template with ^FH\\: escaped with its character")
            << "^XA^FO24,20^FH\\^FD<<VALOR>>^FS^XZ"
            << "A_B\\^~"
            << "^XA^FO24,20^FH\\^FDA_B\\5C\\5E\\7E^FS^XZ";
        // Adding ^FH changes how the printer reads the whole field, so the underscore the template
        // wrote in COD_ must be escaped too. The second field gets no ^FH, and its LOTE_1 stays as
        // it was.
        QTest::newRow("the template's own underscore in a field given ^FH")
            << "^XA^FDCOD_<<VALOR>>^FS^FDLOTE_1^FS^XZ"
            << "^XZ"
            << "^XA^FH^FDCOD_5F_5EXZ^FS^FDLOTE_1^FS^XZ";
        // The ^FH goes directly before ^FD, after the barcode command, and the value cannot end
        // the field early.
        QTest::newRow("barcode field") << "^XA^FO40,460^BY2,3,80^BCN,80,Y,N,N^FD<<VALOR>>^FS^XZ"
                                       << "777^FS^XZ"
                                       << "^XA^FO40,460^BY2,3,80^BCN,80,Y,N,N^FH^FD777_5EFS_5EXZ^FS^XZ";
        QTest::newRow("^FV field") << "^XA^FO1,1^FV<<VALOR>>^FS^XZ"
                                   << "~"
                                   << "^XA^FO1,1^FH^FV_7E^FS^XZ";
        QTest::newRow("one ^FH for two values in one field, none for the other field")
            << "^XA^FD<<VALOR>> <<VALOR>>^FS^FD<<OUTRO>>^FS^XZ"
            << "a^b"
            << "^XA^FH^FDa_5Eb a_5Eb^FS^FDfixo^FS^XZ";
        // Inside ^FO there is no field data for ^FH to act on, so the caret and the carriage
        // return are dropped: "10^XZ" and a CR leave 10XZ.
        QTest::newRow("outside field data: no escape there, left out") << "^XA^FO<<VALOR>>,10^FDx^FS^XZ"
                                                                       << "10^XZ\r"
                                                                       << "^XA^FO10XZ,10^FDx^FS^XZ";
        // "^XZ" in hexadecimal UTF-16.
        QTest::newRow("hexadecimal UTF-16 value") << "^XA^FD<<UNICODE VALOR>>^FS^XZ"
                                                  << "5E0058005A00"
                                                  << "^XA^FH^FD_5EXZ^FS^XZ";
        // The template is filled from its own text and the inserted value is not searched again.
        // If it were, the first <<OUTRO>> in the result would also turn into "fixo".
        QTest::newRow("a value is never filled again") << "^XA^FD<<VALOR>>|<<OUTRO>>^FS^XZ"
                                                       << "<<OUTRO>>"
                                                       << "^XA^FD<<OUTRO>>|fixo^FS^XZ";
    }
    void valuesAreFieldDataOnly() {
        QFETCH(QString, modelo);
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        // The value is bound and not written into the statement, so it reaches the template
        // exactly as the row gives it. The function fills from the row the open query stands on,
        // with no layout record or printer involved.
        db::TQuery dados(&shell::Data_Base(), "SELECT :valor AS VALOR, 'fixo' AS OUTRO FROM dual");
        dados.paramByName("valor").setAsString(valor);
        dados.open();
        QCOMPARE(labels::PreencheModeloZPL(modelo, dados), esperado);
    }

    // A description in the plant database that holds ZPL prints as text in both kinds of layout that
    // write ZPL: a template (layout 1) and records and fields (layout 5); one label, one start and
    // one end.
    void aDescriptionHoldingZplPrintsAsText_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("campo"); // the description's field as it must arrive
        // The hostile description after escaping: each caret is _5E and the final tilde _7E.
        // Letters, digits and commas are left as they are.
        const QString escapada = "X_5EFS_5EXZ_5EXA_5EFO9,9_5EFDFORJADA_5EFS_5EXZ_7EJA";
        QTest::newRow("template") << 1 << "^FO24,136^FB752,2,0,L,0^A0N,36,36^FH^FD" + escapada + "^FS";
        // In this layout the product code and the description share one field, so the single ^FH
        // before ^FD covers both.
        QTest::newRow("records and fields") << 5 << "^FO30,90^A0N,30,30^FH^FD1005 - " + escapada + "^FS";
    }
    void aDescriptionHoldingZplPrintsAsText() {
        QFETCH(int, layout);
        QFETCH(QString, campo);
        const Value hostil("X^FS^XZ^XA^FO9,9^FDFORJADA^FS^XZ~JA");
        // The product has a description in both tables, and both get the same text so that the
        // result does not depend on which one a layout reads.
        exec("update zolta_ven.produto set descricao = :d where sequencial_produto = 5", {{"d", hostil}});
        exec("update zolta_ven.produto_pcp set descricao = :d where sequencial_produto = 5", {{"d", hostil}});
        exec("insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
             "data_validade, sequencial_produto, peso, tara_total, quantidade, id_linha_producao) "
             "values (501, '00001234', :producao, :validade, 5, 24.35, 0.8, 12, 4)",
             {{"producao", Value(dia(2026, 3, 5))}, {"validade", Value(dia(2028, 3, 5))}});
        // The field positions in the expected text for layout 1 are those of its 203 dpi template,
        // so the resolution is set and not left to the demo's data.
        setResolution(Value("1"));
        ProbeRun run(request(layout, m_port));
        QVERIFY(run.ImprimeEtiqueta(false));
        QVERIFY(run.messages.empty());
        const QString rotulo = QString::fromUtf8(readFile(m_port));
        QVERIFY2(rotulo.contains(campo), qPrintable(rotulo));
        // A start or end command that came through from the description would raise these counts
        // above one, even if the expected field were present elsewhere in the label.
        QCOMPARE(rotulo.count("^XA"), 1);
        QCOMPARE(rotulo.count("^XZ"), 1);
        QVERIFY2(!rotulo.contains("~"), qPrintable(rotulo));
    }

    // The workstation's resolution picks the template; a code without one sends nothing and still
    // counts as printed.
    void resolutionChoice_data() {
        QTest::addColumn<Value>("resolution"); // null: the workstation has no row
        QTest::addColumn<bool>("workstationRow");
        QTest::addColumn<QByteArray>("printed");
        // The number at the start of the printed text comes from the template itself, so the bytes
        // show which of the three templates was used.
        QTest::newRow("203 dpi") << Value("1") << true << QByteArray("203 00001234\r\n");
        QTest::newRow("300 dpi") << Value("2") << true << QByteArray("300 00001234\r\n");
        QTest::newRow("600 dpi") << Value("3") << true << QByteArray("600 00001234\r\n");
        QTest::newRow("no workstation row: 203 dpi") << Value() << false << QByteArray("203 00001234\r\n");
        // Code "4" and a null code on an existing row differ from having no row: a missing row
        // falls back to 203 dpi, but a row with an unusable code selects no template.
        QTest::newRow("unknown code: nothing") << Value("4") << true << QByteArray();
        QTest::newRow("no code: nothing") << Value() << true << QByteArray();
    }
    void resolutionChoice() {
        QFETCH(Value, resolution);
        QFETCH(bool, workstationRow);
        QFETCH(QByteArray, printed);
        countLayoutMarks();
        addTestLayout("SELECT :NUMERO_CAIXA AS CAIXA FROM dual", Value("203 <<CAIXA>>"),
                      Value("300 <<CAIXA>>"), Value("600 <<CAIXA>>"));
        if (workstationRow)
            setResolution(resolution);
        else
            exec("update zolta_pcp.parametro_balanca set estacao = 'OUTRA-ESTACAO'");

        ProbeRun run(request(90, m_port));
        QVERIFY(run.ImprimeEtiqueta(false));
        QVERIFY(run.messages.empty());
        QCOMPARE(readFile(m_port), printed);
        // With no template the port is not even opened, so the file does not come into being. The
        // layout is still marked once, as the next check shows for every row of the table.
        QCOMPARE(QFile::exists(m_port), !printed.isEmpty());
        QCOMPARE(layoutMarks(90), 1);
    }

    // Every problem of a layout is shown with its own text; the label counts as not printed and the
    // run goes on.
    void layoutProblems_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Value>("template203");
        QTest::addColumn<Value>("template300");
        QTest::addColumn<Value>("template600");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("message");
        // A template that works, used for the columns a row does not test, so that the one blank
        // field is the sole cause of the message.
        const Value t("<<CAIXA>>");
        const QString sql = "SELECT :NUMERO_CAIXA AS CAIXA FROM dual";
        // A statement made of spaces counts as empty. The template rows do the same with a space,
        // a null and an empty string, one for each resolution, and each message names the
        // resolution that was selected.
        QTest::newRow("statement blank")
            << "  " << t << t << t << "1"
            << ""
            << "O campo Comando SQL do Layout Etiqueta (90) está vazio. Por favor verifique.";
        QTest::newRow("203 dpi blank") << sql << Value(" ") << t << t << "1"
                                       << ""
                                       << "O campo Código ZPL 203 dpi do Layout Etiqueta (90) está vazio. "
                                          "Por favor verifique.";
        QTest::newRow("300 dpi blank") << sql << t << Value() << t << "2"
                                       << ""
                                       << "O campo Código ZPL 300 dpi do Layout Etiqueta (90) está vazio. "
                                          "Por favor verifique.";
        QTest::newRow("600 dpi blank") << sql << t << t << Value("") << "3"
                                       << ""
                                       << "O campo Código ZPL 600 dpi do Layout Etiqueta (90) está vazio. "
                                          "Por favor verifique.";
        QTest::newRow("undeclared parameter")
            << "SELECT :NUMERO_CAIXA AS CAIXA FROM dual WHERE :LOTE IS NULL" << t << t << t << "1"
            << ""
            << "Parâmetro (LOTE) informado no SQL do Layout de Etiqueta (90) não previsto na Rotina de "
               "Impressão";
        // The list is built from the layout's own statement: an override may not ask for more.
        QTest::newRow("override with a parameter of its own")
            << sql << t << t << t << "1"
            << "SELECT :NUMERO_CAIXA AS CAIXA FROM dual WHERE :Cracha IS NULL"
            << "Parâmetro (Cracha) informado no SQL do Layout de Etiqueta (90) não previsto na Rotina de "
               "Impressão";
        // The empty expected text tells layoutProblems() that the wording belongs to the database;
        // it then looks just for the table's name in the message.
        QTest::newRow("statement error")
            << "SELECT :NUMERO_CAIXA AS CAIXA FROM tabela_que_nao_existe" << t << t << t << "1"
            << ""
            << "";
    }
    void layoutProblems() {
        QFETCH(QString, sql);
        QFETCH(Value, template203);
        QFETCH(Value, template300);
        QFETCH(Value, template600);
        QFETCH(QString, resolution);
        QFETCH(QString, override);
        QFETCH(QString, message);
        addTestLayout(sql, template203, template300, template600);
        setResolution(Value(resolution));

        labels::TEtiqueta etq = request(90, m_port);
        etq.sqlFixaImpressao = override;
        ProbeRun run(etq);
        // Set to true beforehand so that the check below shows the failed label clearing it, and
        // not a value that was false from the start.
        run.etiquetaImpressa = true;
        QVERIFY(!run.ImprimeEtiqueta(false));
        QVERIFY(!run.etiquetaImpressa);
        QCOMPARE(run.messages.size(), size_t(1));
        if (!message.isEmpty())
            QCOMPARE(run.messages[0].text, message);
        else
            QVERIFY(run.messages[0].text.contains("tabela_que_nao_existe")); // the database's own words
        QCOMPARE(run.messages[0].fontSize, 20);
        QVERIFY(run.messages[0].sound);
        QVERIFY(!QFile::exists(m_port));
    }

    // A value that cannot take its declared type, and a layout that is not a ZPL layout.
    void listProblems() {
        addTestLayout("SELECT :PESO AS PESO FROM dual", Value("<<PESO>>"), Value(), Value());
        labels::TParametrosEtiquetaList list;
        // The name is added as "Peso" and reported as PESO, so the list upper-cases it. The 6 in
        // the message is the number of TTipoDado::Real, the same number offeredParameters_data()
        // expects for weights.
        list.Add("Peso", TTipoDado::Real, Value("doze"));
        try {
            list.ImprimeEtiquetaZPL(m_port, QString(), "1", 90);
            QFAIL("a value that is no number was bound as one");
        } catch (const labels::ErroEtiqueta& error) {
            QCOMPARE(error.message(), "Atenção Problemas no parâmetro PESO com valor doze e tipo de dados 6");
        }
        // Layout 3 does exist in the demo, but the ZPL path treats a layout of another kind as not
        // found. The unusable weight is still in the list and plays no part, since this message
        // comes instead.
        try {
            list.ImprimeEtiquetaZPL(m_port, QString(), "1", 3); // the demo's text layout
            QFAIL("a layout of records and fields was printed as ZPL");
        } catch (const labels::ErroEtiqueta& error) {
            QCOMPARE(error.message(), "Layout Etiqueta (3) não localizado. Por favor verifique.");
        }
        QVERIFY(!QFile::exists(m_port));
    }

    // The printer that cannot be reached: its message, the label not printed, the layout not marked.
    void unreachablePrinter() {
        addTestLayout("SELECT :NUMERO_CAIXA AS CAIXA FROM dual", Value("<<CAIXA>>"), Value(), Value());
        const QString port = QStringLiteral("tcp://127.0.0.1:%1").arg(unusedPort());
        ProbeRun run(request(90, port));
        QVERIFY(!run.ImprimeEtiqueta(false));
        QCOMPARE(run.messages.size(), size_t(1));
        QCOMPARE(run.messages[0].text, "Problemas ao abrir conexão com a porta " + port + " da impressora !");
        QVERIFY(scalar("select data_utilizacao from zolta_ven.layout_exp where id_layout_exp = 90").isNull());
    }

    // Choosing the layout: the secondary one only when its whole part is positive; a layout that does
    // not exist is reported and ends the run; one of records and fields is refused with a message.
    void layoutChoice() {
        {
            // The whole part of 0.7 is 0, so no secondary layout is wanted: the call succeeds,
            // prints nothing and shows no message.
            labels::TEtiqueta etq = request(1, m_port);
            etq.idLayoutImpressaoSecundaria = 0.7;
            ProbeRun run(etq);
            run.etiquetaImpressa = false;
            QVERIFY(run.ImprimeEtiqueta(true));
            QVERIFY(!run.etiquetaImpressa); // left as the primary layout left it
            QVERIFY(run.messages.empty());
        }
        // The first pass has the missing layout 999 as the primary one; the second has a valid
        // primary and 999 as the secondary, and asks for the secondary. Both must show one message
        // and also throw.
        for (const bool secondary : {false, true}) {
            labels::TEtiqueta etq = request(secondary ? 1 : 999, m_port);
            etq.idLayoutImpressaoSecundaria = secondary ? 999 : 0;
            ProbeRun run(etq);
            QVERIFY_THROWS_EXCEPTION(labels::ErroEtiqueta, run.ImprimeEtiqueta(secondary));
            QCOMPARE(run.messages.size(), size_t(1));
            QCOMPARE(run.messages[0].text, "Verifique a existência do Layout Informado(999)!");
            QCOMPARE(run.messages[0].fontSize, 20);
            QVERIFY(run.messages[0].sound);
        }
        {
            // Unlike a missing layout, this one does not throw: the call returns false after its
            // message, so a run could go on to its next label.
            ProbeRun run(request(3, m_port));
            run.etiquetaImpressa = true;
            QVERIFY(!run.ImprimeEtiqueta(false));
            QVERIFY(!run.etiquetaImpressa);
            QCOMPARE(run.messages.size(), size_t(1));
            QVERIFY(run.messages[0].text.contains("(3)"));
            QVERIFY(!QFile::exists(m_port));
        }
    }

    // The parameters a label offers: only those its statement uses, in their order, typed and valued
    // from the request; internal labels offer their count and the product under EMPRESA; extra
    // parameters of the request come last, as texts.
    void offeredParameters_data() {
        // The types are the numbers of TTipoDado, kept as int so that the table needs no further
        // metatype. The three lists run in parallel: entry i of each describes the same parameter.
        QTest::addColumn<bool>("internal");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<Value>>("values");
        const Value producao(dia(2026, 3, 5));
        QTest::newRow("box label") << false
                                   << QStringList{"NUMERO_CAIXA", "MAQUINA",           "DATA",
                                                  "PESO",         "PESO_LIQUIDO",      "CODIGO_EMPRESA",
                                                  "EMPRESA",      "EMPRESA_CONECTADA", "BANDA"}
                                   << QList<int>{1, 1, 11, 6, 6, 6, 6, 6, 3}
                                   << QList<Value>{"00001234", 1, producao, 12.5, 12.5, 1, 1, 1, 2};
        // EMPRESA moves behind the count and becomes text holding the product code 1005, while
        // EMPRESA_CONECTADA keeps the company. REPRESENTANTE and QUANTIDADE_ETIQUETAS both carry
        // the count, 7. LOTE_FORNECEDOR comes from the request's extra parameters: the statement
        // does not name it, and the box label, given the same request, does not list it.
        QTest::newRow("internal label")
            << true << QStringList{"NUMERO_CAIXA",
                                   "MAQUINA",
                                   "DATA",
                                   "PESO",
                                   "PESO_LIQUIDO",
                                   "CODIGO_EMPRESA",
                                   "EMPRESA_CONECTADA",
                                   "BANDA",
                                   "REPRESENTANTE",
                                   "QUANTIDADE_ETIQUETAS",
                                   "EMPRESA",
                                   "CODIGO_BARRA",
                                   "LOTE_FORNECEDOR"}
            << QList<int>{1, 1, 11, 6, 6, 6, 6, 3, 3, 3, 1, 1, 1}
            << QList<Value>{"00001234", 1, producao, 12.5, 12.5, 1, 1, 2, 7, 7, "1005", "789000", "L-17"};
    }
    void offeredParameters() {
        QFETCH(bool, internal);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, types);
        QFETCH(QList<Value>, values);

        labels::TEtiqueta etq = request(1, m_port);
        etq.dataProducao = dia(2026, 3, 5);
        etq.banda = 2;
        etq.idLinhaProducao = 4;
        etq.codigoEmpresa = Value(3); // the line's company wins
        etq.qtdEtiquetas = 7;
        etq.codigoBarrasEtiquetaInterna = "789000";
        // The extra parameters are rows of an open query with the columns parametro and valor. The
        // request holds a pointer to it, so the query is declared before the run and outlives it.
        db::TQuery extra(&shell::Data_Base(),
                         "SELECT 'LOTE_FORNECEDOR' AS parametro, 'L-17' AS valor FROM dual");
        extra.open();
        etq.Q_ParametrosAdicionais = &extra;
        ProbeRun run(etq, internal);

        // Names in any case, some twice, and names no label offers.
        const labels::TParametrosEtiquetaList list = run.ParametrosDoLayout(
            "SELECT 1 FROM dual WHERE :codigo_barra = :Empresa AND :peso = :PESO_LIQUIDO AND :Data IS NOT "
            "NULL "
            "AND :banda > 0 AND :maquina = :CODIGO_EMPRESA AND :empresa_conectada = :representante "
            "AND :quantidade_etiquetas = :numero_caixa AND :NAO_OFERECIDO IS NULL");
        QCOMPARE(list.Count(), names.size());
        // Comparing by index fixes the order as well as the content. GetParam() finds a name in
        // lower case and returns the list's own element, not a copy, so its pointer is good only
        // while the list exists.
        for (int i = 0; i < list.Count(); ++i) {
            QCOMPARE(list.Get(i).nome, names[i]);
            QCOMPARE(int(list.Get(i).tipoDados), types[i]);
            QCOMPARE(list.Get(i).valor, values[i]);
            QCOMPARE(list.GetParam(names[i].toLower()), &list.Get(i));
        }
        // A name the statement uses but no label offers is left out of the list quietly here; the
        // message about it appears when the layout is printed, as layoutProblems() shows for LOTE.
        QCOMPARE(list.GetParam("NAO_OFERECIDO"), nullptr);
    }

    // The product code reaches an internal label's statement through EMPRESA; a box label's gets
    // the company.
    void companyOfInternalLabels() {
        // The same statement and request serve both kinds of label, so the printed value depends
        // on the internal flag alone: 1 for the box label, 1005 for the internal one.
        addTestLayout("SELECT :EMPRESA AS EMPRESA FROM dual", Value("<<EMPRESA>>"), Value(), Value());
        setResolution(Value("1"));
        for (const bool internal : {false, true}) {
            QFile::remove(m_port); // a file port keeps every label it gets: each label on its own
            ProbeRun run(request(90, m_port), internal);
            QVERIFY(run.ImprimeEtiqueta(false));
            QCOMPARE(readFile(m_port), internal ? QByteArray("1005\r\n") : QByteArray("1\r\n"));
        }
    }
};

// Supplies main() with an application object and runs the private slots as tests. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestLabelPrinting)
#include "tst_label_printing.moc"
