#!/usr/bin/env bash
# Measures a release build folder made with -DPLINKBOOK_BENCH=ON and prints one table.
#   bench/run.sh BUILD_DIR [google-benchmark options]
# With options, every Google Benchmark suite then runs with them too (for example
# --benchmark_filter=Audio). Needs hyperfine, valgrind, GNU time and jq; see bench/README.md.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: bench/run.sh BUILD_DIR [google-benchmark options]" >&2; exit 2; }
build="$(cd "$1" && pwd)"
shift
app="$build/plinkbook"
floor="$build/bench/sdl_floor"
probe="$build/bench/app_probe"
suites="$build/bench/plinkbook_bench"
for f in "$app" "$floor" "$probe" "$suites"; do
  [ -x "$f" ] || { echo "bench: $f is missing; build with -DPLINKBOOK_BENCH=ON" >&2; exit 1; }
done
for tool in hyperfine valgrind jq /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (./plinkbook.sh bench installs it)" >&2; exit 1; }
done

started=$SECONDS
load="$(cut -d ' ' -f 1 /proc/loadavg 2>/dev/null || echo '?')"  # wall-clock rows are only as quiet as the machine
# Stores live on the build's own disk, not under /tmp: on a tmpfs a sync costs nothing.
work="$(mktemp -d "$build/bench-run.XXXXXX")"
# PLINKBOOK_BENCH_KEEP=1 keeps the scratch folder (stores, scripts, dumps, the session's PNG).
trap 'if [ -n "${PLINKBOOK_BENCH_KEEP:-}" ]; then say "kept $work"; else rm -rf "$work"; fi' EXIT
say() { printf 'bench: %s\n' "$*" >&2; }

# ---- Stores and scripts ----------------------------------------------------------------------
# Start-up ends at the first frame: one frame runs, and the next command makes the headless
# engine draw that frame (it draws lazily, when something could change the scene it shows).
printf 'frames 1\npointer 0 0\n' >"$work/first-frame.txt"

# Past the first run, so start-up opens the editor, not the language screen.
past_first_run() { printf 'FirstOpen1\tint\t1\nhasShownHarpwellPrompt\tint\t1\n'; }

# A thousand saved songs of four full pages each, the first one open.
{
  past_first_run
  printf 'fileIndexTotalSavedKey\tint\t1000\nfileIndexMaxKey\tint\t1000999\n'
  printf 'fileIndexKey\tint\t1000000\nrecentOrderIndex\tint\t1\nrecentSongName\tstring\tSong 1\n'
  for ((n = 1; n <= 1000; n++)); do
    song=$((999999 + n))
    printf 'fileMapNum%d\tint\t%d\nfileMapName%d\tstring\tSong %d\n%da\tstring\t4\n' "$n" "$song" "$n" "$n" "$song"
    for p in 0 1 2 3; do
      printf '%d%d\tstring\t100113127141155169183197211\n' "$song" "$p"
    done
  done
} >"$work/songs.tsv"
"$app" prefs import "$work/songs.tsv" --data "$work/seed-1000" >/dev/null

# A typical short session: place three chords, tap the first, drag it onto the second, turn to a new
# page and place one there, take a screenshot.
past_first_run >"$work/typical.tsv"
"$app" prefs import "$work/typical.tsv" --data "$work/seed-typical" >/dev/null
{
  echo 'frames 30'
  for chord in 1:1 8:2 6:1; do  # root:type
    printf 'call Menu1 true\nframes 20\ncall NewChord1 %s\nframes 20\ncall NewChord2 %s\nframes 30\n' "${chord%:*}" "${chord#*:}"
  done
  printf 'pointer -300 400\ndown\nframes 3\nup\nframes 30\n'
  printf 'pointer -300 400\ndown\nframes 1\n'
  for x in -270 -240 -210 -180 -150 -120 -90 -60 -30 0; do printf 'pointer %d 400\nframes 1\n' "$x"; done
  printf 'up\nframes 40\ncall PageAnimation false\nframes 40\n'
  printf 'call Menu1 true\nframes 20\ncall NewChord1 3\nframes 20\ncall NewChord2 1\nframes 30\n'
  echo "screenshot $work/typical.png"
} >"$work/typical.txt"

# ---- Start-up, whole process (hyperfine, median) ---------------------------------------------
median_ms() { jq -r '.results[0].median * 1000' "$1"; }
min_ms() { jq -r '.results[0].min * 1000' "$1"; }
timed() { # timed NAME RUNS PREPARE COMMAND
  local name="$1" runs="$2" prepare="$3"
  shift 3
  local args=(-N --style none --warmup 3 --runs "$runs" --export-json "$work/$name.json")
  [ -n "$prepare" ] && args+=(--prepare "$prepare")
  # Its warnings (outliers on a busy machine) are for the log, not the table.
  hyperfine "${args[@]}" "$*" >/dev/null 2>"$work/$name.err" || { cat "$work/$name.err" >&2; exit 1; }
}
say "start-up (hyperfine)"
timed floor 100 "" "$floor"
timed empty 100 "rm -rf $work/empty" "$app --headless --data $work/empty --script $work/first-frame.txt"
timed songs 100 "bash -c 'rm -rf $work/songs && cp -r $work/seed-1000 $work/songs'" \
  "$app --headless --data $work/songs --script $work/first-frame.txt"
floor_ms=$(median_ms "$work/floor.json")
floor_min=$(min_ms "$work/floor.json")
empty_min=$(min_ms "$work/empty.json")
songs_min=$(min_ms "$work/songs.json")
empty_ms=$(median_ms "$work/empty.json")
songs_ms=$(median_ms "$work/songs.json")

