#include "app/program.h"

#include "store/schema.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace app {

namespace {
int createDatabaseCommand(const char* path)
{
    QCoreApplication app(*new int(0), nullptr);
    QString error;
    if (!store::createDatabase(QString::fromLocal8Bit(path), &error)) {
        QTextStream(stderr) << "polvena: " << error << Qt::endl;
        return 1;
    }
    return 0;
}
} // namespace

int run(int argc, char* argv[])
{
    // polvena --create-database PATH: an empty database, no window, no lock.
    if (argc >= 2 && std::strcmp(argv[1], "--create-database") == 0) {
        if (argc != 3) {
            std::fprintf(stderr, "usage: polvena --create-database PATH\n");
            return 2;
        }
        return createDatabaseCommand(argv[2]);
    }
    QApplication application(argc, argv);
    return 0;
}

} // namespace app
