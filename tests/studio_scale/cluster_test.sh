#!/usr/bin/env bash
# Three studio-server instances over one PostgreSQL behind nginx, all on loopback, started and
# stopped here: a dashboard change through the balancer is in every instance's settings reply
# within the cache's bound, a failed login is logged under the client's own address, and with
# one instance killed the balancer answers every request from the others, with the change.
#   cluster_test.sh STUDIO_SERVER
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
server="$1"
cluster="$root/tools/studio-server/deploy/studio-cluster.sh"
pgbin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
work="$(mktemp -d /tmp/weighin-cluster-XXXXXX)"
chmod 755 "$work"
as_owner=()
if [ "$(id -u)" = 0 ]; then chown postgres "$work"; as_owner=(runuser -u postgres --); fi
cleanup() {
  "$cluster" stop "$work/run" >/dev/null 2>&1 || true
  "${as_owner[@]}" "$pgbin/pg_ctl" -D "$work/pg" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; for log in "$work"/run/instance-*.log; do echo "== $log" >&2; tail -n 5 "$log" >&2; done; exit 1; }

# PostgreSQL, then the three instances and the balancer (four consecutive ports), take ports picked
# below the kernel's range for outgoing connections, so no client of another test running beside
# this one can take one of them between the check here and the start.
free_run() {
  python3 - "$1" <<'PY'
import random, socket, sys
count = int(sys.argv[1])
low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
for _ in range(200):
    first = random.randrange(10000, max(10001, low - count))
    sockets = []
    try:
        for port in range(first, first + count):
            s = socket.socket(); s.bind(("127.0.0.1", port)); sockets.append(s)
    except OSError:
        continue
    finally:
        for s in sockets: s.close()
    print(first); break
else:
    sys.exit("no free run of ports")
PY
}
pgport="$(free_run 1)"
"${as_owner[@]}" "$pgbin/initdb" -D "$work/pg" -U weighin --auth=trust -E UTF8 --no-sync --no-instructions >/dev/null
"${as_owner[@]}" "$pgbin/pg_ctl" -D "$work/pg" -o "-p $pgport -k $work -c listen_addresses=127.0.0.1 -c fsync=off" \
  -w -t 30 -l "$work/pg.log" start >/dev/null
psql -q -X "postgresql://weighin@127.0.0.1:$pgport/postgres" -c "CREATE DATABASE studio"
first="$(free_run 4)"
listen="127.0.0.1:$((first + 3))"
"$cluster" start "$work/run" --server "$server" --instances 3 --database "postgresql://weighin@127.0.0.1:$pgport/studio" \
  --listen "$listen" --first-port "$first" --seed-demo -- --cache-bound-ms 200 >/dev/null

settings() {
  curl -sS --max-time 5 -d "tablename=basicsettings&packageName=com.orbel.weighinrun" \
    "http://$listen/orbel/mobile/db/getgamesettings.php"
}
settings | grep -q '"delayInAds":100' || fail "the demo row is not served through nginx"

# Sign in and change delayInAds through the balancer (the dashboard's instance, whichever).
token="$(tr -d '\n' <"$work/run/operator-token")"
login="$(curl -sS --max-time 5 -D "$work/login.head" -H "Content-Type: application/json" \
  -d "{\"token\": \"$token\", \"name\": \"Tess\"}" "http://$listen/studio/api/login")"
cookie="$(grep -i '^Set-Cookie:' "$work/login.head" | sed -e 's/^[^:]*: //' -e 's/;.*//' | tr -d '\r')"
csrf="$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["csrf"])' "$login")"
changed_at="$(date +%s%N)"
status="$(curl -sS --max-time 5 -o "$work/change.body" -w '%{http_code}' -H "Cookie: $cookie" -H "X-CSRF-Token: $csrf" \
  -H "Content-Type: application/json" -H "If-Match: 0" -d '{"delayInAds": "30"}' "http://$listen/studio/api/settings/1")"
[ "$status" = 200 ] || fail "the change was answered $status: $(cat "$work/change.body")"

# Round robin over three instances: nine fresh replies in a row have come from every one of them.
fresh=0
while [ "$fresh" -lt 9 ]; do
  if settings | grep -q '"delayInAds":30'; then fresh=$((fresh + 1)); else fresh=0; fi
  [ $(( ($(date +%s%N) - changed_at) / 1000000 )) -lt 1500 ] || fail "an instance still answers the old row 1.5 s after the change"
done
# After the bound no instance goes back to the old row.
for _ in $(seq 12); do settings | grep -q '"delayInAds":30' || fail "a stale reply after the bound"; done

# A wrong token through nginx is logged under the client's address, whatever X-Forwarded-For
# the client wrote itself: the instances believe only nginx's entry.
curl -sS --max-time 5 -o /dev/null --interface 127.0.0.9 -H "Content-Type: application/json" -H "X-Forwarded-For: 1.2.3.4" \
  -d '{"token": "a wrong token", "name": "Mallory"}' "http://$listen/studio/api/login"
failed="$(curl -sS --max-time 5 -H "Cookie: $cookie" "http://$listen/studio/api/log?field=login%20failed")"
python3 -c 'import json,sys; rows=json.loads(sys.argv[1])["rows"]; sys.exit(0 if [r["new"] for r in rows] == ["127.0.0.9"] else 1)' "$failed" \
  || fail "the failed login behind nginx was logged as: $failed"

# An instance killed mid-run: nginx leaves it out and every request is answered, with the change.
kill -9 "$(cat "$work/run/instance-2.pid")"
for _ in $(seq 12); do settings | grep -q '"delayInAds":30' || fail "a request failed with instance 2 gone"; done
echo "1 passed, 0 failed"
