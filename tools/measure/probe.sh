# Sourced by the measuring scripts: builds the frame probe into $probe (removed on exit).
probe=$(mktemp /tmp/frame_probe.XXXXXX.so)
trap 'rm -f "$probe"' EXIT
cc -O2 -shared -fPIC -o "$probe" "$(dirname "${BASH_SOURCE[0]}")/frame_probe.c" -ldl
