#pragma once
// Counting the pages of a PDF file the report renderer wrote, and reading its text.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

// A PDF's pages are its "/Type /Page" objects ("/Type /Pages" is the page tree); -1 when unreadable.
inline int pdfPageCount(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString content = QString::fromLatin1(file.readAll());
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    return int(content.count(page));
}

// The text of a PDF file as a reader extracts it (pdftotext, page breaks as form feeds).
inline QString pdfText(const QString& fileName) {
    QProcess extractor;
    extractor.start(QStringLiteral("pdftotext"), {fileName, QStringLiteral("-")});
    if (!extractor.waitForStarted(10000))
        return QStringLiteral("<pdftotext is not installed: scripts/install-deps.sh installs poppler-utils>");
    extractor.waitForFinished(20000);
    return QString::fromUtf8(extractor.readAllStandardOutput());
}
