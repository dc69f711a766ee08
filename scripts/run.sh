#!/usr/bin/env bash
# Runs the program on the embedded demo database beside the executable: the
# window when a display is there, the unattended run otherwise. The exit
# status of an unattended run is the program's: 0 clean, 1 validation or
# connection failed, 2 some statements failed, 3 an error ended the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/velmora-da
if [ -x build/velmora-demodb ] && [ ! -f build/data/kvt.fdb ]; then
  mkdir -p build/data
  build/velmora-demodb build/data/kvt.fdb
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # The window: its run button starts the update, "Konec" ends the program.
  exec "$bin"
fi
status=0
"$bin" auto || status=$?
echo "velmora-da: unattended run ended with status $status; its log is build/KVTMG2022.log"
exit "$status"
