// Draws values from one sequence of a database (a file or a server URL) and prints them, one a
// line; used by the database tests to draw from two processes at once.
#include "db/database.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: sequence_drawer <file or URL> <sequence> <count>\n");
        return 2;
    }
    try {
        db::TDatabase database;
        database.open(QString::fromLocal8Bit(argv[1]));
        const QString statement =
            QStringLiteral("select %1.nextval id from dual").arg(QString::fromLatin1(argv[2]));
        const int count = QByteArray(argv[3]).toInt();
        for (int i = 0; i < count; ++i)
            std::printf("%lld\n",
                        static_cast<long long>(database.execute(statement).rows.at(0).at(0).asInteger()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
