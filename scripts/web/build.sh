#!/usr/bin/env bash
# Builds the web page into build/web/: the manager compiled to WebAssembly with Emscripten
# (configuration build/web-cmake), the page itself (src/driver/web/page), and the fonts and
# system files served with it, made by the native fontgen and divovevo.
#   scripts/web/build.sh [NATIVE_BUILD_DIR]    (default: build; made when missing)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
native="$(realpath -m "${1:-$root/build}")"
out="$root/build/web"
web_cmake="$root/build/web-cmake"
page="$root/src/driver/web/page"
# Debian's emscripten runs its JavaScript optimiser with the system's node modules (acorn).
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

for tool in emcmake node; do
  command -v "$tool" >/dev/null || { echo "web build: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
if [ ! -x "$native/bin/fontgen" ] || [ ! -x "$native/bin/divovevo" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$native" -j8 --target fontgen divovevo
fi

emcmake cmake -S "$root" -B "$web_cmake" -DCMAKE_BUILD_TYPE=Release -DVEK_TESTS=OFF >/dev/null
cmake --build "$web_cmake" -j8 --target vekfont

# The new page is put together beside the old one and replaces it whole.
next="$out.next"
rm -rf "$next"
mkdir -p "$next/files"
"$native/bin/fontgen" --out "$next/files" >/dev/null
"$native/bin/divovevo" --backend web -o "$next/files/VEKVIDEO.DRV" >/dev/null
node -e '
  const fs = require("fs"), path = require("path");
  const dir = process.argv[1];
  const files = fs.readdirSync(dir).sort().map((name) => ({ name, size: fs.statSync(path.join(dir, name)).size }));
  fs.writeFileSync(path.join(dir, "index.json"), JSON.stringify({ files }, null, 1) + "\n");
' "$next/files"
cp "$page/index.html" "$page/style.css" "$page/vekfont-page.js" "$next/"
cp "$web_cmake/bin/vekfont.js" "$web_cmake/bin/vekfont.wasm" "$next/"
rm -rf "$out"
mv "$next" "$out"
wasm_bytes=$(stat -c %s "$out/vekfont.wasm")
echo "web build: $out (vekfont.wasm $wasm_bytes bytes, $(ls "$out/files" | wc -l) files served with the page)"
