#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building, running and testing.
set -euo pipefail

packages=(
  make cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  firebird3.0-server-core firebird3.0-utils firebird3.0-server libfbclient2 firebird-dev
  fonts-wine fonts-dejavu-core
  xvfb xauth faketime libx11-dev libxtst6
  locales
  lintian desktop-file-utils dpkg-dev man-db
)

# The C library's locales the program and its tests read regional settings from.
locales=(cs_CZ.UTF-8)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# locale -a lists cs_CZ.UTF-8 as cs_CZ.utf8.
for l in "${locales[@]}"; do
  if ! locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}"; then
    echo "Generating the locale $l"
    $sudo localedef -i "${l%%.*}" -f "${l#*.}" "$l"
  fi
done
