#!/usr/bin/env bash
# Times the first batch of a freshly started converter window on 4 MiB images against
# `vantorel-cli bin2smd` on the same files, both reading from the page cache and both writing
# new files. Target: the window's first batch within 1.2x of the CLI.
#
# Every run starts each program anew from the same state: the output folder emptied, the
# disk synced, then SETTLE seconds of pause. The pause matters on virtual machines whose
# balloon takes freed memory back after a moment (free page reporting): a program that starts
# right after the previous outputs were deleted writes into pages the guest still holds, one
# that starts later pays the host for every page of cache it fills, several times over. The
# order of the two programs alternates from run to run, and the medians are compared.
# MODE=replace leaves the previous run's outputs in place instead, so both programs replace
# them (the window is told Yes to its question); replacing recycles the old files' pages as
# it goes, and shows the two programs with the balloon out of the way.
#
# Measured on a two-core virtual machine shared with other builds (load about 8), 200 images,
# medians of 5: new files after a 3 s settle, vantorel-cli 4.77 s and a fresh window's first
# batch 5.01 s (1.05x); replacing the outputs, 2.54 s and 2.75 s (1.08x). Both spend most of
# it in the kernel copying written bytes into new page-cache pages, which that machine backs
# at about 210 MB/s when the pages are fresh; with pages still held (a CLI run straight after
# deleting the previous outputs) the same batch takes under a second.
#
# Usage: bench/convert_window.sh [BUILD-DIR]       (needs Xvfb, or a DISPLAY)
#   COUNT=N   number of images (default 200); RUNS=N runs of each (default 5);
#   SETTLE=S  seconds of pause before each program (default 3); MODE=new (default) or
#   replace; TMPDIR picks the disk.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
cli=$build/bin/vantorel-cli
window=$build/bin/bench_convert_window
for program in "$cli" "$window"; do
    if [ ! -x "$program" ]; then
        echo "convert_window: no $program (build the project with benchmarks first)" >&2
        exit 2
    fi
done
count=${COUNT:-200}
runs=${RUNS:-5}
settle=${SETTLE:-3}
mode=${MODE:-new}
case "$mode" in
new | replace) ;;
*)
    echo "convert_window: MODE is new or replace" >&2
    exit 2
    ;;
esac
size=$((4 * 1024 * 1024))

work=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-window.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/out"
echo "Making $count images of 4 MiB in $work ..."
for i in $(seq -w 1 "$count"); do
    head -c "$size" /dev/urandom > "$work/src/rom$i.bin"
done
cat "$work"/src/*.bin > /dev/null  # into the page cache
# Outputs for the first run to replace.
[ "$mode" = new ] || "$cli" bin2smd -d "$work/out" "$work"/src/*.bin > /dev/null
sync

# One X server for every run, so that no run pays for starting one.
if [ -z "${DISPLAY:-}" ]; then
    display=:$((90 + RANDOM % 400))
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2> /dev/null; rm -rf "$work"' EXIT
    export DISPLAY=$display
    for _ in $(seq 1 50); do
        [ -e "/tmp/.X11-unix/X${display#:}" ] && break
        sleep 0.1
    done
fi
now() { date +%s.%N; }
fresh_output() {
    [ "$mode" = replace ] || rm -f "$work"/out/*
    sync
    sleep "$settle"
}
check_output() {
    [ "$(ls "$work/out" | wc -l)" -eq "$count" ] || { echo "convert_window: $1 did not write every file" >&2; exit 1; }
}
time_cli() {
    fresh_output
    local t0 t1
    t0=$(now)
    "$cli" bin2smd -d "$work/out" "$work"/src/*.bin > /dev/null
    t1=$(now)
    check_output vantorel-cli
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}
time_window() {
    fresh_output
    local s
    # The program prints the seconds from the click on Convert to the closing box.
    s=$(QT_QPA_PLATFORM=xcb "$window" "$work/out" "$work"/src/*.bin 2> /dev/null | tail -n 1)
    check_output "the window"
    printf "%s" "$s"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

cli_times=""
window_times=""
for run in $(seq 1 "$runs"); do
    if [ $((run % 2)) -eq 1 ]; then
        c=$(time_cli)
        w=$(time_window)
    else
        w=$(time_window)
        c=$(time_cli)
    fi
    echo "run $run: vantorel-cli ${c} s, window first batch ${w} s"
    cli_times="$cli_times$c"$'\n'
    window_times="$window_times$w"$'\n'
done

c=$(printf "%s" "$cli_times" | median)
w=$(printf "%s" "$window_times" | median)
awk -v c="$c" -v w="$w" -v n="$count" -v s="$settle" -v m="$([ "$mode" = new ] && echo "new files" || echo "replacing the outputs")" 'BEGIN {
    r = (c > 0 ? w / c : 0)
    printf "%d images of 4 MiB, %s, %s s settle, medians: vantorel-cli bin2smd %.3f s, " \
           "a fresh window'\''s first batch %.3f s, %.2fx%s\n",
           n, m, s, c, w, r, (r > 1.2 ? "  (over the 1.2x target)" : "  (within the 1.2x target)") }'
