// The accounting inconsistency window on a real plant file: its grid and footer, the report with the
// whole descriptions, and the error window's handling of a failed online accounting posting.
#include "../common/pdf_pages.h"
#include "common/conventions.h"
#include "db/query.h"
#include "demo_plant.h"
#include "dialogs/accounting_inconsistency.h"
#include "dialogs/report_preview.h"
#include "modal_answer.h"
#include "module/database_services.h"
#include "module/error_window.h"
#include "module/module_library.h"

#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using dialogs::TF_ProcessarContabilizacaoInconsistencia;
using shell::Data_Base;

namespace {

// Exercises the inconsistency window and the error window's posting branch on a fresh copy of the
// plant that two sessions open. The helpers insert and count through Data_Base(), which works on
// the connection of m_host, so tests and module see the same rows; m_owner alters the schema. A
// test fills one or both inconsistency tables, opens the window directly or through
// F_Erro->Translate, and checks grid, report and what is left in the tables. A modal window blocks
// its caller, so a ModalAnswer must exist before the call that opens one.
struct Inconsistencia {
    int empresa;
    QDate data;
    QString chave, especie, documento, descricao;
};

// Words numbered from 1, so that any cut shows where it fell.
QString longDescription(int words) {
    // A word is "conta" plus three zero-padded digits, 8 characters, so n words joined by spaces
    // take 9n - 1: 60 words give 539.
    QStringList text;
    for (int word = 1; word <= words; ++word)
        text.append(QStringLiteral("conta%1").arg(word, 3, 10, QLatin1Char('0')));
    return text.join(QLatin1Char(' '));
}

void insert(const QString& table, const Inconsistencia& row) {
    // A table name cannot be bound as a parameter, so it is written into the statement; callers
    // pass kListed or kPending. The row's values are bound, so accents and quotes in a description
    // need no escaping.
    db::TQuery query(&Data_Base(),
                     QStringLiteral("insert into %1 (codigo_empresa, data, chave, especie, documento, "
                                    "descricao_erro) values (:empresa, :data, :chave, :especie, :documento, "
                                    ":descricao)")
                         .arg(table));
    query.paramByName("empresa").setAsInteger(row.empresa);
    query.paramByName("data").setAsDateTime(db::DateTime{common::toDayCount(row.data)});
    query.paramByName("chave").setAsString(row.chave);
    query.paramByName("especie").setAsString(row.especie);
    query.paramByName("documento").setAsString(row.documento);
    query.paramByName("descricao").setAsString(row.descricao);
    query.execSql();
}

int rowsOf(const QString& table) {
    // The alias n gives the count a field name to read it by. A count without grouping returns one
    // row even for an empty table, so the field is there to read after open().
    db::TQuery query(&Data_Base(), QStringLiteral("select count(*) n from %1").arg(table));
    query.open();
    return int(query.fieldByName("n").asInteger());
}

// Rows put here are what AbrirInconsistencias loads.
const QString kListed = QStringLiteral("zolta_fis.inconsistencia_contabilizacao");
// Rows put here reach the window through Translate, together with those already in kListed.
const QString kPending = QStringLiteral("zolta_fis.inconsistencia_contabil_pendente");

// Tests index the result by column: 0 company, 1 date, 2 key, 3 kind, 4 document, 5 description.
// Each cell must hold an item, since item() gives null for an empty one.
QStringList gridRow(const TF_ProcessarContabilizacaoInconsistencia& window, int row) {
    QStringList texts;
    for (int column = 0; column < window.cxGrid1Model->columnCount(); ++column)
        texts.append(window.cxGrid1Model->item(row, column)->text());
    return texts;
}

} // namespace

class TestAccountingInconsistency : public QObject {
    Q_OBJECT

    DemoPlant m_plant;
    // Its connection is the one the module works on after attachHandle, so it has to outlive the
    // module.
    std::unique_ptr<db::TDatabase> m_host;
    // A second session on the plant, for the schema changes of a test (on the server the module's
    // session may not make them).
    std::unique_ptr<db::TDatabase> m_owner;

private slots:
    void initTestCase() {
        shell::CarregarModulo();
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        const QString plant = m_plant.freshCopy();
        m_host->open(plant);
        m_owner = std::make_unique<db::TDatabase>(QStringLiteral("Dono"));
        m_owner->open(plant);
        // From here on the module, the helpers and the deletes in cleanup share one session.
        Data_Base().attachHandle(m_host->hostConnection());
        // Run on the connection the module uses; the rows the tests insert carry the same company
        // number, 1.
        m_host->execute("BEGIN ZOLTA.PKG_ZOLTA.SET_EMPRESA(1); END;");
    }
    void cleanupTestCase() {
        // The module goes first because it still works on the connection of m_host; the sessions
        // are closed after it.
        shell::LiberarModulo();
        m_owner.reset();
        m_host.reset();
    }
    // Qt Test runs this after each test function, a failed one included, so rows left behind
    // cannot change the counts of the next.
    void cleanup() {
        m_host->execute("delete from zolta_fis.inconsistencia_contabilizacao");
        m_host->execute("delete from zolta_fis.inconsistencia_contabil_pendente");
    }

