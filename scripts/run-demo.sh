#!/usr/bin/env bash
# The main job on the embedded demo: installs what is missing, builds, creates a fresh demo plant
# database and runs on it. Options are passed to the plant database tool's "show" for now.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTATION_BUILD_TESTS=OFF
database=${STATION_DEMO_DB:-$root/var/demo.db}
mkdir -p "$(dirname "$database")"
rm -f "$database" "$database-journal"
"$root/build/apps/plantdb/plantdb" create "$database"
"$root/build/apps/plantdb/plantdb" demo "$database"
"$root/build/apps/plantdb/plantdb" show "$database" "$@"
