#!/bin/sh
# Makes sure the Debian packages the build needs are there: installs them when run as root,
# otherwise prints the apt-get line to run and stops. Arguments name further packages to
# make sure of (the web build's, the browser tests').
set -eu

# libx11-dev: the window host keeps the process when the X display goes away, and xvfb tests it;
# sox: the long-WAV test; desktop-file-utils, appstream, man-db and dpkg-dev: the install test
# validates the menu entry and the software centres' entry, reads the manual page and makes the
# Debian package; clang-format-14: a test checks the sources' format against .clang-format.
packages="cmake make g++ pkg-config libsdl2-dev libx11-dev libpng-dev libcli11-dev libgtest-dev sox
  xvfb desktop-file-utils appstream man-db dpkg-dev clang-format-14 $*"
missing=""
for package in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $package" ;;
  esac
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing:$missing" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
else
  echo "Estirpe needs these Debian packages:$missing" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get install$missing" >&2
  exit 1
fi
