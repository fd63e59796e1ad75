#!/usr/bin/env bash
# Serves build/web on this machine only (Python's http.server) and prints the address.
#   scripts/web/serve.sh [PORT]    (default 8000, or VEK_WEB_PORT)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
port="${1:-${VEK_WEB_PORT:-8000}}"
[ -f "$root/build/web/index.html" ] || { echo "serve: build/web has no page: run scripts/web/build.sh" >&2; exit 1; }
case "$port" in
    '' | *[!0-9]* | 0*) echo "serve: the port is a whole number from 1 to 65535, not '$port'" >&2; exit 2 ;;
esac
[ "${#port}" -le 5 ] && [ "$port" -le 65535 ] || { echo "serve: the port is a whole number from 1 to 65535, not '$port'" >&2; exit 2; }
# The address is printed only once the port is ours; a port that is taken (another server, an
# earlier ./run --web still running) is said in one line, not as Python's traceback.
exec python3 - "$port" "$root/build/web" <<'EOF'
import functools, http.server, sys
port, directory = int(sys.argv[1]), sys.argv[2]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=directory)
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
except OSError as e:
    sys.exit(f"serve: cannot serve on 127.0.0.1:{port}: {e.strerror} (another port: ./run --web PORT)")
print(f"vekfont in the browser: http://127.0.0.1:{port}/   (Ctrl-C stops the server)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
EOF
