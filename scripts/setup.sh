#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
#   scripts/setup.sh        what the build, the demo and the tests need
#   scripts/setup.sh ci     also what CI adds: the format check (clang-format)
#                           and the fuzz build (clang with libFuzzer)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  juce-modules-source libfreetype-dev libfontconfig1-dev zlib1g-dev libpng-dev libjpeg-dev
  libx11-dev libx11-xcb-dev libxcb1-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxtst-dev
  libeigen3-dev libboost-filesystem-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox
  fonts-dejavu-core
)
case "${1:-}" in
  "") ;;
  ci) packages+=(clang-format clang libclang-rt-14-dev) ;;
  *)
    echo "usage: scripts/setup.sh [ci]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
