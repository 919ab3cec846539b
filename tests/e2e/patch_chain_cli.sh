#!/usr/bin/env bash
# `vantorel-cli patch` with several patches, SMD files and header fixes, checked against
# applying the patches one at a time and against the smd2bin, bin2smd and checksum commands.
# Usage: patch_chain_cli.sh PATH-TO-vantorel-cli
set -u
cli=$1
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
in_scratch chain

# A 128 KiB image with a header, and two IPS patches that both write 0x4018-0x401F and 0x5002.
{ head -c 256 /dev/urandom; printf 'SEGA MEGA DRIVE '; head -c $((131072 - 272)) /dev/urandom; } > game.bin
# Where the patches write, bytes none of them writes, so every write is a change.
for at in $((0x2000)) $((0x4000)) $((0x5000)); do
    head -c 256 /dev/zero | tr '\0' '\21' | dd of=game.bin bs=1 seek="$at" conv=notrunc 2> /dev/null
done
printf 'PATCH\x00\x40\x10\x00\x10AAAAAAAAAAAAAAAA\x00\x50\x00\x00\x04BBBBEOF' > a.ips
printf 'PATCH\x00\x40\x18\x00\x10CCCCCCCCCCCCCCCC\x00\x50\x02\x00\x01DEOF' > b.ips
"$cli" patch game.bin a.ips b.ips -o ab.bin > out.txt 2> err.txt
expect_rc 0 $? "patch game.bin a.ips b.ips"
"$cli" patch game.bin a.ips -o a.bin > /dev/null 2>&1 && "$cli" patch a.bin b.ips -o a_b.bin > /dev/null 2>&1
cmp -s ab.bin a_b.bin || fail "the chain differs from one patch at a time"
grep -qx 'warning: patch 2 (b.ips) changes bytes that patch 1 (a.ips) changed: 0x4018-0x401F, 0x5002-0x5002; the later patch.s bytes were kept' err.txt ||
    fail "overlap warning: $(cat err.txt)"
grep -q "applied 2 patches (IPS, IPS)" err.txt || fail "applied line: $(cat err.txt)"
[ "$(cat out.txt)" = ab.bin ] || fail "stdout: $(cat out.txt)"

# Twelve overlapping ranges: ten listed, then a count.
{ printf 'PATCH'; for i in $(seq 0 11); do printf "\\x00\\x20\\x$(printf %02x $((2 * i)))\\x00\\x01X"; done; printf 'EOF'; } > many.ips
{ printf 'PATCH\x00\x20\x00\x00\x20'; head -c 32 /dev/zero; printf 'EOF'; } > zero.ips
"$cli" patch game.bin many.ips zero.ips -o many.bin > /dev/null 2> err.txt
expect_rc 0 $? "patch with many overlaps"
grep -q '^warning: .*0x2000-0x2000, 0x2002-0x2002, .*0x2012-0x2012 and 2 more ranges' err.txt || fail "ten ranges then a count: $(cat err.txt)"

# A failing step: named by place and path, nothing written.
printf 'PATCH\x00\x00' > cut.ips
"$cli" patch game.bin a.ips cut.ips -o fail.bin > out.txt 2> err.txt
expect_rc 1 $? "patch with a damaged second patch"
grep -q "patch 2 of 2 (cut.ips)" err.txt || fail "the failing step is not named: $(cat err.txt)"
[ ! -e fail.bin ] || fail "fail.bin written though a step failed"
"$cli" patch game.bin a.ips missing.ips -o fail.bin > /dev/null 2> err.txt
expect_rc 1 $? "patch with a missing second patch"
grep -q "missing.ips" err.txt || fail "the missing patch is not named: $(cat err.txt)"
[ ! -e fail.bin ] || fail "fail.bin written though a patch is missing"

