#include "app/termination.h"

#include <QCoreApplication>
#include <QTimer>

namespace app {

namespace {
std::function<void()>& handler()
{
    static std::function<void()> instance;
    return instance;
}
bool& requested()
{
    static bool instance = false;
    return instance;
}
} // namespace

void terminateApplication()
{
    requested() = true;
    if (handler()) {
        handler()();
        return;
    }
    // Also ends a start-up that runs before the event loop has begun.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exit(0);
}

void setTerminationHandler(std::function<void()> h) { handler() = std::move(h); }
bool terminationRequested() { return requested(); }
void resetTerminationRequested() { requested() = false; }

} // namespace app
