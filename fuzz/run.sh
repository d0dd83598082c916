#!/usr/bin/env bash
# Builds the fuzzers (only what changed), replays every kept crash input, then fuzzes each reader
# for its share of SECONDS. Exits non-zero on any finding and prints where its input is.
#   usage: bash fuzz/run.sh BUILD_DIR SECONDS        e.g. bash fuzz/run.sh build/fuzz 60
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-build/fuzz}"
total="${2:-60}"
cxx="${FUZZ_CXX:-clang++-14}"
targets=(PageString PageCount SceneFile PrefsImport)

say() { printf 'fuzz: %s\n' "$*" >&2; }

case "$total" in '' | *[!0-9]*) say "SECONDS must be a whole number, not '$total'"; exit 2 ;; esac
[ "$total" -ge 1 ] || { say "SECONDS must be at least 1"; exit 2; }
if ! command -v "$cxx" >/dev/null 2>&1; then
  say "$cxx not found; as root: apt-get install -y clang-14 libclang-rt-14-dev"
  exit 1
fi

mkdir -p "$build"
build="$(cd "$build" && pwd)"
log="$build/build.log"
if [ ! -f "$build/CMakeCache.txt" ]; then
  gen=()
  command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
  if ! cmake -S "$here" -B "$build" "${gen[@]}" -DCMAKE_CXX_COMPILER="$cxx" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$build/CMakeCache.txt"  # so the next run configures again
    say "configuring failed"
    exit 1
  fi
fi
if ! cmake --build "$build" >"$log" 2>&1; then
  cat "$log" >&2
  say "build failed"
  exit 1
fi

# Same settings as the test build: any report stops the run.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
common=(-timeout=5 -rss_limit_mb=2048)

work="$(mktemp -d "${TMPDIR:-/tmp}/plinkbook-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

extra_args() { # the options one target needs beyond the common ones
  case "$1" in
    SceneFile) printf '%s\n' "-dict=$here/scene.dict" -max_len=8192 ;;
  esac
}

# A finding: its input is kept in BUILD_DIR/findings/<target>/ (outside the repo's files).
report() { # report TARGET LOG [INPUT]
  local t="$1" tlog="$2" input="${3:-}"
  mkdir -p "$build/findings/$t"
  # The report from where it starts (sanitizer, libFuzzer or a failed invariant), not the progress.
  local from
  from="$(grep -n -m 1 -E '^==[0-9]+==|ERROR: |invariant failed|^terminate called|^SUMMARY' "$tlog" | cut -d: -f1 || true)"
  # Frames of nlohmann's templates run to pages: lines are cut short.
  if [ -n "$from" ]; then
    from=$((from > 3 ? from - 3 : 1))
    sed -n "${from},$((from + 25))p" "$tlog"
    grep -E '^SUMMARY|Test unit written' "$tlog" || true
  else
    tail -n 30 "$tlog"
  fi | cut -c 1-240 >&2
  say "$t: the whole log is in $build/findings/$t/last.log"
  cp "$tlog" "$build/findings/$t/last.log"
  [ -n "$input" ] || input="$(sed -n 's/.*Test unit written to //p' "$tlog" | tail -n 1)"
  if [ -z "$input" ]; then
    input="$(ls -t "$build/findings/$t"/{crash,leak,timeout,oom,slow-unit}-* 2>/dev/null | head -n 1 || true)"
  fi
  say "$t: FINDING; input: ${input:-(none written, see the log above)}"
  say "replay it with: $build/${t}Fuzz ${input:-FILE}"
  case "$input" in
    "$here/regressions/"*) say "a kept regression case fails again" ;;
    *) say "once fixed, keep it as a regression case: cp ${input:-FILE} $here/regressions/$t/" ;;
  esac
}

# Kept crash inputs first, every time: a fixed fault that comes back fails at once.
for t in "${targets[@]}"; do
  inputs=()
  while IFS= read -r -d '' f; do inputs+=("$f"); done \
    < <(find "$here/regressions/$t" -type f ! -name '.*' -print0 2>/dev/null | sort -z)
  [ ${#inputs[@]} -eq 0 ] && continue
  tlog="$work/$t-replay.log"
  # No -max_len here: it would cut a long input short.
  if ! TMPDIR="$work" "$build/${t}Fuzz" "${common[@]}" "${inputs[@]}" >"$tlog" 2>&1; then
    failed="$(grep '^Running: ' "$tlog" | tail -n 1 | sed 's/^Running: //')"
    report "$t" "$tlog" "$failed"
    exit 1
  fi
  say "$t: ${#inputs[@]} regression input(s) pass"
done

n=${#targets[@]}
start=$SECONDS
i=0
for t in "${targets[@]}"; do
  secs=$((total / n + (i < total % n ? 1 : 0)))
  i=$((i + 1))
  [ "$secs" -ge 1 ] || continue
  corpus="$work/corpus-$t"
  mkdir -p "$corpus" "$build/findings/$t"
  cp -R "$here/corpus/$t/." "$corpus/"
  seeds=$(find "$corpus" -type f | wc -l)
  tlog="$work/$t.log"
  mapfile -t extra < <(extra_args "$t")
  if ! (cd "$work" && TMPDIR="$work" "$build/${t}Fuzz" "${common[@]}" "${extra[@]}" -max_total_time="$secs" \
        -print_final_stats=0 -artifact_prefix="$build/findings/$t/" "$corpus") >"$tlog" 2>&1; then
    report "$t" "$tlog"
    exit 1
  fi
  runs="$(sed -n 's/^Done \([0-9]*\) runs in.*/\1/p' "$tlog" | tail -n 1)"
  runs="${runs:-0}"
  inputs=$(find "$corpus" -type f | wc -l)
  printf 'fuzz: %-12s %10s runs in %4s s (%s/s), corpus %s -> %s inputs, no findings\n' \
    "$t" "$runs" "$secs" "$((runs / secs))" "$seeds" "$inputs"
done
say "all ${n} readers fuzzed in $((SECONDS - start)) s, no findings"
