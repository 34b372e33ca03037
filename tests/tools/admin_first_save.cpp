// Runs the first-run administrator password save against one data.mdb, as a
// second computer on the same shared file would. Usage:
//   admin_first_save <data.mdb | connection string> <password> <start file>
// Prints "ready" once loaded, waits until the start file exists so that
// several copies save at the same moment, then prints one of "saved",
// "already" or "error: ..." and exits with 0, 1 or 2.

#include "admin/admin_password_store.h"
#include "store/connection.h"
#include "store/globals.h"
#include "tool_connection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: admin_first_save <data.mdb | connection string> <password> <start file>\n");
        return 3;
    }
    const QString connectionString = tools::connectionStringOf(args.at(1));

    store::Connection connection; // loads the driver before the start
    store::Command command(connection);
    std::printf("ready\n");
    std::fflush(stdout);

    const QString startFile = args.at(3);
    QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(startFile)) {
        if (deadline.hasExpired()) {
            std::printf("error: no start signal\n");
            return 2;
        }
        QThread::usleep(100);
    }

    try {
        store::Operation operation(connection, connectionString);
        const admin::FirstSave result = admin::saveFirstAdminPassword(operation, command, args.at(2));
        std::printf(result == admin::FirstSave::Saved ? "saved\n" : "already\n");
        return result == admin::FirstSave::Saved ? 0 : 1;
    } catch (const store::DbError& error) {
        std::printf("error: %s\n", qPrintable(error.text()));
        return 2;
    }
}
