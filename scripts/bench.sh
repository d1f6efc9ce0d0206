#!/usr/bin/env bash
# Builds the release preset and runs every benchmark, then the whole-program figures: peak memory
# and heap peak of a headless run, the window's peak memory and start beside a window that draws
# a textured, depth-tested mesh with a shadow pass. Every whole-program figure runs against a
# demo studio-server on loopback, so the settings and the promotion pictures are fetched as a
# player's game fetches them. Needs a display for the window figures (run under xvfb-run when
# there is none). Pairs run side by side, one after the other, so that a drift of the machine's
# speed touches both. Last, the web build's figures in headless Chromium (bench/web).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
b=build/release
pairs="--benchmark_enable_random_interleaving=true --benchmark_repetitions=5 --benchmark_report_aggregates_only=true"

echo "== frame loop (ours against the reference walk) and tweens (ours against a plain loop with the same setter, and tweeny)"
$b/bench/engine/engine_bench $pairs
echo "== trigger contacts, with pickups eaten"
$b/bench/physics/physics_bench $pairs
echo "== settings fetch over loopback (ours against one kept easy handle)"
$b/bench/net/net_bench $pairs
echo "== a normal client's settings fetches while 1,000 slow connections hold the stand-in server (against a quiet server)"
$b/bench/net/slow_clients_bench --benchmark_counters_tabular=true
echo "== the settings script: one instance over SQLite against 1, 2 and 3 over one PostgreSQL behind nginx"
bench/net/studio_scale.sh $b/tools/studio-server/studio-server 5
echo "== promotion picture downloads over loopback"
$b/bench/promo/promo_bench $pairs
echo "== headless level frames"
$b/bench/level/level_bench

peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1; }
median() { tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# The demo studio on loopback: settings, games list and promotion pictures as a player gets them.
studio_data=$(mktemp -d)
build/release/tools/studio-server/studio-server --port 0 --data "$studio_data" --seed-demo >"$studio_data/log" 2>&1 &
studio_pid=$!
trap 'kill $studio_pid 2>/dev/null || true; rm -rf "$studio_data"' EXIT
. scripts/studio_port.sh  # the working folder is the repository's (above)
port=$(studio_port "$studio_data/log") || { echo "the demo studio-server did not start:"; cat "$studio_data/log"; exit 1; }
studio=http://127.0.0.1:$port
echo "== whole-program figures against the demo studio-server at $studio (its settings and pictures fetched)"

echo "== peak memory of a headless run (kB), beside its floors: an empty C program, the C++ runtime"
echo "   started, and the game's libcurl build, started as the game starts it, making one request like its first"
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
echo "median: weighin sim --levels 5 --autopilot --fresh $sim kB ($((sim / 1024)) MiB), curl floor $curl," \
  "game's own share $((sim - curl)) (of which the C++ runtime $((cxx - empty))), weighin --help $(echo $helps | median)"
if command -v heaptrack >/dev/null && command -v heaptrack_print >/dev/null; then
  echo "== heap peak of the same run (heaptrack)"
  ht=$(mktemp -d)
  heaptrack -o "$ht/sim" $b/src/app/weighin sim --levels 5 --autopilot --fresh --studio $studio >/dev/null 2>&1 || true
  heaptrack_print "$ht"/sim.* 2>/dev/null | grep -E "^(peak heap memory consumption|peak RSS|total memory leaked)" || true
  rm -rf "$ht"
fi
if [ -n "${DISPLAY:-}" ]; then
  # The game's peak is taken inside a running level: the autopilot taps through the splash, the
  # app-open test ad and the start panel (about 10 s) and is steering through food when the play
  # ends at 22 s. The reference window runs as long, at the size the game's window opened at.
  # The game's sound goes to SDL's dummy output where there is no sound card, so that its clips
  # and mixer are counted as on a phone.
  seconds=22
  size=$( (timeout -s TERM 3 $b/src/app/weighin play --data "$studio_data/size" 2>&1 || true) |
          sed -n 's/.*play: window \([0-9]*x[0-9]*\).*/\1/p' | head -n 1)
  size=${size:-540x960}
  echo "== peak memory (kB) of play at a running level ($seconds s, autopilot) beside the drawing reference window ($size)"
  for run in 1 2 3; do
    fresh=$(mktemp -d)
    game=$(SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} peak $b/src/app/weighin play --autopilot --seconds $seconds \
             --data "$fresh" --studio $studio)
    rm -rf "$fresh"
    ref=$(peak $b/bench/window/drawing_window $seconds "$size")
    echo "play $game, drawing window $ref, difference $((game - ref)) kB ($(( (game - ref) / 1024 )) MiB)"
  done
  echo "== process start to the first swap after glFinish (ms), both at $size, interleaved"
  games="" refs=""
  for run in 1 2 3 4 5 6 7; do
    data=$(mktemp -d)
    game=$( (timeout -s TERM 4 $b/src/app/weighin play --data "$data" --studio $studio 2>&1 || true) |
            sed -n 's/.*first frame drawn \([0-9]*\) ms.*/\1/p')
    rm -rf "$data"
    ref=$($b/bench/window/drawing_window 0 "$size" | sed -n 's/.*first frame drawn \([0-9]*\) ms.*/\1/p')
    echo "play $game, drawing window $ref"
    games+=" $game" refs+=" $ref"
  done
  echo "median: play $(echo $games | median), drawing window $(echo $refs | median)"
  echo "== drawn frames, and draw calls, state changes and programs per frame of each screen"
  $b/bench/sdl/sdl_bench
fi

# The web build (Emscripten) in Debian's headless Chromium: the page's transferred size beside a
# bare WebGL2 page built and served the same way, the load to the first finished frame beside that
# page, the frame time of a level beside the native window (with a display), and the node build's
# headless frame beside the native program's.
echo "== the web build: page size, first frame, level frames (bench/web/README.md)"
if ! command -v chromium >/dev/null; then
  echo "left out: no chromium"
else
  WEIGHIN_WEB_JOBS=$(nproc) scripts/web-deps.sh >/dev/null
  for preset in web web-node; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)" >/dev/null
  done
  node bench/web/web_bench.mjs --server $b/tools/studio-server/studio-server --game build/web --bare build/web/bare-page \
    --play $b/src/app/weighin --sim $b/src/app/weighin --node build/web-node/weighin.js --runs 5 --frame-runs 3
fi
