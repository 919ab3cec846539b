#!/usr/bin/env bash
# Takes the README's pictures of the running program under a virtual X server and saves them
# as PNG files in shots/ (ignored by git; SHOTS_DIR=... changes that). Builds nothing: pass the
# build folder that holds bin/vantorel and bin/vantorel-cli.
#
#   scripts/screenshots.sh [BUILD_DIR]        default BUILD_DIR: build
#
# Each picture is one line at the end of this file:
#
#   shot NAME SECONDS [ARGS...]
#
# starts the program with ARGS (e.g. /c, or /h FILE), waits SECONDS, captures the active
# window with its frame into shots/NAME.png and ends the program. Before the capture,
# KEYS="ctrl+4 alt+o" presses those keys (xdotool names) and DO=FUNCTION runs a function of
# this file that works the window as a person would: keys, typing into the focused box, Tab.
# WINDOW=newest captures the program's newest window instead of the active one (a window
# that opens without taking the focus); ROOT=1 captures the screen cut to the program's
# windows, for a dialog or a menu over its owner.
# The splash lasts 2.5 s, so 1 s catches it and 4 s catches the main window after it.
#
# The sample files are made here with vantorel-cli and plain shell tools: a made-up image
# with a valid header, a changed copy, a BPS patch between them, SMD copies, a small
# collection with its DAT, and two stand-in emulators. Every start gets a scratch HOME and
# a fresh settings file with English chosen and the samples' folder as the ROM folder, so
# no language chooser appears, no shot sees what an earlier one saved, and nothing of the
# user's own setup is read or written.
set -euo pipefail

ROOT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [[ "${1:-}" != "--inside" ]]; then
    BUILD_DIR=$(cd "${1:-$ROOT_DIR/build}" && pwd)
    for program in vantorel vantorel-cli; do
        [[ -x "$BUILD_DIR/bin/$program" ]] || { echo "no program at $BUILD_DIR/bin/$program: build it first" >&2; exit 1; }
    done
    for tool in xvfb-run openbox import xdotool xwininfo xprop gzip; do
        command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
    done
    # Large enough for the maximised main window.
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "${BASH_SOURCE[0]}" --inside "$BUILD_DIR"
fi

BUILD_DIR=$2
CLI="$BUILD_DIR/bin/vantorel-cli"
SHOTS_DIR=${SHOTS_DIR:-$ROOT_DIR/shots}
mkdir -p "$SHOTS_DIR"
# The paths of the samples show in the pictures: a fixed folder keeps them the same from
# one run to the next, unless another run holds it.
SCRATCH=${TMPDIR:-/tmp}/vantorel-shots
mkdir -m 700 "$SCRATCH" 2>/dev/null || SCRATCH=$(mktemp -d)
PROGRAM_PID=
WM_PID=

stop_program() {
    if [[ -n "$PROGRAM_PID" ]]; then
        kill "$PROGRAM_PID" 2>/dev/null || true
        wait "$PROGRAM_PID" 2>/dev/null || true
        PROGRAM_PID=
    fi
}

cleanup() {
    stop_program
    [[ -n "$WM_PID" ]] && kill "$WM_PID" 2>/dev/null || true
    rm -rf "$SCRATCH"
}
trap cleanup EXIT

export HOME="$SCRATCH/home" XDG_RUNTIME_DIR="$SCRATCH/run" XDG_CONFIG_HOME="$SCRATCH/home/.config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
openbox >/dev/null 2>&1 &
WM_PID=$!
sleep 1

# ---------------------------------------------------------------------------------------
# Sample files

ROMS="$SCRATCH/roms"
COLLECTION="$SCRATCH/collection"
DAT="$SCRATCH/Sample Quest.dat"
EMULATORS="$SCRATCH/emulators"

# poke OFFSET PRINTF_TEXT FILE: writes the bytes in place.
poke() {
    # shellcheck disable=SC2059
    printf "$2" | dd of="$3" bs=1 seek=$(($1)) conv=notrunc status=none
}

