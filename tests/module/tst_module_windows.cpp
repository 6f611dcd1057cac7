// The module-wide windows under the offscreen platform: the error window with the database's
// wording, the standard message window, the single-record base window, and the module's languages.
#include "db/query.h"
#include "demo_plant.h"
#include "modal_answer.h"
#include "module/base_forms.h"
#include "module/data_module.h"
#include "module/database_services.h"
#include "module/error_window.h"
#include "module/message_window.h"
#include "module/module_library.h"
#include "module/translation.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

using namespace shell;

// One module set-up and one host connection serve all the tests, which run in the order they are
// declared. What a test changes in the shared module, such as closing Data_Base(), must be put
// back before it ends, or the tests after it start from a different state.
class TestModuleWindows : public QObject {
    Q_OBJECT

    DemoPlant m_plant;
    std::unique_ptr<db::TDatabase> m_host;

private slots:
    // The module is set up before Data_Base() is used. The host opens the connection and the
    // module is attached to that same handle, so rows the host writes are visible to the module at
    // once.
    void initTestCase() {
        CarregarModulo();
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        m_host->open(m_plant.freshCopy());
        Data_Base().attachHandle(m_host->hostConnection());
    }
    // The reverse of the set-up: the module lets go of the handle before the host closes the
    // connection behind it.
    void cleanupTestCase() {
        LiberarModulo();
        m_host.reset();
    }

