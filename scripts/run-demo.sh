#!/usr/bin/env bash
# The main job on the embedded demo: installs what is missing, builds, creates a fresh demo plant
# database, shows what it holds, and runs the station on line 03 (line equipment that connects to
# the station's server; offscreen when there is no display) while the line simulator plays that
# line's unused pre-labels, then prints a summary of the boxes the station handled. Extra arguments
# go to the host launcher.
#   STATION_DEMO_DB           the demo database file (var/demo.db)
#   STATION_DEMO_WORKSTATION  the workstation the demo's peripherals are filed under (ESTACAO-DEMO)
#   STATION_DEMO_SECONDS      how long the station runs; 0 keeps it open until its window closes,
#                             which needs a display (20: the 46 boxes of line 03 and some to spare)
#   STATION_DEMO_SCREENSHOT   a picture of the station window taken before it closes (var/station.png)
#   STATION_DEMO_PRINTER_PORT the loopback port of the demo's label printer (47109)
# The simulator's output goes to var/linesim.log; the labels the station prints (box labels and the
# error labels of line 03) go to a raw-print listener standing in for the workstation's network
# label printer and are kept, ZPL as sent, in var/etiquetas.zpl.
#
# --postgresql (first argument): the plant database on a PostgreSQL server instead of the file: a
# private cluster in var/pg (loopback only, port STATION_DEMO_PG_PORT, 47432; run as the postgres
# account when the script runs as root), started before and stopped after the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
use_server=0
if [ "${1:-}" = "--postgresql" ]; then
  use_server=1
  shift
fi
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTATION_BUILD_TESTS=OFF
database=${STATION_DEMO_DB:-$root/var/demo.db}
workstation=${STATION_DEMO_WORKSTATION:-ESTACAO-DEMO}
seconds=${STATION_DEMO_SECONDS:-20}
simulator_log=$root/var/linesim.log
printer_port=${STATION_DEMO_PRINTER_PORT:-47109}
labels_file=$root/var/etiquetas.zpl
mkdir -p "$(dirname "$database")" "$(dirname "$simulator_log")"
server_dir=$root/var/pg
server_bin=
as_server=()
stop_server() {
  if [ -n "$server_bin" ] && [ -d "$server_dir/data" ]; then
    "${as_server[@]}" "$server_bin/pg_ctl" -D "$server_dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
}
if [ "$use_server" = 1 ]; then
  server_port=${STATION_DEMO_PG_PORT:-47432}
  server_bin=$(pg_config --bindir 2>/dev/null || echo /usr/lib/postgresql/15/bin)
  stop_server
  rm -rf "$server_dir"
  mkdir -p "$server_dir"
  if [ "$(id -u)" -eq 0 ]; then
    # The server refuses to run as root: its folder belongs to its own account.
    chown postgres "$server_dir"
    as_server=(runuser -u postgres --)
  fi
  trap stop_server EXIT
  echo "== Servidor PostgreSQL privado em 127.0.0.1:$server_port ($server_dir) =="
  (cd /tmp && "${as_server[@]}" "$server_bin/initdb" -D "$server_dir/data" -U postgres --auth=trust -E UTF8 \
    --locale=C.UTF-8 >"$server_dir/initdb.log")
  (cd /tmp && "${as_server[@]}" "$server_bin/pg_ctl" -D "$server_dir/data" \
    -o "-p $server_port -k $server_dir -c listen_addresses=127.0.0.1" -l "$server_dir/server.log" -w start \
    >/dev/null)
  psql -X -q -d "postgresql://postgres@127.0.0.1:$server_port/postgres" -c "create database plant"
  psql -X -q -d "postgresql://postgres@127.0.0.1:$server_port/plant" -c "create extension if not exists orafce"
  database=postgresql://postgres@127.0.0.1:$server_port/plant
else
  rm -f "$database" "$database-journal"
fi
"$root/build/bin/plantdb" create "$database"
"$root/build/bin/plantdb" demo "$database" "$workstation"
"$root/build/bin/plantdb" printer "$database" "$workstation" "tcp://127.0.0.1:$printer_port"
"$root/build/bin/plantdb" show "$database"
# Qt wants a private runtime folder; a root shell or a fresh container often has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

# The simulator ends by itself once its boxes are played and answered; whatever way this script
# ends, it is stopped (it then prints its summary so far) and waited for.
simulator_pid=
printer_pid=
stop_simulator() {
  if [ -n "$simulator_pid" ]; then
    kill -TERM "$simulator_pid" 2>/dev/null || true
    wait "$simulator_pid" 2>/dev/null || true
    simulator_pid=
  fi
}
stop_printer() {
  if [ -n "$printer_pid" ]; then
    kill -TERM "$printer_pid" 2>/dev/null || true
    wait "$printer_pid" 2>/dev/null || true
    printer_pid=
  fi
}
trap 'stop_simulator; stop_printer; stop_server' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The label printer listens before the station starts; its last line counts the labels it kept.
printer_log=$root/var/printsink.log
"$root/build/bin/printsink" --listen "$printer_port" --output "$labels_file" >"$printer_log" 2>&1 &
printer_pid=$!

echo
echo "== Simulador da linha 03: as pré-etiquetas livres da linha, uma a cada 250 ms =="
echo "(saída completa em $simulator_log)"
# It connects to the station's server on 127.0.0.1:47103 as soon as the station listens, plays the
# 46 boxes in about 12 s, and waits 5 s for the last answers. Most are boxes of a product whose
# destination separates 500 kg lots: the run fills one lot, pulling its samples, and opens the next.
"$root/build/bin/linesim" torfresma --from-database "$database" --line 3 \
  --bad-every 5 --faults erro1,garble --interval 250 --linger 5000 >"$simulator_log" 2>&1 &
simulator_pid=$!

echo
echo "== Estação de produção automática ($seconds s) =="
status=0
"$root/build/bin/station_host" --database "$database" --workstation "$workstation" \
  --line 3 --start --run-for "$seconds" --summary \
  --screenshot "${STATION_DEMO_SCREENSHOT:-$root/var/station.png}" "$@" || status=$?

stop_simulator
stop_printer
echo
echo "== Impressora de etiquetas (tcp://127.0.0.1:$printer_port) =="
grep -E '^printsink: [0-9]' "$printer_log" || echo "(nada; veja $printer_log)"
echo
echo "== Simulador =="
# Its first line, any complaint, and its summary; the boxes and answers one by one are in the log.
grep -E '^(linesim|summary:)' "$simulator_log" || echo "(nada; veja $simulator_log)"
exit "$status"
