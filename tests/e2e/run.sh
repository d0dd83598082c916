#!/usr/bin/env bash
# The app as a user meets it: the given binary in a real X window (Xvfb), driven only by real
# mouse events at screen pixels. It confirms the language, places three chords through the picker,
# taps one, swaps two by dragging, drags one to the delete bar, adds a page with the forward
# arrow, places a chord there, checks pixels of a screenshot, quits with the back key and reads
# the store back with `prefs dump`.
#
#   bash tests/e2e/run.sh PLINKBOOK_BINARY
#
# Needs Xvfb, xdotool and ImageMagick's `import`. The final screenshot is kept beside the binary
# (e2e-final.png) so a failed CI run can be looked at.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: bash tests/e2e/run.sh PLINKBOOK_BINARY" >&2
  exit 2
fi
bin="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "e2e: FAIL: $tool is not installed" >&2; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/plinkbook-e2e-XXXXXX")"
data="$work/data"
shot_keep="$(dirname "$bin")/e2e-final.png"
xvfb_pid="" app_pid="" started=$SECONDS

stop() { # stop PID: TERM, a moment's grace, then KILL
  local pid="$1" i
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for i in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop "$app_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

log() { printf 'e2e: [%2ds] %s\n' "$((SECONDS - started))" "$*"; }
fail() {
  echo "e2e: FAIL: $*"
  if [ -s "$work/app.err" ]; then echo "--- app stderr"; cat "$work/app.err"; fi
  if [ -d "$data" ]; then echo "--- prefs dump"; "$bin" prefs dump --data "$data" 2>&1 || true; fi
  if [ -s "$work/xvfb.err" ]; then echo "--- Xvfb stderr (tail)"; tail -n 20 "$work/xvfb.err"; fi
  exit 1
}
alive() { kill -0 "$app_pid" 2>/dev/null || fail "the app exited early${1:+ ($1)}"; }

# --- the X server, on a display it picks itself (no clash with other servers on the machine)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 600x1000x24 -nolisten tcp -noreset 2>"$work/xvfb.err" &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
export DISPLAY
log "Xvfb on $DISPLAY"

# --- the app: a real X11 window; no sound card here, so SDL's silent audio driver
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  "$bin" --window 450x800 --data "$data" --assets "$repo/assets" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

wid=""
for _ in $(seq 150); do
  alive "before its window appeared"
  wid="$(xdotool search --onlyvisible --name '^Plinkbook$' 2>/dev/null | head -n 1 || true)"
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || fail "no Plinkbook window after 15 s"
WIDTH=0 HEIGHT=0
eval "$(xdotool getwindowgeometry --shell "$wid")" # sets WIDTH, HEIGHT
if [ "$WIDTH" -le 0 ] || [ "$HEIGHT" -le 0 ]; then fail "window has no size"; fi
log "window $wid, ${WIDTH}x${HEIGHT} pixels"
sleep 0.5 # first frames

# --- layout units (900 × 1600, origin at the centre, y up) to window pixels, by the same fit as
# the app: the whole frame visible, centred.
px() { # px X Y -> "col row"
  awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$1" -v y="$2" 'BEGIN {
    s = w / 900; if (h / 1600 < s) s = h / 1600
    printf "%d %d\n", w / 2 + x * s, h / 2 - y * s }'
}
move() { # move X Y (layout)
  local p; p="$(px "$1" "$2")"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $p
}
# The app runs at 60 Hz: a hold of 0.08 s is a few frames, the settle time covers the picker's
# swing, the highlight glide and the page slide (each well under 0.7 s).
settle=0.8
tap() { # tap X Y [SETTLE]
  alive "before the tap at $1 $2"
  move "$1" "$2"; sleep 0.05
  xdotool mousedown 1; sleep 0.08
  xdotool mouseup 1; sleep "${3:-$settle}"
}
drag() { # drag X1 Y1 X2 Y2: press, move in small steps a frame apart, release
  alive "before the drag from $1 $2"
  local i n=15
  move "$1" "$2"; sleep 0.05
  xdotool mousedown 1; sleep 0.05
  for i in $(seq "$n"); do
    move "$(awk -v a="$1" -v b="$3" -v t="$i" -v n="$n" 'BEGIN { print a + (b - a) * t / n }')" \
         "$(awk -v a="$2" -v b="$4" -v t="$i" -v n="$n" 'BEGIN { print a + (b - a) * t / n }')"
    sleep 0.02
  done
  sleep 0.1
  xdotool mouseup 1; sleep "$settle"
}

# Positions of the scene file (assets/scene.json, assets/scene/editing.json), as world layout
# positions: the language buttons, the picker toggle, the root ring (C at the top, clockwise)
# and the type ring, the top bar's forward arrow. A slot's hit area is centred 34 above its centre.
english=(-170 285)
toggle=(0 -756)
root_C=(0 440) root_F=(160 -381) root_G=(-160 -381) root_A=(-320 0)
type_maj=(-105 409) type_min=(105 409) type_maj7=(105 -409)
forward=(270 730)
slot1=(-300 434) slot2=(0 434) slot3=(300 434)
above_delete_line=(0 760)

pick() { # pick ROOT... TYPE...: open the picker, choose root, choose type
  tap "${toggle[@]}"
  tap "$1" "$2"
  tap "$3" "$4"
}

