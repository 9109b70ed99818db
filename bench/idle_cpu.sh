#!/usr/bin/env bash
# CPU that tavolen uses while its window runs idle: starts a private Xvfb, runs the emulator in
# WORKDIR (which holds TAVOLEN.INI) with an optional CARD for 10 seconds without input, and
# prints the user and system time it took as a share of one core. Fails at 3% or more: the frame
# wait must sleep to the next tick, never poll the tick count.
#
#   bench/idle_cpu.sh TAVOLEN_BINARY WORKDIR [CARD]
#
# IDLE_SECONDS overrides the 10 seconds. The run ends with SIGTERM, which the window treats as
# a close, so tavolen shuts down normally (and rewrites WORKDIR/Control.Dat, as any run does).
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
    echo "usage: $0 TAVOLEN_BINARY WORKDIR [CARD]" >&2
    exit 64
fi
binary=$(realpath "$1")
workdir=$2
card=${3:-}
seconds=${IDLE_SECONDS:-10}
limit_percent=3

[[ -x $binary ]] || { echo "idle_cpu: $binary is not an executable" >&2; exit 2; }
[[ -f $workdir/TAVOLEN.INI ]] || { echo "idle_cpu: no TAVOLEN.INI in $workdir" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "idle_cpu: Xvfb is not installed" >&2; exit 2; }

# The first display number from 90 on that no live server holds.
display=
for number in $(seq 90 120); do
    lock=/tmp/.X$number-lock
    if [[ -e $lock ]] && kill -0 "$(tr -d ' ' <"$lock")" 2>/dev/null; then
        continue
    fi
    if [[ ! -e $lock && -e /tmp/.X11-unix/X$number ]]; then
        continue
    fi
    display=$number
    break
done
[[ -n $display ]] || { echo "idle_cpu: no free X display in :90..:120" >&2; exit 2; }

xvfb_pid=
tavolen_pid=
cleanup() {
    if [[ -n $tavolen_pid ]] && kill -0 "$tavolen_pid" 2>/dev/null; then
        kill -KILL "$tavolen_pid" 2>/dev/null || true
        wait "$tavolen_pid" 2>/dev/null || true
    fi
    if [[ -n $xvfb_pid ]]; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 150); do
    [[ -S /tmp/.X11-unix/X$display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "idle_cpu: Xvfb :$display did not start" >&2; exit 2; }
    sleep 0.1
done
[[ -S /tmp/.X11-unix/X$display ]] || { echo "idle_cpu: Xvfb :$display did not start" >&2; exit 2; }

log=$(mktemp)
(
    cd "$workdir"
    DISPLAY=":$display" SDL_VIDEODRIVER=x11 exec "$binary" ${card:+"$card"}
) >"$log" 2>&1 &
tavolen_pid=$!

sleep "$seconds"
if ! kill -0 "$tavolen_pid" 2>/dev/null; then
    wait "$tavolen_pid" && status=0 || status=$?
    echo "idle_cpu: tavolen ended early with exit code $status:" >&2
    cat "$log" >&2
    rm -f "$log"
    exit 2
fi
# utime and stime, fields 14 and 15 of /proc/PID/stat, counted after the ")" that closes the
# command name (which may itself hold spaces); start-up is part of the measured run.
read -r -a stat <<<"$(sed 's/^.*) //' "/proc/$tavolen_pid/stat")"
cpu_ticks=$((stat[11] + stat[12]))
clock_ticks=$(getconf CLK_TCK)

kill -TERM "$tavolen_pid"
for _ in $(seq 50); do
    kill -0 "$tavolen_pid" 2>/dev/null || break
    sleep 0.1
done
rm -f "$log"

awk -v used="$cpu_ticks" -v hz="$clock_ticks" -v seconds="$seconds" -v limit="$limit_percent" '
    BEGIN {
        share = 100 * used / (hz * seconds)
        printf "tavolen idle in its window for %d s: %.2f s of CPU, %.2f%% of one core (limit %d%%)\n",
               seconds, used / hz, share, limit
        exit share >= limit ? 1 : 0
    }'