# make_image FILE KIB NAME CODE REGION: a made-up image of KIB KiB whose header is valid
# (system text, names, ROM and RAM range, checksum) over a plain text filling.
make_image() {
    local file=$1 kib=$2 name=$3 code=$4 region=$5
    {
        head -c 256 /dev/zero
        printf '%256s' ''
        head -c $((kib * 1024 - 512)) < <(yes "$name SAMPLE DATA 0123456789ABCDEF")
    } >"$file"
    poke 0x1A0 '\x00\x00\x00\x00' "$file"
    poke 0x1A8 '\x00\xff\x00\x00\x00\xff\xff\xff' "$file"
    "$CLI" header "$file" --set system="SEGA MEGA DRIVE " --set legal="(C)VNTL 2026.DEC" \
        --set domestic="$name" --set overseas="$name" --set code="$code" --set devices=J6 \
        --set region="$region" --set romend=auto --set comment="MADE UP FOR THE PICTURES" >/dev/null
    "$CLI" checksum --fix "$file" >/dev/null
}

# info_field FILE FIELD: one line of `vantorel-cli info`.
info_field() {
    "$CLI" info "$1" | sed -n "s/^$2: //p"
}

# dat_game NAME FILE: a Logiqx game entry listing the image FILE.
dat_game() {
    printf '\t<game name="%s">\n\t\t<description>%s</description>\n' "$1" "$1"
    printf '\t\t<rom name="%s.md" size="%s" crc="%s" sha1="%s"/>\n\t</game>\n' "$1" \
        "$(info_field "$2" size)" "$(info_field "$2" crc32)" "$(info_field "$2" sha1)"
}

make_samples() {
    mkdir -p "$ROMS" "$COLLECTION" "$EMULATORS"
    local plain="$ROMS/sample-quest.bin" plus="$ROMS/sample-quest-plus.bin"
    make_image "$plain" 512 "SAMPLE QUEST" "GM 00001234-00" JUE
    # The changed copy: new names and a changed stretch of data, its checksum fixed again.
    "$CLI" header "$plain" --set domestic="SAMPLE QUEST PLUS" --set overseas="SAMPLE QUEST PLUS" \
        -o "$plus" >/dev/null
    poke 0x40000 'MORE LEVELS, FASTER MUSIC' "$plus"
    "$CLI" checksum --fix "$plus" >/dev/null
    "$CLI" makepatch "$plain" "$plus" -o "$ROMS/sample-quest-plus.bps" >/dev/null
    "$CLI" bin2smd "$plain" "$plus" >/dev/null

    # The collection: one image named as its game, one misnamed SMD copy, one image inside
    # a .gz archive, one file the DAT does not know; the DAT lists a fourth game besides.
    local scratch="$SCRATCH/unlisted"
    mkdir -p "$scratch"
    make_image "$scratch/demo.bin" 256 "SAMPLE QUEST DEMO" "GM 00001235-00" J
    make_image "$scratch/sequel.bin" 1024 "SAMPLE QUEST II" "GM 00001236-00" E
    cp "$plain" "$COLLECTION/Sample Quest (World).bin"
    cp "$ROMS/sample-quest-plus.smd" "$COLLECTION/sqplus.smd"
    gzip -c "$scratch/demo.bin" >"$COLLECTION/demo.bin.gz"
    head -c 16384 < <(yes "NOT A CARTRIDGE IMAGE") >"$COLLECTION/homebrew.bin"
    {
        printf '<?xml version="1.0"?>\n<datafile>\n\t<header>\n\t\t<name>Sample Quest - Mega Drive</name>\n'
        printf '\t\t<description>Made up for the pictures</description>\n\t\t<version>20261213</version>\n\t</header>\n'
        dat_game "Sample Quest (World)" "$plain"
        dat_game "Sample Quest Plus (World)" "$plus"
        dat_game "Sample Quest Demo (Japan)" "$scratch/demo.bin"
        dat_game "Sample Quest II (Europe)" "$scratch/sequel.bin"
        printf '</datafile>\n'
    } >"$DAT"
    rm -r "$scratch"

    # Stand-ins for two emulators, so the launcher has buttons to offer.
    for emulator in gens dgen; do
        printf '#!/bin/sh\nexit 0\n' >"$EMULATORS/$emulator"
        chmod +x "$EMULATORS/$emulator"
    done
}
make_samples

