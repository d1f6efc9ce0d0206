# Sourced by scripts that start a stand-in studio server on a free port (--port 0):
# `studio_port LOG` waits up to ten seconds for the server to write where it listens into LOG,
# then prints the port; it fails (printing nothing) when the server never says.
studio_port() {
  local port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$1" | head -n 1)
    [ -n "$port" ] && { echo "$port"; return 0; }
    sleep 0.1
  done
  return 1
}
