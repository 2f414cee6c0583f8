#!/usr/bin/env bash
# Installs what the build needs on a Debian machine, when it is missing.
# As root it calls apt-get itself, otherwise through sudo when sudo works;
# failing both it prints the line to run and stops.
set -eu
need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for pkg in cmake ninja-build g++ pkg-config libsdl2-dev googletest libgtest-dev libbenchmark-dev xvfb clang libclang-rt-14-dev libpng-dev sox; do
    have_pkg "$pkg" || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0
line="apt-get install -y ${need[*]}"
if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq || true
    DEBIAN_FRONTEND=noninteractive $line
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq || true
    sudo DEBIAN_FRONTEND=noninteractive $line
else
    echo "Missing packages. Run as root:" >&2
    echo "  $line" >&2
    exit 1
fi
