#!/usr/bin/env bash
# Makes docs/<card>.png for every card in cards/: each card runs in the headless host with
# the repository's TAVOLEN.INI (plus the computer players where a rally is shown) and a short
# script of key presses, mouse moves and one shot. Builds tavolen and the overlays first.
#   tools/screenshots.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target tavolen card_overlays >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shoot CARD FRAMES INI_OVERRIDES SCRIPT
shoot() {
    local card=$1 frames=$2 overrides=$3 script=$4
    local dir=$work/$card
    mkdir -p "$dir"
    { cat "$root/TAVOLEN.INI"; printf '%b' "$overrides"; } >"$dir/TAVOLEN.INI"
    printf '%s\n' "$script" >"$dir/script.txt"
    (cd "$dir" && "$root/$build/src/tavolen" --headless --seed 7 --frames "$frames" \
        --script script.txt "$root/cards/$card.card" >/dev/null)
    cp "$dir/shot.png" "$root/docs/$card.png"
    echo "docs/$card.png"
}

both='AUTO1=1\nAUTO2=1\n'

shoot table_tennis 140 "$both" '5 key down N
7 key up N
60 key down T
64 key up T
131 shot shot.png'

shoot tennis 140 '' '20 key down D
24 key up D
20 key down W
25 key up W
30 key down P
33 key up P
80 key down N
82 key up N
93 shot shot.png'

shoot hockey 150 "$both" '5 key down N
7 key up N
20 key down L
30 key up L
137 shot shot.png'

shoot handball 150 '' '5 key down N
7 key up N
8 key down U
40 key up U
30 key down W
36 key up W
40 key down T
46 key up T
98 shot shot.png'

shoot volleyball 150 '' '5 key down D
14 key up D
5 key down K
14 key up K
5 key down W
9 key up W
5 key down Y
9 key up Y
90 key down N
92 key up N
104 shot shot.png'

shoot cat_and_mouse 140 '' '80 key down W
86 key up W
80 key down R
84 key up R
80 key down Y
85 key up Y
82 key down O
85 key up O
96 shot shot.png'

shoot slalom 140 '' '80 key down W
86 key up W
80 key down R
88 key up R
100 shot shot.png'

shoot shooting_gallery 140 '' '8 key down P
14 key up P
80 key down N
82 key up N
10 mouse 150 70
80 mouse 190 80
90 shot shot.png'
