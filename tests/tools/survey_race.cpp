// One computer of a race on a shared data.mdb: takes or deletes surveys on
// command, each attempt starting at a moment given by the test, so that two
// such processes really compete for the same row.
//
// Usage: survey_race <path of data.mdb | connection string>
// Prints "ready", then reads one command per line from stdin:
//   select <key> <previous key or -> <start> <pause>
//   delete <key> <start> <pause>
//   quit
// <start> is a moment on the steady clock in microseconds; <pause> is how
// long, in microseconds, the decision is held open after the lock was read,
// which widens the window the other process races into. Each command is
// answered with one line: taken, locked, deleted or failed.

#include "store/connection.h"
#include "store/globals.h"
#include "surveys/survey_store.h"
#include "tool_connection.h"

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace
{

void waitUntil(long long startMicroseconds)
{
    using namespace std::chrono;
    // A sleep rather than a spin: on a busy machine a spinning racer would
    // take the processor its rival needs to start at the same moment.
    std::this_thread::sleep_until(steady_clock::time_point(microseconds(startMicroseconds)));
}

void holdDecisionsFor(long long pauseMicroseconds)
{
    if (pauseMicroseconds <= 0) {
        store::setLockDecisionPause({});
        return;
    }
    store::setLockDecisionPause(
        [pauseMicroseconds] { std::this_thread::sleep_for(std::chrono::microseconds(pauseMicroseconds)); });
}

const char* word(store::TakeOutcome outcome)
{
    switch (outcome) {
    case store::TakeOutcome::Taken:
        return "taken";
    case store::TakeOutcome::Locked:
        return "locked";
    case store::TakeOutcome::Vanished:
        return "vanished";
    case store::TakeOutcome::Busy:
        return "busy";
    case store::TakeOutcome::Failed:
        break;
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
    case store::DeleteOutcome::Vanished:
        return "vanished";
    case store::DeleteOutcome::Busy:
        return "busy";
    case store::DeleteOutcome::Failed:
        break;
    }
    return "failed";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::cerr << "usage: survey_race <data.mdb | connection string>\n";
        return 2;
    }
    ConnectionString = tools::connectionStringOf(arguments.at(1));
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
        if (parts.at(0) == QLatin1String("select") && parts.size() == 5) {
            const QString previous = parts.at(2) == QLatin1String("-") ? QString() : parts.at(2);
            holdDecisionsFor(parts.at(4).toLongLong());
            waitUntil(parts.at(3).toLongLong());
            std::cout << word(store::takeSurvey(connection, command, parts.at(1), previous)) << std::endl;
        } else if (parts.at(0) == QLatin1String("delete") && parts.size() == 4) {
            holdDecisionsFor(parts.at(3).toLongLong());
            waitUntil(parts.at(2).toLongLong());
            std::cout << word(store::deleteFreeSurvey(connection, command, parts.at(1))) << std::endl;
        } else {
            std::cout << "unknown" << std::endl;
        }
    }
    return 0;
}
