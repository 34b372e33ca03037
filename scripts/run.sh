#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in run/, which
# holds its data.mdb (made empty on the first run) and its help page.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

run="${POLVENA_RUN_DIR:-$root/run}"
mkdir -p "$run"
[ -f "$run/data.mdb" ] || "$root/build/bin/polvena" --create-database "$run/data.mdb"
for f in "$root"/resources/install/*; do
  [ -e "$f" ] && cp -f "$f" "$run/"
done
cd "$run"
exec "$root/build/bin/polvena" "$@"
