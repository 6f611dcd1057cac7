// The line simulator's wire formats to the character, the garbling, scenario files and the scenario
// drawn from the unused pre-labels of a real demo plant database.
#include "db/database.h"
#include "demo_plant.h"
#include "simulated_equipment.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace linesim;

// The macro has to stand outside any namespace, hence the full name. It makes Caixa known to Qt's
// metatype system, which addColumn and QFETCH go through to store a box as test data.
Q_DECLARE_METATYPE(linesim::Caixa)

namespace {

// Builds a box in one expression for the data rows. The pre-label and the product are both qint64,
// so swapping them compiles without a word; keep the order pre-label, id, product, pieces, weight.
// Leaving falha out gives a box without a fault.
Caixa caixa(qint64 preEtiqueta, const QString& alfa, qint64 produto, int pecas, double peso,
            const QString& falha = QString()) {
    Caixa c;
    c.preEtiqueta = preEtiqueta;
    c.idAlfa = alfa;
    c.codigoProduto = produto;
    c.pecas = pecas;
    c.pesoKg = peso;
    c.falha = falha;
    return c;
}

// Renders a box as text so that a failed comparison prints something readable, and so that the
// weight is compared to the gram, not by its binary value. Empty fields keep their separators:
// without an id there are two spaces after the pre-label, and without a fault the text ends in a
// space. Expected strings in the tests must keep those spaces.
QString descrever(const Caixa& c) {
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(c.preEtiqueta)
        .arg(c.idAlfa, QString::number(c.codigoProduto))
        .arg(c.pecas)
        .arg(c.pesoKg, 0, 'f', 3)
        .arg(c.falha);
}

// A QStringList lets QCOMPARE name the first index at which two scenarios differ.
QStringList descrever(const QList<Caixa>& caixas) {
    QStringList linhas;
    for (const Caixa& c : caixas)
        linhas << descrever(c);
    return linhas;
}

} // namespace

// Covers the pure formatting functions, then the scenario parser, then the scenarios read from a
// database. Qt pairs each slot with the one of the same name ending in _data and runs it once per
// row. A test that needs the plant asks m_plant for a fresh copy of its own, because one of them
// writes to its database and the others count on the demo's free pre-labels being as delivered.
class TestLinesim : public QObject {
    Q_OBJECT

    DemoPlant m_plant;

private slots:
    // The reading is the product on 9 digits, the pre-label on 10, "R1", the pieces on 3, "%",
    // then the weight in grams and "g". For the typical box: 000000123, 0000004567, R1, 012, %,
    // 12340g.
    void formatosDaCaixa_data() {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<Caixa>("caixa");
        QTest::addColumn<QString>("esperado");
        const Caixa tipica = caixa(4567, QStringLiteral("ABC1234"), 123, 12, 12.34);
        QTest::newRow("reading") << "leitura" << tipica << "0000001230000004567R1012%12340g";
        QTest::newRow("reading, whole kg, one-digit pieces")
            << "leitura" << caixa(100025, QStringLiteral("A100025"), 1005, 5, 20)
            << "0000010050000100025R1005%20000g";
        // The grams are not rounded or padded: 5.2345 kg is written as 5234.5, so the length of a
        // reading varies with its weight. Zero pieces are formatted like any other count.
        QTest::newRow("reading, grams with decimals")
            << "leitura" << caixa(1, QString(), 7, 0, 5.2345) << "0000000070000000001R1000%5234.5g";
        // The packing machine's frame has fixed widths instead, which is why the rows below pad a
        // short id with spaces on the right and a light weight with a zero on the left.
        QTest::newRow("packing machine")
            << "embaladora" << tipica << QStringLiteral("01ABC1234 000123012 12.34\r\n");
        QTest::newRow("packing machine, short id, weight under 10 kg")
            << "embaladora" << caixa(1, QStringLiteral("AB1"), 1003, 7, 5.2)
            << QStringLiteral("01AB1     001003007 05.20\r\n");
        // 18.005 has no exact binary form and may lie just under the half. The added 1e-9 puts it
        // clearly above, so 18.01 is the only right rounding. The row also shows a count of pieces
        // that fills its three digits.
        QTest::newRow("packing machine, weight rounded to two decimals")
            << "embaladora" << caixa(1, QStringLiteral("A100013"), 1003, 120, 18.005 + 1e-9)
            << QStringLiteral("01A100013 001003120 18.01\r\n");
        // The reader sends the same text as the reading, cut after the "%": it knows nothing of
        // the weight.
        QTest::newRow("reader packet") << "leitor" << tipica << "0000001230000004567R1012%";
    }
    void formatosDaCaixa() {
        QFETCH(QString, formato);
        // Within this function the fetched value hides the helper caixa().
        QFETCH(Caixa, caixa);
        QFETCH(QString, esperado);
        // A format name that is neither of the first two ends up at the reader packet, so a new
        // format needs a branch of its own here as well as its rows.
        const QString texto = formato == QLatin1String("leitura")      ? leituraDaCaixa(caixa)
                              : formato == QLatin1String("embaladora") ? mensagemEmbaladora(caixa)
                                                                       : pacoteLeitor(caixa);
        QCOMPARE(texto, esperado);
    }

