// The text helpers of the peripherals: digits of a text, tolerant number reading in both decimal
// conventions, the work directory and its privacy.
#include "../common/scoped_variable.h"
#include "common/conventions.h"
#include "peripherals/text_helpers.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace peripherals;

namespace {

// The first two are values of the "runtime" column in workDirectory_data(), the other three of its
// "expected" column. Only kOpen changes the mode of the runtime folder, since QTemporaryDir
// already creates it for its owner alone.
const QString kPrivate = QStringLiteral("private");
const QString kOpen = QStringLiteral("open");
const QString kRuntime = QStringLiteral("runtime");
const QString kPredictable = QStringLiteral("predictable");
const QString kFresh = QStringLiteral("fresh");

} // namespace

// QtTest calls each function's _data() partner first, then runs the function once per row, with
// cleanup() after each run. The expected values live in the tables and the bodies hold the shared
// steps, so a new case is usually one more row.
class TestTextHelpers : public QObject {
    Q_OBJECT

private slots:
    // The format settings outlive a test function. A failed QCOMPARE returns from the test at
    // once, so the reset stands here, where it runs after a failure too.
    void cleanup() { common::setFormatSettings(common::FormatSettings{}); }

    void onlyDigits() {
        // The literal is split because a hex escape takes every hex digit that follows: "\x025"
        // would be the single character "%" and the final 5 would be lost.
        QCOMPARE(SomenteNumeros(QStringLiteral("a1-2.3 ,4x\x02"
                                               "5")),
                 QStringLiteral("12345"));
        QCOMPARE(SomenteNumeros(QString::fromUtf8("²³١")), QString()); // other scripts' digits are not 0-9
        QCOMPARE(SomenteNumeros(QString()), QString());
    }

