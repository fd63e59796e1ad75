#!/usr/bin/env bash
# Serves build/web on this machine only (Python's http.server) and prints the address.
#   scripts/web/serve.sh [PORT]    (default 8000, or VEK_WEB_PORT)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
port="${1:-${VEK_WEB_PORT:-8000}}"
[ -f "$root/build/web/index.html" ] || { echo "serve: build/web has no page: run scripts/web/build.sh" >&2; exit 1; }
echo "vekfont in the browser: http://127.0.0.1:$port/   (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build/web"
