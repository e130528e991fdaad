#!/usr/bin/env bash
# Installs what is missing on Debian 12:
#   ./scripts/deps.sh run    what building and running the program needs
#   ./scripts/deps.sh test   that and what the tests need
# Only installing needs root: run by an ordinary user it installs through sudo.
set -euo pipefail

# Building and running the program.
run_packages=(
  cmake
  g++
  ninja-build
  pkg-config
  qt6-base-dev
  libgl-dev
  libicu-dev
  libssl-dev
  # the knowledge base's language flags
  fonts-noto-color-emoji
)
# Without a display the program starts in a virtual X server.
display_packages=(
  xvfb
  xauth
)
# The tests: the mail server they start on loopback, openssl for their certificates, clang with
# libFuzzer for the fuzz targets, pdftotext to read back a printed PDF.
test_packages=(
  openssl
  dovecot-core
  dovecot-pop3d
  dovecot-imapd
  clang
  libclang-rt-14-dev
  poppler-utils
)

policy=/usr/sbin/policy-rc.d
# Installs the packages named, as root. A package's service neither starts nor stays enabled: the
# tests start their own servers on loopback, and a mail server on every address is nobody's wish.
install_packages() {
  export DEBIAN_FRONTEND=noninteractive
  if [ ! -e "$policy" ]; then
    trap 'rm -f "$policy"' EXIT
    printf '#!/bin/sh\n# Put here by scripts/deps.sh while it installs, so that no service starts.\nexit 101\n' >"$policy"
    chmod 755 "$policy"
  fi
  # apt's own lines show the progress: on a fresh machine this takes minutes.
  apt-get update
  apt-get install -y --no-install-recommends "$@"
  local p
  for p in "$@"; do
    if [ "$p" = dovecot-core ]; then stop_service dovecot dovecot.socket dovecot.service; fi
  done
}

# stop_service <init script> <systemd units...>: disabled at boot, and stopped where it runs.
stop_service() {
  local script=$1
  shift
  if command -v systemctl >/dev/null 2>&1; then
    # Disabling only edits links, so it works without a running systemd too.
    systemctl disable --quiet "$@"
    if [ -d /run/systemd/system ]; then systemctl stop "$@"; fi
  fi
  if [ -x "/etc/init.d/$script" ]; then
    update-rc.d "$script" disable >/dev/null 2>&1
    if [ ! -d /run/systemd/system ] && "/etc/init.d/$script" status >/dev/null 2>&1; then
      "/etc/init.d/$script" stop >/dev/null
    fi
  fi
}

if [ "${1:-}" = --install ]; then
  shift
  install_packages "$@"
  exit
fi

case "${1:-}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "Usage: $0 run|test" >&2; exit 2 ;;
esac
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "$1" = run ]; then
  wanted+=("${display_packages[@]}")
fi

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  install_packages "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  echo "Installing through sudo: ${missing[*]}"
  sudo "$(realpath "$0")" --install "${missing[@]}"
else
  echo "Missing: ${missing[*]}. There is no sudo: install them as root" \
       "(apt-get install ${missing[*]}), then run this again." >&2
  exit 1
fi
