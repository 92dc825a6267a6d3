#!/usr/bin/env bash
# Installs the Debian 12 packages Velmora needs to build, test and run; only what is missing.
set -euo pipefail

packages=(
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-webengine-dev qt6-svg-dev
    libgl-dev libgtest-dev libgmock-dev libbenchmark-dev cmake ninja-build g++ ccache pkgconf
    xvfb xauth fonts-dejavu-core libpng-dev graphviz libgraphviz-dev
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