# ---- Instructions (callgrind) and the tap delay ----------------------------------------------
say "instructions (callgrind)"
mkdir -p "$work/cg"
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$work/cg/out.%p" \
  "$probe" >"$work/probe.txt" 2>"$work/probe.err" || { cat "$work/probe.err" >&2; exit 1; }
if grep -v '^==' "$work/probe.err" | grep -q .; then grep -v '^==' "$work/probe.err" >&2; exit 1; fi
# Each dump is named after its phase; its total divided by the phase's units.
declare -A instr
while read -r name count; do
  instr[$name]=$count
done < <(awk '/^desc: Trigger: Client Request: /{name=$5} /^totals: /{if (name != "") print name, $2; name=""}' "$work"/cg/out.*)
per() { # per PHASE: instructions per unit of that phase
  local units
  units=$(awk -v p="$1" '$1 == "phase" && $2 == p {print $3}' "$work/probe.txt")
  [ -n "$units" ] && [ -n "${instr[$1]:-}" ] || { echo "bench: no figure for phase $1" >&2; exit 1; }
  echo $(( instr[$1] / units ))
}
tap_frames=$(awk '$1 == "tap_frames" {print $2}' "$work/probe.txt")
turn_frames=$(awk '$1 == "turn100_frames" {print $2}' "$work/probe.txt")

# ---- Drawing and the store (Google Benchmark) ------------------------------------------------
say "drawing and store writes (google benchmark)"
TMPDIR="$work" "$suites" --benchmark_min_time=0.5 --benchmark_format=json \
  --benchmark_filter='^(BM_SetWalFull|BM_Batch100Sets|BM_DrawEditor_450x800|BM_DrawEditor_1080x2400)(/|$)' \
  >"$work/suites.json" 2>"$work/suites.err" || { cat "$work/suites.err" >&2; exit 1; }
field() { # field BENCHMARK COUNTER (a name may carry options after a slash: BM_X/min_time:3.000)
  jq -r --arg n "$1" --arg f "$2" '.benchmarks[] | select(.name == $n or (.name | startswith($n + "/"))) | .[$f]' \
    "$work/suites.json"
}

# ---- Peak memory -----------------------------------------------------------------------------
say "peak memory (GNU time)"
cp -r "$work/seed-typical" "$work/typical"
/usr/bin/time -f '%M' -o "$work/rss.txt" "$app" --headless --data "$work/typical" --script "$work/typical.txt" >/dev/null
rss_kb=$(tail -n 1 "$work/rss.txt")

# ---- The table -------------------------------------------------------------------------------
fmt() { printf "%.${2:-1}f" "$1"; }
k() { awk -v n="$1" 'BEGIN { if (n >= 1e6) printf "%.2f M", n / 1e6; else if (n >= 1e4) printf "%.1f k", n / 1e3; else printf "%d", n }'; }
frame_ms=16.7
buffer_ms=$(awk 'BEGIN { printf "%.2f", 128 / 48000 * 1000 }')
tap_ms=$(awk -v f="$tap_frames" -v fm="$frame_ms" -v b="$buffer_ms" 'BEGIN { printf "%.1f", f * fm + b }')
ratio=$(awk -v a="$empty_ms" -v b="$floor_ms" 'BEGIN { printf "%.1f", a / b }')

row() { printf '| %s | %s |\n' "$1" "$2"; }
echo
echo "Plinkbook bench, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -m), load average $load at the start"
echo
row "figure" "value"
row "---" "---"
row "start-up to first frame, headless, empty store (first run), median of 100 (fastest)" "$(fmt "$empty_ms") ms ($(fmt "$empty_min") ms)"
row "bare SDL floor (software renderer, one frame), median of 100 (fastest)" "$(fmt "$floor_ms") ms ($(fmt "$floor_min") ms)"
row "start-up / floor (medians)" "${ratio} ×"
row "start-up to first frame, 1,000 songs stored, median of 100 (fastest)" "$(fmt "$songs_ms") ms ($(fmt "$songs_min") ms)"
row "controller start-up, empty store" "$(k "$(per start_empty)") instructions"
row "controller start-up, 1,000 songs stored" "$(k "$(per start_1000)") instructions"
row "frame operation, idle" "$(k "$(per idle)") instructions / frame"
row "frame operation, during a press" "$(k "$(per press)") instructions / frame"
row "frame operation, during a drag" "$(k "$(per drag)") instructions / frame"
row "frame operation, during a page slide" "$(k "$(per slide)") instructions / frame"
row "reading a 100-page song (GetSongData)" "$(k "$(per read100)") instructions"
row "page turn of a 100-page own song (${turn_frames} frames)" "$(k "$(per turn100)") instructions / turn"
row "draw one editor frame, 450 × 800, software" "$(fmt "$(field BM_DrawEditor_450x800 real_time)" 2) ms"
row "draw one editor frame, 1080 × 2400, software" "$(fmt "$(field BM_DrawEditor_1080x2400 real_time)" 2) ms"
row "durable set (WAL, synchronous=FULL), median" "$(fmt "$(field BM_SetWalFull p50_us)" 0) µs"
row "durable set (WAL, synchronous=FULL), p99" "$(fmt "$(field BM_SetWalFull p99_us)" 0) µs"
row "100 sets in one batch, median (p99)" "$(fmt "$(field BM_Batch100Sets p50_us)" 0) µs ($(fmt "$(field BM_Batch100Sets p99_us)" 0) µs)"
row "tap to sound: ${tap_frames} frames × ${frame_ms} ms + ${buffer_ms} ms buffer" "${tap_ms} ms"
row "peak resident memory, headless, typical session" "$(fmt "$(awk -v k="$rss_kb" 'BEGIN { print k / 1024 }')") MiB"
echo
say "done in $((SECONDS - started)) s"

if [ $# -gt 0 ]; then
  TMPDIR="$work" "$suites" "$@"
fi
