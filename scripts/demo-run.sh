#!/usr/bin/env bash
# Runs the demo from a folder of built programs ($1): pallux-sim's DVR on
# loopback, then pallux connected to it with a connection string. With a
# display the client opens its window for you to use; without one (or with
# --tour) it runs headless through a short scripted tour and writes a
# screenshot of each step. The simulator is stopped at the end whatever
# happens.
#
#   scripts/demo-run.sh BIN_DIR [--tour] [--out DIR]
set -euo pipefail

bin=${1:?usage: demo-run.sh BIN_DIR [--tour] [--out DIR]}
shift
tour=0
out=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --tour) tour=1 ;;
    --out) out=${2:?--out needs a folder}; shift ;;
    *) echo "demo-run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[[ -z "${DISPLAY:-}" ]] && tour=1
for program in pallux pallux-sim; do
  [[ -x "$bin/$program" ]] || { echo "demo-run.sh: $bin/$program is not built" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pallux-demo.XXXXXX")
out=${out:-$work/screenshots}
mkdir -p "$out"
sim_pid=""
cleanup() {
  if [[ -n "$sim_pid" ]] && kill -0 "$sim_pid" 2>/dev/null; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT INT TERM

# The simulator picks free ports and prints them on its first line.
"$bin/pallux-sim" --dvr 0 --cameras 4 --multi-display 1 --quiet > "$work/sim.log" 2>&1 &
sim_pid=$!
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^dvr listening: main=\([0-9]*\).*/\1/p' "$work/sim.log" | head -n1)
  [[ -n "$port" ]] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z "$port" ]]; then
  echo "demo-run.sh: pallux-sim did not start:" >&2
  cat "$work/sim.log" >&2
  exit 1
fi
echo "pallux-sim: DVR with 4 cameras on 127.0.0.1:$port"
connection="127.0.0.1,$port,admin,admin"

if [[ $tour -eq 0 ]]; then
  echo "pallux $connection (close the window to end the demo)"
  "$bin/pallux" --data-dir "$work/data" "$connection"
  exit 0
fi

# The tour: the view opens on the 4-camera grid. Next Cam (40357) from there
# wraps to camera 1, then camera 2; Prev Cam (40358) twice comes back to the
# grid; two presses move the focus one cell; select arms the zoom, and a
# second select zooms into the focused camera; Server Info (40345) shows the
# camera status; Snapshot (40040) saves a picture and shows its path;
# Rotate (40041) turns the picture.
keys="wait:3000,cmd:40357,wait:1500,shot:01-camera-1"
keys+=",cmd:40357,wait:1500,shot:02-next-camera"
keys+=",cmd:40358,cmd:40358,wait:1500,shot:03-grid"
keys+=",Right,Right,Down,Down,wait:300,shot:04-grid-focus-moved"
keys+=",Enter,Enter,wait:1500,shot:05-zoomed-in"
keys+=",F2,Down,Down,Down,Down,Down,Down,shot:06-control-menu,Escape"
keys+=",cmd:40345,wait:1500,shot:07-camera-status,cmd:40345,wait:1000"
keys+=",cmd:40040,wait:400,shot:08-snapshot,wait:500"
keys+=",cmd:40041,wait:1500,shot:09-turned-picture"
keys+=",F1,wait:300,exit"
headless=--headless
[[ -n "${PALLUX_DEMO_WINDOW:-}" ]] && headless=""
status=0
"$bin/pallux" $headless --data-dir "$work/data" --screenshot-dir "$out" --keys "$keys" --exit-after 60000 \
  "$connection" > "$work/pallux.log" 2>&1 || status=$?
cat "$work/pallux.log"
echo
echo "Screenshots of the tour are in $out:"
ls -1 "$out"
snapshots=$(find "$work/data" -name '*.jpg' 2>/dev/null | head -n5)
[[ -n "$snapshots" ]] && echo "Snapshot files: $snapshots"
exit $status
