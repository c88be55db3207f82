#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config clang-format-14
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  pxlib-dev libzip-dev python3 python3-dbf python3-dbfread perl
  libcurl4-openssl-dev qtkeychain-qt6-dev
)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(xvfb xauth)
  # Browser tests of generated shops: headless Chromium driven by playwright-core under node, perl for the scripts.
  packages+=(chromium nodejs perl)
  # Publishing tests: loopback SFTP (OpenSSH's sshd, ssh-keygen) and FTP/FTPS (pyftpdlib, a throwaway certificate).
  packages+=(openssh-server openssh-client python3-pyftpdlib python3-openssl openssl)
  # Some node packages bring npm along; Debian's own node needs its npm package.
  if ! command -v npm >/dev/null; then packages+=(npm); fi
fi
if [[ "${1:-}" == "--tests" || "${1:-}" == "--package" ]]; then
  # The Debian package (scripts/package-test.sh): cpack's dependency search, the entry check, Debian's
  # package checker and the AppStream metadata check.
  packages+=(dpkg-dev file desktop-file-utils lintian appstream)
fi
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
