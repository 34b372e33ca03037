#pragma once

#include <functional>

namespace app {

// Ends the program: the event loop stops and the program entry finishes.
// Screens call this instead of quitting Qt directly, so that tests can see
// that the program would end without their own process ending.
void terminateApplication();

// Test seam: replaces what terminateApplication does (nullptr restores it)
// and tells whether it has been called since the last reset.
void setTerminationHandler(std::function<void()> handler);
bool terminationRequested();
void resetTerminationRequested();

} // namespace app
