#!/usr/bin/env bash
# Whole-process CPU time of `vantorel-cli patch` applying xdelta patches against
# `xdelta3 -d -s` applying the same patches, on a 4 MiB image: random bytes with 2,000 small
# edits, 64 KiB inserted in the middle and 256 KiB of text added. One patch per compressor
# (none, lzma as xdelta3's default, djw) and one of 16 KiB windows. Output goes to a tmpfs
# when /dev/shm exists.
#
# Usage: bench/cli_xdelta.sh [PATH-TO-vantorel-cli]     RUNS=N best of N (default 20)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-$here/../build/bin/vantorel-cli}
[ -x "$cli" ] || { echo "cli_xdelta: no vantorel-cli at '$cli'" >&2; exit 2; }
command -v xdelta3 > /dev/null || { echo "cli_xdelta: xdelta3 is not installed" >&2; exit 2; }
runs=${RUNS:-20}
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/vantorel-xdelta.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

head -c $((4 << 20)) /dev/urandom > original.bin
perl -e '
    local $/; open my $in, "<:raw", "original.bin" or die; my $d = <$in>;
    srand(7);
    for (1 .. 2000) { my $n = 1 + int(rand(8)); substr($d, int(rand(length($d) - 8)), $n) = join "", map { chr int rand 256 } 1 .. $n }
    my $insert = join "", map { chr int rand 256 } 1 .. 65536;
    substr($d, length($d) >> 1, 0) = $insert;
    $d .= join "", map { sprintf "Translated line %06d: the hero speaks\n", $_ * 7 } 1 .. 6900;
    open my $out, ">:raw", "modified.bin" or die; print $out $d;'

# User + system CPU time of a command, the best of $runs runs, in milliseconds.
cpu_ms() {
    perl -MTime::HiRes -e '
        my ($runs, @cmd) = @ARGV; my $best;
        for (1 .. $runs) {
            my @t0 = times; system(@cmd) == 0 or die "failed: @cmd\n"; my @t1 = times;
            my $t = ($t1[2] - $t0[2]) + ($t1[3] - $t0[3]);
            $best = $t if !defined $best || $t < $best;
        }
        printf "%.1f", $best * 1000;' "$runs" "$@"
}
if perf stat -e task-clock true > /dev/null 2>&1; then
    cpu_ms() {
        local runs=$1; shift
        perf stat -x, -e task-clock -r "$runs" "$@" 2>&1 > /dev/null | awk -F, '/task-clock/ { printf "%.1f", $1 }'
    }
fi

for kind in none lzma djw none-W16384; do
    s=${kind%%-*}
    opts=()
    [ "$kind" = none-W16384 ] && opts=(-W 16384)
    xdelta3 -f -e -S "$s" "${opts[@]}" -s original.bin modified.bin "$kind.xdelta"
    ours=$(cpu_ms "$runs" "$cli" patch original.bin "$kind.xdelta" -o "ours-$kind.bin")
    theirs=$(cpu_ms "$runs" xdelta3 -f -d -s original.bin "$kind.xdelta" "theirs-$kind.bin")
    cmp -s "ours-$kind.bin" modified.bin && cmp -s "theirs-$kind.bin" modified.bin ||
        { echo "cli_xdelta: wrong result for $kind" >&2; exit 1; }
    echo "$kind ($(stat -c %s "$kind.xdelta") bytes): vantorel-cli patch ${ours} ms, xdelta3 -d ${theirs} ms (CPU, best of $runs)"
done
