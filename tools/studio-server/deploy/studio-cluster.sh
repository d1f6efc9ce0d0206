#!/usr/bin/env bash
# Starts or stops several studio-server instances over one PostgreSQL database behind nginx,
# all on this machine (loopback by default). What an operator runs; the scale benchmark runs it too.
#
#   studio-cluster.sh start RUN_FOLDER --database postgresql://... [--instances 3] [--listen 127.0.0.1:8080]
#                     [--first-port 8081] [--seed-demo] [--server PATH] [-- extra studio-server options]
#   studio-cluster.sh stop RUN_FOLDER
#
# RUN_FOLDER holds the instances' logs and pid files, the shared pictures (pictures/), the
# operator token (operator-token) and nginx's configuration and logs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
command="${1:-}"; shift || true
run="${1:-}"; shift || true
[ -n "$command" ] && [ -n "$run" ] || { sed -n '5,9p' "$0" >&2; exit 2; }
mkdir -p "$run"
run="$(cd "$run" && pwd)"

stop() {
  if [ -f "$run/nginx.pid" ]; then nginx -p "$run" -c "$run/nginx.conf" -s quit 2>/dev/null || true; fi
  for pidfile in "$run"/instance-*.pid; do
    [ -f "$pidfile" ] || continue
    pid="$(cat "$pidfile")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$pidfile"
  done
  for _ in $(seq 50); do [ -f "$run/nginx.pid" ] || break; sleep 0.1; done
}

if [ "$command" = stop ]; then stop; exit 0; fi
[ "$command" = start ] || { echo "unknown command: $command" >&2; exit 2; }

database="" instances=3 listen=127.0.0.1:8080 first=8081 seed="" server="${STUDIO_SERVER:-}"
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --database) database="$2"; shift 2 ;;
    --instances) instances="$2"; shift 2 ;;
    --listen) listen="$2"; shift 2 ;;
    --first-port) first="$2"; shift 2 ;;
    --seed-demo) seed=--seed-demo; shift ;;
    --server) server="$2"; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
# A SQLite file's path works for one instance (instances on one file would each cache, and
# all but one writer would wait); several need PostgreSQL.
[ -n "$database" ] || { echo "--database postgresql://... is needed" >&2; exit 2; }
[ -n "$server" ] || server="$(command -v studio-server || true)"
[ -x "$server" ] || { echo "no studio-server (give --server PATH)" >&2; exit 2; }
command -v nginx >/dev/null || { echo "nginx is not installed (scripts/install-deps.sh)" >&2; exit 2; }

wait_for() {  # URL, seconds
  for _ in $(seq $(( $2 * 10 ))); do
    curl -fsS -o /dev/null --max-time 1 "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

servers=""
for i in $(seq "$instances"); do
  port=$((first + i - 1))
  # Behind nginx every connection comes from nginx's one address: the per-client cap that
  # guards a lone server from one greedy client would cap nginx instead. nginx, on this machine,
  # is the one proxy whose X-Forwarded-For names the client for the login brake.
  # The first instance makes or upgrades the schema and seeds; the others would wait for its
  # lock anyway, and then find the work done.
  instance_seed=""; [ "$i" = 1 ] && instance_seed="$seed"
  "$server" --host 127.0.0.1 --port "$port" --data "$run/instance-$i" --database "$database" \
    --pictures "$run/pictures" --operator-token-file "$run/operator-token" \
    --max-connections-per-client 512 --trusted-proxy 127.0.0.1 $instance_seed "${extra[@]}" \
    >"$run/instance-$i.log" 2>&1 &
  echo $! >"$run/instance-$i.pid"
  if [ "$i" = 1 ] && ! wait_for "http://127.0.0.1:$port/health" 30; then
    echo "instance 1 did not come up:" >&2; tail -n 20 "$run/instance-1.log" >&2; stop; exit 1
  fi
  servers+="server 127.0.0.1:$port max_fails=1 fail_timeout=2s; "
done
for i in $(seq "$instances"); do
  port=$((first + i - 1))
  wait_for "http://127.0.0.1:$port/health" 30 || { echo "instance $i did not come up:" >&2; tail -n 20 "$run/instance-$i.log" >&2; stop; exit 1; }
done

sed -e "s|{{PREFIX}}|$run|g" -e "s|{{LISTEN}}|$listen|g" -e "s|{{SERVERS}}|$servers|g" \
  "$here/nginx.conf.template" >"$run/nginx.conf"
nginx -p "$run" -c "$run/nginx.conf" -e "$run/nginx-error.log"
wait_for "http://$listen/health" 10 || { echo "nginx did not come up:" >&2; cat "$run/nginx-error.log" >&2; stop; exit 1; }
echo "studio on http://$listen/ ($instances instances over $database); stop with: $0 stop $run"
