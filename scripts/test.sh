#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: once on
# data.mdb files, and once more, the tests that work on a database, on a
# throw-away PostgreSQL server started for the run and stopped whatever
# happens.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$root/build"

server_dir=$(mktemp -d)
# The server runs as another user when this is root: it must reach its folder.
chmod 755 "$server_dir"
stop_server() { "$root/scripts/test-server.sh" stop "$server_dir/server" || true; rm -rf "$server_dir"; }
trap stop_server EXIT
while IFS= read -r line; do
  export "${line?}"
done < <(PGTEST_PORT=${PGTEST_PORT:-5439} "$root/scripts/test-server.sh" start "$server_dir/server")

QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"
