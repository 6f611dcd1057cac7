// The global search dialogs the module creates at load, run modally on a plant database under the
// offscreen platform: the automatic OK, the active filter, literal search texts with each operator
// and case option, cancelling, multiple selection and the ordering by title with its restore.
#include "db/query.h"
#include "demo_plant.h"
#include "dialogs/global_search.h"
#include "modal_answer.h"
#include "module/database_services.h"
#include "module/exception_handler.h"
#include "module/module_library.h"
#include "module/station_module.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace dialogs;

namespace {

// Drives the search dialogs the module holds as shared instances against small tables with known
// rows. A dialog's Open blocks until it closes, so a test hands whileOpen one function that opens
// it and another that sets controls, searches, compares the rows in Modelo and closes it. The
// instances live from CarregarModulo to LiberarModulo, so tests set the statement and parameters
// they need before opening. Some tests also replace the application's exception handler, which is
// global, and put it back through a scope guard.
const char* kCortes = "select codigo, nome, ativo from zolta.pesquisa_teste order by codigo";

// Runs `open` (which shows `dialog` modally); `check` acts on the dialog once it is on screen. A
// dialog still open afterwards is cancelled. Returns whether the check ran to its end.
bool whileOpen(QDialog* dialog, const std::function<void()>& open, const std::function<void()>& check) {
    // Stays false when the dialog never appears, for instance because Open gave up before showing
    // it. A QVERIFY that fails inside check merely returns from check, so the result is still
    // true; the failure is recorded by Qt Test itself.
    bool finished = false;
    ModalAnswer answer([&](QWidget* window) {
        // Other windows are left alone, such as a message box over the dialog, which answerMessage
        // deals with.
        if (window != dialog)
            return;
        check();
        finished = true;
    });
    // Returns only after the dialog is closed, by check or by the cancelling of a dialog still
    // open.
    open();
    return finished;
}

QStringList column(const TGradePesquisaModel& model, int column) {
    // Reads the stored values through valor rather than the display text, so the expected lists do
    // not depend on how the grid formats numbers or dates.
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.valor(row, column).asString();
    return values;
}

int columnOf(const TGradePesquisaModel& model, const QString& name) {
    // Letter case is ignored, so the lookup works however the database spells the column name. A
    // missing column gives -1, which a caller must not use as an index.
    for (int i = 0; i < model.columnCount(); ++i)
        if (model.colunas()[static_cast<std::size_t>(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Answers the next message box (shown by what `trigger` does) with OK, returning its text.
QString answerMessage(const std::function<void()>& trigger) {
    // Remains empty when no box appears, so the caller's comparison fails. It can be used while a
    // dialog is already open, because a box is modal on top of it. The box must have an OK button,
    // since button() gives null otherwise.
    QString text;
    ModalAnswer answer([&](QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    trigger();
    return text;
}

// A double click as a user makes it: the press that picks the row, then the double click.
void doubleClick(QTableView* grid, const QModelIndex& index) {
    // visualRect is in viewport coordinates, so the events go to the viewport and not to the table
    // itself. The cell must be in a visible column and scrolled into view to have a usable centre.
    const QPoint at = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void search(TPesquisaBase* dialog, const QString& text) {
    // The text must not be empty, as the button is disabled until something is typed. The click
    // runs the search before it returns, so callers compare rows right away; only the search a
    // dialog makes on show has to be waited for. A failed check here returns from this helper, not
    // from the test.
    dialog->Word_Search->setText(text);
    QVERIFY(dialog->B_Localiza->isEnabled());
    dialog->B_Localiza->click();
}

} // namespace

// The tests only read the two tables filled in initTestCase, so the expected codes hold for each
// of them; a test that needs to drop a table makes its own.
class TestGlobalSearch : public QObject {
    Q_OBJECT

    DemoPlant m_plant;
    // Owns the connection lent to the module, and is therefore released after it.
    std::unique_ptr<db::TDatabase> m_host;
    // A second session on the plant, for the tables a test makes and drops while the module holds
    // the first (on the server the module's session may not change the schema).
    std::unique_ptr<db::TDatabase> m_owner;

private slots:
    void initTestCase() {
        shell::CarregarModulo();
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        const QString plant = m_plant.freshCopy();
        m_host->open(plant);
        m_owner = std::make_unique<db::TDatabase>(QStringLiteral("Dono"));
        m_owner->open(plant);
        // The test's table is made before the module takes the connection (on the server the module's
        // session runs as the plant's role, which may read and write tables but not create them).
        m_host->execute(
            "create table zolta.pesquisa_teste (codigo integer, nome varchar(40), ativo integer)");
        if (m_plant.server())
            m_host->execute("grant select, insert, update, delete on zolta.pesquisa_teste to \"ZOLTA_USER\"");
        // Codes 3 and 5 are inactive. Picanha is the only name with lower case letters, code 4 the
        // only one with a quote and code 6 the only one with a percent sign; no name has an
        // underscore. The search cases rely on these differences, so a new row would change their
        // expected lists.
        m_host->execute("insert into zolta.pesquisa_teste values (1, 'ALCATRA', 1), (2, 'Picanha', 1), "
                        "(3, 'COSTELA', 0), (4, 'D''AGUA BOA', 1), (5, 'CUPIM', 0), (6, '100% BOI', 1), "
                        "(7, 'LAGARTO', 1)");
        // Slaughter dates of some rows, one with a time of day, for the searches on a date column.
        m_host->execute("create table zolta.pesquisa_abate (codigo integer, peso numeric, abate date)");
        if (m_plant.server())
            m_host->execute("grant select on zolta.pesquisa_abate to \"ZOLTA_USER\"");
        // Rows 1 and 2 share a day but not a time, row 4 has no date, and the weights 12.5 and 120
        // both begin with "12" as text although they are far apart as numbers.
        m_host->execute("insert into zolta.pesquisa_abate values "
                        "(1, 12.5, to_date('15/12/2026', 'DD/MM/YYYY')), "
                        "(2, 120, to_date('15/12/2026 08:30:00', 'DD/MM/YYYY HH24:MI:SS')), "
                        "(3, 7.25, to_date('14/12/2026', 'DD/MM/YYYY')), (4, 3, null), "
                        "(5, 1.5, to_date('16/12/2026', 'DD/MM/YYYY'))");
        // The tables and grants are in place by now; from here on the module uses this connection
        // too.
        shell::Data_Base().attachHandle(m_host->hostConnection());
    }
    void cleanupTestCase() {
        // Frees the dialogs as well: the global pointer must be null afterwards and the lookup by
        // number must give null. The sessions are closed only after that.
        shell::LiberarModulo();
        QVERIFY(!shell::F_PesquisaGlobal5Report);
        QCOMPARE(StationSearchDialog(4), nullptr);
        m_owner.reset();
        m_host.reset();
    }

    void theModuleCreatesOneOfEachAndHandsThemToTheHost() {
        QVERIFY(shell::F_PesquisaGlobal && shell::F_PesquisaGlobal2 && shell::F_PesquisaGlobal5 &&
                shell::F_PesquisaGlobal5Report);
        // The numbers 1 to 4 select a dialog, and the neighbours 0 and 5 must give null. The
        // comparison as void* asks for the very instance the global pointer holds.
        QCOMPARE(StationSearchDialog(1), static_cast<void*>(shell::F_PesquisaGlobal));
        QCOMPARE(StationSearchDialog(2), static_cast<void*>(shell::F_PesquisaGlobal2));
        QCOMPARE(StationSearchDialog(3), static_cast<void*>(shell::F_PesquisaGlobal5));
        QCOMPARE(StationSearchDialog(4), static_cast<void*>(shell::F_PesquisaGlobal5Report));
        QCOMPARE(StationSearchDialog(0), nullptr);
        QCOMPARE(StationSearchDialog(5), nullptr);
        QCOMPARE(shell::F_PesquisaGlobal5Report->windowTitle(), QStringLiteral("Pesquisa "));
    }

    void oneMatchingRowIsChosenOnShow() {
        auto* dialog = shell::F_PesquisaGlobal5Report;
        dialog->parametrosPesquisa.Sql =
            "select codigo, nome, ativo from zolta.pesquisa_teste where codigo in (2, 3)";
        // Result columns are counted from one, so 2 is nome and the list holds "Picanha" instead
        // of the code.
        dialog->parametrosPesquisa.ResultField = 2;
        // The check only waits for the dialog to close by itself, so the outcome shows in this
        // list: it stays null if the dialog had to be cancelled.
        std::unique_ptr<QStringList> result;
        // Row 3 is inactive: the active filter on show leaves only row 2, which is taken at once. A
        // dialog still open after its first search is cancelled by the helper, giving no list.
        whileOpen(
            dialog, [&] { result = dialog->Open(); },
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 2000); });
        QVERIFY(result);
        QCOMPARE(*result, QStringList{"Picanha"});
        // Open clears the statement and closes the query even when a row was chosen, so nothing
        // carries over into the next use.
        QVERIFY(dialog->parametrosPesquisa.Sql.isEmpty());
        QVERIFY(!dialog->Query.active());
    }

    void theActiveFilterAndItsRefusal() {
        auto* dialog = shell::F_PesquisaGlobal5Report;
        dialog->parametrosPesquisa.Sql = kCortes;
        const bool finished = whileOpen(
            dialog, [&] { QVERIFY(!dialog->Open()); },
            [&] {
                // The panel appears because the statement returns a column ativo;
                // multipleSelection, which has none, expects it hidden.
                QVERIFY(!dialog->pnlAtivo->isHidden());
                QVERIFY(dialog->chkAtivos->isChecked());
                QVERIFY(!dialog->chkInativos->isChecked());
                const int code = columnOf(*dialog->Modelo, "codigo");
                // The first search comes after the dialog is shown, hence the waiting comparison.
                // Only active rows are ticked by default, so 3 and 5 are missing.
                QTRY_COMPARE(column(*dialog->Modelo, code), (QStringList{"1", "2", "4", "6", "7"}));
                QVERIFY(dialog->Grid->isColumnHidden(columnOf(*dialog->Modelo, "ativo")));
                QCOMPARE(dialog->ComboBox1->count(), 2); // the active column is not offered

                dialog->chkAtivos->setChecked(false);
                dialog->chkInativos->setChecked(true);
                // With only the inactive ticked, COSTELA and CUPIM remain; ALCATRA and Picanha
                // also contain the letter but are active.
                search(dialog, "C");
                QCOMPARE(column(*dialog->Modelo, code), (QStringList{"3", "5"}));
                // Inactive rows are drawn red while the filter is in use.
                QCOMPARE(
                    dialog->Modelo->data(dialog->Modelo->index(0, 1), Qt::ForegroundRole).value<QColor>(),
                    QColor(Qt::red));

                dialog->chkAtivos->setChecked(true);
                // With both boxes ticked the situation no longer narrows the rows: five names
                // contain an A in either case, and the inactive code 3 is the third of them, at
                // index 2.
                search(dialog, "A");
                QCOMPARE(column(*dialog->Modelo, code), (QStringList{"1", "2", "3", "4", "7"}));
                QCOMPARE(
                    dialog->Modelo->data(dialog->Modelo->index(0, 1), Qt::ForegroundRole).value<QColor>(),
                    QColor(Qt::black));
                QCOMPARE(
                    dialog->Modelo->data(dialog->Modelo->index(2, 1), Qt::ForegroundRole).value<QColor>(),
                    QColor(Qt::red)); // code 3, inactive
                // The picture of the documentation, when asked for.
                if (const QString picture = qEnvironmentVariable("STATION_GLOBAL_SEARCH_PNG");
                    !picture.isEmpty())
                    QVERIFY(dialog->grab().save(picture));

                dialog->chkAtivos->setChecked(false);
                dialog->chkInativos->setChecked(false);
                // No name contains ZZZ, so a search that ran would empty the grid. The rows of the
                // search for "A" must still be there, which shows that the refusal comes before
                // the query is touched.
                const QString message = answerMessage([&] { search(dialog, "ZZZ"); });
                QCOMPARE(message, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
                QCOMPARE(column(*dialog->Modelo, code), (QStringList{"1", "2", "3", "4", "7"}));
                dialog->B_Cancela->click();
            });
        QVERIFY(finished);
    }

    // Each search text is matched literally, as a value: quotes, pattern characters and statement
    // text change nothing but what is looked for.
    void searchTextsAreValuesWithEachOperatorAndCase() {
        // The codes are listed in the order of the statement, by codigo, because the lists are
        // compared element by element.
        struct Case {
            const char* text;
            Operador op;
            Caixa caixa;
            QStringList codes;
        };
        // As a pattern, "%" or "_" would match all seven names; taken literally, the first finds
        // only code 6 and the second nothing. The word picanha equals the stored Picanha once case
        // is folded, but not in the Identico mode. Below "CUPIM" come ALCATRA, COSTELA, since O
        // sorts before U, and 100% BOI, since digits sort before letters. The padded alcatra shows
        // that outer blanks are dropped.
        const std::vector<Case> cases{
            {"d'agua", Operador::Contendo, Caixa::Maiusculas, {"4"}},
            {"100%", Operador::Iniciado, Caixa::Maiusculas, {"6"}},
            {"%", Operador::Contendo, Caixa::Maiusculas, {"6"}},
            {"_", Operador::Contendo, Caixa::Maiusculas, {}},
            {"' or 1=1 --", Operador::Contendo, Caixa::Maiusculas, {}},
            {"TO", Operador::Finalizado, Caixa::Maiusculas, {"7"}},
            {"picanha", Operador::Igual, Caixa::Minusculas, {"2"}},
            {"picanha", Operador::Igual, Caixa::Identico, {}},
            {"Pica", Operador::Iniciado, Caixa::Identico, {"2"}},
            {"CUPIM", Operador::Menor, Caixa::Identico, {"1", "3", "6"}},
            {"CUPIM", Operador::Diferente, Caixa::Maiusculas, {"1", "2", "3", "4", "6", "7"}},
            {"  alcatra  ", Operador::Igual, Caixa::Maiusculas, {"1"}},
        };
        auto* dialog = shell::F_PesquisaGlobal2;
        db::Value result;
        const bool finished = whileOpen(
            dialog,
            [&] {
                // Columns count from one: the two 2s make nome both the value returned and the
                // column first offered for searching, and the 1 preselects Contendo.
                result =
                    dialog->Open("select codigo, nome from zolta.pesquisa_teste order by codigo", 2, 2, 1);
            },
            [&] {
                QCOMPARE(dialog->ComboBox1->currentText(), QStringLiteral("nome"));
                QCOMPARE(dialog->ComboBox2->currentText(), QStringLiteral("Contendo"));
                // This dialog already has its rows when it appears, without any search text, so no
                // waiting is needed.
                QCOMPARE(dialog->Modelo->rowCount(), 7);
                QVERIFY(!dialog->B_Localiza->isEnabled());
                for (const Case& c : cases) {
                    // The operator is looked up by its enum value, stored as item data, so the
                    // case does not depend on the order or wording of the list.
                    dialog->ComboBox2->setCurrentIndex(dialog->ComboBox2->findData(static_cast<int>(c.op)));
                    QRadioButton* caixa = c.caixa == Caixa::Maiusculas   ? dialog->rbMaiusculas
                                          : c.caixa == Caixa::Minusculas ? dialog->rbMinusculas
                                                                         : dialog->rbIdentico;
                    caixa->setChecked(true);
                    search(dialog, QString::fromUtf8(c.text));
                    QVERIFY2(column(*dialog->Modelo, 0) == c.codes, c.text);
                    // The typed text must not turn up in the statement, whichever way its case was
                    // changed, which shows that it travels as a parameter. Texts of one or two
                    // characters are left out because they can occur there anyway: the underscore
                    // is part of the table name.
                    const QString text = QString::fromUtf8(c.text).trimmed();
                    if (text.size() > 2)
                        QVERIFY2(!dialog->Query.sql().contains(text, Qt::CaseInsensitive), c.text);
                }
                dialog->rbMaiusculas->setChecked(true);
                dialog->ComboBox2->setCurrentIndex(0);
                search(dialog, "costela");
                QCOMPARE(dialog->Modelo->rowCount(), 1); // no automatic OK on this member
                // Return in the grid accepts the current row, the only one here, and Open then
                // gives its second column.
                QTest::keyClick(dialog->Grid, Qt::Key_Return);
            });
        QVERIFY(finished);
        QCOMPARE(result.asString(), QStringLiteral("COSTELA"));
    }

    // A date or a number is found by the text the grid shows, and compared as a value of its kind.
    void datesAndNumbersAreSearchedAsTheGridShowsThem() {
        struct Case {
            const char* column;
            Operador op;
            const char* text;
            QStringList codes;
        };
        // Text operators work on what the grid shows, where midnight is left out: "15/12/2026" is
        // contained in rows 1 and 2, but only row 1 equals it as a value. Row 2, at 08:30, counts
        // as later than that day's midnight, so Maior finds 2 and 5. Row 4 has no date and matches
        // none of the date cases. For peso, "12" begins both 12,5 and 120, while "7,25" with a
        // decimal comma is compared as a number and leaves out row 3, which is equal.
        const std::vector<Case> cases{
            {"abate", Operador::Contendo, "15/12/2026", {"1", "2"}},
            {"abate", Operador::Iniciado, "15/12/2026 08:30", {"2"}},
            {"abate", Operador::Finalizado, "/12/2026", {"1", "3", "5"}}, // the one at 08:30 ends in its time
            {"abate", Operador::Igual, "15/12/2026", {"1"}},
            {"abate", Operador::Maior, "15/12/2026", {"2", "5"}},
            {"abate", Operador::MenorIgual, "15/12/2026 08:30", {"1", "2", "3"}},
            {"peso", Operador::Iniciado, "12", {"1", "2"}},
            {"peso", Operador::Maior, "7,25", {"1", "2"}},
            {"codigo", Operador::Contendo, "3", {"3"}},
            {"codigo", Operador::Diferente, "3", {"1", "2", "4", "5"}},
        };
        auto* dialog = shell::F_PesquisaGlobal2;
        const bool finished = whileOpen(
            dialog,
            [&] {
                dialog->Open("select codigo, peso, abate from zolta.pesquisa_abate order by codigo", 1, 1, 1);
            },
            [&] {
                QCOMPARE(dialog->Modelo->rowCount(), 5);
                // The time is shown with seconds, yet "08:30" without them both begins this text
                // and, compared as a value, equals 08:30:00.
                QCOMPARE(dialog->Modelo->data(dialog->Modelo->index(1, 2), Qt::DisplayRole).toString(),
                         QStringLiteral("15/12/2026 08:30:00"));
                for (const Case& c : cases) {
                    // The searchable columns are found by name, stored as item data.
                    dialog->ComboBox1->setCurrentIndex(
                        dialog->ComboBox1->findData(QString::fromUtf8(c.column)));
                    dialog->ComboBox2->setCurrentIndex(dialog->ComboBox2->findData(static_cast<int>(c.op)));
                    search(dialog, QString::fromUtf8(c.text));
                    QVERIFY2(column(*dialog->Modelo, 0) == c.codes,
                             qPrintable(QStringLiteral("%1 %2: %3")
                                            .arg(c.column, c.text, column(*dialog->Modelo, 0).join(' '))));
                }
                // A text that is no date is refused; the rows shown stay.
                dialog->ComboBox1->setCurrentIndex(dialog->ComboBox1->findData(QStringLiteral("abate")));
                dialog->ComboBox2->setCurrentIndex(
                    dialog->ComboBox2->findData(static_cast<int>(Operador::Igual)));
                // Declared before the guard below, so the handler that refers to it is removed
                // before the string is destroyed, even when a check returns early.
                QString reported;
                shell::setApplicationExceptionHandler(
                    [&](QObject*, const QString& message) { reported = message; });
                auto restoreHandler = qScopeGuard([] { shell::clearApplicationExceptionHandler(); });
                search(dialog, "amanhã");
                QVERIFY2(reported.contains(QString::fromUtf8("não é uma data válida")), qPrintable(reported));
                // These are the rows of the last case, codigo different from 3: the refused text
                // has not replaced them.
                QCOMPARE(column(*dialog->Modelo, 0), (QStringList{"1", "2", "4", "5"}));
                dialog->B_Cancela->click();
            });
        QVERIFY(finished);
    }

    void cancellingGivesNothingAndResetsTheParameters() {
        auto* report = shell::F_PesquisaGlobal5Report;
        // Each value differs from the default expected after Open, so a member that was not reset
        // would show up below.
        report->parametrosPesquisa = {kCortes, 2, 3, 1, "ativo", pgStyle::pgSingle, true};
        bool finished = whileOpen(
            report, [&] { QVERIFY(!report->Open()); },
            [&] {
                QVERIFY(report->pnlPesquisa->isHidden());
                // Escape is sent to the grid, which must treat it as cancelling and not swallow
                // it.
                QTest::keyClick(report->Grid, Qt::Key_Escape);
            });
        QVERIFY(finished);
        const TParametrosPesquisa& p = report->parametrosPesquisa;
        QVERIFY(p.Sql.isEmpty() && p.nomeCampoAtivo.isEmpty());
        QCOMPARE(p.ResultField, db::Value(1));
        QCOMPARE(p.DefaultField, db::Value(2));
        QCOMPARE(p.DefaultOperator, db::Value(3));
        QCOMPARE(p.Style, pgStyle::pgWordSearch);
        QVERIFY(!p.utilizaMultiplasSelecao);

        // A statement the database refuses: no list, parameters reset, the error window told.
        report->parametrosPesquisa.Sql = "select coluna_inexistente from zolta.pesquisa_teste";
        // Set away from its default of 1, so the last comparison can tell a reset from a value
        // never touched.
        report->parametrosPesquisa.ResultField = 5;
        QString reported;
        shell::setApplicationExceptionHandler([&](QObject*, const QString& message) { reported = message; });
        auto restoreHandler = qScopeGuard([] { shell::clearApplicationExceptionHandler(); });
        // No answer is prepared for a modal window, so Open has to come back by itself after the
        // database refuses the statement.
        QVERIFY(!report->Open());
        QVERIFY(reported.contains("coluna_inexistente"));
        QCOMPARE(report->parametrosPesquisa.ResultField, db::Value(1));

        // Both dialogs are handled through TF_PesquisaGlobal2, the type whose Open they share; the
        // cast is needed because a braced list in a loop must have a single element type.
        for (TF_PesquisaGlobal2* dialog :
             {shell::F_PesquisaGlobal2, static_cast<TF_PesquisaGlobal2*>(shell::F_PesquisaGlobal5)}) {
            // Starts as a value that is not null, so the null checked below can only come from
            // Open.
            db::Value result = 1;
            finished = whileOpen(
                dialog, [&] { result = dialog->Open(kCortes, 1, 2, 1); },
                [&] { dialog->B_Cancela->click(); });
            QVERIFY(finished);
            QVERIFY(result.isNull());
        }

        auto* global = shell::F_PesquisaGlobal;
        // This dialog takes its statement directly in Query, and the text it looks for goes into
        // the parameter WordSearch.
        global->Query.setSql(
            "select codigo, nome from zolta.pesquisa_teste where upper(nome) like :WordSearch");
        global->ResultField = 1;
        global->WordSearch = "pica";
        db::Value result = 1;
        finished = whileOpen(
            global, [&] { result = global->Open(); },
            [&] {
                // One matching row does not close this dialog by itself: it stays open until it is
                // cancelled.
                QTRY_COMPARE(global->Modelo->rowCount(), 1);
                global->B_Cancela->click();
            });
        QVERIFY(finished);
        QVERIFY(result.isNull());
        // After a cancel the row that was on screen must not be readable through GetResults
        // either.
        QVERIFY(global->GetResults(1).isNull());
    }

    void aRefusedSearchIsReportedAndTheDialogStays() {
        // A table of its own, because it is dropped while the dialog is open and the other tests
        // still need theirs.
        m_owner->execute("create table zolta.pesquisa_movel (codigo integer, nome varchar(40))");
        if (m_plant.server())
            m_owner->execute("grant select on zolta.pesquisa_movel to \"ZOLTA_USER\"");
        m_owner->execute("insert into zolta.pesquisa_movel values (1, 'ALCATRA'), (2, 'CUPIM')");
        QString reported;
        shell::setApplicationExceptionHandler([&](QObject*, const QString& message) { reported = message; });
        auto restoreHandler = qScopeGuard([] { shell::clearApplicationExceptionHandler(); });
        auto* dialog = shell::F_PesquisaGlobal5;
        const bool finished = whileOpen(
            dialog, [&] { dialog->Open("select codigo, nome from zolta.pesquisa_movel", 1, 2, 3); },
            [&] {
                QCOMPARE(dialog->Modelo->rowCount(), 2);
                // Makes the next search fail in the database after the dialog has opened normally.
                // It also removes the table, so the test has nothing left to clean up.
                m_owner->execute("drop table zolta.pesquisa_movel");
                search(dialog, "A");
                QVERIFY(reported.contains("pesquisa_movel"));
                QVERIFY(dialog->isVisible());
                dialog->B_Cancela->click();
            });
        QVERIFY(finished);
    }

    void theFirstMemberSearchesByPatternAndKeepsTheChosenRow() {
        auto* global = shell::F_PesquisaGlobal;
        global->Query.setSql("select codigo, nome from zolta.pesquisa_teste where upper(nome) like "
                             ":WordSearch order by codigo");
        global->ResultField = 1;
        // The statement compares upper(nome), so the dialog must raise the typed text to upper
        // case: "a" finds the five names with an A in them.
        global->WordSearch = "a";
        db::Value result;
        const bool finished = whileOpen(
            global, [&] { result = global->Open(); },
            [&] {
                QTRY_COMPARE(column(*global->Modelo, 0), (QStringList{"1", "2", "3", "4", "7"}));
                // The same statement serves the three modes; only the pattern in the parameter
                // changes. "c" now finds names that begin with C, and "boa" below finds the one
                // that ends in BOA.
                global->rbIniciadoPor->setChecked(true);
                search(global, "c");
                QCOMPARE(column(*global->Modelo, 0), (QStringList{"3", "5"}));
                global->rbFinalizadoPor->setChecked(true);
                search(global, "boa");
                QCOMPARE(column(*global->Modelo, 0), QStringList{"4"});
                // The double click accepts the row, and Open returns its codigo, as ResultField is
                // 1.
                doubleClick(global->Grid, global->Modelo->index(0, 1));
            });
        QVERIFY(finished);
        QCOMPARE(result, db::Value(4));
        // The chosen row stays readable after the dialog has closed. Columns count from one, and a
        // number past the last of the two gives null instead of failing.
        QCOMPARE(global->GetResults(2).asString(), QStringLiteral("D'AGUA BOA"));
        QVERIFY(global->GetResults(3).isNull());
    }

    void multipleSelection() {
        auto* dialog = shell::F_PesquisaGlobal5Report;
        dialog->parametrosPesquisa.Sql =
            "select 0 SEL, codigo, nome from zolta.pesquisa_teste order by codigo";
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        dialog->parametrosPesquisa.ResultField = 2; // nome, counted after SEL
        std::unique_ptr<QStringList> result;
        // Connected before Open, so that the search made on show is counted; the check waits for
        // it before touching the rows.
        QSignalSpy searches(dialog, &TPesquisaBase::pesquisaConcluida);
        const bool finished = whileOpen(
            dialog, [&] { result = dialog->Open(); },
            [&] {
                TGradePesquisaModel& model = *dialog->Modelo;
                QTRY_COMPARE(searches.count(), 1); // the search on show
                QCOMPARE(model.rowCount(), 7);
                QVERIFY(!dialog->pnlMultiplasSelecao->isHidden());
                // The statement has no ativo column, so the active filter is not offered.
                QVERIFY(dialog->pnlAtivo->isHidden());
                QCOMPARE(dialog->ComboBox1->findText("SEL"), -1);
                // One digit per row in grid order, so a single comparison covers all seven flags.
                auto flags = [&] {
                    QString text;
                    for (int row = 0; row < model.rowCount(); ++row)
                        text += model.selecionado(row) ? QLatin1Char('1') : QLatin1Char('0');
                    return text;
                };
                // The current row is set so that the check after inverting can show that the
                // buttons do not move it.
                dialog->Grid->setCurrentIndex(model.index(2, 1));
                dialog->btnSelecionarTodos->click();
                QCOMPARE(flags(), QStringLiteral("1111111"));
                dialog->btnDesmarcarTodos->click();
                QCOMPARE(flags(), QStringLiteral("0000000"));
                QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
                // Only row 1 was ticked, so inverting ticks every other row. The second inversion
                // brings back 0100000, and ticking row 4 makes it 0100100.
                dialog->btnInverterSelecao->click();
                QCOMPARE(flags(), QStringLiteral("1011111"));
                QCOMPARE(dialog->Grid->currentIndex().row(), 2);
                dialog->btnInverterSelecao->click();
                QVERIFY(model.setData(model.index(4, 0), Qt::Checked, Qt::CheckStateRole));
                QCOMPARE(model.data(model.index(4, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
                // The flags live in the grid only: the database never sees them.
                QCOMPARE(dialog->Query.result().rows[4][0], db::Value(0));
                // Accepting by double click adds the clicked row 5 to the ticked rows 1 and 4, so
                // the list holds three names, in grid order.
                doubleClick(dialog->Grid, model.index(5, 2));
            });
        QVERIFY(finished);
        QVERIFY(result);
        QCOMPARE(*result, (QStringList{"Picanha", "CUPIM", "100% BOI"}));
        QVERIFY(!dialog->parametrosPesquisa.utilizaMultiplasSelecao);
    }

    void orderingByTitleAndItsRestore() {
        auto* global = shell::F_PesquisaGlobal;
        auto clickTitle = [](TPesquisaBase* dialog, const QString& name) {
            const int section = columnOf(*dialog->Modelo, name);
            QVERIFY(section >= 0);
            // The click is aimed at the middle of the title, away from the section edges, where a
            // press would start resizing the column.
            QHeaderView* header = dialog->Grid->horizontalHeader();
            const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        };
        global->Query.setSql("select codigo, nome from zolta.pesquisa_teste where upper(nome) like "
                             ":WordSearch order by codigo");
        global->WordSearch = "";
        bool finished = whileOpen(
            global, [&] { global->Open(); },
            [&] {
                QTRY_COMPARE(global->Modelo->rowCount(), 7); // the empty text matches every name
                // Kept to check after the clicks that reordering the statement has not lost or
                // changed the parameter's value.
                const db::Value pattern = global->Query.paramByName("WordSearch").value();
                QVERIFY(pattern.asString().startsWith('%'));
                // The first click sorts ascending, where "100% BOI" leads because digits come
                // before letters; the second reverses it and Picanha leads. A click on another
                // title starts ascending again.
                clickTitle(global, "nome");
                QCOMPARE(column(*global->Modelo, 1).first(), QStringLiteral("100% BOI"));
                clickTitle(global, "nome");
                QCOMPARE(column(*global->Modelo, 1).first(), QStringLiteral("Picanha"));
                clickTitle(global, "codigo");
                QCOMPARE(column(*global->Modelo, 0).first(), QStringLiteral("1"));
                QCOMPARE(global->Query.paramByName("WordSearch").value(), pattern);
                global->B_Cancela->click();
            });
        QVERIFY(finished);

        // The ordering words inside a literal split the statement in the wrong place: the reordered
        // statement is refused, and the previous one is back with its rows.
        const QString tricky =
            "select codigo, nome from zolta.pesquisa_teste where nome <> 'x order by y' order by codigo";
        // The condition excludes no row, so all seven show at first, and the same seven must be
        // there after the failed click.
        global->Query.setSql(tricky);
        finished = whileOpen(
            global, [&] { global->Open(); },
            [&] {
                QTRY_COMPARE(global->Modelo->rowCount(), 7);
                const QString message = answerMessage([&] { clickTitle(global, "nome"); });
                QCOMPARE(message, QStringLiteral("Erro no filtro!"));
                // Restoring means the exact text of the statement, an open query and the original
                // order by codigo, not merely rows in the grid.
                QCOMPARE(global->Query.sql(), tricky);
                QVERIFY(global->Query.active());
                QCOMPARE(column(*global->Modelo, 0).first(), QStringLiteral("1"));
                QCOMPARE(global->Modelo->rowCount(), 7);
                global->B_Cancela->click();
            });
        QVERIFY(finished);

        // The other members replace the ordering with the clicked column, ascending.
        auto* dialog = shell::F_PesquisaGlobal5;
        finished = whileOpen(
            dialog,
            [&] {
                // The statement has no ordering of its own; the last argument supplies the one the
                // dialog starts with.
                dialog->Open("select codigo, nome from zolta.pesquisa_teste", 1, 2, 1, pgStyle::pgWordSearch,
                             "codigo");
            },
            [&] {
                QCOMPARE(column(*dialog->Modelo, 0).first(), QStringLiteral("1"));
                clickTitle(dialog, "nome");
                QCOMPARE(column(*dialog->Modelo, 1).first(), QStringLiteral("100% BOI"));
                // A second click on the same title keeps the ascending order here, unlike in
                // F_PesquisaGlobal, where it reverses it.
                clickTitle(dialog, "nome");
                QCOMPARE(column(*dialog->Modelo, 1).first(), QStringLiteral("100% BOI"));
                dialog->B_Cancela->click();
            });
        QVERIFY(finished);
    }
};

QTEST_MAIN(TestGlobalSearch)
#include "tst_global_search.moc"