# --- screenshots and pixels
shoot() { # shoot NAME: the window's pixels as raw RGB in $work/NAME.rgb
  import -window "$wid" -depth 8 "rgb:$work/$1.rgb" 2>>"$work/import.err" || fail "screenshot failed: $(cat "$work/import.err")"
  local want=$((WIDTH * HEIGHT * 3)) got
  got="$(stat -c %s "$work/$1.rgb")"
  [ "$got" -eq "$want" ] || fail "screenshot $1 has $got bytes, expected $want"
}
pixel() { # pixel NAME X Y (layout) -> "r g b"
  local p col row
  p="$(px "$2" "$3")"; col="${p% *}"; row="${p#* }"
  od -An -tu1 -j $(((row * WIDTH + col) * 3)) -N 3 "$work/$1.rgb" | awk '{ print $1, $2, $3 }'
}
pixel_problems=()
expect_pixel() { # expect_pixel NAME WHAT X Y R G B: within a small tolerance for smoothing
  local got; got="$(pixel "$1" "$3" "$4")"
  # shellcheck disable=SC2086
  set -- "$@" $got
  if ! awk -v r="$5" -v g="$6" -v b="$7" -v R="$8" -v G="$9" -v B="${10}" 'BEGIN {
         d = r - R; if (d < 0) d = -d; m = d
         d = g - G; if (d < 0) d = -d; if (d > m) m = d
         d = b - B; if (d < 0) d = -d; if (d > m) m = d
         exit !(m <= 6) }'; then
    pixel_problems+=("$1: $2 at layout ($3, $4) is ($8,$9,${10}), expected ($5,$6,$7)")
  fi
}
panel=(72 72 98) background=(38 38 46) accent=(0 153 255)
# Inside a chord panel, left of its fretboard and below its name.
panel_spot() { echo "$(($1 - 115)) $(($2 + 66))"; }

# --- the user's session
log "language screen: English, twice to confirm"
tap "${english[@]}" 0.4
tap "${english[@]}"

log "three chords through the picker: A min, C maj, F maj"
pick "${root_A[@]}" "${type_min[@]}"
pick "${root_C[@]}" "${type_maj[@]}"
pick "${root_F[@]}" "${type_maj[@]}"
shoot placed
# shellcheck disable=SC2046
{
  expect_pixel placed "slot 1 panel" $(panel_spot "${slot1[@]}") "${panel[@]}"
  expect_pixel placed "slot 2 panel" $(panel_spot "${slot2[@]}") "${panel[@]}"
  expect_pixel placed "slot 3 panel" $(panel_spot "${slot3[@]}") "${panel[@]}"
}
[ ${#pixel_problems[@]} -eq 0 ] || fail "after placing three chords: ${pixel_problems[*]}"

log "tap slot 1, drag slot 2 onto slot 3, drag slot 1 to the delete bar"
tap "${slot1[@]}"
drag "${slot2[@]}" "${slot3[@]}"
drag "${slot1[@]}" "${above_delete_line[@]}"

log "forward arrow on the last page: a new page"
tap "${forward[@]}" 1.2
log "a chord on the new page: G maj7"
pick "${root_G[@]}" "${type_maj7[@]}"

shoot final
convert -size "${WIDTH}x${HEIGHT}" -depth 8 "rgb:$work/final.rgb" "$shot_keep" 2>/dev/null || true
# shellcheck disable=SC2046
{
  expect_pixel final "slot 1 panel (G maj7)" $(panel_spot "${slot1[@]}") "${panel[@]}"
  expect_pixel final "empty slot 3" "${slot3[@]}" "${background[@]}"
  expect_pixel final "empty grid below" 0 -300 "${background[@]}"
  expect_pixel final "picker toggle" 18 -738 "${accent[@]}"
}

log "back key (Escape) leaves the app"
alive "before quitting"
move 0 -300
xdotool key Escape
status=""
for _ in $(seq 50); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    status=0; wait "$app_pid" || status=$?
    break
  fi
  sleep 0.1
done
[ -n "$status" ] || fail "the app did not quit within 5 s of the back key"
app_pid=""
[ "$status" -eq 0 ] || fail "the app exited with status $status"

# --- the store, as the app left it
dump="$("$bin" prefs dump --data "$data" 2>"$work/dump.err")" || fail "prefs dump failed: $(cat "$work/dump.err")"
value() { printf '%s\n' "$dump" | awk -F '\t' -v k="$1" '$1 == k { print $2 "\t" $3 }'; }
problems=("${pixel_problems[@]}")
check_value() { # check_value KEY KIND VALUE WHY
  local got; got="$(value "$1")"
  [ "$got" = "$2"$'\t'"$3" ] || problems+=("$1 is '${got:-missing}', expected '$2 $3' ($4)")
}
# Page strings are nine slots of three digits; 1RT is root R (C = 0), type T (maj = 0).
check_value 10000000 string 000150100000000000000000000 "page 1: slot 1 deleted, F maj and C maj swapped"
check_value 10000001 string 175000000000000000000000000 "page 2: G maj7 in slot 1"
check_value 1000000a string 2 "two pages"

if [ ${#problems[@]} -ne 0 ]; then
  printf '  %s\n' "${problems[@]}"
  fail "${#problems[@]} check(s) failed (screenshot: $shot_keep)"
fi
log "PASS: window session stored as expected, screenshot $shot_keep"
echo "e2e: PASS ($((SECONDS - started)) s)"
