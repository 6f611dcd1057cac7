#pragma once
// Counting the pages of a PDF file the report renderer wrote.

#include <QFile>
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
