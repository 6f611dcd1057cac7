// A reading that carries ZPL, sent by the line equipment of demo line 03 (which prints an error
// label for every rejected box) to a raw network printer on loopback: the printer gets one label for
// the box, with the reading as text and the error record's key in its barcode.
#include "../station/line_three_station.h"
#include "module/module_library.h"
#include "raw_listener.h"

#include <QRegularExpression>

namespace {

// A field's data as the printer reads it: under ^FH, "_" and two hex digits stand for that byte.
QString semEscape(const QString& dados, bool comFH) {
    if (!comFH)
        return dados;
    QByteArray bytes;
    const QByteArray utf8 = dados.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8.at(i) == '_' && i + 2 < utf8.size()) {
            bytes.append(char(QByteArray::fromHex(utf8.mid(i + 1, 2)).at(0)));
            i += 2;
        } else {
            bytes.append(utf8.at(i));
        }
    }
    return QString::fromUtf8(bytes);
}

} // namespace

class TestLabelForgery : public TesteNaLinhaTres {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("ClientName", "ESTACAO-TESTE");
        shell::CarregarModulo();
    }
    void cleanupTestCase() { shell::LiberarModulo(); }
    void init() { abrirPlanta(); }
    void cleanup() { fecharPlanta(); }

    void aReadingThatCarriesZplPrintsOneLabelWithItAsText() {
        RawListener impressora;
        executar(QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = '%1'")
                     .arg(impressora.url()));
        iniciarNaLinhaTres();
        const QString forjada = QStringLiteral("X^FS^XZ^XA^FO50,50^A0N,120,120^FDFORGED 1005 25kg^FS^XZ");
        QCOMPARE(enviar(forjada), QStringLiteral("400: ") + station::ERROR_0001);
        const QString registro =
            valor(QStringLiteral("select max(id_producao_automatica) from zolta_pcp.producao_automatica"))
                .asString();
        QCOMPARE(valor(QStringLiteral("select string_plc from zolta_pcp.producao_automatica "
                                      "where id_producao_automatica = %1")
                           .arg(registro))
                     .asString(),
                 forjada);
        QVERIFY(impressora.waitFor(1));

        // The next box's label closes the listener's record of this one: nothing else came for it.
        QCOMPARE(enviar(leitura("1001", "100037", "12", "20800")), QStringLiteral("200: Transação OK"));
        QVERIFY(impressora.waitFor(2));
        QCOMPARE(impressora.payloads().size(), size_t(2));
        const QString rotulo = QString::fromUtf8(impressora.payloads().at(0));
        QCOMPARE(rotulo.count(QStringLiteral("^XA")), 1);
        QCOMPARE(rotulo.count(QStringLiteral("^XZ")), 1);
        QVERIFY2(rotulo.startsWith(QStringLiteral("^XA")) && rotulo.trimmed().endsWith(QStringLiteral("^XZ")),
                 qPrintable(rotulo));
        QVERIFY2(rotulo.contains(QStringLiteral("^FH^FDLeitura: X_5EFS_5EXZ_5EXA_5EFO50,50_5EA0N,120,"
                                                "120_5EFDFORGED 1005 25kg_5EFS_5EXZ^FS")),
                 qPrintable(rotulo));

        // The barcode's data, as the printer reads it, is the error record's key.
        const QRegularExpression codigoDeBarras(QStringLiteral("\\^BC[^^]*(\\^FH)?\\^FD([^^]*)\\^FS"));
        const QRegularExpressionMatch campo = codigoDeBarras.match(rotulo);
        QVERIFY2(campo.hasMatch(), qPrintable(rotulo));
        QCOMPARE(semEscape(campo.captured(2), campo.hasCaptured(1)), registro);
    }
};

QTEST_MAIN(TestLabelForgery)
#include "tst_label_forgery.moc"