    void withoutRowsNothingIsShown() {
        TF_ProcessarContabilizacaoInconsistencia window;
        // No ModalAnswer is set up, so a window run modally here would hang the test. The footer
        // is still written, with a zero.
        window.AbrirInconsistencias();
        QVERIFY(!window.temInconsistencias());
        QCOMPARE(window.cxGrid1Model->rowCount(), 0);
        QCOMPARE(window.L_Total->text(), QStringLiteral("Total: 0"));
        QVERIFY(!window.isVisible());
    }

    void gridCutsTheDescriptionAndTheReportPrintsItWhole() {
        const QString longText = longDescription(60); // 60 words of 7 letters: 479 characters
        QVERIFY(longText.size() > 250);
        // The insertion order differs from the expected one on purpose: the 15th comes before the
        // 14th, and on the 15th NF comes before CTE.
        insert(kListed, {1, QDate(2026, 12, 15), "LCTO-2", "NF", "000123", longText});
        insert(kListed, {1, QDate(2026, 12, 14), "LCTO-1", "PED", "777", "Conta contábil inativa"});
        insert(kListed, {1, QDate(2026, 12, 15), "LCTO-3", "CTE", "42", "Centro de custo ausente"});

        TF_ProcessarContabilizacaoInconsistencia window;
        window.AbrirInconsistencias();
        QVERIFY(window.temInconsistencias());
        QCOMPARE(window.windowTitle(), QString::fromUtf8("Inconsistências Contábeis"));
        QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(window.B_Imprime->text(), QStringLiteral("&Imprime"));
        QCOMPARE(window.B_Imprime->toolTip(), QString::fromUtf8("Imprimir o relatório"));
        QStringList headers;
        for (int column = 0; column < window.cxGrid1Model->columnCount(); ++column)
            headers.append(window.cxGrid1Model->horizontalHeaderItem(column)->text());
        QCOMPARE(headers, (QStringList{"Empresa", "Data", "Chave", QString::fromUtf8("Espécie"), "Documento",
                                       QString::fromUtf8("Descrição")}));
        QCOMPARE(window.cxGrid1->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);

        // By date, then kind; the long description cut at 250 characters.
        QCOMPARE(window.cxGrid1Model->rowCount(), 3);
        QCOMPARE(window.L_Total->text(), QStringLiteral("Total: 3"));
        QCOMPARE(gridRow(window, 0), (QStringList{"1", "14/12/2026", "LCTO-1", "PED", "777",
                                                  QString::fromUtf8("Conta contábil inativa")}));
        // LCTO-3 precedes LCTO-2 because CTE sorts before NF on the same day; ordering by key or
        // by insertion would swap them.
        QCOMPARE(gridRow(window, 1).at(2), QStringLiteral("LCTO-3"));
        QCOMPARE(gridRow(window, 2).mid(0, 5), (QStringList{"1", "15/12/2026", "LCTO-2", "NF", "000123"}));
        // With 9 characters per word and space, 27 words fill 243 characters, and the cut leaves
        // "conta02" of the 28th.
        QCOMPARE(gridRow(window, 2).at(5), longText.left(250));

        // The expected period is the server's current day at both ends. It does not come from the
        // rows, whose dates run from 14 to 15 December 2026.
        const QString today = common::shortDateText(shell::DataHoraServidor().days);
        QCOMPARE(window.sEmpresaContabil, QString::fromUtf8("FRIGORÍFICO DEMONSTRAÇÃO LTDA"));
        QCOMPARE(window.sPeriodoContabil, today + " a " + today);

        // "&Imprime" previews the report; printed from there to a PDF.
        QTemporaryDir dir;
        const QString pdf = dir.filePath("inconsistencias.pdf");
        bool printed = false;
        {
            // The click on B_Imprime returns only once the preview is closed, so printing and
            // closing happen in this callback. A failed QVERIFY leaves just the callback, which is
            // why printed is checked again outside.
            ModalAnswer answer([&](QWidget* modal) {
                auto* preview = qobject_cast<dialogs::TF_Preview*>(modal);
                QVERIFY(preview);
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                printer.setPageSize(QPageSize(QPageSize::A4));
                printed = preview->printTo(&printer);
                preview->B_Sair->click();
            });
            window.B_Imprime->click();
        }
        QVERIFY(printed);
        const QString text = pdfText(pdf);
        // Collapsing runs of white space and line breaks to single spaces lets a phrase match even
        // where the page wraps it.
        const QString flat = text.simplified();
        QVERIFY2(flat.contains(QString::fromUtf8("Relação Inconsistências Contabilização")),
                 qPrintable(text));
        QVERIFY(flat.contains(QString::fromUtf8("Empresa: FRIGORÍFICO DEMONSTRAÇÃO LTDA")));
        QVERIFY(flat.contains(QString::fromUtf8("Período: ") + today + " a " + today));
        QVERIFY(flat.contains("Zolta - Sistemas Corporativos - RB"));
        QVERIFY(flat.contains(QString::fromUtf8("Emissão: ") + QDate::currentDate().toString("dd/MM/yyyy")));
        QVERIFY(flat.contains("Pag.: 1"));
        // Every word of the long description, the ones past the grid's cut included.
        for (const QString& word :
             {QStringLiteral("conta001"), QStringLiteral("conta032"), QStringLiteral("conta060")})
            QVERIFY2(flat.contains(word), qPrintable(word));
        // Word 60 starts at position 531, well past the cut, so its presence in the PDF shows that
        // the report does not take its text from the grid.
        QVERIFY(!gridRow(window, 2).at(5).contains("conta060"));
    }

