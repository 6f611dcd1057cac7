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
# --postgresql: the plant database on a PostgreSQL server instead of the file: a private cluster in
# var/pg (loopback only, port STATION_DEMO_PG_PORT, 47432; run as the postgres account when the script
# runs as root), started before and stopped after the run.
# --controller-line: the demo's controller line 01 instead of line 03: the controller's OPC UA server
# (tests/opc/opc_test_server.js on node-opcua, at opc.tcp://127.0.0.1:47101, the demo workstation's
# plc_tag_server) is started, the simulator plays line 01's pre-labels through its tags, and the
# station reads them through the OPC client library. The server's output goes to var/opc-server.log.
# Both options go before the host launcher's arguments, in any order.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
use_server=0
controller_line=0
while [ $# -gt 0 ]; do
  case "$1" in
    --postgresql) use_server=1 ;;
    --controller-line) controller_line=1 ;;
    *) break ;;
  esac
  shift
done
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
controller_pid=
stop_controller() {
  if [ -n "$controller_pid" ]; then
    kill -TERM "$controller_pid" 2>/dev/null || true
    wait "$controller_pid" 2>/dev/null || true
    controller_pid=
  fi
}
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
trap 'stop_simulator; stop_controller; stop_printer; stop_server' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The label printer listens before the station starts; its last line counts the labels it kept.
printer_log=$root/var/printsink.log
"$root/build/bin/printsink" --listen "$printer_port" --output "$labels_file" >"$printer_log" 2>&1 &
printer_pid=$!

line=3
if [ "$controller_line" = 1 ]; then
  line=1
  controller_log=$root/var/opc-server.log
  echo
  echo "== Controlador da linha 01: servidor OPC UA em opc.tcp://127.0.0.1:47101 =="
  (cd "$root/tests/opc" && exec node opc_test_server.js 47101 Linha01) >"$controller_log" 2>&1 &
  controller_pid=$!
  for _ in $(seq 1 300); do
    grep -q '^READY' "$controller_log" 2>/dev/null && break
    kill -0 "$controller_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^READY' "$controller_log" 2>/dev/null; then
    echo "O servidor OPC UA não iniciou; veja $controller_log" >&2
    exit 1
  fi
  echo
  echo "== Simulador da linha 01: as pré-etiquetas livres da linha pelas tags do controlador =="
  echo "(saída completa em $simulator_log)"
  # It writes each box's reading string into the controller's data tags and raises DTR once the
  # station says it is available (DSR "1"); every fifth box is a bad one.
  "$root/build/bin/linesim" controller --opc opc.tcp://127.0.0.1:47101 --tags Linha01 \
    --from-database "$database" --line 1 --bad-every 5 --faults letter,garble --interval 250 \
    --linger 5000 >"$simulator_log" 2>&1 &
  simulator_pid=$!
else
  echo
  echo "== Simulador da linha 03: as pré-etiquetas livres da linha, uma a cada 250 ms =="
  echo "(saída completa em $simulator_log)"
  # It connects to the station's server on 127.0.0.1:47103 as soon as the station listens, plays the
  # 46 boxes in about 12 s, and waits 5 s for the last answers. Most are boxes of a product whose
  # destination separates 500 kg lots: the run fills one lot, pulling its samples, and opens the next.
  "$root/build/bin/linesim" torfresma --from-database "$database" --line 3 \
    --bad-every 5 --faults erro1,garble --interval 250 --linger 5000 >"$simulator_log" 2>&1 &
  simulator_pid=$!
fi

echo
echo "== Estação de produção automática ($seconds s) =="
status=0
"$root/build/bin/station_host" --database "$database" --workstation "$workstation" \
  --line "$line" --start --run-for "$seconds" --summary \
  --screenshot "${STATION_DEMO_SCREENSHOT:-$root/var/station.png}" "$@" || status=$?

stop_simulator
stop_controller
stop_printer
echo
echo "== Impressora de etiquetas (tcp://127.0.0.1:$printer_port) =="
grep -E '^printsink: [0-9]' "$printer_log" || echo "(nada; veja $printer_log)"
echo
echo "== Simulador =="
# Its first line, any complaint, and its summary; the boxes and answers one by one are in the log.
grep -E '^(linesim|summary:)' "$simulator_log" || echo "(nada; veja $simulator_log)"
exit "$status"
