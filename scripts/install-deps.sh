#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need,
# only when one is missing. Run as root, or as a user who may use sudo; any
# other user is told what is missing and the command that installs it as root.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qtbase5-dev qtmultimedia5-dev libqt5multimedia5-plugins libqt5sql5-sqlite
    libqt5svg5
    libssl-dev openssl curl
    libpulse-dev
    pulseaudio pulseaudio-utils sox lame sqlite3
    xvfb xauth fonts-dejavu-core fonts-crosextra-carlito poppler-utils
    dosfstools fusefat fuse3
    # xdg-open: how the program opens its folders, the user guide and PDFs
    xdg-utils
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            {
                echo "install-deps.sh: these Debian packages are missing: ${missing[*]}"
                echo "Installing them needs root, and sudo is not installed. As root (for example"
                echo "after 'su -'), run:"
                echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
                echo "then start this set-up again."
            } >&2
            exit 1
        fi
        SUDO="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
