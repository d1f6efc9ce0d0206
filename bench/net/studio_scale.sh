#!/usr/bin/env bash
# Requests per second and p99 latency of the settings script over loopback: one studio-server
# over SQLite (the reference, the same request answered by one process), then 1, 2 and 3
# instances over one PostgreSQL behind nginx; beside them each store without the cache (PostgreSQL
# with one read connection and with the default four), and one SQLite instance behind nginx, which
# tells nginx's share from the database's; then 1 and 3 instances behind nginx without the cache,
# where PostgreSQL is in every reply. Every row gives its p99 latency beside its rate.
# Starts a throw-away PostgreSQL cluster of its own and stops everything it started.
#   bench/net/studio_scale.sh [STUDIO_SERVER] [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
server="${1:-$root/build/release/tools/studio-server/studio-server}"
seconds="${2:-5}"
for tool in wrk nginx curl; do command -v $tool >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 1; }; done
pgbin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
work="$(mktemp -d /tmp/weighin-scale-XXXXXX)"
chmod 755 "$work"
as_owner=()
if [ "$(id -u)" = 0 ]; then chown postgres "$work"; as_owner=(runuser -u postgres --); fi
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
pgport="$(free_port)"
cleanup() {
  "$root/tools/studio-server/deploy/studio-cluster.sh" stop "$work/cluster" >/dev/null 2>&1 || true
  [ -n "${single:-}" ] && kill "$single" 2>/dev/null && wait "$single" 2>/dev/null || true
  "${as_owner[@]}" "$pgbin/pg_ctl" -D "$work/pg" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"${as_owner[@]}" "$pgbin/initdb" -D "$work/pg" -U weighin --auth=trust -E UTF8 --no-sync --no-instructions >/dev/null
# Durable settings as in production: a benchmark of the reads must not lean on fsync=off.
"${as_owner[@]}" "$pgbin/pg_ctl" -D "$work/pg" -o "-p $pgport -k $work -c listen_addresses=127.0.0.1 -c max_connections=300" \
  -w -t 30 -l "$work/pg.log" start >/dev/null

cat >"$work/settings.lua" <<'LUA'
wrk.method = "POST"
wrk.body = "tablename=basicsettings&packageName=com.orbel.weighinrun"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
# The same load everywhere; the direct servers allow wrk's 32 connections from one address.
measure() {  # name URL
  local out; out="$(wrk -t 2 -c 32 -d "${seconds}s" --latency -s "$work/settings.lua" "$2")"
  local rps p99
  rps="$(awk '/Requests\/sec/ {print $2}' <<<"$out")"
  p99="$(awk '$1 == "99%" {print $2}' <<<"$out")"
  printf '%-52s %10s req/s   p99 %s\n' "$1" "$rps" "$p99"
  echo "$rps" >"$work/rps-$3"
}
wait_up() { for _ in $(seq 100); do curl -fsS -o /dev/null "$1" 2>/dev/null && return 0; sleep 0.1; done; return 1; }

# One server on its own, measured directly: a name, a key for its figures, its options.
direct() {
  local name="$1" key="$2"; shift 2
  port="$(free_port)"
  "$server" --port "$port" --data "$work/$key" --seed-demo --max-connections-per-client 64 "$@" >"$work/$key.log" 2>&1 &
  single=$!
  wait_up "http://127.0.0.1:$port/health"
  measure "$name" "http://127.0.0.1:$port/orbel/mobile/db/getgamesettings.php" "$key"
  kill "$single"; wait "$single" 2>/dev/null || true; single=""
}
direct "1 instance over SQLite (reference)" sqlite
direct "1 instance over SQLite, no cache" sqlite-nocache --cache-bound-ms 0
# Without the cache every reply reads the database: one read connection against the default pool
# of four (one per event loop).
for pool in 1 4; do
  psql -q -X "postgresql://weighin@127.0.0.1:$pgport/postgres" -c "CREATE DATABASE nocache$pool"
  direct "1 instance over PostgreSQL, no cache, $pool read conn." "nocache$pool" --cache-bound-ms 0 \
    --read-connections "$pool" --database "postgresql://weighin@127.0.0.1:$pgport/nocache$pool"
done

listen="127.0.0.1:$(free_port)"
"$root/tools/studio-server/deploy/studio-cluster.sh" start "$work/cluster" --server "$server" --instances 1 \
  --database "$work/sqlite-nginx.db" --listen "$listen" --first-port "$(free_port)" --seed-demo >/dev/null
measure "1 instance over SQLite behind nginx" "http://$listen/orbel/mobile/db/getgamesettings.php" sqlite-nginx
"$root/tools/studio-server/deploy/studio-cluster.sh" stop "$work/cluster"

for n in 1 2 3; do
  psql -q -X "postgresql://weighin@127.0.0.1:$pgport/postgres" -c "CREATE DATABASE scale$n"
  listen="127.0.0.1:$(free_port)"
  first="$(free_port)"
  "$root/tools/studio-server/deploy/studio-cluster.sh" start "$work/cluster" --server "$server" --instances "$n" \
    --database "postgresql://weighin@127.0.0.1:$pgport/scale$n" --listen "$listen" --first-port "$first" --seed-demo >/dev/null
  measure "$n instance(s) over PostgreSQL behind nginx" "http://$listen/orbel/mobile/db/getgamesettings.php" "pg$n"
  "$root/tools/studio-server/deploy/studio-cluster.sh" stop "$work/cluster"
done
# The same without the cache: every reply reads PostgreSQL, which all instances share.
for n in 1 3; do
  psql -q -X "postgresql://weighin@127.0.0.1:$pgport/postgres" -c "CREATE DATABASE nocachescale$n"
  listen="127.0.0.1:$(free_port)"
  "$root/tools/studio-server/deploy/studio-cluster.sh" start "$work/cluster" --server "$server" --instances "$n" \
    --database "postgresql://weighin@127.0.0.1:$pgport/nocachescale$n" --listen "$listen" --first-port "$(free_port)" \
    --seed-demo -- --cache-bound-ms 0 >/dev/null
  measure "$n instance(s) over PostgreSQL behind nginx, no cache" "http://$listen/orbel/mobile/db/getgamesettings.php" "pgnc$n"
  "$root/tools/studio-server/deploy/studio-cluster.sh" stop "$work/cluster"
done
awk -v a="$(cat "$work/rps-pg1")" -v b="$(cat "$work/rps-pg3")" -v s="$(cat "$work/rps-sqlite")" \
  -v sn="$(cat "$work/rps-sqlite-nginx")" \
  -v p1="$(cat "$work/rps-nocache1")" -v p4="$(cat "$work/rps-nocache4")" \
  -v n1="$(cat "$work/rps-pgnc1")" -v n3="$(cat "$work/rps-pgnc3")" \
  'BEGIN { printf "3 instances / 1 instance behind nginx: %.2fx (no cache: %.2fx); 3 instances / 1 SQLite instance: %.2fx direct, %.2fx both behind nginx; no cache, 4 read connections / 1: %.2fx\n", b / a, n3 / n1, b / s, b / sn, p4 / p1 }'
