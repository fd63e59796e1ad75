#!/usr/bin/env bash
# Builds the libFuzzer target for vekfont.lib (loading, the list edits, saving) with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs it for a bounded time in a temporary
# directory. Exits non-zero on any finding.
#   scripts/fuzz-library.sh [SECONDS]    (default 30; VEK_FUZZ_DIR: where to build, default build/fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
out=${VEK_FUZZ_DIR:-$root/build/fuzz}
mkdir -p "$out/library-corpus"

sources=(tests/app/fuzz/library_fuzz.cpp src/app/font_library.cpp src/platform/dos_files.cpp
         src/platform/dos_paths.cpp src/platform/far_memory.cpp src/platform/dir_index.cpp
         src/platform/dos_replace.cpp)
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
        -fno-omit-frame-pointer -I"$root/src" "${sources[@]/#/$root/}" -o "$out/library_fuzz"

# Seeds: an empty library, a full one, counts just past the limit, and a library with edits.
seeds="$out/library-seeds"
mkdir -p "$seeds"
python3 - "$seeds" <<'PY'
import os, sys
d = sys.argv[1]
size = 24604
def lib(k, e, fill=0):
    return bytes([k & 255, k >> 8, e & 255, e >> 8]) + bytes([fill]) * (size - 4)
open(os.path.join(d, "empty"), "wb").write(lib(0, 0))
open(os.path.join(d, "full"), "wb").write(lib(60, 60, 0x41))
open(os.path.join(d, "over"), "wb").write(lib(61, 0, 0x42))
open(os.path.join(d, "edits"), "wb").write(lib(3, 59, 0x43) + bytes([2, 0, 3, 59, 0, 1, 1, 0]))
open(os.path.join(d, "short"), "wb").write(lib(1, 1)[:size - 1])
PY

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$out/library_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=24700 -print_final_stats=1 \
  "$out/library-corpus" "$seeds"