    void textToNumber_data() {
        QTest::addColumn<QChar>("decimalSeparator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("comma: thousands dots dropped") << QChar(',') << "1.234,5" << 1234.5;
        QTest::newRow("comma: pre-label digits") << QChar(',') << "0000012345" << 12345.0;
        // -1 is the fallback that textToNumber() passes. One letter rejects the whole text; the
        // leading 12 is not returned.
        QTest::newRow("comma: letters") << QChar(',') << "12A4" << -1.0;
        QTest::newRow("comma: empty") << QChar(',') << "" << -1.0;
        QTest::newRow("dot: thousands commas dropped") << QChar('.') << "1,234.5" << 1234.5;
        QTest::newRow("dot: pre-label digits") << QChar('.') << "0000012345" << 12345.0;
        QTest::newRow("dot: letters") << QChar('.') << "abc" << -1.0;
    }
    void textToNumber() {
        QFETCH(QChar, decimalSeparator);
        QFETCH(QString, text);
        QFETCH(double, number);
        common::FormatSettings settings;
        settings.decimalSeparator = decimalSeparator;
        // Both separators change together, so the decimal mark is never also the thousands mark.
        settings.thousandSeparator =
            decimalSeparator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        common::setFormatSettings(settings);
        QCOMPARE(TextoParaNumero(text, -1), number);
    }

    // The work directory is a real folder of the user that only the user may enter: under the
    // runtime folder when that is private, else under the temporary folder with the user's id. What
    // someone planted at the predictable name is left alone and a fresh private folder is used.
    void workDirectory_data() {
        QTest::addColumn<QString>("runtime");  // XDG_RUNTIME_DIR: unset, kPrivate, kOpen (others write)
        QTest::addColumn<QString>("planted");  // what stands at the temporary folder's predictable name
        QTest::addColumn<QString>("expected"); // kRuntime, kPredictable or kFresh
        QTest::newRow("private runtime folder") << kPrivate << QString() << kRuntime;
        QTest::newRow("runtime folder others may write") << kOpen << QString() << kPredictable;
        QTest::newRow("no runtime folder") << QString() << QString() << kPredictable;
        // Reading by others is tolerated at first, but the folder must come back as 0700, so the
        // call has to tighten it.
        QTest::newRow("our folder others may read") << QString() << "folder 0755" << kPredictable;
        QTest::newRow("our folder others may write") << QString() << "folder 0777" << kFresh;
        QTest::newRow("a link to a folder") << QString() << "link" << kFresh;
        QTest::newRow("a file") << QString() << "file" << kFresh;
        QTest::newRow("someone else's folder") << QString() << "other user" << kFresh;
    }
    void workDirectory() {
        QFETCH(QString, runtime);
        QFETCH(QString, planted);
        QFETCH(QString, expected);
        if (planted == "other user" && ::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        // The variables below are declared after these folders and so are destroyed before the
        // folders are removed.
        QTemporaryDir temporary, runtimeFolder, linkTarget;
        const ScopedVariable tmpdir("TMPDIR", temporary.path().toLocal8Bit());
        const ScopedVariable xdg("XDG_RUNTIME_DIR",
                                 runtime.isEmpty() ? QByteArray() : runtimeFolder.path().toLocal8Bit());
        if (runtime == kOpen)
            QVERIFY(::chmod(QFile::encodeName(runtimeFolder.path()).constData(), 0777) == 0);

        const QString predictable = temporary.filePath(QStringLiteral("BRENVORA-%1").arg(::geteuid()));
        const QByteArray path = QFile::encodeName(predictable);
        if (planted.startsWith("folder ") || planted == "other user") {
            // mid(7) skips "folder " and the rest is read as octal, so "folder 0755" gives mode
            // 0755. The separate chmod is needed because the umask filters mkdir's mode: with 022,
            // a requested 0777 would become 0755.
            const mode_t mode = planted == "other user" ? 0700 : mode_t(planted.mid(7).toUInt(nullptr, 8));
            QVERIFY(::mkdir(path.constData(), 0700) == 0 && ::chmod(path.constData(), mode) == 0);
            if (planted == "other user")
                QVERIFY(::chown(path.constData(), 65534, 65534) == 0);
        } else if (planted == "link") {
            // The target is a private folder of this same user, so the link itself is the only
            // ground for refusing it.
            QVERIFY(QFile::link(linkTarget.path(), predictable));
        } else if (planted == "file") {
            QVERIFY(QFile(predictable).open(QIODevice::WriteOnly));
        }

        // This must be registered before the call that warns; the test also fails if the warning
        // never comes.
        if (expected == kFresh)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The work folder .* is not private"));
        const QString folder = DiretorioTrabalho();
        // The rows share one process, so a remembered folder may be reused only while the
        // environment is the same.
        QCOMPARE(DiretorioTrabalho(), folder); // the same on the next call, a fresh one too
        QVERIFY(folder.endsWith(QLatin1Char('/')));
        struct stat status {};
        QVERIFY(::lstat(QFile::encodeName(folder).constData(), &status) == 0);
        QVERIFY(S_ISDIR(status.st_mode));
        QCOMPARE(status.st_uid, ::geteuid());
        // The mask drops the file type and keeps the permission, set-id and sticky bits.
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
        if (expected == kRuntime)
            QCOMPARE(folder, runtimeFolder.path() + QStringLiteral("/BRENVORA/"));
        else if (expected == kPredictable)
            QCOMPARE(folder, predictable + QLatin1Char('/'));
        else
            QVERIFY2(folder.startsWith(predictable + QLatin1Char('-')), qPrintable(folder));

        // What was planted is still as it was: nothing followed the link, nothing took the folder.
        QVERIFY(QDir(linkTarget.path()).isEmpty());
        if (planted == "link")
            QVERIFY(QFileInfo(predictable).isSymLink());
        // Only "folder 0777" and "other user" get here, the plants whose owner and mode were set
        // explicitly.
        if (expected == kFresh && planted != "link" && planted != "file") {
            QVERIFY(::lstat(path.constData(), &status) == 0);
            QCOMPARE(status.st_uid, planted == "other user" ? uid_t(65534) : ::geteuid());
            QCOMPARE(status.st_mode & 07777, planted == "other user" ? mode_t(0700) : mode_t(0777));
        }
    }

    void oneBasedCopy_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside") << 2 << 3 << "bcd";
        QTest::newRow("runs past the end") << 5 << 9 << "e";
        // A start below 1 moves to 1 without shortening the count: 0 and 2 give "ab", not "a".
        QTest::newRow("before the first") << 0 << 2 << "ab";
        QTest::newRow("past the end") << 6 << 1 << "";
        QTest::newRow("no count") << 1 << 0 << "";
        // QString::mid reads a count of -1 as "to the end", so a negative count must be caught to
        // give an empty text.
        QTest::newRow("negative count") << 1 << -3 << "";
    }
    void oneBasedCopy() {
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(Copiar(QStringLiteral("abcde"), start, count), expected);
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestTextHelpers)
#include "tst_text_helpers.moc"
