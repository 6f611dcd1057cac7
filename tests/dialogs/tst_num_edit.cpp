// The numeric edit: reading the number from its text, the typed-key filter, the range check on
// leaving, and the plain (focused) versus formatted (unfocused) text.
#include "common/conventions.h"
#include "dialogs/num_edit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

using dialogs::TNumEdit;

// The tests share one window with the edit under test and a second field to move the focus to.
// Since `init` restores the edit's limits, separators, decimals and the format settings before
// each test and data row, a test has to undo just what lies outside that, such as read-only mode.
class TestNumEdit : public QObject {
    Q_OBJECT

    QWidget* m_window = nullptr;
    // Both fields are children of m_window, which deletes them with itself in cleanupTestCase.
    TNumEdit* m_edit = nullptr;
    QLineEdit* m_next = nullptr; // somewhere for the focus to go

    // Puts the edit in the state of a case: focused, with a text, the caret or a whole selection.
    void prepare(int decimals, const QString& text, int caret) {
        m_edit->setDecimals(decimals);
        // The focus comes before the text because gaining it rewrites the text in plain form and
        // selects it, which would undo the prepared state. A negative caret asks for the whole
        // text to be selected.
        m_edit->setFocus();
        QTRY_VERIFY(m_edit->hasFocus());
        m_edit->setText(text);
        if (caret < 0)
            m_edit->selectAll();
        else
            m_edit->setCursorPosition(caret);
    }

private slots:
    void initTestCase() {
        m_window = new QWidget;
        auto* layout = new QVBoxLayout(m_window);
        m_edit = new TNumEdit(m_window);
        m_next = new QLineEdit(m_window);
        layout->addWidget(m_edit);
        layout->addWidget(m_next);
        m_window->show();
        // Without an active window the fields would not get the keyboard focus that most of the
        // later tests wait for.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
    void cleanupTestCase() { delete m_window; }
    void init() {
        // Minimum and maximum both zero mean that no range is checked.
        m_edit->setMinValue(0);
        m_edit->setMaxValue(0);
        m_edit->setShowSeparator(true);
        m_edit->setDecimals(2);
        // The format settings are shared outside the edit, so the dot locale of one data row would
        // otherwise leak into the next tests. The defaults give a decimal comma and a dot for
        // thousands.
        common::setFormatSettings(common::FormatSettings());
    }

    void readsTheNumberInItsText_data() {
        QTest::addColumn<QChar>("decimalSeparator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        const QChar comma(u','), dot(u'.');
        QTest::newRow("negative with decimals") << comma << "-12,50" << -12.5;
        QTest::newRow("letters only") << comma << "abc" << 0.0;
        QTest::newRow("empty") << comma << "" << 0.0;
        QTest::newRow("thousands separators skipped") << comma << "1.234,5" << 1234.5;
        // The first comma starts the decimals and the second is ignored, so the digits 3 and 4
        // both count as decimals: 12.34.
        QTest::newRow("second decimal separator skipped") << comma << "12,3,4" << 12.34;
        QTest::newRow("stray characters skipped") << comma << "- 7 kg" << -7.0;
        QTest::newRow("dot locale") << dot << "1,234.5" << 1234.5;
    }
    void readsTheNumberInItsText() {
        QFETCH(QChar, decimalSeparator);
        QFETCH(QString, text);
        QFETCH(double, value);
        common::FormatSettings settings;
        settings.decimalSeparator = decimalSeparator;
        // The thousands separator takes the other sign, because with the same one for both the
        // text could not be read unambiguously.
        settings.thousandSeparator = decimalSeparator == u',' ? u'.' : u',';
        common::setFormatSettings(settings);
        m_edit->setText(text);
        QCOMPARE(m_edit->Value(), value);
    }

    void negativeZeroReadsAsZero() {
        m_edit->setText(QStringLiteral("-0,00"));
        // Minus zero compares equal to zero, so the sign bit has to be examined. A kept sign could
        // show up as "-0,00" when the value is written back.
        QVERIFY(!std::signbit(m_edit->Value()));
        m_edit->setValue(m_edit->Value());
        QCOMPARE(m_edit->text(), QStringLiteral("0,00"));
    }

    void filtersTypedKeys_data() {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret"); // -1: all selected
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caretAfter");
        QTest::newRow("no decimals: comma refused") << 0 << "12" << 2 << ","
                                                    << "12" << 2;
        QTest::newRow("letters refused") << 2 << "12" << 2 << "a+"
                                         << "12" << 2;
        QTest::newRow("dot means the decimal separator") << 2 << "3" << 1 << ".1"
                                                         << "3,1" << 3;
        QTest::newRow("decimals full, caret at end: refused") << 2 << "3,14" << 4 << "5"
                                                              << "3,14" << 4;
        // The caret stands after "3,1". The typed 1 goes in there and the 4 is pushed out, so
        // there are still two decimals: 3,11.
        QTest::newRow("decimals full, caret inside: last gives way") << 2 << "3,14" << 3 << "1"
                                                                     << "3,11" << 4;
        QTest::newRow("backspace inside full decimals deletes one") << 2 << "3,14" << 3 << "\b"
                                                                    << "3,4" << 2;
        QTest::newRow("backspace at end of full decimals") << 2 << "3,14" << 4 << "\b"
                                                           << "3,1" << 3;
        QTest::newRow("whole part still takes digits") << 2 << "3,14" << 0 << "2"
                                                       << "23,14" << 1;
        // The sign is added at the front whatever the caret position. The caret moves from 1 to 2
        // and so stays between the same two digits.
        QTest::newRow("minus makes negative, caret follows") << 2 << "12" << 1 << "-"
                                                             << "-12" << 2;
        QTest::newRow("minus makes positive, caret follows") << 2 << "-12" << 2 << "-"
                                                             << "12" << 1;
        QTest::newRow("minus leaves zero alone") << 2 << "0" << 1 << "-"
                                                 << "0" << 1;
        QTest::newRow("minus replaces a whole selection") << 2 << "12" << -1 << "-"
                                                          << "-" << 1;
        // Neither a digit nor a separator may come before the sign, so both typed keys are
        // dropped.
        QTest::newRow("nothing before the minus sign") << 2 << "-12" << 0 << "5,"
                                                       << "-12" << 0;
        QTest::newRow("minus toggles from before the sign") << 2 << "-12" << 0 << "-"
                                                            << "12" << 0;
        // The text has a comma at position 2 already, so no second one is inserted and the caret
        // goes to 3, just behind it.
        QTest::newRow("separator again jumps past it") << 2 << "12,34" << 1 << ","
                                                       << "12,34" << 3;
        // A comma after the 1 would leave 2345 as decimals. Two are allowed, so 45 is cut off.
        QTest::newRow("separator cuts what would be too many decimals") << 2 << "12345" << 1 << ","
                                                                        << "1,23" << 2;
        QTest::newRow("separator over a whole selection") << 2 << "12,34" << -1 << ",5"
                                                          << ",5" << 2;
    }
    void filtersTypedKeys() {
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(int, caretAfter);
        prepare(decimals, text, caret);
        // The keys arrive one at a time as key events and so pass the filter, unlike setText in
        // `prepare`. The "\b" of the data rows arrives as Backspace.
        QTest::keyClicks(m_edit, typed);
        QCOMPARE(m_edit->text(), result);
        QCOMPARE(m_edit->cursorPosition(), caretAfter);
    }

    void checksTheRangeOnLeaving_data() {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("keepsFocus");
        QTest::addColumn<bool>("handler");
        QTest::newRow("above the maximum") << 0.0 << 100.0 << 150.0 << true << true;
        QTest::newRow("above the maximum, no handler: beeps") << 0.0 << 100.0 << 150.0 << true << false;
        QTest::newRow("below the minimum") << 10.0 << 100.0 << 5.0 << true << true;
        // A maximum of zero still counts as a limit here, because the minimum is not zero too.
        QTest::newRow("negative range, below") << -5.0 << 0.0 << -10.0 << true << true;
        // The limits themselves are allowed values.
        QTest::newRow("on the maximum") << 0.0 << 100.0 << 100.0 << false << true;
        QTest::newRow("no range: anything goes") << 0.0 << 0.0 << 150.0 << false << true;
    }
    void checksTheRangeOnLeaving() {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, value);
        QFETCH(bool, keepsFocus);
        QFETCH(bool, handler);
        m_edit->setMinValue(minimum);
        m_edit->setMaxValue(maximum);
        // The value is accepted although it may lie outside the range, since the check happens
        // when the focus leaves.
        m_edit->setValue(value);
        int outOfRange = 0;
        QMetaObject::Connection connection;
        if (handler)
            connection = connect(m_edit, &TNumEdit::OnOutOfRange, this, [&] { ++outOfRange; });
        m_edit->setFocus();
        QTRY_VERIFY(m_edit->hasFocus());
        QTest::keyClick(m_edit, Qt::Key_Tab);
        QCOMPARE(m_edit->hasFocus(), keepsFocus);
        // The signal is expected exactly once for a refused value. Without a handler connected
        // there is nothing to count, so 0 is expected even though the focus stays.
        QCOMPARE(outOfRange, keepsFocus && handler ? 1 : 0);
        // The handler refers to a local counter, so it must be removed before the function ends.
        // With no handler the connection is invalid and disconnect merely returns false.
        disconnect(connection);
        // A refused value is left fully selected, ready to be typed over.
        if (keepsFocus)
            QCOMPARE(m_edit->selectedText(), m_edit->text());
        // The range is lifted before the focus moves, or a value still outside it would hold the
        // focus in the edit.
        m_edit->setMinValue(0);
        m_edit->setMaxValue(0);
        m_next->setFocus();
        QTRY_VERIFY(m_next->hasFocus());
    }

    void twoControlsOutOfRangeDoNotFightForTheFocus() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new TNumEdit(&window);
        auto* second = new TNumEdit(&window);
        for (TNumEdit* edit : {first, second}) {
            edit->setMinValue(10);
            edit->setMaxValue(100);
            // Zero is below the minimum of 10, so either edit would refuse to let the focus go.
            // Tab from the first must leave the focus there without setting off the second one's
            // check.
            edit->setValue(0);
            layout->addWidget(edit);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(first->hasFocus());
        QCOMPARE(second->Value(), 0.0);
        window.close();
        // The shared window lost its activation to the local one and needs it back for the focus
        // checks in later tests.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void aReadOnlyControlTakesNoTyping() {
        m_edit->setDecimals(0);
        m_edit->setValue(12);
        m_edit->setReadOnly(true);
        m_edit->setFocus();
        QTRY_VERIFY(m_edit->hasFocus());
        // Covers the three kinds of key the filter treats differently: a digit, the sign that
        // would toggle and the separator.
        QTest::keyClicks(m_edit, QStringLiteral("7-,"));
        QCOMPARE(m_edit->text(), QStringLiteral("12"));
        m_edit->setReadOnly(false);
        m_edit->setDecimals(2);
        m_next->setFocus();
        QTRY_VERIFY(m_next->hasFocus());
    }

    void showsPlainFocusedAndFormattedUnfocused_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("separators");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("unfocused");
        QTest::newRow("thousands") << 1234567.891 << 2 << true << "1234567,89"
                                   << "1.234.567,89";
        QTest::newRow("negative") << -1234.5 << 2 << true << "-1234,50"
                                  << "-1.234,50";
        QTest::newRow("separators off") << 1234567.891 << 2 << false << "1234567,89"
                                        << "1234567,89";
        // Half is rounded away from zero: 2.5 gives 3, where rounding to even would give 2.
        QTest::newRow("whole numbers round") << 2.5 << 0 << true << "3"
                                             << "3";
        QTest::newRow("three decimals") << 0.5 << 3 << true << "0,500"
                                        << "0,500";
    }
    void showsPlainFocusedAndFormattedUnfocused() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(bool, separators);
        QFETCH(QString, focused);
        QFETCH(QString, unfocused);
        // The previous data row ended with the focus in the edit, so it is moved away first.
        // Otherwise setFocus below would change nothing and the switch to plain text would not be
        // tested.
        m_next->setFocus();
        QTRY_VERIFY(m_next->hasFocus());
        m_edit->setShowSeparator(separators);
        m_edit->setDecimals(decimals);
        m_edit->setValue(value);
        QCOMPARE(m_edit->unfocusedText(), unfocused);
        m_edit->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(m_edit->hasFocus());
        QCOMPARE(m_edit->text(), focused);
        QCOMPARE(m_edit->selectedText(), focused);
    }

    void aClickThatBringsTheFocusSelectsAll() {
        m_edit->setValue(1234.5);
        m_next->setFocus();
        QTRY_VERIFY(m_next->hasFocus());
        // Clicks near the left edge of the text. A plain line edit would put the caret there, so
        // the full selection shows that the click which brings the focus is treated differently.
        QTest::mouseClick(m_edit, Qt::LeftButton, {}, QPoint(4, m_edit->height() / 2));
        QTRY_VERIFY(m_edit->hasFocus());
        QCOMPARE(m_edit->selectedText(), QStringLiteral("1234,50"));
        // A second click, with the focus already there, places the caret as usual.
        QTest::mouseClick(m_edit, Qt::LeftButton, {}, QPoint(4, m_edit->height() / 2));
        QVERIFY(!m_edit->hasSelectedText());
    }
};

QTEST_MAIN(TestNumEdit)
#include "tst_num_edit.moc"
