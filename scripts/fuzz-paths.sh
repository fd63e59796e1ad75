#!/usr/bin/env bash
# Builds the libFuzzer target for path splitting and completion, joining, the extension list
# and the DOS search, with AddressSanitizer and UndefinedBehaviorSanitizer, and runs it for a
# bounded time in a small temporary tree. Exits non-zero on any finding.
#   scripts/fuzz-paths.sh [SECONDS]      (default 30; VEK_FUZZ_DIR: where to build, default build/fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
out=${VEK_FUZZ_DIR:-$root/build/fuzz}
mkdir -p "$out/corpus"

sources=(tests/files/fuzz/paths_fuzz.cpp src/files/paths.cpp src/files/extensions.cpp
         src/platform/dos_paths.cpp src/platform/dos_directory.cpp src/platform/dos_files.cpp
         src/platform/bios.cpp src/platform/dir_index.cpp)
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
        -fno-omit-frame-pointer -I"$root/src" "${sources[@]/#/$root/}" -o "$out/paths_fuzz"

# Seeds: settings byte, current directory, 0x01, typed text.
seeds="$out/seeds"
mkdir -p "$seeds"
i=0
for t in '*.KOR' 'c:\fonts\*.kor' '..\*.KOR' 'C:\A\..\B\*.KOR' 'C:\A\.\B' 'C:\A\B\..\..\*.*' \
         'C:\..\..\X' 'C:\A\..' 'C:' 'b:*.kor' 'MY FONT.KOR;kor;ENGLISH;' 'A:..' 'DIR\.' 'X.' \
         'q:x' 'FONTS\..\..\..\*.*' 'KOR;ENG;;A;B;C;D;E;F;G;H;I;J;K;L;M;N;O;P;Q;R;S;T;U;V;W;X;Y;Z;1;2;3'; do
  printf '\x%02x%s\x01%s' $((i * 37 % 256)) 'WORK\SUB' "$t" > "$seeds/seed$i"
  i=$((i + 1))
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/WORK/SUB" "$work/FONTS"
touch "$work/A.KOR" "$work/WORK/B.KOR" "$work/WORK/SUB/README" "$work/FONTS/C.ENG"
ln -s / "$work/OUT"
cd "$work"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$out/paths_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=256 -print_final_stats=1 \
  "$out/corpus" "$seeds"
