#!/bin/sh
# Installs every Debian package Cornavox needs to build, test and run: the
# X libraries JUCE's windows use, GTK and WebKit for the what's-new page (JUCE
# compiles its browser against their headers and opens the libraries that the
# -dev packages name, libgtk-3.so and libwebkit2gtk-4.0.so), and for the tests
# a virtual display (xvfb, xauth), a window driver (xdotool), a JACK server
# that runs without a sound card (jackd2) and gsettings (libglib2.0-bin), in
# whose place a test puts a slow one; groff typesets the user manuals at
# build time; patch applies the build's changes to JUCE's modules.
# Safe to run again: only what is missing is installed. Extra package names
# given as arguments are installed too (the fuzzing build adds clang).
set -eu

PACKAGES="juce-modules-source libjack-jackd2-dev libgtest-dev libbenchmark-dev cmake g++ pkg-config
ninja-build ccache libflac-dev libvorbis-dev libogg-dev zlib1g-dev libfreetype-dev libfontconfig-dev
libpng-dev libjpeg-dev libasound2-dev libcurl4-openssl-dev abcm2ps abcmidi
libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxrender-dev libxcomposite-dev
libwebkit2gtk-4.0-dev libgtk-3-dev
fonts-dejavu-core xvfb xauth xdotool jackd2 libglib2.0-bin groff patch $*"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

echo "Installing:$missing"
# Wait for another apt run to finish rather than fail.
APT="$SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600"
$APT update -qq
$APT install -y -qq --no-install-recommends $missing
