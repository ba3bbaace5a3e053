#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorvel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Nessun display grafico: Quorvel è un programma a finestre." >&2
  echo "Per avviarlo su un display virtuale:  xvfb-run -a build/bin/quorvel" >&2
  exit 1
fi
exec build/bin/quorvel