# ---------------------------------------------------------------------------------------
# Running and capturing

# A portable copy: the settings file beside the program is the one it uses.
APP_DIR="$SCRATCH/app"
mkdir -p "$APP_DIR"
cp "$BUILD_DIR/bin/vantorel" "$BUILD_DIR"/bin/*.idi "$APP_DIR/"

start_program() {
    printf '[Idioma]\nIdioma=%s\n[ROMs]\nDirectorio=%s\n' "$APP_DIR/English.idi" "$ROMS" >"$APP_DIR/vantorel.ini"
    (cd "$APP_DIR" && exec ./vantorel "$@") >"$SCRATCH/program.log" 2>&1 &
    PROGRAM_PID=$!
}

# The program's visible windows, oldest first (X gives one client rising ids).
program_windows() {
    xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | sort -n
}

# frame_box WINDOW: "LEFT TOP RIGHT BOTTOM" of the window with its frame.
frame_box() {
    local x y w h extents
    read -r x y w h < <(xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
        /Width/ {w=$2} /Height/ {h=$2} END {print x, y, w, h}')
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')
    local l=0 r=0 t=0 b=0
    [[ -n "$extents" ]] && read -r l r t b <<<"$extents"
    echo $((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))
}

capture() {
    local file="$SHOTS_DIR/$1.png" window
    if [[ -n "${ROOT:-}" ]]; then
        # The screen, cut to the box that holds every window of the program.
        local left=99999 top=99999 right=0 bottom=0 l t r b
        for window in $(program_windows); do
            read -r l t r b < <(frame_box "$window")
            ((l < left)) && left=$l
            ((t < top)) && top=$t
            ((r > right)) && right=$r
            ((b > bottom)) && bottom=$b
        done
        import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$file"
    else
        if [[ "${WINDOW:-}" == newest ]]; then
            window=$(program_windows | tail -n 1)
        else
            window=$(xdotool getactivewindow 2>/dev/null || true)
        fi
        if [[ -z "$window" ]]; then
            import -window root "$file"
        else
            import -frame -window "$window" "$file"
        fi
    fi
    echo "saved $file"
}

shot() {
    local name=$1 seconds=$2
    shift 2
    start_program "$@"
    sleep "$seconds"
    if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
        echo "the program ended before $name could be taken:" >&2
        cat "$SCRATCH/program.log" >&2
        PROGRAM_PID=
        return 1
    fi
    if [[ -n "${KEYS:-}" ]]; then
        # shellcheck disable=SC2086
        xdotool key --delay 150 $KEYS
        sleep 1
    fi
    if [[ -n "${DO:-}" ]]; then
        "$DO"
        sleep 1
    fi
    capture "$name"
    stop_program
}

# ---------------------------------------------------------------------------------------
# What a person does in each window before its picture

# keys KEY...: presses keys, with time for the window to answer.
keys() {
    xdotool key --delay 150 "$@"
    sleep 0.5
}

# type_text TEXT: types into the focused box.
type_text() {
    xdotool type --delay 15 "$1"
    sleep 0.3
}

# choose_files FOLDER NAME...: in the open file chooser, goes to FOLDER and picks the files.
choose_files() {
    local folder=$1 names="" name
    shift
    sleep 1
    type_text "$folder/"
    keys Return
    for name in "$@"; do names+="\"$name\" "; done
    type_text "$names"
    keys Return
    sleep 1
}

# The converter: two SMD files in the SMD pane, two BIN images in the BIN pane. Tab first
# reaches the SMD pane's add button; the BIN pane's is five stops on.
fill_converter() {
    keys Tab space
    choose_files "$ROMS" sample-quest.smd sample-quest-plus.smd
    keys Tab Tab Tab Tab Tab space
    choose_files "$ROMS" sample-quest.bin sample-quest-plus.bin
}

# The patcher: the image and the BPS patch (its line then describes the patch), and where
# the result goes.
fill_patcher() {
    keys alt+o
    type_text "$ROMS/sample-quest.bin"
    keys Tab Tab
    type_text "$ROMS/sample-quest-plus.bps"
    keys alt+r
    type_text "$ROMS/sample-quest-patched.bin"
    keys Tab
}

# The patch maker (Ctrl+4): both images and the patch to write, then the patch is made so
# the window shows its result.
fill_patch_maker() {
    keys ctrl+4
    sleep 1
    keys alt+o
    type_text "$ROMS/sample-quest.bin"
    keys Tab Tab
    type_text "$ROMS/sample-quest-plus.bin"
    keys Tab Tab
    type_text "$ROMS/my-hack.bps"
    keys Tab alt+k
    sleep 1
}

# The launcher's first opening says no emulator is set up and, after OK, opens its setup
# (the ROM folder is set already): two emulators typed in.
fill_launcher_setup() {
    keys Return
    sleep 1
    keys Tab Tab
    type_text "$EMULATORS/gens"
    keys Tab Tab Tab Tab Tab Tab Tab Tab
    type_text "$EMULATORS/dgen"
}

fill_launcher() {
    fill_launcher_setup
    keys Return
}

# The collection checker (Ctrl+6): the DAT and the folder typed in, then Check.
check_collection() {
    keys ctrl+6
    sleep 1
    keys alt+d
    type_text "$DAT"
    keys Tab Tab
    type_text "$COLLECTION"
    keys alt+k
    sleep 2
}

# The main window maximised by a double click on its title bar, as with the mouse.
maximise() {
    local window left top right bottom
    window=$(xdotool getactivewindow)
    read -r left top right bottom < <(frame_box "$window")
    xdotool mousemove $(((left + right) / 2)) $((top + 8)) click --repeat 2 --delay 100 1
    xdotool mousemove 0 0
    sleep 1.5
}

converter_maximised() {
    maximise
    fill_converter
}

# enlarge WIDTH HEIGHT: the main window made larger, as by dragging its corner.
enlarge() {
    xdotool windowsize "$(xdotool getactivewindow)" "$1" "$2"
    sleep 1
}

# The collection's names need more width than the window's least.
check_collection_enlarged() {
    enlarge 1100 800
    check_collection
}

# The credits roll on a while before the picture.
watch_credits() {
    sleep 4
}

# Help > About by the keyboard (Tools sits between File and Help); ten presses of Ctrl
# there reveal the credits button, which Alt+C presses.
ABOUT_KEYS="alt Right Right Down Return"
CREDITS_KEYS="$ABOUT_KEYS ctrl ctrl ctrl ctrl ctrl ctrl ctrl ctrl ctrl ctrl alt+c"

# ---------------------------------------------------------------------------------------

shot splash 1
shot main-window 4
# The Tools menu open, with its Ctrl+1..6 keys.
KEYS="alt Right Down" ROOT=1 shot tools-menu 4
DO=converter_maximised shot main-window-maximised 4 /c
DO=fill_converter shot converter 4 /c
shot header-editor 4 /h "$ROMS/sample-quest.bin"
DO=fill_patcher shot patcher 4 /p
DO=fill_patch_maker shot patch-maker 4
DO=fill_launcher_setup ROOT=1 shot launcher-setup 4 /l "$ROMS/sample-quest.bin"
DO=fill_launcher shot launcher 4 /l "$ROMS/sample-quest.bin"
DO=check_collection_enlarged shot collection 4
KEYS="$ABOUT_KEYS" shot about-box 4
KEYS="$CREDITS_KEYS" DO=watch_credits WINDOW=newest shot credits 4
