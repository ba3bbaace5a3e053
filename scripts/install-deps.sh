#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Quorvel need.
# As root it installs what is missing; otherwise it prints the apt-get line to run.
set -euo pipefail

# qt6-translations-l10n: Qt's own dialog texts in Italian.
# libxcb1-dev: the start-up benchmark listens to the X server for its windows.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-translations-l10n libsqlite3-dev
          libgtest-dev libbenchmark-dev libxcb1-dev xvfb xauth fonts-dejavu-core)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Mancano dei pacchetti. Installarli con:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
