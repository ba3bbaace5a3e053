#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs the whole test suite
# on Qt's offscreen platform (no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
CMAKE_EXTRA_ARGS="-DQUORVEL_WERROR=ON" scripts/build.sh
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$(nproc)"
