# Sourced by the playback benchmarks: installs stress-ng when it is missing.
if ! command -v stress-ng >/dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y stress-ng >/dev/null
fi
