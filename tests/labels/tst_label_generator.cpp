// The label generator's run: labels per request, window updates, the print lock shared by the runs
// that print to a port, termination between labels and the completion that outlives the generator.
#include "../module/demo_plant.h"
#include "labels/label_generator.h"
#include "module/database_services.h"
#include "module/message_window.h"
#include "module/module_library.h"
#include "plant_seams.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using labels::TConclusaoGeracao;
using labels::TEtiqueta;
using labels::TGeraEtiquetaTesteira;

namespace {

constexpr int kEsperaMs = 15000;

// The standard message window on screen, if any.
shell::TF_MensagemPadrao* mensagemAberta() {
    return qobject_cast<shell::TF_MensagemPadrao*>(QApplication::activeModalWidget());
}

// Plays the operator: a message window shows up inside the generator's call to the main thread,
// so it is met by a timer. Each message is noted, `aoVer` runs while it is on screen, and then it
// is closed.
class Operador : public QObject {
public:
    Operador() {
        connect(&m_timer, &QTimer::timeout, this, &Operador::verificar);
        m_timer.start(20);
    }
    QStringList mensagens;
    std::function<void()> aoVer;

private:
    void verificar() {
        shell::TF_MensagemPadrao* janela = mensagemAberta();
        if (!janela || m_ocupado)
            return;
        m_ocupado = true;
        mensagens << janela->lblMsg->text();
        if (aoVer)
            std::exchange(aoVer, nullptr)();
        janela->btnOk->click();
        m_ocupado = false;
    }
    QTimer m_timer;
    bool m_ocupado = false;
};

// Counts how often a widget was shown and hidden.
struct Exibicoes : QObject {
    explicit Exibicoes(QWidget& alvo) { alvo.installEventFilter(this); }
    int mostrado = 0, ocultado = 0;
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() == QEvent::Show)
            ++mostrado;
        if (evento->type() == QEvent::Hide)
            ++ocultado;
        return false;
    }
};

bool terminou(const std::shared_ptr<TConclusaoGeracao>& conclusao) {
    return QTest::qWaitFor([&] { return conclusao->FprocessoTerminado(); }, kEsperaMs);
}

// A request that neither records nor prints: the run only numbers nothing and updates the window.
TEtiqueta pedidoSemEfeitos() {
    TEtiqueta etiqueta;
    etiqueta.numeroCaixa = QStringLiteral("ISENTO");
    etiqueta.usaSpoolImpressora = true;
    return etiqueta;
}

// A request whose every label stops on a message: validation is asked for, and it names no order.
TEtiqueta pedidoComMensagem(bool spool) {
    TEtiqueta etiqueta = pedidoSemEfeitos();
    etiqueta.validaTesteira = true;
    etiqueta.usaSpoolImpressora = spool;
    return etiqueta;
}

} // namespace

