#!/usr/bin/env bash
# ./run --web: installs what is missing, builds the page into build/web/ and serves it on
# localhost.   scripts/web/run.sh [PORT]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
"$root/scripts/install-deps.sh" web
"$root/scripts/web/build.sh" "$root/build"
exec "$root/scripts/web/serve.sh" "$@"