    void mensagemDaEmbaladoraPorPosicao() {
        // Positions counted from 1, as the packing machine's frame is described.
        const QString m = mensagemEmbaladora(caixa(4567, QStringLiteral("ABC1234"), 123, 12, 12.34));
        // The widths add up as 2 + 7 + 1 + 6 + 3 + 1 + 5 + 2 = 27, line end included. QString::mid
        // counts from 0, so mid(2, 7) is the frame's positions 3 to 9.
        QCOMPARE(m.size(), 27);
        QCOMPARE(m.mid(0, 2), QStringLiteral("01"));
        QCOMPARE(m.mid(2, 7), QStringLiteral("ABC1234"));
        QCOMPARE(m.mid(9, 1), QStringLiteral(" "));
        QCOMPARE(m.mid(10, 6), QStringLiteral("000123"));
        QCOMPARE(m.mid(16, 3), QStringLiteral("012"));
        QCOMPARE(m.mid(19, 1), QStringLiteral(" "));
        QCOMPARE(m.mid(20, 5), QStringLiteral("12.34"));
        QCOMPARE(m.mid(25), QStringLiteral("\r\n"));

        const QString naoLido = mensagemNaoLido();
        // The no-read message has the same length as a normal one, so whoever cuts the stream into
        // 27-character frames stays in step.
        QCOMPARE(naoLido.size(), 27);
        QCOMPARE(naoLido.mid(0, 2), QStringLiteral("01"));
        // The text is one character longer than the 7-character id, so it also takes the place of
        // the space that follows the id.
        QCOMPARE(naoLido.mid(2, 8), QStringLiteral("NO LEIDO"));
        QVERIFY(naoLido.endsWith(QStringLiteral("\r\n")));
        // 9 digits of product, 10 of pre-label, "R", 4 digits and "%" make 25. The box has no id,
        // which this packet does not carry.
        QCOMPARE(pacoteLeitor(caixa(4567, QString(), 123, 12, 12.34)).size(), 25);
    }

