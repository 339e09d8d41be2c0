#!/usr/bin/env bash
# Plays every level by itself on the five frames the art is checked on and writes contact sheets
# into DIR: level1.png ... level5.png (one row per stage, in the order the game reaches them, the
# five frames side by side) and menus.png (main menu and the level-select pages).
# The screenshots themselves stay in DIR/WxH/ for a look at full size.
#
# Usage: tools/contact-sheets.sh DIR [PROGRAM]   (PROGRAM defaults to build/default/tinyvet)
# Needs ImageMagick's montage and convert (tools/setup-deps.sh installs imagemagick).
set -euo pipefail

out=${1:?usage: tools/contact-sheets.sh DIR [PROGRAM]}
root=$(cd "$(dirname "$0")/.." && pwd)
program=${2:-$root/build/default/tinyvet}
frames=(768x1024 1536x2048 1080x1920 1080x2400 450x800)
row_height=360

[ -x "$program" ] || { echo "contact-sheets: no program at $program (build it first)" >&2; exit 1; }
command -v montage >/dev/null || { echo "contact-sheets: needs ImageMagick's montage" >&2; exit 1; }
mkdir -p "$out"

for frame in "${frames[@]}"; do
    rm -rf "${out:?}/$frame"
    "$program" --headless --autoplay --screenshots "$out/$frame" --size "$frame" >"$out/$frame.log" 2>&1 ||
        { echo "contact-sheets: the autoplay on $frame failed, see $out/$frame.log" >&2; exit 1; }
done

# The screenshots of one screen group in the order they were taken on the first frame.
shots_in_order() {
    (cd "$out/${frames[0]}" && ls -tr --time=ctime -- $1 2>/dev/null) || true
}

sheet() {  # sheet NAME PATTERN: one row per screenshot, the frames side by side
    local name=$1 pattern=$2 rows=() shot row
    local tmp
    tmp=$(mktemp -d)
    for shot in $(shots_in_order "$pattern"); do
        row="$tmp/row_$(printf %03d ${#rows[@]}).png"
        local cells=()
        for frame in "${frames[@]}"; do
            [ -f "$out/$frame/$shot" ] && cells+=(-label "$frame" "$out/$frame/$shot")
        done
        montage "${cells[@]}" -tile "${#frames[@]}x1" -geometry "x$row_height+6+4" \
            -background '#30343b' -fill white -font DejaVu-Sans -pointsize 14 -title "${shot%.png}" "$row"
        rows+=("$row")
    done
    if [ ${#rows[@]} -gt 0 ]; then
        convert "${rows[@]}" -background '#30343b' -append "$out/$name.png"
        echo "$out/$name.png: ${#rows[@]} screenshots on ${#frames[@]} frames"
    fi
    rm -rf "$tmp"
}

sheet menus 'menu*.png select_*.png'
for level in 1 2 3 4 5; do
    sheet "level$level" "level${level}_*.png"
done
