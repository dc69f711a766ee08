#!/usr/bin/env bash
# Runs the program on the embedded demo database beside the executable:
# the window when a display is there, the unattended run otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/velmora-da
if [ -x build/velmora-demodb ] && [ ! -f build/data/kvt.fdb ]; then
  mkdir -p build/data
  build/velmora-demodb build/data/kvt.fdb
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin"
fi
exec "$bin" auto