    // A frame is STX, S for stable or M for moving, the weight as whole grams on seven digits, the
    // unit, ETX and the line end. So 5.4 kg becomes 5400 and then 0005400.
    void quadrosDaBalanca_data() {
        QTest::addColumn<double>("peso");
        QTest::addColumn<bool>("estavel");
        QTest::addColumn<QByteArray>("esperado");
        // A hex escape in C++ takes in every hex digit that follows it. "\x02S" works because S is
        // not one; a status letter from A to F would need the literal split in two.
        QTest::newRow("stable") << 5.4 << true << QByteArray("\x02S 0005400 kg\x03\r\n");
        QTest::newRow("moving") << 12.345 << false << QByteArray("\x02M 0012345 kg\x03\r\n");
        QTest::newRow("zero") << 0.0 << true << QByteArray("\x02S 0000000 kg\x03\r\n");
        // 18.0004 kg is 18000.4 g and goes out as 18000.
        QTest::newRow("grams rounded") << 18.0004 << true << QByteArray("\x02S 0018000 kg\x03\r\n");
    }
    void quadrosDaBalanca() {
        QFETCH(double, peso);
        QFETCH(bool, estavel);
        QFETCH(QByteArray, esperado);
        QCOMPARE(quadroBalanca(peso, estavel), esperado);
    }

    // Each digit becomes the letter at its distance from A (0 to A, 1 to B, 7 to H), while
    // letters, punctuation and the length stay as they are. The very first character is left alone
    // even when it is a digit: in the first row the leading 0 survives and the next one turns into
    // A.
    void embaralharTrocaOsDigitosDepoisDoPrimeiro_data() {
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("reading") << "0000001230000004567R1012%12340g"
                                 << "0AAAAABCDAAAAAAEFGHRBABC%BCDEAg";
        QTest::newRow("packing machine") << "01ABC1234 000123012 12.34\r\n"
                                         << QStringLiteral("0BABCBCDE AAABCDABC BC.DE\r\n");
        // Tells "first character" from "first digit": the 1 is the only digit here and it is still
        // replaced, because the E is what comes first.
        QTest::newRow("error report") << "ERRO1"
                                      << "ERROB";
        QTest::newRow("no digits") << "NO LEIDO"
                                   << "NO LEIDO";
        // With no first character to keep, the result must simply be empty.
        QTest::newRow("empty") << ""
                               << "";
    }
    void embaralharTrocaOsDigitosDepoisDoPrimeiro() {
        QFETCH(QString, mensagem);
        QFETCH(QString, esperado);
        QCOMPARE(embaralhar(mensagem), esperado);
    }

