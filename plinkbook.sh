#!/usr/bin/env bash
# Plinkbook's one entry point for developers:
#   ./plinkbook.sh run [app options]   install what is missing, build the release build, start the app
#   ./plinkbook.sh test                install what is missing, build the sanitizer build, run every test
#   ./plinkbook.sh bench               build the release build with benchmarks and print the figures
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"

# Debian packages the build, the app and the tests need.
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsqlite3-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-inter fonts-materialdesignicons-webfont
)
test_packages=(xvfb xdotool imagemagick clang-14 libclang-rt-14-dev valgrind)

say() { printf 'plinkbook: %s\n' "$*" >&2; }

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local line="apt-get install -y ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    say "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >/dev/null
    apt-get install -y -qq "${missing[@]}" >/dev/null
  elif command -v sudo >/dev/null 2>&1; then
    say "installing ${missing[*]} (sudo)"
    sudo DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    say "these Debian packages are missing; as root, run:"
    printf '  %s\n' "$line" >&2
    exit 1
  fi
}

build() { # build DIR [cmake options...]
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  fi
  cmake --build "$dir" -- --quiet 2>&1 | grep -v '^ninja: no work to do' || true
  [ "${PIPESTATUS[0]}" -eq 0 ] || { say "build failed"; exit 1; }
}

jobs() { nproc 2>/dev/null || echo 2; }

case "${1:-}" in
  run)
    shift
    install_missing "${packages[@]}"
    build build/release -DCMAKE_BUILD_TYPE=Release -DPLINKBOOK_TESTS=OFF
    exec build/release/plinkbook "$@"
    ;;
  test)
    shift
    install_missing "${packages[@]}" "${test_packages[@]}"
    build build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLINKBOOK_SANITIZE=ON
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ctest --test-dir build/test --output-on-failure -j "$(jobs)" "$@"
    # The user's view: the release build in a real window, driven by real mouse events.
    if [ -f tests/e2e/run.sh ]; then
      build build/release -DCMAKE_BUILD_TYPE=Release -DPLINKBOOK_TESTS=OFF
      bash tests/e2e/run.sh build/release/plinkbook
    fi
    # A short fuzzing run of every reader of outside input.
    if [ -f fuzz/run.sh ]; then bash fuzz/run.sh build/fuzz 60; fi
    ;;
  bench)
    shift
    install_missing "${packages[@]}" valgrind time hyperfine jq
    build build/bench -DCMAKE_BUILD_TYPE=Release -DPLINKBOOK_TESTS=OFF -DPLINKBOOK_BENCH=ON
    bash bench/run.sh build/bench "$@"
    ;;
  *)
    cat >&2 <<USAGE
usage: ./plinkbook.sh run [app options]   build and start Plinkbook
       ./plinkbook.sh test                build with sanitizers and run every test
       ./plinkbook.sh bench               build the release build and print the benchmark figures
USAGE
    exit 2
    ;;
esac