    // Stores a wording for a piece of the engine's text, provokes a real failure containing that
    // piece, and passes the failure to the error window. The window must show the stored wording
    // while keeping the engine's text unchanged in sMensagemTecnica.
    void errorWindowShowsTheDatabaseWording() {
        // Each engine words the failure its own way: the file by its text, the server by its code.
        const QString pattern =
            m_plant.server() ? QStringLiteral("SQLSTATE 42703") : QStringLiteral("no such column");
        m_host->execute(
            "insert into zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo) "
            "values (900, :padrao, 'Coluna inexistente no banco de dados.', 0, 1)",
            {{QStringLiteral("padrao"), db::Value(pattern)}});
        QString failure;
        try {
            db::TQuery(&Data_Base(), "select coluna_inexistente from dual").open();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        QVERIFY2(failure.contains(pattern), qPrintable(failure));

        QString shown;
        bool sawOkButton = false;
        {
            // The handler runs while Translate is still busy with the open window, so `shown` and
            // the clipboard are filled by the time Translate returns. The copy is triggered before
            // the click that closes the window.
            ModalAnswer answer([&](QWidget* window) {
                QCOMPARE(window, static_cast<QWidget*>(F_Erro));
                shown = F_Erro->Memo1->toPlainText();
                sawOkButton = F_Erro->SpeedButton1->text() == QLatin1String("&OK");
                F_Erro->Copiarinformaestcnicas1->trigger();
                F_Erro->SpeedButton1->click();
            });
            F_Erro->Translate(nullptr, failure);
        }
        QCOMPARE(shown, QStringLiteral("Coluna inexistente no banco de dados."));
        QVERIFY(sawOkButton);
        QCOMPARE(F_Erro->result(), int(QDialog::Accepted));
        QCOMPARE(F_Erro->sMensagemTecnica, failure);
        // The exact comparison holds as long as both texts are single lines: a line break within
        // either, or one at the end, would add an item to the list.
        const QStringList copied = QApplication::clipboard()->text().split('\n');
        QCOMPARE(copied, (QStringList{"****** Mensagem Exibida ******", shown, "",
                                      QString::fromUtf8("****** Mensagem Técnica ******"), failure}));

        // An error raised while the window is open is shown after it, and Escape closes neither.
        QStringList shownInOrder, technical;
        {
            // The handler asks its own answerer for the count, so the pointer is filled in after
            // the answerer is built and before Translate can run the handler.
            ModalAnswer* answering = nullptr;
            ModalAnswer whileOpen([&](QWidget*) {
                // On the first window the count is already 1. The nested Translate has to return
                // with that window still open, leaving "segundo erro" to wait; the handler then
                // records "primeiro erro" and clicks OK. The second run sees a count of 2, skips
                // this block and records "segundo erro".
                if (answering->count() == 1) {
                    F_Erro->Translate(nullptr, "segundo erro");
                    QTest::keyClick(F_Erro->Memo1, Qt::Key_Escape);
                    QVERIFY(F_Erro->isVisible());
                }
                shownInOrder << F_Erro->Memo1->toPlainText();
                technical << F_Erro->sMensagemTecnica;
                F_Erro->SpeedButton1->click();
            });
            answering = &whileOpen;
            F_Erro->Translate(nullptr, "primeiro erro");
        }
        QCOMPARE(technical, (QStringList{"primeiro erro", "segundo erro"}));
        QCOMPARE(shownInOrder, (QStringList{"primeiro erro", "segundo erro"}));

        // The same window serves the next error; "Fechar" closes it with OK as well.
        ModalAnswer closeWithMenu([&](QWidget*) {
            shown = F_Erro->Memo1->toPlainText();
            F_Erro->Fechar1->trigger();
        });
        // The wording is checked just for not being empty; what must hold exactly is the technical
        // text.
        F_Erro->Translate(nullptr, "ORA-00001: unique constraint violated");
        QCOMPARE(F_Erro->result(), int(QDialog::Accepted));
        QCOMPARE(F_Erro->sMensagemTecnica, QStringLiteral("ORA-00001: unique constraint violated"));
        QVERIFY(!shown.isEmpty());
    }

    // With the module's connection closed no wording can be looked up, so the text passed in is
    // shown as it is. Data_Base().close() must leave the host's connection usable, since the same
    // one is attached again at the end for the tests that follow.
    void errorWindowWithoutConnectionShowsTheTechnicalText() {
        Data_Base().close();
        QString shown;
        ModalAnswer answer([&](QWidget*) {
            shown = F_Erro->Memo1->toPlainText();
            F_Erro->SpeedButton1->click();
        });
        F_Erro->Translate(nullptr, "conexão perdida");
        QCOMPARE(shown, QStringLiteral("conexão perdida"));
        Data_Base().attachHandle(m_host->hostConnection());
    }

    void standardMessageWindow() {
        QString text;
        int pointSize = 0;
        bool onTop = false, yesNoHidden = false;
        ModalAnswer answer([&](QWidget* window) {
            auto* message = qobject_cast<TF_MensagemPadrao*>(window);
            QVERIFY(message);
            text = message->lblMsg->text();
            pointSize = message->lblMsg->font().pointSize();
            onTop = message->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // isHidden() tells that a button was itself hidden, whereas isVisible() also needs its
            // window to be on screen, which is the case inside the handler.
            yesNoHidden =
                message->btnSim->isHidden() && message->btnNao->isHidden() && message->btnOk->isVisible();
            // A QDialog closes on Escape by default, so the window has to hold the key back.
            QTest::keyClick(message, Qt::Key_Escape); // only "Ok" closes it
            QVERIFY(message->isVisible());
            message->btnOk->click();
        });
        // Set before the message is shown and removed right after it, so that the missing path
        // does not reach later tests.
        qputenv("STATION_ERROR_SOUND", m_plant.folder().toUtf8() + "/nao-existe.wav");
        ExibirMensagem("   Caixa sem etiqueta!  \n", 28, true); // no sound file: a beep, no error
        qunsetenv("STATION_ERROR_SOUND");
        QCOMPARE(text, QStringLiteral("Caixa sem etiqueta!"));
        QCOMPARE(pointSize, 28);
        QVERIFY(onTop);
        QVERIFY(yesNoHidden);
        TF_MensagemPadrao silent;
        QVERIFY(!silent.TocarSomErro());
    }

    // A carriage return breaks the line, alone, doubled (an empty line) or before a line feed, and
    // a text that looks like markup is shown as written.
    void standardMessageLines_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("carriage return") << "Peso inválido!\rPeso 0(zerado)!"
                                         << "Peso inválido!\nPeso 0(zerado)!";
        QTest::newRow("doubled") << "OP!\r\rQuantidade"
                                 << "OP!\n\nQuantidade";
        // The pair counts as one break. If each carriage return were replaced without regard to
        // the line feed after it, this text would show an empty line between "Linha 1" and "Linha
        // 2".
        QTest::newRow("before a line feed") << "Linha 1\r\nLinha 2"
                                            << "Linha 1\nLinha 2";
        QTest::newRow("markup") << "<b>Item</b>\rem Pausa"
                                << "<b>Item</b>\nem Pausa";
    }
    void standardMessageLines() {
        QFETCH(QString, texto);
        QFETCH(QString, mostrado);
        QString text;
        bool plain = false;
        ModalAnswer answer([&](QWidget* window) {
            auto* message = qobject_cast<TF_MensagemPadrao*>(window);
            QVERIFY(message);
            text = message->lblMsg->text();
            plain = message->lblMsg->textFormat() == Qt::PlainText; // rich text would join the lines
            message->btnOk->click();
        });
        ExibirMensagem(texto, 12, false);
        QCOMPARE(text, mostrado);
        QVERIFY(plain);
    }

