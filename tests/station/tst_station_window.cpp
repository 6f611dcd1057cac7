// The station window under the offscreen platform, with a real demo plant and a reading thread fed
// by the test's equipment: its states, start and stop, the grid, the log and the failed turns.
#include "../common/pdf_pages.h"
#include "../module/modal_answer.h"
#include "common/conventions.h"
#include "dialogs/report_preview.h"
#include "module/exception_handler.h"
#include "station/error_codes.h"
#include "station/error_table_report.h"
#include "station/main_table_model.h"
#include "station_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <thread>

using namespace station;

namespace {

// Reads the colour from the palette and not from a rendered image, so the comparisons with
// corPodeIniciar, corEmExecucao and corDesabilitado need nothing painted.
QColor corDoPainel(const TF_ProducaoAutomatizada& janela) {
    return janela.pnInicio->palette().color(QPalette::Window);
}

// Empty parts are skipped so that an empty log gives an empty list and not a list holding one
// blank line; the size is then the number of messages, as long as none contains a line break.
QStringList linhasDoLog(const TF_ProducaoAutomatizada& janela) {
    return janela.mmMonitorar->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Texts of the log without their time stamps.
QStringList textosDoLog(const TF_ProducaoAutomatizada& janela) {
    QStringList textos;
    // The stamp has colons but no colon followed by a blank, so the first ": " ends it:
    // "05/03/2024 14:07:09:123: A 0" gives "A 0". A later ": " inside the message is kept, because
    // section() takes everything from the second part on.
    for (const QString& linha : linhasDoLog(janela))
        textos.append(linha.section(QStringLiteral(": "), 1));
    return textos;
}

// Hands the window a close event as the window system would (a spontaneous one).
struct AcessoAoFechamento : TF_ProducaoAutomatizada {
    // A protected member may only be named through the derived struct, but the resulting pointer
    // has the type of the class that declares closeEvent. It can therefore be applied to a plain
    // window without a cast, and the call stays virtual.
    static void fechar(TF_ProducaoAutomatizada& janela, QCloseEvent* evento) {
        (janela.*&AcessoAoFechamento::closeEvent)(evento);
    }
};

} // namespace

// The plant lives for the whole run, while each test that needs a window gets a new
// StationFixture. The tests compare exact record counts, such as two rows after two queued boxes,
// so a new fixture must not show records left by an earlier test.
class TestStationWindow : public QObject {
    Q_OBJECT

    DemoPlant m_plant;
    // Declared after m_plant, which it is built on, so it is also destroyed before it. It is null
    // between tests.
    std::unique_ptr<StationFixture> m_estacao;

