#!/usr/bin/env bash
# Takes the README's pictures again from the built programs, each the way the README says it
# was taken: the headless driver with a key script, and the window under an X server of its
# own (Xvfb) with a real key press. Run it after a change that alters what the screen shows.
#   scripts/screenshots.sh [BUILD_DIR]    (default: build; the fonts of BUILD_DIR/vekhome)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
bin="$build/bin"
shots="$root/docs/screenshots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A directory with every built font and system file and a headless driver.
fresh_dir() {
    local d="$work/$1"
    mkdir -p "$d"
    cp "$build/vekhome/"*.KOR "$build/vekhome/"*.ENG "$build/vekhome/VEK.LIN" "$build/vekhome/VEK.GRF" "$d/"
    (cd "$d" && "$bin/divovevo" --backend headless "${@:2}" >/dev/null)
    echo "$d"
}

# Runs the manager headless in a directory on a key script; it must leave with status 10.
run_keys() {
    local dir=$1 keys=$2 status=0
    (cd "$dir" && VEK_KEYS="$keys" "$bin/vekfont" >/dev/null) || status=$?
    [ "$status" -eq 10 ] || { echo "screenshots: the key script ended with status $status: $keys" >&2; exit 1; }
}

# The library of the main-screen picture: four Baekmuk fonts with Hangul names typed on the
# two-set layout, and three English fonts under their file names.
LIBRARY_KEYS='Ctrl-K
End Ins "BATANG.KOR" Enter q k x k d Enter
End Ins "DOTUM.KOR" Enter e h e d n a Enter
End Ins "GULIM.KOR" Enter r n f f l a Enter
End Ins "HEADLINE.KOR" Enter g p e m f k d l s Enter
Right
End Ins "FIXED.ENG" Enter Enter
End Ins "TERMBOLD.ENG" Enter Enter
End Ins "TERMINUS.ENG" Enter Enter
F2 Enter Alt-X y'

lists=$(fresh_dir lists)
run_keys "$lists" "$LIBRARY_KEYS"
run_keys "$lists" "Down snap:$shots/main-screen.png Alt-X y"

empty=$(fresh_dir empty)
mkdir "$empty/vekfont.lib"
run_keys "$empty" "F2 snap:$shots/message-box.png Enter Alt-X snap:$shots/yes-no-question.png n Alt-X y"

editor=$(fresh_dir editor)
run_keys "$editor" "Ctrl-K Ins Enter Enter g k s r m f snap:$shots/editor-composing.png Space e h d F4 PgDn Right Space Space Space Space Down Down snap:$shots/symbol-picker.png Esc Esc Alt-X y"

# Your own fonts: two free Korean outline fonts imported with fontgen, added to the Korean list
# with their names typed on the two-set layout (Nanum Gothic's under a name of its own: its
# licence reserves the name for the original), the first loaded (Enter), so the sample row
# shows it; then Nanum Gothic's syllables beside those of the font made of it, and the library.
own=$(fresh_dir own)
"$bin/fontgen" import /usr/share/fonts/truetype/nanum/NanumGothic.ttf -o "$own/MYGOTHIC.KOR" --form composed >/dev/null
"$bin/fontgen" import /usr/share/fonts/truetype/unfonts-core/UnDotum.ttf -o "$own/UNDOTUM.KOR" --form composed >/dev/null
run_keys "$own" 'Ctrl-K
End Ins "MYGOTHIC.KOR" Enter s o Space r h e l r Enter
End Ins "UNDOTUM.KOR" Enter d m s e h e d n a Enter
F2 Enter Up Enter snap:'"$shots"'/own-fonts.png Alt-X y'
rm -f "$root/docs/fonts-nanum-compare.png" "$root/docs/fonts-library.png"
(cd "$own" && cp /usr/share/fonts/truetype/nanum/NanumGothic.ttf . &&
    "$bin/fontgen" compare MYGOTHIC.KOR NanumGothic.ttf --text "아름다운 한글 내 고딕 읽기 쉬운 글꼴" \
        -o "$root/docs/fonts-nanum-compare.png" >/dev/null &&
    "$bin/fontgen" library VEKFONT.LIB -o "$root/docs/fonts-library.png" >/dev/null)

# The window: scale 1 under Xvfb, the library above, Down pressed on the window itself.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null; then
    window=$(fresh_dir window --backend window --scale 1)
    cp "$lists/VEKFONT.LIB" "$window/"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(cat "$work/display")"
    (cd "$window" && exec "$bin/vekfont" >/dev/null 2>&1) &
    manager=$!
    id=$(timeout 10 xdotool search --sync --onlyvisible --pid "$manager" | head -n 1) || true
    [ -n "$id" ] || { echo "screenshots: no window appeared" >&2; kill "$manager" "$xvfb"; exit 1; }
    sleep 0.5
    xdotool windowfocus --sync "$id" key Down
    sleep 0.5
    import -window "$id" "$shots/window-main-screen.png"
    xdotool key alt+x y
    wait "$manager" || true
    kill "$xvfb"
else
    echo "screenshots: Xvfb, xdotool or ImageMagick missing; the window picture is left as it was" >&2
fi

# The fonts' pictures: the screenshot tests draw them when asked to.
VEK_SCREENSHOT="$root/docs/fonts-screenshot.png" VEK_BAEKMUK_SCREENSHOT="$root/docs/fonts-baekmuk.png" \
    "$bin/test_fonts" --gtest_filter='Screenshot*' >/dev/null
echo "screenshots: taken again in docs/ (the web page's picture comes from its own test, tests/web)"
