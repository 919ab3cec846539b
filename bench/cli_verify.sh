#!/usr/bin/env bash
# Times `vantorel-cli verify` over a collection of 2 MiB images from the page cache against
# `openssl sha1` (one core, with the processor's SHA instructions) over the same files. verify
# hashes CRC32 and SHA-1 on every core, so it should take at most 0.75x openssl's time.
# Each side runs RUNS times; the best run counts (other load on the machine only slows).
#
# Usage: bench/cli_verify.sh [PATH-TO-vantorel-cli]
#   COUNT=N images (default 600), RUNS=N (default 5), KIND=bin|smd (default bin);
#   TMPDIR picks the disk (default /tmp).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-$here/../build/bin/vantorel-cli}
[ -x "$cli" ] || { echo "cli_verify: no vantorel-cli at '$cli' (build it, or pass its path)" >&2; exit 2; }
command -v openssl > /dev/null || { echo "cli_verify: openssl is needed" >&2; exit 2; }
cli=$(realpath "$cli")
count=${COUNT:-600}
runs=${RUNS:-5}
kind=${KIND:-bin}
size=$((2 * 1024 * 1024))
work=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-verify.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "Making $count images of 2 MiB in $work ..."
mkdir coll
for i in $(seq -w 1 "$count"); do
    head -c "$size" /dev/urandom > "coll/rom$i.bin"
done
if [ "$kind" = smd ]; then
    "$cli" bin2smd coll/*.bin -d coll > /dev/null
    rm coll/*.bin
fi
# A DAT listing every other image, so the run reports verified, misnamed and missing alike.
{
    echo '<?xml version="1.0"?>'
    echo '<datafile><header><name>bench</name><version>1</version></header>'
    n=0
    for f in coll/*; do
        n=$((n + 1))
        [ $((n % 2)) -eq 0 ] || continue
        sum=$(openssl sha1 -r "$f" | cut -d' ' -f1)
        echo "<game name=\"Game $n\"><rom name=\"Game $n.bin\" size=\"$size\" sha1=\"$sum\"/></game>"
    done
    echo '</datafile>'
} > bench.xml
cat coll/* > /dev/null  # everything in the page cache: the runs time the work, not the disk

now() { date +%s.%N; }
best() { # command...: the shortest of $runs wall-clock times
    local t0 t1 b="" i
    for ((i = 0; i < runs; i++)); do
        t0=$(now)
        "$@" > /dev/null 2>&1 || true
        t1=$(now)
        b=$(awk -v a="$t0" -v c="$t1" -v b="$b" 'BEGIN { t = c - a; if (b == "" || t < b) b = t; printf "%.3f", b }')
    done
    echo "$b"
}
openssl_s=$(best openssl sha1 coll/*)
verify_s=$(best "$cli" verify --dat bench.xml coll)
mib=$((count * 2))
awk -v o="$openssl_s" -v v="$verify_s" -v m="$mib" -v k="$kind" 'BEGIN {
    printf "%d MiB in %s files, best of runs\n", m, k
    printf "%-24s %8.3f s  %8.1f MiB/s\n", "openssl sha1", o, (o > 0 ? m / o : 0)
    printf "%-24s %8.3f s  %8.1f MiB/s  %5.2fx openssl sha1 (target <= 0.75x)\n", "vantorel-cli verify", v,
        (v > 0 ? m / v : 0), (o > 0 ? v / o : 0) }'
