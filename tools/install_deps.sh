#!/usr/bin/env bash
# Installs the Debian packages a build needs, only those not yet present.
# Usage: tools/install_deps.sh [native|bench|web|browser|window|fuzz ...]
set -euo pipefail

native=(build-essential cmake pkg-config libsdl2-dev libopenal-dev libgl1-mesa-dev
        libstb-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libbullet-dev
        fonts-dejavu-core)
web=(emscripten)
browser=(chromium)
# Node may come with its own npm (a nodejs build that bundles it); Debian's npm package
# conflicts with such a build, so ask for it only when there is no npm at all.
command -v npm >/dev/null 2>&1 || browser+=(nodejs npm)
window=(xvfb xauth)
# libFuzzer and the sanitizer runtimes come with clang's runtime package.
fuzz=(clang libclang-rt-14-dev)

wanted=()
for group in "${@:-native}"; do
  case "$group" in
    native|bench) wanted+=("${native[@]}") ;;
    web) wanted+=("${web[@]}") ;;
    browser) wanted+=("${browser[@]}") ;;
    window) wanted+=("${window[@]}") ;;
    fuzz) wanted+=("${fuzz[@]}") ;;
    *) echo "install_deps: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for pkg in "${wanted[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi
echo "install_deps: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
