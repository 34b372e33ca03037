#!/usr/bin/env bash
# A throw-away PostgreSQL server for tests and benchmarks, in a folder of
# its own with its socket there (no TCP port is opened).
#   test-server.sh start DIR [--durable]  prints the PG* variables to export
#   test-server.sh stop DIR               stops it at once, as a power cut would
#   test-server.sh restart DIR            starts the stopped server of DIR again,
#                                         on its data as the stop left them
# The server refuses to run as root, so under root it runs as "nobody".
# Without --durable it skips fsync: a test server holds nothing worth a crash.
set -euo pipefail
action=${1:?start, stop or restart}
dir=${2:?folder}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
[ -x "$bindir/initdb" ] || { echo "PostgreSQL server programs not found (apt install postgresql)" >&2; exit 1; }
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(runuser -u nobody --)
fi
case "$action" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
  port=${PGTEST_PORT:-5433}
  "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U polvena --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  settings=(-c listen_addresses= -c "unix_socket_directories=$dir" -c port="$port" -c max_connections=400
            -c shared_buffers=128MB)
  if [ "${3:-}" != "--durable" ]; then
    settings+=(-c fsync=off -c synchronous_commit=off -c full_page_writes=off)
  fi
  # Kept for a restart, which must come back with the same settings.
  echo "${settings[*]}" >"$dir/settings"
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s -o "${settings[*]}" start \
    || { cat "$dir/server.log" >&2; exit 1; }
  echo "PGHOST=$dir"
  echo "PGPORT=$port"
  echo "PGUSER=polvena"
  echo "PGDATABASE=postgres"
  ;;
stop)
  [ -d "$dir/data" ] && "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w -s stop || true
  ;;
restart)
  [ -f "$dir/settings" ] || { echo "no server was started in $dir" >&2; exit 1; }
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s -o "$(cat "$dir/settings")" start \
    || { cat "$dir/server.log" >&2; exit 1; }
  ;;
*)
  echo "usage: $0 start|stop|restart DIR" >&2; exit 2 ;;
esac