class TestLabelGenerator : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { shell::CarregarModulo(); }
    void cleanupTestCase() { shell::LiberarModulo(); }
    // The module's connection over a fresh plant, as the host hands it over.
    void init() {
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        m_local = m_plant.freshCopy();
        m_host->open(m_local);
        shell::Data_Base().attachHandle(m_host->hostConnection());
        m_banco = &shell::Data_Base();
    }
    void cleanup() {
        shell::Data_Base().close();
        m_host.reset();
    }

    void aRequestWithEveryReferenceNullRuns() {
        const auto conclusao = TGeraEtiquetaTesteira::CriarEtq(pedidoSemEfeitos(), false);
        QVERIFY(terminou(conclusao));
        QVERIFY(conclusao->retornoValidacaoTesteira());
    }

    void theWindowFollowsTheLabels_data() {
        QTest::addColumn<int>("pedidas");
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<int>("maximo");
        QTest::newRow("three") << 3
                               << QStringList{"Etiquetas : 1 de 3", "Etiquetas Impressas: 1 de 3",
                                              "Etiquetas Impressas: 2 de 3", "Etiquetas Impressas: 3 de 3"}
                               << 3;
        // Zero labels are one label; the first status still shows what was asked for.
        QTest::newRow("zero") << 0 << QStringList{"Etiquetas : 1 de 0", "Etiquetas Impressas: 1 de 1"} << 1;
        QTest::newRow("negative") << -2 << QStringList{"Etiquetas : 1 de -2", "Etiquetas Impressas: 1 de 1"}
                                  << 1;
    }
    void theWindowFollowsTheLabels() {
        QFETCH(int, pedidas);
        QFETCH(QStringList, textos);
        QFETCH(int, maximo);
        QStatusBar barraStatus;
        QProgressBar barraProgresso;
        barraProgresso.setMaximum(99);
        barraProgresso.setValue(50);
        QSignalSpy mensagens(&barraStatus, &QStatusBar::messageChanged);
        TEtiqueta etiqueta = pedidoSemEfeitos();
        etiqueta.qtdEtiquetas = pedidas;
        etiqueta.BarraStatus = &barraStatus;
        etiqueta.BarraProgressao = &barraProgresso;
        QVERIFY(terminou(TGeraEtiquetaTesteira::CriarEtq(etiqueta, false)));
        QStringList vistos;
        for (const auto& sinal : mensagens)
            vistos << sinal.at(0).toString();
        QCOMPARE(vistos, textos);
        QCOMPARE(barraProgresso.maximum(), maximo);
        QCOMPARE(barraProgresso.value(), maximo);
    }

    void aGoodLabelShowsTheConfirmationPanel() {
        QWidget painel;
        painel.hide();
        Exibicoes exibicoes(painel);
        TEtiqueta etiqueta = pedidoSemEfeitos();
        etiqueta.pnlConfirmaPesagem = &painel;
        QVERIFY(terminou(TGeraEtiquetaTesteira::CriarEtq(etiqueta, false)));
        QCOMPARE(exibicoes.mostrado, 1);
        QCOMPARE(exibicoes.ocultado, 1);
        QVERIFY(painel.isHidden());
    }

    void aRefusedLabelIsReportedAndNotConfirmed() {
        Operador operador;
        QWidget painel;
        painel.hide();
        Exibicoes exibicoes(painel);
        TEtiqueta etiqueta = pedidoComMensagem(true);
        etiqueta.pnlConfirmaPesagem = &painel;
        const auto conclusao = TGeraEtiquetaTesteira::CriarEtq(etiqueta, false);
        QVERIFY(terminou(conclusao));
        QCOMPARE(operador.mensagens.size(), 1);
        QCOMPARE(operador.mensagens.first(),
                 QStringLiteral("Ordem de Produção não informada!\nÉ necessário Informar!"));
        QVERIFY(!conclusao->retornoValidacaoTesteira());
        QCOMPARE(exibicoes.mostrado, 0);
    }

    void portRunsWaitForEachOtherSpoolRunsDoNot() {
        // The first port run holds the print lock while its message is on screen.
        Operador operador;
        QStatusBar barraSegunda;
        std::shared_ptr<TConclusaoGeracao> segunda, spool;
        bool spoolTerminou = false, segundaParada = false;
        QString statusSegunda;
        operador.aoVer = [&] {
            TEtiqueta segundaPedido = pedidoSemEfeitos();
            segundaPedido.usaSpoolImpressora = false;
            segundaPedido.BarraStatus = &barraSegunda;
            segunda = TGeraEtiquetaTesteira::CriarEtq(segundaPedido, false);
            spool = TGeraEtiquetaTesteira::CriarEtq(pedidoSemEfeitos(), false);
            spoolTerminou = terminou(spool);
            QTest::qWait(200);
            segundaParada = !segunda->FprocessoTerminado();
            statusSegunda = barraSegunda.currentMessage();
        };
        const auto primeira = TGeraEtiquetaTesteira::CriarEtq(pedidoComMensagem(false), false);
        QVERIFY(terminou(primeira));
        QVERIFY(spoolTerminou);
        QVERIFY(segundaParada);
        QCOMPARE(statusSegunda, QString()); // it had not begun
        QVERIFY(terminou(segunda));
        QCOMPARE(barraSegunda.currentMessage(), QStringLiteral("Etiquetas Impressas: 1 de 1"));
    }

    void aTerminationEndsTheRunBeforeTheNextLabel() {
        Operador operador;
        QProgressBar barraProgresso;
        TEtiqueta etiqueta = pedidoComMensagem(false);
        etiqueta.qtdEtiquetas = 3;
        etiqueta.BarraProgressao = &barraProgresso;
        std::shared_ptr<TConclusaoGeracao> conclusao;
        operador.aoVer = [&] { conclusao->solicitarTermino(); };
        conclusao = TGeraEtiquetaTesteira::CriarEtq(etiqueta, false);
        QVERIFY(terminou(conclusao));
        QCOMPARE(operador.mensagens.size(), 1);
        QCOMPARE(barraProgresso.value(), 1);
        QCOMPARE(barraProgresso.maximum(), 3);
        // The lock was released: another port run goes through.
        TEtiqueta outra = pedidoSemEfeitos();
        outra.usaSpoolImpressora = false;
        QVERIFY(terminou(TGeraEtiquetaTesteira::CriarEtq(outra, false)));
    }

    // Every label of a run is a box of its own: the first keeps the number the request brought,
    // the others get new ones; an exempt number is never replaced.
    void eachLabelOfARunIsItsOwnBox_data() {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QStringList>("gravados");
        QTest::addColumn<int>("sequenciaDepois");
        QTest::newRow("a number") << "123" << QStringList{"123", "00000041003", "00000042003"} << 42;
        QTest::newRow("no number") << "" << QStringList{"00000041003", "00000042003", "00000043003"} << 43;
        QTest::newRow("exempt") << "ISENTO" << QStringList{"ISENTO", "ISENTO", "ISENTO"} << 40;
        QTest::newRow("exempt, lower case") << "isento" << QStringList{"isento", "isento", "isento"} << 40;
    }
    void eachLabelOfARunIsItsOwnBox() {
        QFETCH(QString, numero);
        QFETCH(QStringList, gravados);
        QFETCH(int, sequenciaDepois);
        m_plant.setSequence(*m_banco, QStringLiteral("zolta_pcp.sq_numero_caixa"), 40);
        TEtiqueta etiqueta;
        etiqueta.usaSpoolImpressora = true;
        etiqueta.geraLoteEntrada = true;
        etiqueta.qtdEtiquetas = 3;
        etiqueta.numeroCaixa = numero;
        etiqueta.sequencialProduto = 1;
        etiqueta.idLinhaProducao = 3;
        etiqueta.pesoLiquido = 20;
        etiqueta.dataProducao = db::DateTime{46371};
        QVERIFY(terminou(TGeraEtiquetaTesteira::CriarEtq(etiqueta, false)));
        QStringList vistos;
        for (const auto& linha :
             m_banco
                 ->execute(QStringLiteral(
                     "select numero_caixa from zolta_pcp.lote_entrada order by id_lote_entrada"))
                 .rows)
            vistos << linha.at(0).asString();
        QCOMPARE(vistos, gravados);
        QCOMPARE(m_plant.sequenceValue(*m_banco, QStringLiteral("zolta_pcp.sq_numero_caixa")),
                 sequenciaDepois);
    }

    // The second label of a run cannot get its box key: that label is undone, the first label's box
    // (already printed) stays.
    void aFailedLabelLeavesTheEarlierBoxesOfItsRun() {
        if (m_plant.server()) {
            // The server's sequence is its own object: it is let give the first box's key and no more.
            PlantSeams seams(m_plant, *m_host, m_local);
            m_plant.setSequence(seams.owner(), QStringLiteral("zolta_pcp.sq_lote_entrada"), 500);
            seams.owner().execute(QStringLiteral("alter sequence zolta_pcp.sq_lote_entrada maxvalue 501"));
        } else {
            // The file's sequences are rows of a table: the first box's insert takes the row away.
            m_banco->execute(QStringLiteral(
                "create trigger sem_sequencia after insert on zolta_pcp__lote_entrada begin "
                "delete from db_sequence where lower(name) = 'zolta_pcp.sq_lote_entrada'; end"));
        }
        Operador operador;
        TEtiqueta etiqueta;
        etiqueta.usaSpoolImpressora = true;
        etiqueta.geraLoteEntrada = true;
        etiqueta.qtdEtiquetas = 2;
        etiqueta.numeroCaixa = QStringLiteral("ISENTO");
        etiqueta.sequencialProduto = 1;
        etiqueta.idLinhaProducao = 3;
        etiqueta.pesoLiquido = 20;
        etiqueta.dataProducao = db::DateTime{46371};
        const auto conclusao = TGeraEtiquetaTesteira::CriarEtq(etiqueta, false);
        QVERIFY(terminou(conclusao));
        QCOMPARE(operador.mensagens.size(), 1);
        QVERIFY2(operador.mensagens.first().contains(QStringLiteral("sq_lote_entrada")),
                 qPrintable(operador.mensagens.first()));
        QCOMPARE(m_banco->execute(QStringLiteral("select count(*) from zolta_pcp.lote_entrada"))
                     .rows[0][0]
                     .asInteger(),
                 1);
    }

    void anInternalLabelRequestMakesOneLabel() {
        QProgressBar barraProgresso;
        TEtiqueta etiqueta = pedidoSemEfeitos();
        etiqueta.qtdEtiquetas = 5;
        etiqueta.BarraProgressao = &barraProgresso;
        QVERIFY(terminou(TGeraEtiquetaTesteira::CriarEtq(etiqueta, true)));
        QCOMPARE(barraProgresso.maximum(), 1);
    }

private:
    DemoPlant m_plant;
    QString m_local; // the test's plant copy
    std::unique_ptr<db::TDatabase> m_host;
    db::TDatabase* m_banco = nullptr;
};

QTEST_MAIN(TestLabelGenerator)
#include "tst_label_generator.moc"
