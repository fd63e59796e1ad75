#!/usr/bin/env bash
# Prepares build/vekhome: the video driver and the fonts, ready for the manager.
#   make-vekhome.sh BUILD_DIR [divovevo options]
set -euo pipefail
build=$1; shift
home="$build/vekhome"
mkdir -p "$home"
if [ -x "$build/bin/fontgen" ]; then
  "$build/bin/fontgen" --out "$home" --replace
fi
# The build's own directory: whatever driver is there is replaced.
(cd "$home" && "$build/bin/divovevo" --replace "$@")
