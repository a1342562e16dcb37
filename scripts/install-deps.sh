#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Velbo Desktop need: clang 14 with
# its sanitizer and libFuzzer runtimes (libclang-rt) and llvm-symbolizer (llvm) for the checked build,
# and Liberation Sans (fonts-liberation2), which the build puts into the program for every text.
# Idempotent: packages already present are skipped, and nothing is asked.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-private-dev libgl-dev
  libcurl4-openssl-dev libssl-dev
  libjpeg62-turbo-dev libexif-dev
  libboost-context-dev
  libcpp-httplib-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev llvm-14
  xvfb xauth fontconfig fonts-dejavu-core fonts-liberation2 libxcb1-dev imagemagick xdotool curl
  unzip zip util-linux
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