    void singleRecordWindowKeys() {
        TF_Single_Form5 window;
        // The controls are added after the window was built, so its key handling must also reach
        // children it did not know at construction.
        auto* first = new QLineEdit(window.clientArea());
        auto* second = new QLineEdit(window.clientArea());
        auto* memo = new QPlainTextEdit(window.clientArea());
        auto* grid = new QTableView(window.clientArea());
        QStandardItemModel model(2, 3);
        grid->setModel(&model);
        first->move(0, 0);
        second->move(0, 30);
        memo->move(0, 60);
        grid->move(0, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A widget reports hasFocus() only in the active window, so the focus checks below need
        // this activation.
        window.activateWindow();

        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QTRY_VERIFY(second->hasFocus());

        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(memo->toPlainText(), QStringLiteral("\n")); // Enter keeps its meaning in a memo
        QVERIFY(memo->hasFocus());

        grid->setFocus();
        // Starts in the last of three columns: Enter goes from (1,2) to (1,0) and then to (1,1),
        // staying in row 1.
        grid->setCurrentIndex(model.index(1, 2));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex(), model.index(1, 0)); // wraps to the first column
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex(), model.index(1, 1));

        // The key goes to a field, not to the window, so Escape must work wherever the focus is.
        QTest::keyClick(second, Qt::Key_Escape);
        QTRY_VERIFY(!window.isVisible());
    }

    void leaveButtonCloses() {
        TF_Single_Form5 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.B_Sair->text(), QStringLiteral("&Sair"));
        window.Sair1->trigger();
        QVERIFY(!window.isVisible());
    }

    // The window exists before the first switch, so its texts must change in place. QTRY_COMPARE
    // keeps the event loop running meanwhile, because Qt posts the language change to windows. The
    // numbers seen here are 1 Portuguese, 2 Spanish and 3 English.
    void languages() {
        TLanguageDispatcher dispatcher;
        TF_Erro window;
        dispatcher.setActiveLanguage(3);
        QCOMPARE(dispatcher.activeLanguage(), 3);
        QTRY_COMPARE(window.Copiarinformaestcnicas1->text(), QStringLiteral("Copy technical information"));
        dispatcher.setActiveLanguage(2);
        QTRY_COMPARE(window.Copiarinformaestcnicas1->text(), QString::fromUtf8("Copiar información técnica"));
        dispatcher.setActiveLanguage(7); // outside the list: the first
        QCOMPARE(dispatcher.activeLanguage(), 1);
        QTRY_COMPARE(window.Copiarinformaestcnicas1->text(),
                     QString::fromUtf8("Copiar informações técnicas"));
    }

    void dataModuleReadsTheGridTextsBesideTheProgram() {
        QVERIFY(!TDataModule_Library().cxLocalizer.active()); // no file: the built-in texts
        QFile file(TDataModule_Library::localizerFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Portuguese]\nscxGridNoDataInfoText=<Sem dados>\n[Spanish]\nscxGridNoDataInfoText=<Sin "
                   "datos>\n");
        file.close();
        // The file is read during construction, so it must be written and closed before this line.
        // It is removed before the checks, since a failing one returns at once and a file left
        // behind would break the first check of the next run. The texts must therefore be held in
        // memory. Of the two sections, the second is the one expected to be in use.
        TDataModule_Library dataModule;
        file.remove();
        QVERIFY(dataModule.cxLocalizer.active());
        QCOMPARE(dataModule.cxLocalizer.text("scxGridNoDataInfoText", "<No data>"),
                 QStringLiteral("<Sin datos>"));
    }

    // The built-in text passed as second argument comes back in three cases: nothing loaded,
    // localizer inactive, or key not in the chosen section.
    void gridLocalizerFile() {
        TGridLocalizer localizer;
        QVERIFY(!localizer.loadFromFile(m_plant.folder() + "/nao-existe.ini"));
        QCOMPARE(localizer.text("scxGridNoDataInfoText", "<No data>"), QStringLiteral("<No data>"));
        const QString path = m_plant.folder() + "/traducao.ini";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds a comment line, a section name with spaces and parentheses, and a section
        // without texts, which must still be listed.
        file.write("; grid texts\n[Portuguese]\nscxGridNoDataInfoText=<Sem dados>\n"
                   "[English (United States)]\nscxGridNoDataInfoText=<Nothing here>\n[Spanish]\n");
        file.close();
        QVERIFY(localizer.loadFromFile(path));
        QCOMPARE(localizer.languages(),
                 (QStringList{"Portuguese", "English (United States)", "Spanish"})); // the file's order
        // The index counts from 0, so 1 is "English (United States)". Choosing a language does not
        // activate the localizer.
        localizer.setLanguageIndex(1);
        QCOMPARE(localizer.text("scxGridNoDataInfoText", "<No data>"),
                 QStringLiteral("<No data>")); // inactive
        localizer.setActive(true);
        QCOMPARE(localizer.text("scxGridNoDataInfoText", "<No data>"), QStringLiteral("<Nothing here>"));
        QCOMPARE(localizer.text("scxOther", "built-in"), QStringLiteral("built-in"));
    }
};

QTEST_MAIN(TestModuleWindows)
#include "tst_module_windows.moc"
