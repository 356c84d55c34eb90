#!/bin/sh
# The CPU an idle window costs: opens the game in a window on a scene (Level5 unless given),
# touches nothing, lets it settle, then reads the process's CPU time (every thread: the
# game's, the sound's and the GL driver's) over a span of wall time (30 s unless given) and
# prints it as a share of one core. The target is at most 5 %.
#   bench/idle_cpu.sh [binary] [scene] [seconds]
# Without a display it runs itself under xvfb-run (Xvfb's GL is Mesa's llvmpipe).
set -eu
bin=${1:-build/release/quillmarsh}
scene=${2:-Level5}
span=${3:-30}
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$bin" "$scene" "$span"
fi
data=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$data"' EXIT
"$bin" --data-dir "$data" --scene "$scene" --log-level warning &
pid=$!
# The level opens and its view settles.
sleep 5
kill -0 "$pid"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks "$pid")
sleep "$span"
after=$(ticks "$pid")
awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$span" -v scene="$scene" \
    'BEGIN { printf "idle_cpu %s: %.1f %% of a core over %d s\n", scene, (a - b) / hz / s * 100, s }'