    void cenarioComComentariosLinhasVaziasECamposEmQualquerOrdem() {
        // Starts with text in it so that the test notices if a successful parse leaves an old
        // error standing.
        QString erro = QStringLiteral("stale");
        const QList<Caixa> caixas =
            lerCenario(QStringLiteral("# line 03\r\n"
                                      "\n"
                                      "preetiqueta=100025 alfa=A100025 produto=1005 pecas=12 peso=19.87\r\n"
                                      "   \t\n"
                                      "  peso=20,5   falha=TWICE preetiqueta=100026\tproduto=1005\n"
                                      "    # indented comment\n"
                                      "preetiqueta=100027 falha=erro3\n"
                                      "preetiqueta=100028 peso=7 falha=\n"),
                       &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        // Fields left out stay empty or zero; the id in particular is not made up from the
        // pre-label. The second box shows the decimal comma read as a point, a tab accepted
        // between fields and the fault name brought to lower case. "falha=" with nothing after it
        // means no fault.
        QCOMPARE(descrever(caixas), QStringList({
                                        "100025 A100025 1005 12 19.870 ",
                                        "100026  1005 0 20.500 twice",
                                        "100027  0 0 0.000 erro3",
                                        "100028  0 0 7.000 ",
                                    }));
    }

    // The expected text is a fragment, looked for anywhere in the error, so a row may quote just
    // the part that identifies its case.
    void linhaMalFormadaDeUmCenario_data() {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("unknown field") << "preetiqueta=1 caixa=2"
                                       << "unknown field \"caixa\"";
        QTest::newRow("not key=value") << "preetiqueta=1 100001"
                                       << "\"100001\" is not key=value";
        QTest::newRow("empty key") << "=5"
                                   << "\"=5\" is not key=value";
        QTest::newRow("pre-label not a number") << "preetiqueta=12a"
                                                << "\"12a\" is not a whole number";
        QTest::newRow("pre-label empty") << "preetiqueta="
                                         << "\"\" is not a whole number";
        // Eleven digits, one more than the pre-label's place in a reading can hold.
        QTest::newRow("pre-label over 10 digits") << "preetiqueta=12345678901"
                                                  << "out of range";
        QTest::newRow("negative product") << "produto=-3"
                                          << "out of range";
        // This limit belongs to the scenario parser. The formatting functions print three digits,
        // and the 120 pieces of an earlier row go through them.
        QTest::newRow("pieces over two digits") << "pecas=100"
                                                << "out of range";
        QTest::newRow("weight with a unit") << "peso=12.3kg"
                                            << "peso \"12.3kg\" is not a weight";
        // Four decimals would be finer than a gram.
        QTest::newRow("weight with 4 decimals") << "peso=12.3456"
                                                << "is not a weight";
        QTest::newRow("unknown fault") << "falha=explode"
                                       << "unknown fault \"explode\"";
        // Eight characters, one too many for the id field of the packing machine's frame.
        QTest::newRow("id over 7 characters") << "alfa=A1234567"
                                              << "longer than 7 characters";
        // A repeated field is refused, not settled by taking the first or the last value.
        QTest::newRow("field twice") << "peso=1 peso=2"
                                     << "peso given twice";
    }
    void linhaMalFormadaDeUmCenario() {
        QFETCH(QString, linha);
        QFETCH(QString, mensagem);
        // The bad line is the fourth: after a good one, a comment and a blank line.
        QString erro;
        const QList<Caixa> caixas = lerCenario(
            QStringLiteral("preetiqueta=1 peso=2\n# comment\n\n") + linha + QStringLiteral("\n"), &erro);
        // The first line is valid, yet its box is not returned either: one bad line voids the
        // whole scenario.
        QVERIFY(caixas.isEmpty());
        // Comments and blank lines count, so the number is the one a text editor shows.
        QVERIFY2(erro.startsWith(QStringLiteral("line 4: ")), qPrintable(erro));
        QVERIFY2(erro.contains(mensagem), qPrintable(erro));
    }

    void arquivoDeCenario() {
        QTemporaryDir pasta;
        QString erro;
        const QString ausente = pasta.filePath(QStringLiteral("ausente.txt"));
        QVERIFY(lerArquivoCenario(ausente, &erro).isEmpty());
        // The path has to be in the message, since the parser's own errors give only a line
        // number.
        QVERIFY2(erro.contains(ausente), qPrintable(erro));

        const QString ruim = pasta.filePath(QStringLiteral("ruim.txt"));
        QFile arquivo(ruim);
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("preetiqueta=1\npecas=x\n");
        // Closed before the parser opens it, so that the buffered bytes are on disk.
        arquivo.close();
        QVERIFY(lerArquivoCenario(ruim, &erro).isEmpty());
        // A malformed file gets its path put before the parser's "line N: " text. The match at the
        // start also proves that the message about the absent file was replaced, not added to.
        QVERIFY2(erro.startsWith(ruim + QStringLiteral(": line 2: ")), qPrintable(erro));

        // The example shipped with the simulator: the demo's pre-labels of line 03 and a few faults.
        const QList<Caixa> exemplo =
            lerArquivoCenario(QStringLiteral(LINESIM_EXAMPLES "/torfresma.txt"), &erro);
        // erro still held the message of the malformed file, so the successful call has to clear
        // it.
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        // Must come before first(), which may not be called on an empty list; a failed QVERIFY
        // leaves the function.
        QVERIFY(exemplo.size() >= 5);
        QCOMPARE(descrever(exemplo.first()), QStringLiteral("100025 A100025 1005 12 19.870 "));
        for (const Caixa& c : exemplo) {
            QVERIFY(c.preEtiqueta >= 100025 && c.preEtiqueta <= 100040);
            QCOMPARE(c.idAlfa, QStringLiteral("A%1").arg(c.preEtiqueta));
        }
    }

    // The controller's example: unused pre-labels of line 01 with their own products, pieces the
    // line accepts, and readings that fit the controller's 32 data tags.
    void exemploDoControladorNaLinha01() {
        QString erro;
        const QList<Caixa> exemplo =
            lerArquivoCenario(QStringLiteral(LINESIM_EXAMPLES "/controller.txt"), &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QVERIFY(exemplo.size() >= 5);
        const QList<Caixa> daLinha = cenarioDoBanco(m_plant.freshCopy(), 1000, 0, {}, &erro, 1);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QSet<qint64> vistas;
        for (const Caixa& c : exemplo) {
            const auto livre = std::find_if(daLinha.cbegin(), daLinha.cend(),
                                            [&c](const Caixa& d) { return d.preEtiqueta == c.preEtiqueta; });
            // Has to precede the comparisons, which dereference the iterator.
            QVERIFY2(livre != daLinha.cend(), qPrintable(descrever(c)));
            QCOMPARE(c.codigoProduto, livre->codigoProduto);
            QCOMPARE(c.idAlfa, livre->idAlfa);
            // A pre-label counts as used once a production record names it, so the example may not
            // play the same one twice.
            QVERIFY(!vistas.contains(c.preEtiqueta));
            vistas.insert(c.preEtiqueta);
            QVERIFY(c.pecas >= 1 && c.pecas <= 30);
            // A five-digit weight in whole grams gives 19 + 1 + 4 + 1 + 5 + 1 = 31 characters.
            // Tenths of a gram add two more, and 33 would not fit.
            QVERIFY2(leituraDaCaixa(c).size() <= ControladorLinha::kTagsDados, qPrintable(descrever(c)));
        }
    }

    void cenarioDoBancoSaoAsPreEtiquetasLivresComSeusProdutos() {
        QString erro;
        const QString arquivo = m_plant.freshCopy();
        const QList<Caixa> caixas = cenarioDoBanco(arquivo, 1000, 0, {}, &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        // 100052 is used: the demo's earlier production records name it.
        QCOMPARE(caixas.size(), 81);
        for (qsizetype i = 0; i < caixas.size(); ++i) {
            const Caixa& c = caixas[i];
            // Steps over 100052: index 50 gives 100051, index 51 gives 100053, and the last index,
            // 80, gives 100082.
            QCOMPARE(c.preEtiqueta, 100001 + i + (i < 51 ? 0 : 1));
            QCOMPARE(c.idAlfa, QStringLiteral("A%1").arg(c.preEtiqueta));
            QVERIFY(c.falha.isEmpty());
            QVERIFY2(c.pecas >= 8 && c.pecas <= 16, qPrintable(descrever(c)));
            // The weight carries no more than two decimals, the precision of the packing machine's
            // frame, so nothing is lost when it is sent there.
            QCOMPARE(qRound64(c.pesoKg * 100) / 100.0, c.pesoKg);
        }
        // Products and net weights per line of the demo: the standard-weight window of product 1003
        // (18 kg, -0.5/+1.0), else 10 to 20 kg narrowed by the orders of the pre-label's line. The
        // scale weighs the packaging too: a 0.8 kg box, a 1.5 kg crate, or a 0.05 kg wrapping with
        // 0.01 kg a piece.
        struct Faixa {
            // Both ends are inclusive. The minimum and maximum are net weights; tara is the
            // packaging per box and taraPeca the packaging per piece.
            qint64 primeira, ultima, produto;
            double minimo, maximo, tara, taraPeca;
        };
        // The ranges do not overlap and leave out only 100052, so each of the boxes checked above
        // meets exactly one of them. For product 1003 the limits are 18 - 0.5 = 17.5 and 18 + 1 =
        // 19.
        const Faixa faixas[] = {
            {100001, 100006, 1001, 10, 20, 0.8, 0},   {100007, 100012, 1002, 10, 20, 0.8, 0},
            {100013, 100018, 1003, 17.5, 19, 1.5, 0}, {100019, 100024, 1004, 10, 20, 0.05, 0.01},
            {100025, 100036, 1005, 15, 20, 0.8, 0},   {100037, 100040, 1001, 10, 20, 0.8, 0},
            {100041, 100046, 1002, 10, 20, 0.8, 0},   {100047, 100051, 1006, 10, 20, 0.8, 0},
            {100053, 100082, 1005, 15, 20, 0.8, 0}};
        for (const Caixa& c : caixas) {
            for (const Faixa& f : faixas) {
                if (c.preEtiqueta < f.primeira || c.preEtiqueta > f.ultima)
                    continue;
                QCOMPARE(c.codigoProduto, f.produto);
                // A box of product 1004 with 10 pieces carries 0.05 + 10 × 0.01 = 0.15 kg of
                // wrapping, so 12.15 kg on the scale is 12 kg net.
                const double liquido = c.pesoKg - f.tara - c.pecas * f.taraPeca;
                // The small margin absorbs what the floating-point subtraction leaves over at the
                // limits.
                QVERIFY2(liquido >= f.minimo - 1e-9 && liquido <= f.maximo + 1e-9, qPrintable(descrever(c)));
            }
        }
        // The same database gives the same boxes.
        QCOMPARE(descrever(cenarioDoBanco(arquivo, 1000, 0, {}, &erro)), descrever(caixas));
    }

    void cenarioDoBancoDeixaDeForaAsPreEtiquetasUsadas() {
        const QString arquivo = m_plant.freshCopy();
        {
            // The inner block ends this object's life before the simulator reads the same file.
            db::TDatabase banco(QStringLiteral("Uso"));
            banco.open(arquivo);
            // The record reports an error, and still the pre-label it names counts as used.
            banco.execute(
                QStringLiteral("insert into zolta_pcp.producao_automatica "
                               "(id_producao_automatica, id_linha_producao, id_pre_etiqueta, mensagem_erro) "
                               "values (900001, 1, 100002, 'erro')"));
            // Here there is no production record: a creation date alone takes the pre-label out.
            banco.execute(QStringLiteral("update zolta_pcp.pre_etiqueta set data_criacao = sysdate "
                                         "where id_pre_etiqueta = 100004"));
        }
        QString erro;
        const QList<Caixa> caixas = cenarioDoBanco(arquivo, 4, 0, {}, &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QList<qint64> numeros;
        for (const Caixa& c : caixas)
            numeros << c.preEtiqueta;
        // The limit of 4 applies after the used ones are dropped. Counted before, it would leave
        // only 100001 and 100003.
        QCOMPARE(numeros, QList<qint64>({100001, 100003, 100005, 100006}));
    }

    void cenarioDoBancoComFalhasEmTurno() {
        QString erro;
        const QList<Caixa> caixas = cenarioDoBanco(
            m_plant.freshCopy(), 13, 3, {QStringLiteral("erro1"), QStringLiteral("GARBLE")}, &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(caixas.size(), 13);
        QStringList falhas;
        for (const Caixa& c : caixas)
            falhas << c.falha;
        // Every third box gets the next fault in turn: boxes 3 and 9 the first, 6 and 12 the
        // second, and box 13 none. "GARBLE" comes back in lower case, as from a scenario file.
        QCOMPARE(falhas,
                 QStringList({"", "", "erro1", "", "", "garble", "", "", "erro1", "", "", "garble", ""}));
    }

    void cenarioDoBancoDeUmaLinha_data() {
        QTest::addColumn<qint64>("linha");
        QTest::addColumn<QList<qint64>>("esperados");
        const auto chaves = [](qint64 primeira, qint64 ultima) {
            QList<qint64> lista;
            for (qint64 n = primeira; n <= ultima; ++n)
                lista << n;
            return lista;
        };
        QTest::newRow("line 2") << qint64{2} << chaves(100013, 100024);
        // This line's pre-labels come in two runs, 16 and 30 of them, and the faults keep counting
        // across the gap.
        QTest::newRow("line 3") << qint64{3} << chaves(100025, 100040) + chaves(100053, 100082);
        // 100052 is used: the demo's earlier production records name it.
        QTest::newRow("line 4") << qint64{4} << chaves(100041, 100051);
        // A line without pre-labels gives an empty list and no error. The caller has to tell that
        // case from a failure by looking at the error text.
        QTest::newRow("no such line") << qint64{9} << QList<qint64>();
    }
    void cenarioDoBancoDeUmaLinha() {
        QFETCH(qint64, linha);
        QFETCH(QList<qint64>, esperados);
        const QString arquivo = m_plant.freshCopy();
        QString erro;
        const QList<Caixa> caixas = cenarioDoBanco(
            arquivo, 1000, 5, {QStringLiteral("erro1"), QStringLiteral("garble")}, &erro, linha);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QList<qint64> numeros;
        QStringList falhas;
        for (const Caixa& c : caixas) {
            numeros << c.preEtiqueta;
            if (!c.falha.isEmpty())
                falhas << QStringLiteral("%1 %2").arg(c.preEtiqueta).arg(c.falha);
        }
        QCOMPARE(numeros, esperados);
        // The faults fall on every fifth box of the line, not of the whole list.
        for (qsizetype i = 4; i < esperados.size(); i += 5)
            QVERIFY2(
                falhas.contains(QStringLiteral("%1 %2")
                                    .arg(esperados[i])
                                    .arg(i / 5 % 2 ? QStringLiteral("garble") : QStringLiteral("erro1"))),
                qPrintable(falhas.join(u", ")));
        QCOMPARE(falhas.size(), esperados.size() / 5);
        // Every box is the one the whole list gives for that pre-label, but for its fault.
        const QList<Caixa> todas = cenarioDoBanco(arquivo, 1000, 0, {}, &erro);
        // Taken by value because the fault is cleared before comparing. Pieces and weight must
        // depend on the pre-label alone, not on the line filter or on its place in the list.
        for (Caixa c : caixas) {
            c.falha.clear();
            QVERIFY(descrever(todas).contains(descrever(c)));
        }
    }

    // An empty file name stands for a fresh demo plant, so that the fault list is the only thing
    // wrong in that row.
    void cenarioDoBancoRecusado_data() {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QStringList>("falhas");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("missing file") << "ausente.db" << QStringList() << "plant database not found";
        QTest::newRow("not a plant database") << "texto.db" << QStringList() << "cannot read the pre-labels";
        // The valid name comes first, so the check has to go through the whole list.
        QTest::newRow("unknown fault") << "" << QStringList({"garble", "melt"}) << "unknown fault \"melt\"";
    }
    void cenarioDoBancoRecusado() {
        QFETCH(QString, arquivo);
        QFETCH(QStringList, falhas);
        QFETCH(QString, mensagem);
        QTemporaryDir pasta;
        QFile texto(pasta.filePath(QStringLiteral("texto.db")));
        QVERIFY(texto.open(QIODevice::WriteOnly));
        texto.write("not a database at all, just some text\n");
        texto.close();
        // texto.db is written for every row, but ausente.db is not, so that path points to
        // nothing.
        const QString caminho = arquivo.isEmpty() ? m_plant.freshCopy() : pasta.filePath(arquivo);

        QString erro;
        QVERIFY(cenarioDoBanco(caminho, 10, 2, falhas, &erro).isEmpty());
        QVERIFY2(erro.contains(mensagem), qPrintable(erro));
        // Reading never creates the file (the plant of the last row may be on a server).
        if (!arquivo.isEmpty())
            QCOMPARE(QFileInfo::exists(caminho), arquivo != QLatin1String("ausente.db"));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLinesim)
#include "tst_linesim.moc"
