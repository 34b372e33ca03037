#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# and any others named as arguments (what packaging or CI needs besides).
# Does nothing when they are all present already.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev
  libqt6sql6-psql libpq-dev postgresql
  qt6-tools-dev qt6-l10n-tools
  fonts-dejavu-core fonts-dejavu-extra
  qt6-svg-dev libuemf-dev libemf2svg-dev libkainjow-mustache-dev
  poppler-utils
  python3
  libreadstat-dev pspp
  clang-format
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt_get=(apt-get)
elif command -v sudo >/dev/null 2>&1; then
  apt_get=(sudo apt-get)
else
  echo "Missing packages (${missing[*]}); run this as root or install sudo." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${apt_get[@]}" update -qq
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
