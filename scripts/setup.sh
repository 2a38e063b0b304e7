#!/usr/bin/env bash
# Installs, with apt-get, every Debian package that building, running and
# testing Velmo needs. Packages already present are skipped, so a warm machine
# pays nothing; a held apt lock is waited for rather than treated as failure.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkgconf
  clang libclang-rt-14-dev clang-format lld
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-scxml-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libjpeg62-turbo-dev libpng-dev libgif-dev libtiff-dev liblcms2-dev libexempi-dev libexiv2-dev libexpat1-dev
  libxcb1-dev
  libssl-dev qtkeychain-qt6-dev libsecret-1-0 qt6-webengine-dev curl libacl1-dev zlib1g-dev
  mate-backgrounds xdg-utils xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi
