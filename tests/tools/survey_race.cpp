// One computer of a race on a shared data.mdb: takes or deletes surveys on
// command, each attempt starting at a moment given by the test, so that two
// such processes really compete for the same row.
//
// Usage: survey_race <path of data.mdb>
// Prints "ready", then reads one command per line from stdin:
//   select <key> <previous key or -> <start, steady clock in microseconds>
//   delete <key> <start, steady clock in microseconds>
//   quit
// and answers each with one line: taken, locked, deleted or failed.

#include "store/connection.h"
#include "store/globals.h"
#include "surveys/survey_store.h"

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Sleeps most of the way, then spins, so that both processes leave the
// barrier within a few microseconds of each other.
void waitUntil(long long startMicroseconds)
{
    using namespace std::chrono;
    const auto start = steady_clock::time_point(microseconds(startMicroseconds));
    const auto early = start - milliseconds(2);
    if (steady_clock::now() < early)
        std::this_thread::sleep_until(early);
    while (steady_clock::now() < start) {
    }
}

const char* word(store::TakeOutcome outcome)
{
    switch (outcome) {
    case store::TakeOutcome::Taken:
        return "taken";
    case store::TakeOutcome::Locked:
        return "locked";
    case store::TakeOutcome::Failed:
        return "failed";
    }
    return "failed";
}

const char* word(store::DeleteOutcome outcome)
{
    switch (outcome) {
    case store::DeleteOutcome::Deleted:
        return "deleted";
    case store::DeleteOutcome::Locked:
        return "locked";
    case store::DeleteOutcome::Failed:
        return "failed";
    }
    return "failed";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::cerr << "usage: survey_race <data.mdb>\n";
        return 2;
    }
    ConnectionString = store::networkConnectionString(arguments.at(1), QString::fromLatin1(store::kDatabasePassword));
    store::Connection connection;
    store::Command command(connection);

    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList parts = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        if (parts.at(0) == QLatin1String("quit"))
            break;
        if (parts.at(0) == QLatin1String("select") && parts.size() == 4) {
            const QString previous = parts.at(2) == QLatin1String("-") ? QString() : parts.at(2);
            waitUntil(parts.at(3).toLongLong());
            std::cout << word(store::takeSurvey(connection, command, parts.at(1), previous)) << std::endl;
        } else if (parts.at(0) == QLatin1String("delete") && parts.size() == 3) {
            waitUntil(parts.at(2).toLongLong());
            std::cout << word(store::deleteFreeSurvey(connection, command, parts.at(1))) << std::endl;
        } else {
            std::cout << "unknown" << std::endl;
        }
    }
    return 0;
}
