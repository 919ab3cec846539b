#!/usr/bin/env bash
# `vantorel-cli patch` against patches made by xdelta3 itself, with each compressor and
# window size, compared byte for byte with what xdelta3 makes of them.
# Usage: xdelta_cli.sh PATH-TO-vantorel-cli [COMPRESSOR...]; exits 77 (skipped) without xdelta3.
set -u
cli=$1
shift
compressors=("$@")
[ ${#compressors[@]} -gt 0 ] || compressors=(none lzma djw fgk)
command -v xdelta3 > /dev/null || { echo "xdelta3 is not installed: skipped"; exit 77; }
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
in_scratch xdelta

# An image with noise and text (so every compressor finds something to pack), and a hack of
# it: bytes changed in place, a stretch inserted, a tail added.
{ head -c 500000 /dev/urandom; for i in $(seq 1 12000); do printf 'Mega Drive line %05d\n' "$i"; done; } > game.bin
cp game.bin hack.bin
printf 'SEGA MEGA DRIVE (C)HACK' | dd of=hack.bin bs=1 seek=256 conv=notrunc 2> /dev/null
head -c 3000 /dev/urandom | dd of=hack.bin bs=1 seek=70000 conv=notrunc 2> /dev/null
{ head -c 200000 hack.bin; for i in $(seq 1 4000); do printf 'Translated line %05d\n' "$((i * 7))"; done
  tail -c +200001 hack.bin; head -c 5000 game.bin; } > hack2.bin
mv hack2.bin hack.bin

for s in "${compressors[@]}"; do
    for opts in "" "-W 16384" "-n" "-A=custom" "-B 524288 -W 16384"; do
        name="S-$s${opts// /}"
        # shellcheck disable=SC2086
        xdelta3 -f -e -S "$s" $opts -s game.bin hack.bin "$name.xdelta" || { fail "xdelta3 -e -S $s $opts"; continue; }
        # xdelta3 cannot always read its own fgk patches of several windows (its coder's
        # tree runs on through sections it then stores unpacked); there is no result to match.
        if ! xdelta3 -f -d -s game.bin "$name.xdelta" "$name.want" 2> /dev/null; then
            [ "$s" = fgk ] || fail "xdelta3 -d $name"
            echo "note: xdelta3 cannot apply its own patch -S $s $opts; not compared"
            continue
        fi
        "$cli" patch game.bin "$name.xdelta" -o "$name.out" > out.txt 2> err.txt
        expect_rc 0 $? "patch with -S $s $opts"
        cmp -s "$name.out" "$name.want" || fail "-S $s $opts: the result differs from xdelta3's: $(cat err.txt)"
        grep -q "applied xdelta patch" err.txt || fail "-S $s $opts: stderr: $(cat err.txt)"
        info=$("$cli" patchinfo --json "$name.xdelta")
        case "$info" in
            *'"format": "xdelta"'*'"target_size": '"$(size_of hack.bin)"*'"secondary": "'"$s"'"'*) ;;
            *) fail "-S $s $opts: patchinfo says $info" ;;
        esac
        case "$opts" in
            *-W*) case "$info" in *'"window_count": 1,'*) fail "-S $s $opts: one window: $info" ;; esac ;;
            -A*) case "$info" in *'"target_name": null, "source_name": null'*) ;; *) fail "$opts: $info" ;; esac ;;
            *) case "$info" in *'"target_name": "hack.bin", "source_name": "game.bin"'*) ;; *) fail "names: $info" ;; esac ;;
        esac
    done
done

s=${compressors[0]}
xdelta3 -f -e -S "$s" -s game.bin hack.bin hack.xdelta

# Another image: the window checksums fail; exit 1 and nothing written.
cp game.bin other.bin
printf "\\$(printf %03o $(( ($(byte_at game.bin 100) + 1) % 256 )))" | dd of=other.bin bs=1 seek=100 conv=notrunc 2> /dev/null
cmp -s game.bin other.bin && fail "other.bin is game.bin"
"$cli" patch other.bin hack.xdelta -o other.out > out.txt 2> err.txt
expect_rc 1 $? "patch for another image"
grep -q "probably made for another image" err.txt || fail "wrong image: $(cat err.txt)"
[ ! -e other.out ] || fail "other.out written for another image"
[ ! -s out.txt ] || fail "stdout not empty on failure"

# Damaged and cut patches: exit 1 and nothing written.
size=$(size_of hack.xdelta)
for cut in 3 10 30 $((size / 2)) $((size - 1)); do
    head -c "$cut" hack.xdelta > cut.xdelta
    "$cli" patch game.bin cut.xdelta -o cut.out > /dev/null 2> err.txt
    expect_rc 1 $? "patch cut to $cut bytes"
    [ ! -e cut.out ] || fail "cut.out written for a patch cut to $cut bytes"
done
cp hack.xdelta flipped.xdelta
printf '\xff\xff\xff\xff' | dd of=flipped.xdelta bs=1 seek=$((size - 20)) conv=notrunc 2> /dev/null
"$cli" patch game.bin flipped.xdelta -o flipped.out > /dev/null 2> err.txt
expect_rc 1 $? "patch with damaged bytes"
[ ! -e flipped.out ] || fail "flipped.out written for a damaged patch"

exit "$failed"
