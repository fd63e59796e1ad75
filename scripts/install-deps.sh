#!/usr/bin/env bash
# Installs the Debian packages that are missing, only those:
#   install-deps.sh run    what building and running the manager needs (./run)
#   install-deps.sh web    that and what building the web page needs (./run --web)
#   install-deps.sh test   all of these and what the tests need (./test)
set -euo pipefail
run_packages=(cmake g++ make pkg-config libpng-dev zlib1g-dev libsdl2-dev libfreetype-dev
              unifont psf-unifont xfonts-baekmuk console-setup-linux)
web_packages=(emscripten nodejs)
test_packages=(libgtest-dev xvfb xdotool tmux clang libclang-rt-dev strace chromium
               twm libxdamage-dev libxtst-dev xterm mlterm kitty xfonts-base fonts-dejavu-core
               fonts-nanum fonts-unfonts-core pcf2bdf bdf2psf
               tesseract-ocr tesseract-ocr-kor imagemagick)
case "${1:-test}" in
    run) packages=("${run_packages[@]}") ;;
    web) packages=("${run_packages[@]}" "${web_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${web_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: install-deps.sh [run|web|test]" >&2; exit 2 ;;
esac
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | grep " install ok installed$" | cut -d' ' -f1 || true)
missing=()
for p in "${packages[@]}"; do
    grep -qx "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