# Mixed formats: a BPS made for the result of the IPS patch checks the image at its step.
cp a.bin hack.bin
printf 'TRANSLATED' | dd of=hack.bin bs=1 seek=70000 conv=notrunc 2> /dev/null
"$cli" makepatch a.bin hack.bin -o hack.bps > /dev/null 2>&1
"$cli" patch game.bin a.ips hack.bps -o mixed.bin > /dev/null 2> err.txt
expect_rc 0 $? "patch with IPS then BPS"
cmp -s mixed.bin hack.bin || fail "IPS then BPS differs from the hack"
"$cli" patch game.bin hack.bps a.ips -o wrong.bin > /dev/null 2> err.txt
expect_rc 1 $? "BPS before the image it was made for"
[ ! -e wrong.bin ] || fail "wrong.bin written"

# SMD files: a BPS made for the plain image applies to the SMD file, written back as SMD.
"$cli" bin2smd -o a.smd a.bin > /dev/null 2>&1
"$cli" bin2smd -o hack.smd hack.bin > /dev/null 2>&1
"$cli" patch a.smd hack.bps -o out.smd > /dev/null 2> err.txt
expect_rc 0 $? "BPS on an SMD file"
cmp -s out.smd hack.smd || fail "BPS on SMD differs from bin2smd of the hack: $(cat err.txt)"
grep -q "plain image inside the SMD file" err.txt || fail "the SMD route is not told: $(cat err.txt)"
"$cli" patch a.smd hack.bps -o out2.bin --layout bin > /dev/null 2>&1
cmp -s out2.bin hack.bin || fail "--layout bin does not give the plain hack"
"$cli" patch a.bin hack.bps -o out3.smd --layout smd > /dev/null 2>&1
cmp -s out3.smd hack.smd || fail "--layout smd does not give the SMD hack"

# IPS on an SMD file: as it is, unless --plain.
"$cli" bin2smd -o game.smd game.bin > /dev/null 2>&1
"$cli" bin2smd -o a_b.smd a_b.bin > /dev/null 2>&1
"$cli" patch game.smd a.ips b.ips -o plain.smd --plain > /dev/null 2>&1
cmp -s plain.smd a_b.smd || fail "--plain IPS chain on SMD differs from bin2smd of the chain on BIN"
"$cli" patch game.smd a.ips -o asis.smd > /dev/null 2>&1
[ "$(byte_at asis.smd $((0x4010)))" = 65 ] || fail "IPS without --plain does not patch the file as it is"

# xdelta patches made for the plain image apply to the SMD file too.
if command -v xdelta3 > /dev/null; then
    xdelta3 -f -e -s a.bin hack.bin hack.xdelta
    "$cli" patch a.smd hack.xdelta -o x.smd > /dev/null 2> err.txt
    expect_rc 0 $? "xdelta on an SMD file"
    cmp -s x.smd hack.smd || fail "xdelta on SMD differs from bin2smd of the hack: $(cat err.txt)"
fi

# Header fixes after every patch and the chunk; off by default.
head -c 1000 /dev/urandom > chunk.dat
"$cli" patch game.bin a.ips b.ips --append chunk.dat -o fixed.bin --fix-checksum --fix-romend > /dev/null 2> err.txt
expect_rc 0 $? "patch with both fixes"
"$cli" checksum fixed.bin | grep -q ' OK$' || fail "the fixed checksum does not match: $("$cli" checksum fixed.bin)"
grep -Eq '^vantorel-cli patch: checksum [0-9A-F]{4} -> [0-9A-F]{4}$' err.txt || fail "checksum fix not told: $(cat err.txt)"
end=$(od -An -tx1 -j $((0x1A4)) -N 4 fixed.bin | tr -d ' ')
[ "$((16#$end))" = $(( $(size_of fixed.bin) - 1 )) ] || fail "ROM end $end for $(size_of fixed.bin) bytes"
"$cli" patch game.bin a.ips b.ips --append chunk.dat -o unfixed.bin > /dev/null 2>&1
cmp -s <(head -c $(size_of a_b.bin) unfixed.bin) a_b.bin || fail "without fixes the result is not as the patches make it"

exit "$failed"
