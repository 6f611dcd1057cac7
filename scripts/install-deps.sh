#!/usr/bin/env bash
# Installs the Debian packages the build, the station and the tests need. Idempotent: packages
# already present are skipped, and nothing is asked when everything is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools
  libsqlite3-dev sqlite3 libpq-dev libcups2-dev libsystemd-dev
  # The printer tests start a private spooler (cupsd with its socket backend) and read the pages
  # it prints (pdftotext).
  cups poppler-utils
  # The server engine's tests start a private PostgreSQL cluster with the compatibility functions.
  postgresql-15 postgresql-client-15 postgresql-15-orafce
  # The OPC UA client tests run a test server on Node (tests/opc/opc_test_server.js).
  nodejs
  # The station's status page is checked as a browser shows it (headless).
  chromium
)
# npm comes with some Node builds and is a separate Debian package otherwise; asking for the
# Debian package next to a Node that bundles it would conflict.
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The OPC UA test server's Node packages (node-opcua, version pinned in tests/opc/package.json and
# package-lock.json), installed into tests/opc/node_modules once.
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ ! -d "$root/tests/opc/node_modules/node-opcua" ]]; then
  echo "Installing the OPC UA test server packages into tests/opc/node_modules"
  npm ci --prefix "$root/tests/opc" --no-audit --no-fund --loglevel=error
fi
