#!/usr/bin/env bash
# Prints the 200 Hangul syllables seen most often in the Korean prose on this machine, most
# frequent first: the Korean web pages and blog feeds that python chardet keeps as test data
# (EUC-KR and CP949, 33 files, shipped here inside the Google Cloud SDK) and Vim's Korean
# tutor, about 118,000 syllables in all. fontgen's contact sheet shows these syllables
# (frequent_syllables.cpp holds the list this printed).
set -euo pipefail
chardet=${1:-/usr/lib/google-cloud-sdk/platform/gsutil/third_party/chardet/tests}
tutor=${2:-/usr/share/vim/vim90/tutor/tutor.ko.utf-8}
{
    for f in "$chardet"/EUC-KR/* "$chardet"/CP949/*; do iconv -f CP949 -t UTF-8 -c "$f" || true; done
    cat "$tutor"
} | LC_ALL=C.UTF-8 grep -oP '[\x{AC00}-\x{D7A3}]' | LC_ALL=C sort | LC_ALL=C uniq -c |
    LC_ALL=C sort -k1,1nr -k2,2 | head -200 | awk '{ printf "%s", $2 } END { print "" }'
