#!/usr/bin/env bash
# The main job on the embedded demo: installs what is missing, builds, creates a fresh demo plant
# database, shows what it holds, and runs the station on it through the host launcher (offscreen
# when there is no display). Extra arguments go to the host launcher.
#   STATION_DEMO_DB           the demo database file (var/demo.db)
#   STATION_DEMO_WORKSTATION  the workstation the demo's peripherals are filed under (ESTACAO-DEMO)
#   STATION_DEMO_SECONDS      how long the station runs; 0 keeps it open until its window closes,
#                             which needs a display (5)
#   STATION_DEMO_SCREENSHOT   a picture of the station window taken before it closes (var/station.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTATION_BUILD_TESTS=OFF
database=${STATION_DEMO_DB:-$root/var/demo.db}
workstation=${STATION_DEMO_WORKSTATION:-ESTACAO-DEMO}
mkdir -p "$(dirname "$database")"
rm -f "$database" "$database-journal"
"$root/build/bin/plantdb" create "$database"
"$root/build/bin/plantdb" demo "$database" "$workstation"
"$root/build/bin/plantdb" show "$database"
# Qt wants a private runtime folder; a root shell or a fresh container often has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
echo
echo "== Estação de produção automática (${STATION_DEMO_SECONDS:-5} s) =="
"$root/build/bin/station_host" --database "$database" --workstation "$workstation" \
  --run-for "${STATION_DEMO_SECONDS:-5}" --start \
  --screenshot "${STATION_DEMO_SCREENSHOT:-$root/var/station.png}" "$@"