    void failedPostingListsItsInconsistenciesAndEmptiesTheList() {
        insert(kPending,
               {1, QDate(2026, 12, 15), "LCTO-9", "NF", "555", "Conta de estoque sem contrapartida"});
        insert(kPending, {1, QDate(2026, 12, 15), "LCTO-8", "NF", "556", longDescription(40)});
        insert(kListed, {1, QDate(2026, 12, 1), "LCTO-0", "NF", "1", "De uma falha anterior"});
        // Kept to show that Translate leaves the technical message alone when it handles an
        // accounting failure.
        const QString before = shell::F_Erro->sMensagemTecnica;

        QStringList shownKeys;
        bool errorWindowShown = false;
        {
            ModalAnswer answer([&](QWidget* modal) {
                // Noted before the QVERIFY below, which would leave the callback on any window of
                // another type, the error window included.
                errorWindowShown = errorWindowShown || modal == shell::F_Erro;
                auto* window = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(modal);
                QVERIFY(window);
                for (int row = 0; row < window->cxGrid1Model->rowCount(); ++row)
                    shownKeys.append(window->cxGrid1Model->item(row, 2)->text());
                window->B_Sair->click();
            });
            // Blocks until B_Sair is clicked. The marker CTB_ONLINE stands inside a longer
            // database message here, alone in the next call, and before a colon in the next test.
            shell::F_Erro->Translate(nullptr, "ORA-20100: CTB_ONLINE - lançamento contábil inconsistente");
            QVERIFY(answer.seen());
        }
        QVERIFY(!errorWindowShown);
        // Two pending rows plus the one already listed: the earlier row is shown along with the
        // new ones.
        QCOMPARE(shownKeys.size(), 3);
        QVERIFY(shownKeys.contains("LCTO-9") && shownKeys.contains("LCTO-8"));
        QCOMPARE(rowsOf(kListed), 0);
        QCOMPARE(rowsOf(kPending), 0);
        QCOMPARE(shell::F_Erro->sMensagemTecnica, before);

        // Nothing recorded: no window at all (it would be shown, modally, inside Translate).
        ModalAnswer none([&](QWidget*) {});
        // The first call emptied both tables, so this one finds no rows to show.
        shell::F_Erro->Translate(nullptr, "CTB_ONLINE");
        QVERIFY(!none.seen());
        QCOMPARE(rowsOf(kListed), 0);
    }

    void listIsEmptiedWhenTheWindowFails() {
        insert(kPending, {1, QDate(2026, 12, 15), "LCTO-7", "NF", "557", "Histórico ausente"});
        // The window reads the company name when it is created: without the company table it fails.
        // (The server names the new table without its schema; the file keeps both in one name.)
        const QString renamed =
            m_plant.server() ? QStringLiteral("empresa_fora") : QStringLiteral("zolta_fis.empresa_fora");
        const QString back =
            m_plant.server() ? QStringLiteral("empresa") : QStringLiteral("zolta_fis.empresa");
        m_owner->execute(QStringLiteral("alter table zolta_fis.empresa rename to ") + renamed);
        // Created after the rename has succeeded, so it undoes only a change that was made. It
        // also runs when a failed check returns early; otherwise later windows would find no
        // company table.
        const auto restore = qScopeGuard([&] {
            m_owner->execute(QStringLiteral("alter table zolta_fis.empresa_fora rename to ") + back);
        });
        ModalAnswer none([&](QWidget*) {});
        // The failure must leave Translate as an exception, yet both tables have to be empty
        // afterwards, or the next failed posting would list these rows again.
        QVERIFY_THROWS_EXCEPTION(std::exception, shell::F_Erro->Translate(nullptr, "CTB_ONLINE: falha"));
        QVERIFY(!none.seen());
        QCOMPARE(rowsOf(kListed), 0);
        QCOMPARE(rowsOf(kPending), 0);
    }
};

QTEST_MAIN(TestAccountingInconsistency)
#include "tst_accounting_inconsistency.moc"
