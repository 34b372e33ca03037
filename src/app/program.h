#pragma once

namespace app {

// The whole program: the database-creation command, or the windowed run.
int run(int argc, char* argv[]);

} // namespace app