    // For tests that can work with the plant's data as it is. A test that has to change rows
    // before the window loads them builds the fixture itself and calls its abrir() afterwards.
    TF_ProducaoAutomatizada& abrir() {
        m_estacao = std::make_unique<StationFixture>(m_plant);
        return m_estacao->abrir();
    }
    // Starts the station and waits until its thread runs.
    TThreadLeitura* iniciar(TF_ProducaoAutomatizada& janela) {
        // The click either leaves a thread in the window or refuses to start. In the second case
        // threadAtual() is null, the loop below is skipped and the caller gets the null pointer.
        janela.btnInicio->click();
        TThreadLeitura* thread = janela.threadAtual();
        QDeadlineTimer prazo(5000);
        // A thread that has already finished also ends the wait, otherwise a very short run would
        // use up the five seconds. qWait keeps the event loop turning, so the window goes on
        // working meanwhile.
        while (thread && !thread->isRunning() && !thread->isFinished() && !prazo.hasExpired())
            QTest::qWait(5);
        // QVERIFY cannot be used in a function that returns a value, since it leaves with a plain
        // return. qFatal ends the whole run instead.
        if (thread && !thread->isRunning() && !thread->isFinished())
            qFatal("the reading thread did not start");
        return thread;
    }
    // A failing QCOMPARE returns from this helper only: the test is recorded as failed, but the
    // caller goes on with its next line.
    void verificarParada(TF_ProducaoAutomatizada& janela) {
        QCOMPARE(janela.edtprogresso->text(), QStringLiteral("Parado"));
        QCOMPARE(janela.edtprogresso->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(janela.btnInicio->text(), QStringLiteral("Iniciar"));
        QCOMPARE(corDoPainel(janela), TF_ProducaoAutomatizada::corPodeIniciar());
        QVERIFY(janela.DBLookupComboBox1->isEnabled());
        QVERIFY(janela.cxDateEdit1->isEnabled());
        QVERIFY(!janela.emExecucao());
    }
    // Rows of the day's production records, newest first.
    db::ResultSet registros() {
        // The tests read the columns by position: 0 line, 1 pre-label, 2 string_plc, 3 message, 4
        // user. Changing the select list means changing every rows[n][m] that uses it. Row 0 is
        // the record with the highest key, so boxes come back in the reverse of the order they
        // were queued in.
        return m_estacao->host().execute(
            "select id_linha_producao, id_pre_etiqueta, string_plc, mensagem_erro, usuario_criacao "
            "from zolta_pcp.producao_automatica order by id_producao_automatica desc");
    }

private slots:
    void initTestCase() {
        qputenv("ClientName", "ESTACAO-TESTE"); // the workstation the demo peripherals are filed under
        shell::CarregarModulo();
    }
    // Qt Test calls this after each test, also when a failed check made it return early, so a
    // station left running does not reach the next test.
    void cleanup() { m_estacao.reset(); }
    void cleanupTestCase() { shell::LiberarModulo(); }

    void showsTheUsersLinesTheServerDateAndTheWorkstation() {
        TF_ProducaoAutomatizada& janela = abrir();
        QStringList linhas;
        for (int i = 0; i < janela.DBLookupComboBox1->count(); ++i)
            linhas.append(janela.DBLookupComboBox1->itemText(i));
        QCOMPARE(linhas,
                 (QStringList{"LINHA 01 - ESTEIRA COM CONTROLADOR (OPC)", "LINHA 02 - EMBALADORA COM LEITOR",
                              "LINHA 03 - ESTEIRA COM SERVIDOR TCP", "LINHA 04 - BALANÇA E LEITOR DE CÓDIGO",
                              "TODAS"}));
        QCOMPARE(janela.DBLookupComboBox1->currentIndex(), 0);
        QCOMPARE(janela.windowTitle(), QStringLiteral("Produção Automática - Asuan"));
        QCOMPARE(janela.cxDateEdit1->date(), common::fromDayCount(shell::DataHoraServidor().days).date());
        QCOMPARE(janela.edtestacao->text(), shell::NomeEstacao());
        QVERIFY(!janela.edtestacao->isEnabled());
        QCOMPARE(janela.edtprogresso->text(), QStringLiteral("Aguardando iniciar o processo..."));
        QCOMPARE(janela.edtprogresso->palette().color(QPalette::Text), QColor(Qt::black));
        QCOMPARE(corDoPainel(janela), TF_ProducaoAutomatizada::corPodeIniciar());
        QVERIFY(janela.pnInicio->isEnabled());
        QVERIFY(janela.isMaximized());
        QCOMPARE(janela.Q_Processo.recordCount(), 1);
        QCOMPARE(janela.Q_ValidaTodasLinhasAplipack.recordCount(), 1);
        QCOMPARE(janela.Q_ValidaTodasLinhasAplipack.fieldByName("ID_LINHA_PRODUCAO").asInteger(), 2);
        QCOMPARE(janela.Q_Parametros.fieldByName("hora_inicio_dia").asString(),
                 QStringLiteral("00:00")); // the test plant's
        QCOMPARE(janela.Q_ParametrosProducao.fieldByName("PORTA_IMPRESSORA_1").asString(),
                 QStringLiteral("/tmp/zolta_demo_impressora_1.prn"));

        // Choosing a line moves the line list; the company parameters stay as loaded at show.
        const auto parametrosAntes = janela.Q_Parametros.fieldByName("codigo_empresa").asInteger();
        m_estacao->host().execute(
            "update zolta_pcp.linha_producao set codigo_empresa = 2 where id_linha_producao = 4");
        janela.DBLookupComboBox1->setCurrentIndex(3);
        QCOMPARE(janela.Q_Empresa.fieldByName("ID_LINHA_PRODUCAO").asInteger(), 4);
        QCOMPARE(janela.Q_Parametros.fieldByName("codigo_empresa").asInteger(), parametrosAntes);
        janela.DBLookupComboBox1->setCurrentIndex(4);
        QCOMPARE(janela.Q_Empresa.fieldByName("DESCRICAO").asString(), QStringLiteral("TODAS"));
        QCOMPARE(janela.Q_Processo.recordCount(), 0);
        QVERIFY(janela.pnInicio->isEnabled());
    }

    void aUserWithoutLinesSeesOnlyTodasAndTheCaptionOfTheScaleMode() {
        m_estacao = std::make_unique<StationFixture>(m_plant);
        // Deleted before abrir(), because the window fills its line list when it is shown.
        m_estacao->host().execute("delete from zolta_pcp.usuario_linha_producao");
        TF_ProducaoAutomatizada& janela = m_estacao->abrir();
        QCOMPARE(janela.DBLookupComboBox1->count(), 1);
        QCOMPARE(janela.DBLookupComboBox1->currentText(), QStringLiteral("TODAS"));
        QCOMPARE(janela.windowTitle(), QStringLiteral("Produção Automática - Conexão Balança/Leitor Serial"));
        QCOMPARE(corDoPainel(janela), TF_ProducaoAutomatizada::corPodeIniciar());
    }

    void startsRunsAndStops() {
        TF_ProducaoAutomatizada& janela = abrir();
        janela.DBLookupComboBox1->setCurrentIndex(3); // scale and reader line
        TThreadLeitura* thread = iniciar(janela);
        QVERIFY(thread);
        QVERIFY(janela.emExecucao());
        QCOMPARE(janela.btnInicio->text(), QStringLiteral("Parar"));
        QCOMPARE(corDoPainel(janela), TF_ProducaoAutomatizada::corEmExecucao());
        QVERIFY(!janela.DBLookupComboBox1->isEnabled());
        QVERIFY(!janela.cxDateEdit1->isEnabled());
        QVERIFY(!janela.TimerThread->isActive());
        QCOMPARE(thread->utiliza_rendimento.isNull(), false);
        // The text arrives some time after the start, so it is polled. The QTRY macros run the
        // event loop between attempts, which a plain QCOMPARE does not.
        QTRY_COMPARE(janela.edtprogresso->text(), QStringLiteral("ERP Disponível - Aguardando..."));
        QCOMPARE(m_estacao->equipamento->configuracoes.load(), 1);

        // The title bar cannot close a running station.
        QCloseEvent fechamento;
        // Accepted beforehand, so that a refused event afterwards can only be the work of the
        // window's handler.
        fechamento.setAccepted(true);
        // The handler tells the title bar from a close() in code by the spontaneous flag, which a
        // test can set only through this Qt Test helper.
        // closingTheWindowWhileRunningEndsTheThreadAndFreesTheWindow shows that close() is let
        // through while running.
        QSpontaneKeyEvent::setSpontaneous(&fechamento);
        AcessoAoFechamento::fechar(janela, &fechamento);
        QVERIFY(!fechamento.isAccepted());
        QVERIFY(janela.isVisible());

        // The window frees the thread object after it ends, so a raw pointer would dangle. The
        // QPointer turns null at that moment and doubles as the signal that the thread is gone.
        QPointer<TThreadLeitura> vigia(thread);
        janela.btnInicio->click();
        // Checked without waiting: the window shows the stopped state within the click, before the
        // thread has necessarily ended.
        verificarParada(janela);
        QTRY_VERIFY(vigia.isNull()); // finished, its termination handler ran, then freed
        QVERIFY(!janela.threadAtual());
        // Compared a second time now that the thread is gone, because a status text it sent late
        // must not replace "Parado".
        QCOMPARE(janela.edtprogresso->text(), QStringLiteral("Parado"));
        QCOMPARE(m_estacao->equipamento->desconexoesDaThread.load(), 1);
        QCOMPARE(m_estacao->equipamento->fechamentos.load(), 1);
        // The equipment lives on the window's thread and is released there.
        QTRY_COMPARE(m_estacao->equipamento->destruidasNaThreadDaJanela.load(), 1);
        // Looked at after the wait above, when the release has happened; a zero read earlier would
        // prove nothing.
        QCOMPARE(m_estacao->equipamento->destruidasEmOutraThread.load(), 0);
    }

    void aRejectedBoxKeepsItsPreLabelUnlessItWasNotFound() {
        TF_ProducaoAutomatizada& janela = abrir();
        janela.DBLookupComboBox1->setCurrentIndex(3);
        // Both readings carry the same pre-label text and differ only in the message, so the
        // difference between the two records comes from the error code alone.
        m_estacao->equipamento->enfileirar({QString(), ERROR_0004, false, QStringLiteral("0000100001")});
        m_estacao->equipamento->enfileirar({QString(), ERROR_0005, false, QStringLiteral("0000100001")});
        iniciar(janela);
        QTRY_COMPARE(registros().rows.size(), size_t(2));
        const db::ResultSet linhas = registros();
        // Newest first: rows[1] is the box queued first, with ERROR_0004, and its pre-label is
        // null because that code means none was found. rows[0] keeps the pre-label, "0000100001"
        // stored as the number 100001.
        QCOMPARE(linhas.rows[1][3].asString(), ERROR_0004);
        QVERIFY(linhas.rows[1][1].isNull());
        QCOMPARE(linhas.rows[0][3].asString(), ERROR_0005);
        QCOMPARE(linhas.rows[0][1].asInteger(), 100001);
        janela.btnInicio->click();
    }

    void closingTheWindowWhileRunningEndsTheThreadAndFreesTheWindow() {
        TF_ProducaoAutomatizada& janela = abrir();
        // Without this attribute close() would only hide the window, and the wait for the null
        // pointer would time out.
        janela.setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TThreadLeitura> vigia(iniciar(janela));
        QVERIFY(janela.close());
        // Deletion on close is deferred to the event loop, hence the polling.
        QTRY_VERIFY(m_estacao->janela.isNull());
        // No waiting here: once the window is gone its thread must be gone too, since a thread
        // that outlived it would go on using a destroyed window.
        QVERIFY(vigia.isNull());
        QCOMPARE(m_estacao->equipamento->fechamentos.load(), 1);
    }

    void asuanModeRestartsEveryTwentyFiveMinutes() {
        TF_ProducaoAutomatizada& janela = abrir(); // the first line is the controller's
        TThreadLeitura* primeira = iniciar(janela);
        QVERIFY(janela.TimerThread->isActive());
        // 25 * 60 * 1000 is 1,500,000 milliseconds.
        QCOMPARE(janela.TimerThread->interval(), 25 * 60 * 1000);
        QPointer<TThreadLeitura> vigia(primeira);

        // The timer's handler is called directly, so the test does not wait for the interval. The
        // new thread must be in place when the call returns.
        janela.TimerThreadTimer();
        TThreadLeitura* segunda = janela.threadAtual();
        QVERIFY(segunda && segunda != primeira);
        // Waits until the first thread has ended and been freed. Only then do the next checks show
        // that its late end left the running state and the second thread alone.
        QTRY_VERIFY(vigia.isNull());
        // The first thread's end does not stop the second.
        QVERIFY(janela.emExecucao());
        QCOMPARE(janela.threadAtual(), segunda);
        QTRY_COMPARE(janela.edtprogresso->text(), QStringLiteral("ERP Disponível - Aguardando Retorno..."));
        janela.btnInicio->click();
        // A timer still active after the stop would start the station again by itself.
        QVERIFY(!janela.TimerThread->isActive());
    }

    void f10StartsAndStopsOnlyWhenThePanelIsEnabled() {
        TF_ProducaoAutomatizada& janela = abrir();
        // Without a workstation name the station may not start: AtualizaBotaoInicio then disables
        // the panel, and F10 has to respect that just as the button does.
        janela.edtestacao->clear();
        janela.AtualizaBotaoInicio();
        QCOMPARE(corDoPainel(janela), TF_ProducaoAutomatizada::corDesabilitado());
        // The key goes to the grid, and further down to the window itself, because the shortcut
        // has to work wherever the focus is.
        QTest::keyClick(janela.cxGrid1, Qt::Key_F10);
        QVERIFY(!janela.threadAtual());
        QVERIFY(!janela.emExecucao());

        janela.edtestacao->setText(shell::NomeEstacao());
        janela.AtualizaBotaoInicio();
        QTest::keyClick(janela.cxGrid1, Qt::Key_F10);
        QVERIFY(janela.emExecucao());
        // Taken between the two key presses; after the second one the window may already have let
        // go of the thread.
        QPointer<TThreadLeitura> vigia(janela.threadAtual());
        QTest::keyClick(&janela, Qt::Key_F10);
        QVERIFY(!janela.emExecucao());
        QTRY_VERIFY(vigia.isNull());
    }

    void startStopStartGivesFreshCopies() {
        TF_ProducaoAutomatizada& janela = abrir();
        janela.DBLookupComboBox1->setCurrentIndex(3);
        // Makes the first thread run its insert with real parameter values, which is what could
        // leak into the second thread's copy.
        m_estacao->equipamento->enfileirar({QString(), ERROR_0002});
        TThreadLeitura* primeira = iniciar(janela);
        QTRY_COMPARE(registros().rows.size(), size_t(1));
        QPointer<TThreadLeitura> vigia(primeira);
        janela.btnInicio->click();
        // The second start waits for the first thread to be freed, so what is checked next cannot
        // be the old object.
        QTRY_VERIFY(vigia.isNull());

        TThreadLeitura* segunda = iniciar(janela);
        QVERIFY(segunda->Q_Aux && segunda->Q_InsereProducao_Automatica && segunda->Q_BuscaOPAtiva);
        QCOMPARE(segunda->Q_InsereProducao_Automatica->sql(),
                 janela.modeloDaThread("Q_InsereProducao_Automatica").sql());
        // Nothing is queued for the second thread, so it has no reason to assign a parameter. An
        // assigned one would have come over from the first run or from a used model query.
        for (const auto& parametro : segunda->Q_InsereProducao_Automatica->params())
            QVERIFY2(!parametro.assigned(), qPrintable(parametro.name()));
        QCOMPARE(m_estacao->equipamento->configuracoes.load(), 2);
        janela.btnInicio->click();
    }

    // The host goes on using its own connection object on the session it handed over while the
    // reading thread records boxes: each of its statements takes its turn with the station's instead
    // of talking over them, so every one is answered and every box is recorded.
    void theHostsOwnStatementsTakeTheirTurnWithTheStations() {
        TF_ProducaoAutomatizada& janela = abrir();
        db::TDatabase& host = m_estacao->conexaoDoHost();
        // A server session answers one statement at a time: both connection objects on it take their
        // turns under one lock (the file's connection serializes its calls by itself).
        QCOMPARE(&host.mutex(), &shell::Data_Base().mutex());
        janela.DBLookupComboBox1->setCurrentIndex(1); // line 2, which prints no error labels
        constexpr qint64 kCaixas = 100;
        for (qint64 i = 0; i < kCaixas; ++i)
            m_estacao->equipamento->enfileirar({QString(), ERROR_0024});
        // Guarded because an error would end and free the thread while the loop below is still
        // asking for it.
        QPointer<TThreadLeitura> thread(iniciar(janela));
        qint64 gravadas = 0;
        QString falha;
        // The loop ends when all 100 boxes are counted, when a statement of the host throws, or
        // when the thread is freed or reports an error. The checks after it tell these cases
        // apart.
        while (gravadas < kCaixas && falha.isEmpty() && thread && !thread->vErroThread()) {
            try {
                gravadas = host.execute(QStringLiteral("select count(*) from zolta_pcp.producao_automatica "
                                                       "where mensagem_erro = :mensagem"),
                                        {{QStringLiteral("mensagem"), db::Value(ERROR_0024)}})
                               .rows.at(0)
                               .at(0)
                               .asInteger();
            } catch (const std::exception& erro) {
                // The exception is kept as text and reported after the loop, so the test fails
                // with the database's own message.
                falha = QString::fromUtf8(erro.what());
            }
            // This loop runs on the window's thread, so without this call nothing queued for the
            // window would be delivered. Unlike qWait it adds no pause, which keeps the host's
            // statements dense enough to meet the station's.
            QCoreApplication::processEvents();
        }
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        QCOMPARE(gravadas, kCaixas);
        QVERIFY(thread && !thread->vErroThread());
        janela.btnInicio->click();
    }

    void anAcquisitionErrorIsARejectedBoxOfTheWindowsLine() {
        TF_ProducaoAutomatizada& janela = abrir();
        janela.DBLookupComboBox1->setCurrentIndex(2); // line 3
        janela.cbMonitorar->click();
        m_estacao->equipamento->enfileirar({QString(), ERROR_0024});
        m_estacao->equipamento->enfileirar({QString(), ERROR_0025});
        iniciar(janela);
        QTRY_COMPARE(registros().rows.size(), size_t(2));
        const db::ResultSet linhas = registros();
        // An acquisition error has no pre-label to take a line from, so the record gets the line
        // selected in the window, here 3.
        QCOMPARE(linhas.rows[0][0].asInteger(), 3);
        QVERIFY(linhas.rows[0][1].isNull());
        QCOMPARE(linhas.rows[0][3].asString(), ERROR_0025);
        QCOMPARE(linhas.rows[1][3].asString(), ERROR_0024);
        QCOMPARE(linhas.rows[0][4].asString(), shell::UsuarioBanco());
        // The grid shows them in the general error colour once the thread refreshed it.
        QTRY_COMPARE(janela.cxGrid1DBTableView1->rowCount(), 2);
        QCOMPARE(janela.cxGrid1DBTableView1->index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
                 TMainTableModel::corErroGeral());
        // A rejected box is a normal result and the thread goes on reading, in contrast to the
        // failed turn of the next test.
        QVERIFY(!janela.threadAtual()->isFinished());
        janela.btnInicio->click();
    }

    void aFailedTurnEndsTheThreadAfterItsErrorRow() {
        TF_ProducaoAutomatizada& janela = abrir();
        janela.DBLookupComboBox1->setCurrentIndex(3);
        janela.cbMonitorar->click();
        // The third field set to true makes the turn itself fail with this text, where the other
        // readings deliver a rejected box.
        m_estacao->equipamento->enfileirar({QString(), QStringLiteral("disco cheio"), true});
        m_estacao->equipamento->enfileirar({QString(), ERROR_0002}); // never read
        QPointer<TThreadLeitura> vigia(iniciar(janela));
        // Nobody presses the button here: the thread ends on its own, and the window must still
        // arrive at the same state as after a stop.
        QTRY_VERIFY(vigia.isNull());
        verificarParada(janela);
        // Two readings were queued and one was handed out, so no further turn began after the
        // failure.
        QCOMPARE(m_estacao->equipamento->leiturasEntregues.load(), 1);
        const db::ResultSet linhas = registros();
        QCOMPARE(linhas.rows.size(), size_t(1));
        QCOMPARE(linhas.rows[0][0].asInteger(), 4); // no pre-label found yet: the window's line
        // The row is written but its message stays empty; the text of the failure is found in the
        // log only.
        QCOMPARE(linhas.rows[0][3].asString(), QString());
        const QStringList log = textosDoLog(janela);
        // The failure's text follows the closing quote directly, without a blank, and contains()
        // compares whole entries.
        QVERIFY2(log.contains(QStringLiteral("ERRO: \"except on E : Exception do\"disco cheio")),
                 qPrintable(log.join('\n')));
        // The release of the queries must run on the failure path too, and only once.
        QCOMPARE(log.count(QStringLiteral("Finally do execute \"LiberaQuerys\"")), 1);
        QCOMPARE(m_estacao->equipamento->fechamentos.load(), 1);
    }

    void aDatabaseThatFailsUnderTheThreadStopsTheStation() {
        TF_ProducaoAutomatizada& janela = abrir();
        janela.DBLookupComboBox1->setCurrentIndex(3);
        janela.cbMonitorar->click();
        QPointer<TThreadLeitura> vigia(iniciar(janela));
        // The table the turn writes to goes away while the thread waits for equipment.
        m_estacao->dono().execute(
            "alter table zolta_pcp.producao_automatica rename to producao_automatica_fora");
        // Queued after the table was renamed, so the turn is certain to meet the missing table
        // when it writes its record.
        m_estacao->equipamento->enfileirar({QString(), ERROR_0002});
        QTRY_VERIFY(vigia.isNull());
        verificarParada(janela);
        const QStringList log = textosDoLog(janela);
        QCOMPARE(log.filter(QStringLiteral("ERRO: \"except on E : Exception do\"")).size(), 1);
        QVERIFY2(log.filter(QStringLiteral("producao_automatica")).size() >= 2, qPrintable(log.join('\n')));
    }

    void stopWhileWaitingEndsPromptlyWithTheClosingStepsOnce() {
        TF_ProducaoAutomatizada& janela = abrir();
        janela.DBLookupComboBox1->setCurrentIndex(3);
        janela.cbMonitorar->click();
        QPointer<TThreadLeitura> vigia(iniciar(janela));
        // Stopping before this text appears would hit the thread while it is still starting, not
        // while it waits for equipment, which is the case meant here.
        QTRY_COMPARE(janela.edtprogresso->text(), QStringLiteral("ERP Disponível - Aguardando..."));
        janela.btnInicio->click();
        QCOMPARE(janela.edtprogresso->text(), QStringLiteral("Parado"));
        QTRY_VERIFY(vigia.isNull());
        const QStringList log = textosDoLog(janela);
        // Both the stop in the window and the end of the thread lead to the closing steps, so each
        // is counted. count() matches whole entries, where filter() would also match parts of
        // them.
        QCOMPARE(log.count(QStringLiteral("Finalizando Processo")), 1);
        QCOMPARE(log.count(QStringLiteral("Finally do execute \"LiberaQuerys\"")), 1);
        QCOMPARE(log.count(QStringLiteral("Finally do execute \"Terminate\"")), 1);
        QCOMPARE(m_estacao->equipamento->fechamentos.load(), 1);
    }

    void aRefusedEquipmentSetUpLeavesTheWindowStopped() {
        TF_ProducaoAutomatizada& janela = abrir();
        // Has to be set before the click: the set-up is done within it, which is why the checks
        // below need no waiting.
        m_estacao->equipamento->configurarAceita = false;
        janela.btnInicio->click();
        QVERIFY(!janela.threadAtual());
        QVERIFY(!janela.emExecucao());
        // The initial text stays and does not turn to "Parado", because a refused start is not a
        // stopped run.
        QCOMPARE(janela.edtprogresso->text(), QStringLiteral("Aguardando iniciar o processo..."));
        // A thread object created for the refused start must not stay behind as a child of the
        // window.
        QVERIFY(janela.findChildren<TThreadLeitura*>().isEmpty());
    }

    void aNullErrorLabelSettingRefusesTheStartWithTheConversionError() {
        m_estacao = std::make_unique<StationFixture>(m_plant);
        // Written before the window opens, so that the line data it loads already holds the null.
        m_estacao->host().execute("update zolta_pcp.linha_producao set imprime_etiqueta_erro = null");
        TF_ProducaoAutomatizada& janela = m_estacao->abrir();
        QString mostrado;
        // The error leaves the button's handler as an exception and ends up in the application's
        // exception handler. The test takes that place to read the message.
        shell::setApplicationExceptionHandler(
            [&](QObject*, const QString& mensagem) { mostrado = mensagem; });
        janela.btnInicio->click();
        // The handler holds a reference to the local mostrado, so it must be removed before this
        // function returns.
        shell::clearApplicationExceptionHandler();
        QVERIFY2(mostrado.contains(QStringLiteral("imprime_etiqueta_erro")), qPrintable(mostrado));
        QVERIFY(!janela.threadAtual());
        QVERIFY(!janela.emExecucao());
        // The setting is read before the equipment is set up, so a refused start leaves no device
        // configured.
        QCOMPARE(m_estacao->equipamento->configuracoes.load(), 0);
    }

    void theLogStoresNothingUncheckedAndKeepsEachThreadsOrder() {
        TF_ProducaoAutomatizada& janela = abrir();
        janela.Monitoragem(QStringLiteral("antes"));
        // Delivers anything Monitoragem might have queued; without it the log would look empty
        // even if the message were on its way.
        QCoreApplication::processEvents();
        QVERIFY(janela.mmMonitorar->toPlainText().isEmpty());
        QVERIFY(!janela.pnlLog->isVisible());

        janela.cbMonitorar->click();
        QVERIFY(janela.pnlLog->isVisible());
        QVERIFY(janela.mmMonitorar->toPlainText().isEmpty());
        const int porThread = 300;
        std::thread a([&] {
            for (int i = 0; i < porThread; ++i)
                janela.Monitoragem(QStringLiteral("A %1").arg(i));
        });
        std::thread b([&] {
            for (int i = 0; i < porThread; ++i)
                janela.Monitoragem(QStringLiteral("B %1").arg(i));
        });
        // The window's thread blocks here, so Monitoragem must hand its line over without waiting
        // for the window; a waiting call would leave both sides blocked for good.
        a.join();
        b.join();
        // The lines reach the text box only when the event loop runs again, 300 from each thread,
        // 600 in all.
        QTRY_COMPARE(linhasDoLog(janela).size(), 2 * porThread);
        const QStringList textos = textosDoLog(janela);
        // Lines of A and B may interleave in any way. Filtering by prefix leaves one thread's
        // lines, which have to be complete and in the order they were sent.
        QCOMPARE(textos.filter(QRegularExpression("^A ")), [&] {
            QStringList l;
            for (int i = 0; i < porThread; ++i)
                l << QStringLiteral("A %1").arg(i);
            return l;
        }());
        QCOMPARE(textos.filter(QRegularExpression("^B ")), [&] {
            QStringList l;
            for (int i = 0; i < porThread; ++i)
                l << QStringLiteral("B %1").arg(i);
            return l;
        }());
        // Searching for ": A 0" finds only the first message, as no other number begins with a
        // zero. value(0) gives an empty string when nothing is found, so the check fails cleanly
        // and does not read past the list.
        QVERIFY(QRegularExpression(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d:\d{3}: A 0$)")
                    .match(linhasDoLog(janela).filter(": A 0").value(0))
                    .hasMatch());

        janela.cbMonitorar->click();
        QVERIFY(!janela.pnlLog->isVisible());
        janela.cbMonitorar->click();
        QVERIFY(janela.mmMonitorar->toPlainText().isEmpty()); // checking again starts an empty log
    }

    void theErrorTableListsItsCodesInOrder() {
        TF_ProducaoAutomatizada& janela = abrir();
        janela.Q_ListError.open();
        QStringList codigos;
        QMap<QString, QStringList> linhas;
        // Codes are collected in cursor order for the order check, and the texts are filed by code
        // so the checks below do not depend on position.
        for (janela.Q_ListError.first(); !janela.Q_ListError.eof(); janela.Q_ListError.next()) {
            const QString codigo = janela.Q_ListError.fieldByName("CODIGO").asString();
            codigos.append(codigo);
            linhas[codigo] = {janela.Q_ListError.fieldByName("DESCRICAO").asString(),
                              janela.Q_ListError.fieldByName("LABEL1").asString(),
                              janela.Q_ListError.fieldByName("LABEL2").asString()};
        }
        QStringList esperados;
        // The number is padded to four digits: 1 gives ERROR_0001 and 22 gives ERROR_0022. With
        // the eight codes 9992 to 9999 this makes the 30 rows the report test expects.
        for (int i = 1; i <= 22; ++i)
            esperados.append(QStringLiteral("ERROR_%1").arg(i, 4, 10, QLatin1Char('0')));
        for (int i = 9992; i <= 9999; ++i)
            esperados.append(QStringLiteral("ERROR_%1").arg(i));
        QCOMPARE(codigos, esperados);
        const QString balanca = QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g");
        QCOMPARE(linhas["ERROR_0001"], (QStringList{"Não leitura de pré-etiqueta na balança",
                                                    "CB1_Balanza = 0000000000000000000000 Peso = 12345g",
                                                    "0000000000000000000000%12345g"}));
        QCOMPARE(linhas["ERROR_0002"].mid(1),
                 (QStringList{"CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 00000g",
                              "CCCCCCCCCSSSSSSSSSSTPP%00000g"}));
        QCOMPARE(linhas["ERROR_0003"], (QStringList{"Peso fora do range ou diferente com o primário", balanca,
                                                    "CCCCCCCCCSSSSSSSSSSTPP%12345g"}));
        QCOMPARE(linhas["ERROR_0006"].mid(1), (QStringList{balanca, "CCCCCCCCCSSSSSSSSSSTPP"}));
        // The description of this row is the message constant itself, so the two must be changed
        // together.
        QCOMPARE(linhas["ERROR_0010"], (QStringList{ERROR_0010, balanca, "CCCCCCCCCSSSSSSSSSST00%12345g"}));
        QCOMPARE(linhas["ERROR_0011"], (QStringList{"Quantidade de peças abaixo do permitido", "", ""}));
        QCOMPARE(linhas["ERROR_0020"][0], QStringLiteral("Caixa selecionada para Coleta de Amostra."));
        QCOMPARE(linhas["ERROR_0021"][0],
                 QStringLiteral("O.P já atingiu a quantidade de peso programada para este produto."));
        QCOMPARE(linhas["ERROR_0022"][0], QStringLiteral("Falta pesar o restante da O.P"));
        QCOMPARE(linhas["ERROR_9998"][0],
                 QStringLiteral("Tag referente a confirmação de leitura divergente ou não parametrizada"));
        QCOMPARE(linhas["ERROR_9999"], (QStringList{"Erro geral", "", ""}));

        // The messages the station raises are the full texts, including those the table leaves out.
        QCOMPARE(mensagensDeErro().size(), 35);
        QVERIFY(mensagensDeErro().contains(
            QStringLiteral("ERROR_0026: Falha comunicaçõa balança (ERRO3) Torfresma")));
        QCOMPARE(ERROR_0017,
                 QStringLiteral("ERROR_0017: Quantidade de peça informada ultrapassou a quantidade restante "
                                "possível em relação a matéria prima que entrou na produção!"));
    }

    void theErrorTableReportHasARowPerCodeAndPrints() {
        TF_ProducaoAutomatizada& janela = abrir();
        janela.Q_ListError.open();
        const report::Definition definicao = relatorioTabelaErros(janela.Q_ListError, QImage());
        QCOMPARE(definicao.title, QStringLiteral("Tabela de Erros do PLC / ERP"));
        QCOMPARE(definicao.columns.size(), 2);
        QCOMPARE(definicao.columns[0].title, QStringLiteral("Código DataMatrix"));
        QCOMPARE(definicao.columns[1].title, QStringLiteral("Descrição do Erro"));
        QCOMPARE(definicao.pageSize.id(), QPageSize::Letter);
        QCOMPARE(definicao.rows.size(), 30);
        // The first column joins the code and its two labels with line breaks. For codes without
        // labels, such as ERROR_9999 below, nothing is added, not even an empty line.
        QCOMPARE(definicao.rows[0], (QStringList{"ERROR_0001\nCB1_Balanza = 0000000000000000000000 Peso = "
                                                 "12345g\n0000000000000000000000%12345g",
                                                 "Não leitura de pré-etiqueta na balança"}));
        QCOMPARE(definicao.rows[29], (QStringList{"ERROR_9999", "Erro geral"}));

        const QString arquivo =
            QDir(qEnvironmentVariable("STATION_TEST_TMP", QDir::tempPath())).filePath("erros.pdf");
        // The directory named by the environment variable may not exist yet; mkpath also succeeds
        // when it does.
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        const report::PagedReport relatorio(definicao);
        QVERIFY(relatorio.writePdf(arquivo));
        QPrinter impressora(QPrinter::HighResolution);
        // The printer has to be set up before pages are counted, because the count depends on its
        // page size and margins.
        relatorio.setUpPrinter(impressora);
        QVERIFY(relatorio.pageCount(impressora) >= 1);
        // The file and the printer must split the rows into the same pages, so the count read back
        // from the PDF is compared with the count for the printer.
        QCOMPARE(pdfPageCount(arquivo), relatorio.pageCount(impressora));
    }

    void theErrorTableButtonShowsThePreviewAndFreesIt() {
        TF_ProducaoAutomatizada& janela = abrir();
        QString titulo;
        int paginas = 0;
        {
            // Has to exist before the click, which does not return until the preview is closed.
            // The callback runs inside that modal loop.
            ModalAnswer resposta([&](QWidget* modal) {
                titulo = modal->windowTitle();
                if (auto* preview = qobject_cast<dialogs::TF_Preview*>(modal)) {
                    // The pages are counted only after the preview has set this flag. A timeout
                    // here returns from the callback only, leaving paginas at 0 for the check
                    // below.
                    QTRY_VERIFY(preview->Executed);
                    paginas = preview->findChild<QPrintPreviewWidget*>()->pageCount();
                    // Ends the modal loop and so lets the click return.
                    preview->close();
                }
            });
            janela.btnTabelaErros->click();
        }
        QCOMPARE(titulo, QStringLiteral("Visualização"));
        QVERIFY(paginas >= 1);
        QVERIFY(janela.findChildren<dialogs::TF_Preview*>().isEmpty());
    }

    // The colour follows from the number after "ERROR_": 5 gives yellow, any other valid code here
    // salmon. A message without a usable code gives an invalid QColor, meaning the cell keeps its
    // normal background.
    void gridColours_data() {
        QTest::addColumn<QVariant>("mensagem");
        QTest::addColumn<QColor>("cor");
        const QColor salmao = TMainTableModel::corErroGeral();
        const QColor amarelo = TMainTableModel::corCaixaUtilizada();
        QTest::newRow("box already used") << QVariant(ERROR_0005) << amarelo;
        QTest::newRow("pieces above") << QVariant(ERROR_0012) << salmao;
        QTest::newRow("general") << QVariant(ERROR_9999) << salmao;
        QTest::newRow("first code") << QVariant(ERROR_0001) << salmao;
        // Text after the code does not matter, so a message with the reader's text attached is
        // coloured like the plain one.
        QTest::newRow("reader text after the code") << QVariant(ERROR_0019 + ": 12345") << salmao;
        QTest::newRow("leading blanks") << QVariant(QStringLiteral("   ERROR_0005: x")) << amarelo;
        QTest::newRow("ERRO without ERROR")
            << QVariant(QStringLiteral("ERRO: falha de comunicação")) << QColor();
        QTest::newRow("accepted box") << QVariant(QStringLiteral("Gerado Lote Entrada")) << QColor();
        // The four characters must form a decimal number: "00A5" is not read as 5, and the next
        // row shows that zero does not count as a code either.
        QTest::newRow("code not a number") << QVariant(QStringLiteral("ERROR_00A5: x")) << QColor();
        QTest::newRow("code zero") << QVariant(QStringLiteral("ERROR_0000: x")) << QColor();
        QTest::newRow("null") << QVariant() << QColor();
    }
    void gridColours() {
        QFETCH(QVariant, mensagem);
        QFETCH(QColor, cor);
        // The null row travels as an invalid QVariant. Converting it with toString() would give an
        // empty message, a different case from a null field.
        const db::Value valor = mensagem.isValid() ? db::Value(mensagem.toString()) : db::Value();
        QCOMPARE(TMainTableModel::corDaMensagem(valor), cor);
    }

    void refreshShowsTheDayOfTheLineOrOfAllLines() {
        m_estacao = std::make_unique<StationFixture>(m_plant);
        auto& host = m_estacao->host();
        // Pre-labels of product 2 and of a product that does not exist; a stock entry.
        host.execute("insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, sequencial_produto, peso_liquido) "
                     "values (900001, 2, 17.5)");
        host.execute("insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, sequencial_produto) "
                     "values (900002, 999)");
        host.execute(
            "insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, "
            "peso, tara_total, quantidade, id_tabela_pcp) values (7001, '00070010', 2, 18.3, 0.8, 12, "
            "777)");
        // key, line, pre-label, stock entry, order, origin, creation; message
        const std::pair<const char*, QString> registros[] = {
            // shown for line 1: a pre-label with its product, without and with a stock entry; a
            // pre-label that does not exist (its stock entry is not shown), at the day's last second
            {"1, 1, 100001, null, null, 1, sysdate", ERROR_0005},
            {"5, 1, 900001, 7001, 555, 1, trunc(sysdate)", QStringLiteral("Gerado Lote Entrada")},
            {"9, 1, 999999, 7001, 556, 1, trunc(sysdate) + 86399 / 86400", ERROR_0004},
            // of line 2, and of no line: shown for all lines only
            {"2, 2, null, null, null, 1, sysdate", ERROR_0012},
            {"4, null, null, null, null, 1, sysdate", QStringLiteral("Gerado Lote Entrada")},
            // never shown: not written by the station, or its pre-label's product does not exist
            {"6, 1, 900001, null, null, 0, sysdate", ERROR_0001},
            {"7, 1, 900001, null, null, null, sysdate", ERROR_0001},
            {"8, 1, 900002, null, null, 1, sysdate", ERROR_0001},
            // of yesterday (its last second) and of tomorrow
            {"3, 1, null, null, null, 1, sysdate - 1", ERROR_0001},
            {"10, 1, null, null, null, 1, trunc(sysdate) - 1 / 86400", ERROR_0001},
            {"11, 1, null, null, null, 1, trunc(sysdate) + 1", ERROR_0001},
        };
        // The values go into the statement as text because they contain expressions such as
        // trunc(sysdate) - 1 / 86400, which could not be bound; only the message is a parameter.
        for (const auto& [valores, mensagem] : registros)
            host.execute(
                QStringLiteral("insert into zolta_pcp.producao_automatica (id_producao_automatica, "
                               "id_linha_producao, id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, "
                               "origem_automatica, data_criacao, mensagem_erro) values (%1, :mensagem)")
                    .arg(QLatin1String(valores)),
                {{QStringLiteral("mensagem"), mensagem}});
        TF_ProducaoAutomatizada& janela = m_estacao->abrir();
        auto* grade = janela.cxGrid1DBTableView1;
        // The key identifies a row independently of its displayed texts, which are mostly empty
        // for some of these records.
        const auto chaves = [&] {
            QList<qint64> lista;
            for (int i = 0; i < grade->rowCount(); ++i)
                lista.append(grade->valor(i, "id_producao_automatica").asInteger());
            return lista;
        };
        // Starts at column 1, so entry n of the list is grid column n + 1: caixa[3] is the gross
        // weight in column 4, and the message in column 10 is entry 9.
        const auto textos = [&](int linha) {
            QStringList lista;
            for (int coluna = 1; coluna < grade->columnCount(); ++coluna)
                lista.append(grade->index(linha, coluna).data().toString());
            return lista;
        };
        QCOMPARE(chaves(), (QList<qint64>{9, 5, 1})); // line 1 selected at show
        // Serial, product, description, gross, tare, net, pieces, order, box number, message, pending
        // label.
        const QStringList caixa = textos(1);
        QCOMPARE(caixa[0], QStringLiteral("900001"));
        // The pre-label refers to the product by its key 2; the grid shows the product's code,
        // 1002.
        QCOMPARE(caixa[1], QStringLiteral("1002"));
        QVERIFY(!caixa[2].isEmpty());
        // Gross is the stock entry's net weight plus its tare, 18.3 + 0.8 = 19.1. The pre-label's
        // own 17.5 is not used once there is a stock entry.
        QCOMPARE(grade->valor(1, "peso").asFloat(), 19.1);
        QCOMPARE(grade->valor(1, "tara").asFloat(), 0.8);
        QCOMPARE(grade->valor(1, "peso_liquido").asFloat(), 18.3);
        QCOMPARE(caixa.mid(3, 3), QStringList({common::formatNumber(",0.000;-,0.000", 19.1),
                                               common::formatNumber(",0.000;-,0.000", 0.8),
                                               common::formatNumber(",0.000;-,0.000", 18.3)}));
        // Pieces, order and box number come from the stock entry: order 777 is shown although the
        // record itself says 555.
        QCOMPARE(caixa.mid(6, 3), (QStringList{"12", "777", "00070010"}));
        // Record 9 points to the same stock entry, but its pre-label does not exist, so product
        // and weights stay empty. The order falls back to the record's own 556, and the serial is
        // still shown.
        QCOMPARE(textos(0), (QStringList{"999999", "", "", "", "", "", "", "556", "", ERROR_0004, ""}));
        QCOMPARE(textos(2)[1], QStringLiteral("1001"));
        QCOMPARE(grade->index(2, 0).data(Qt::BackgroundRole).value<QColor>(),
                 TMainTableModel::corCaixaUtilizada());

        janela.DBLookupComboBox1->setCurrentIndex(4); // TODAS
        janela.btnatualizarClick();
        QCOMPARE(chaves(), (QList<qint64>{9, 5, 4, 2, 1}));
        // Row 2 is record 4, an accepted box, which has no background at all. Row 3 is record 2
        // with ERROR_0012, coloured in the message column as well.
        QVERIFY(!grade->index(2, 3).data(Qt::BackgroundRole).isValid());
        QCOMPARE(grade->index(3, 10).data(Qt::BackgroundRole).value<QColor>(),
                 TMainTableModel::corErroGeral());
        QCOMPARE(grade->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Peso Bruto"));
        QCOMPARE(grade->headerData(10, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Mensagem"));

        janela.DBLookupComboBox1->setCurrentIndex(0);
        janela.cxDateEdit1->setDate(janela.cxDateEdit1->date().addDays(-1));
        janela.btnatualizarClick();
        // Record 10 lies one second before today's midnight and still belongs to yesterday. Record
        // 11, at tomorrow's midnight, was not shown for today, so a day includes its start and
        // excludes its end.
        QCOMPARE(chaves(), (QList<qint64>{10, 3}));
    }

    void theGridLoadsTwentyEightRowsAtATime() {
        m_estacao = std::make_unique<StationFixture>(m_plant);
        // Today 60 records of line 1 and 24 of line 2, with keys among those of 60 of yesterday.
        m_estacao->host().execute(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 60)\n"
            "insert into zolta_pcp.producao_automatica (id_producao_automatica, id_linha_producao,\n"
            "       data_criacao, mensagem_erro)\n"
            "select 3 * i, 1, sysdate, 'x' from n\n"
            "union all select 3 * i + 1, 2, sysdate, 'x' from n where i <= 24\n"
            "union all select 3 * i + 2, 1, sysdate - 1, 'x' from n");
        TF_ProducaoAutomatizada& janela = m_estacao->abrir();
        auto* grade = janela.cxGrid1DBTableView1;
        // The keys the grid shows after each load as the user scrolls down to the end of the day.
        const auto rolarAteOFim = [&] {
            // Begins with the rows loaded when the window was shown or refreshed, then does what a
            // view does at the end of its scroll range, noting the row count after each load.
            QList<int> cargas{grade->rowCount()};
            while (grade->canFetchMore({})) {
                grade->fetchMore({});
                cargas.append(grade->rowCount());
            }
            QList<qint64> lista;
            for (int i = 0; i < grade->rowCount(); ++i)
                lista.append(grade->valor(i, "id_producao_automatica").asInteger());
            return std::pair{cargas, lista};
        };
        QList<qint64> daLinha, deTodas;
        for (int i = 60; i >= 1; --i) {
            daLinha.append(3 * i);
            if (i <= 24)
                deTodas.append(3 * i + 1);
            deTodas.append(3 * i);
        }

        // 28 and 28 are full loads and the last brings the remaining 4. Each key appears once, so
        // no row is skipped or repeated where two loads meet.
        QCOMPARE(rolarAteOFim(), std::pair(QList<int>{28, 56, 60}, daLinha));
        // Every line: three whole loads, and nothing more to load.
        janela.DBLookupComboBox1->setCurrentIndex(4);
        janela.btnatualizarClick();
        // 84 is exactly three times 28. The last load is full and yet there must be nothing more
        // to fetch; a fourth, empty load would add a second 84 to the list.
        QCOMPARE(rolarAteOFim(), std::pair(QList<int>{28, 56, 84}, deTodas));

        // A refresh shows the newest rows again, a record made meanwhile first.
        m_estacao->host().execute(
            "insert into zolta_pcp.producao_automatica (id_producao_automatica, "
            "id_linha_producao, data_criacao, mensagem_erro) values (500, 1, sysdate, 'x')");
        janela.btnatualizarClick();
        QCOMPARE(grade->rowCount(), 28);
        QCOMPARE(grade->valor(0, "id_producao_automatica").asInteger(), 500);
        // The new record 500 pushes the others down by one, so the last of the 28 rows is now
        // entry 26 of the earlier order.
        QCOMPARE(grade->valor(27, "id_producao_automatica").asInteger(), deTodas[26]);
        QVERIFY(grade->canFetchMore({}));
    }

    void aLoadThatFailsIsReportedAndTheGridLoadsNoMoreUntilARefresh() {
        m_estacao = std::make_unique<StationFixture>(m_plant);
        auto& host = m_estacao->host();
        // 30 records, so the first load leaves two to fetch and canFetchMore is true when the
        // table disappears.
        host.execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < 30)\n"
                     "insert into zolta_pcp.producao_automatica (id_producao_automatica, id_linha_producao,\n"
                     "       data_criacao, mensagem_erro)\n"
                     "select i, 1, sysdate, 'x' from n");
        TF_ProducaoAutomatizada& janela = m_estacao->abrir();
        auto* grade = janela.cxGrid1DBTableView1;
        QVERIFY(grade->canFetchMore({}));
        QString mostrado;
        {
            // The records' table is gone when the view asks for more. (A table renamed stays in its
            // schema on the server; the file has no schemas, its names carry them.)
            db::TDatabase& dono = m_estacao->dono();
            dono.execute("alter table zolta_pcp.producao_automatica rename to producao_automatica_fora");
            // Gives the table its name back at the end of this block, whatever way it is left, so
            // that the refresh further down finds it again.
            const auto devolver = qScopeGuard([&] {
                dono.execute(m_plant.server() ? "alter table zolta_pcp.producao_automatica_fora "
                                                "rename to producao_automatica"
                                              : "alter table producao_automatica_fora "
                                                "rename to zolta_pcp__producao_automatica");
            });
            shell::setApplicationExceptionHandler(
                [&](QObject*, const QString& mensagem) { mostrado = mensagem; });
            grade->fetchMore({});
            shell::clearApplicationExceptionHandler();
        }
        QVERIFY2(mostrado.contains(QStringLiteral("producao_automatica")), qPrintable(mostrado));
        QCOMPARE(grade->rowCount(), 28);
        // If the model still offered more rows, the view would ask again on each scroll and report
        // the same error every time. The 28 rows already loaded stay visible.
        QVERIFY(!grade->canFetchMore({}));

        janela.btnatualizarClick();
        QCOMPARE(grade->rowCount(), 28);
        QVERIFY(grade->canFetchMore({}));
    }

    void equipmentEventsFillTheirSlots() {
        TF_ProducaoAutomatizada& janela = abrir();
        // The control character, the blanks and the line end around the weight are removed before
        // it is stored.
        janela.DataPacketBalancaPacket(QStringLiteral("\x02  12345 kg\r\n"));
        QCOMPARE(janela.retornos->vRetornoComPortBalanca.ler(), QStringLiteral("12345 kg"));
        janela.DataPacketLeitorPacket(QStringLiteral(" 0000010010000000001 "));
        janela.DataPacketLeitorPacket(QStringLiteral("0000010010000000002\r"));
        // The scale and reader slots hold one value: the second reading has replaced the first,
        // which was never taken.
        QCOMPARE(janela.retornos->vRetornoComPortLeitor.ler(), QStringLiteral("0000010010000000002"));
        // Messages of a packing machine or of line equipment queue up in order.
        janela.ssServerAutomatizacaoClientRead(QStringLiteral("ERRO1 €ç"));
        janela.ssServerAutomatizacaoClientRead(QStringLiteral(" 0000010010000100001R1012%12340g "));
        QCOMPARE(janela.retornos->vRetornossServerAutomatizacao.retirar(), QStringLiteral("ERRO1 €ç"));
        // Messages on the server side keep their surrounding blanks, while those of the client
        // side below are trimmed and lose the leading control character.
        QCOMPARE(janela.retornos->vRetornossServerAutomatizacao.retirar(),
                 QStringLiteral(" 0000010010000100001R1012%12340g "));
        // An empty queue answers with no value instead of waiting or returning an empty text.
        QVERIFY(!janela.retornos->vRetornossServerAutomatizacao.retirar());
        // The blank after \x02 also ends the escape: written together with the digits that follow,
        // they would be read as part of one hexadecimal number.
        janela.ssClientAutomatizacaoRead(QStringLiteral("\x02 01A100001 001001009 11.51 "));
        QCOMPARE(janela.retornos->vRetornossClientAutomatizacao.retirar(),
                 QStringLiteral("01A100001 001001009 11.51"));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included below it;
// the test slots are found through it.
QTEST_MAIN(TestStationWindow)
#include "tst_station_window.moc"
