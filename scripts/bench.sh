#!/usr/bin/env bash
# Builds the release preset and runs every benchmark, then the whole-program figures: peak memory
# of a headless run, the window's peak memory and start beside a bare SDL2 + OpenGL window. Needs
# a display for the window figures (run under xvfb-run when there is none). Pairs run side by
# side, one after the other, so that a drift of the machine's speed touches both.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
b=build/release
pairs="--benchmark_enable_random_interleaving=true --benchmark_repetitions=5 --benchmark_report_aggregates_only=true"

echo "== frame loop (ours against the reference walk) and tweens (ours against tweeny)"
$b/bench/engine/engine_bench $pairs
echo "== trigger contacts, with pickups eaten"
$b/bench/physics/physics_bench $pairs
echo "== settings fetch over loopback (ours against one kept easy handle)"
$b/bench/net/net_bench $pairs
echo "== a normal client's settings fetches while 1,000 slow connections hold the stand-in server (against a quiet server)"
$b/bench/net/slow_clients_bench --benchmark_counters_tabular=true
echo "== promotion picture downloads over loopback"
$b/bench/promo/promo_bench $pairs
echo "== headless level frames"
$b/bench/level/level_bench

peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1; }
median() { tr ' ' '\n' | sort -n | sed -n 3p; }
echo "== peak memory of a headless run (kB), beside its floors: an empty C program, the C++ runtime"
echo "   started, and libcurl making one request like the game's first (the sim's studio address)"
studio=http://127.0.0.1:8080
sims="" curls="" empties="" cxxs="" helps=""
for run in 1 2 3 4 5; do
  sim=$(peak $b/src/app/weighin sim --levels 5 --autopilot --fresh --studio $studio)
  curl=$(peak $b/bench/memory/curl_floor $studio/orbel/mobile/db/getgamesettings.php)
  empty=$(peak $b/bench/memory/empty_floor)
  cxx=$(peak $b/bench/memory/cxx_floor)
  help=$(peak $b/src/app/weighin --help)
  echo "sim $sim, curl floor $curl, game's own share $((sim - curl)); empty C $empty, C++ runtime $cxx, weighin --help $help"
  sims+=" $sim" curls+=" $curl" empties+=" $empty" cxxs+=" $cxx" helps+=" $help"
done
sim=$(echo $sims | median) curl=$(echo $curls | median) cxx=$(echo $cxxs | median) empty=$(echo $empties | median)
echo "median: weighin sim --levels 5 --autopilot --fresh $sim, curl floor $curl, game's own share $((sim - curl))" \
  "(of which the C++ runtime $((cxx - empty))), weighin --help $(echo $helps | median)"
if [ -n "${DISPLAY:-}" ]; then
  data=$(mktemp -d)
  # The game's peak is taken inside a running level: the autopilot taps through the splash, the
  # app-open test ad and the start panel (about 10 s) and is steering through food when the play
  # ends at 22 s. The bare window runs as long. The game's sound goes to SDL's dummy output
  # where there is no sound card, so that its clips and mixer are counted as on a phone.
  seconds=22
  echo "== peak memory (kB) of play at a running level ($seconds s, autopilot) beside a bare SDL2 + GL window"
  for run in 1 2 3; do
    fresh=$(mktemp -d)
    game=$(SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} peak $b/src/app/weighin play --autopilot --seconds $seconds \
             --data "$fresh")
    rm -rf "$fresh"
    bare=$(peak $b/bench/window/bare_window $seconds)
    echo "play $game, bare window $bare, difference $((game - bare)) kB ($(( (game - bare) / 1024 )) MiB)"
  done
  echo "== start to the first drawn frame (ms)"
  for run in 1 2 3 4 5; do
    game=$( (timeout -s TERM 3 $b/src/app/weighin play --data "$data" 2>&1 || true) | sed -n 's/.*first frame drawn \([0-9]*\) ms.*/\1/p')
    bare=$($b/bench/window/bare_window | sed -n 's/.*first frame drawn \([0-9]*\) ms.*/\1/p')
    echo "play $game, bare window $bare"
  done
  rm -rf "$data"
  echo "== drawn frames"
  $b/bench/sdl/sdl_bench
fi
