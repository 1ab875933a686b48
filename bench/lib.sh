# shellcheck shell=bash
# Sourced by bench/run and bench/qt-startup: building the candidates and giving them a display.
# bench_stop stops the helpers through qzv_stop_child, for every script
# that sources this one (bench/bus-check and bench/qt-startup too).
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/stop-child.sh"

# bench_configure DIR SOURCE [CMAKE ARGS...]: a Release build tree of its own.
bench_configure() {
  local dir=$1 src=$2
  shift 2
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >"$dir.log" 2>&1 ||
    { tail -20 "$dir.log" >&2; return 1; }
}

# bench_build_tree DIR SOURCE [CMAKE ARGS...]: configure and build, or stop.
bench_build_tree() {
  local dir=$1
  bench_configure "$@" || exit 1
  cmake --build "$dir" >"$dir.build.log" 2>&1 || { tail -30 "$dir.build.log" >&2; exit 1; }
}

# bench_build_program PRESET DIR [CMAKE ARGS...]: configures the repo like
# its preset, but Release, and builds only the program. Prints why when it
# cannot.
bench_build_program() {
  local preset=$1 dir=$2
  shift 2
  # GCC 12 at -O3 warns falsely about "literal" + std::string&& (its bug
  # 105651); the tests' builds keep -Werror for it, this one only measures.
  # The measurement build: the start-up steps timed (runtime/StartupTrace.h).
  local args=(-DCMAKE_CXX_FLAGS=-Wno-error=restrict -DQZV_STARTUP_TRACE=ON)
  if [[ ! -f CMakeLists.txt ]]; then
    echo "skipped: no CMakeLists.txt at the top of the repo yet" >&2
    return 1
  fi
  if [[ $preset == win32 ]]; then
    args+=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.cmake")
  else
    args+=(-DCMAKE_PROJECT_QZV417_INCLUDE="$PWD/bench/inproc/inproc.cmake")
  fi
  args+=("$@")
  mkdir -p "$(dirname "$dir")"
  bench_configure "$dir" . "${args[@]}" || { echo "skipped: the $preset configure failed" >&2; return 1; }
  cmake --build "$dir" --target QZV417 >"$dir.build.log" 2>&1 ||
    { tail -20 "$dir.build.log" >&2; echo "skipped: the $preset build failed" >&2; return 1; }
}

# bench_start_display: an Xvfb of our own on a free display number, and a
# session bus as a desktop has, for the toolkits that look for one.
bench_start_display() {
  local fifo=$BENCH_TMP/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$BENCH_TMP/xvfb.log" 2>&1 &
  BENCH_PIDS+=($!)
  local display
  read -r -t 20 display <"$fifo" || { cat "$BENCH_TMP/xvfb.log" >&2; return 1; }
  export DISPLAY=:$display
  # A child of this shell, not --fork's daemon, which bench_stop may not
  # signal (scripts/stop-child.sh) and which would outlive the run.
  local bus
  mkfifo "$BENCH_TMP/bus"
  dbus-daemon --session --nofork --print-address=3 --nopidfile 3>"$BENCH_TMP/bus" >/dev/null 2>&1 &
  BENCH_PIDS+=($!)
  read -r -t 20 bus <"$BENCH_TMP/bus" || { echo "bench: the session bus did not start" >&2; return 1; }
  export DBUS_SESSION_BUS_ADDRESS=$bus
  # The accessibility bus, which the "a11y" candidates use and the others
  # leave alone (bench/run).
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  BENCH_PIDS+=($!)
  export XDG_RUNTIME_DIR=$BENCH_TMP/xdg
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# bench_start_wine KEEPER: the bench's prefix, made once, and one wineserver
# and one desktop process kept up for the whole run, so that no run pays for
# starting them and none finds them still up from the run before. The desktop
# stays while a Wine program runs: KEEPER (tools/WineKeeper.cpp), with no
# window, runs until bench_stop removes its stamp file.
bench_start_wine() {
  local keeper=$1
  export WINEPREFIX=$PWD/bench/build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  wineserver -p </dev/null >/dev/null 2>&1
  BENCH_WINE=1
  BENCH_KEEPER_STAMP=$BENCH_TMP/wine-keeper.stamp
  touch "$BENCH_KEEPER_STAMP"
  wine "$keeper" "Z:$BENCH_KEEPER_STAMP" 86400 </dev/null >/dev/null 2>&1 &
  BENCH_PIDS+=($!)
  # Starts the prefix's services now, not during the first measured run.
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

# bench_start_spinners LIST: a busy loop at idle priority (SCHED_IDLE) on
# each CPU of LIST (taskset's form: "9-12", "1,3-4"), so that none of them
# halts while a start waits on a server. On a virtual machine a halted CPU is
# woken by the host, which costs far more than a switch of tasks, and a start
# makes thousands of round trips between the program, the X server and
# wineserver. An idle-priority task gives way at once to any other, so it
# takes no time from them.
bench_start_spinners() {
  local part from to cpu
  for part in ${1//,/ }; do
    from=${part%-*} to=${part#*-}
    for ((cpu = from; cpu <= to; cpu++)); do
      taskset -c "$cpu" chrt --idle 0 bash -c 'while :; do :; done' &
      BENCH_PIDS+=($!)
    done
  done
}

bench_stop() {
  # The keeper ends within half a second of its stamp going.
  if [[ -n ${BENCH_KEEPER_STAMP:-} ]]; then rm -f "$BENCH_KEEPER_STAMP"; sleep 1; fi
  [[ -z ${BENCH_WINE:-} ]] || wineserver -k 2>/dev/null || true
  local pid
  qzv_stop_child "${BENCH_PIDS[@]}"
  # The helpers end by the signal: their status is not the run's (under
  # set -e it would become the script's own).
  wait 2>/dev/null || true
  rm -rf "$BENCH_TMP"
}

# bench_inproc DIR JSON: builds the in-process benchmarks in the program's
# Linux tree DIR (bench/inproc/inproc.cmake adds them there) and runs them on
# the display, writing Google Benchmark's JSON. Says why on stderr when not.
bench_inproc() {
  local dir=$1 json=$2
  if [[ ! -f $dir/build.ninja ]]; then
    echo "skipped: our program's Linux build is not there" >&2
    return 1
  fi
  cmake --build "$dir" --target qzv-inproc >"$dir.inproc.log" 2>&1 ||
    { tail -20 "$dir.inproc.log" >&2; echo "skipped: the in-process benchmarks' build failed" >&2; return 1; }
  "$dir/qzv-inproc" --benchmark_out="$json" --benchmark_out_format=json \
    --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
}
