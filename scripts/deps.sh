#!/usr/bin/env bash
# The one list of Debian packages the build, the tests and the program need.
# Installs only what is missing.
set -euo pipefail
pkgs=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-private-dev libqt6opengl6-dev qt6-translations-l10n libxcb1-dev libxcb-xtest0-dev
  libsqlcipher-dev sqlcipher
  postgresql libpq-dev
  libcrypto++-dev
  libxlsxwriter-dev libminizip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk fonts-arphic-uming fonts-wqy-zenhei xvfb openbox fluxbox xauth xdg-utils poppler-utils
  adwaita-icon-theme
  cups-client cups-bsd
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
