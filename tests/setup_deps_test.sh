#!/usr/bin/env bash
# tools/setup-deps.sh on a machine where another package manager is at work (unattended upgrades
# at first boot): apt-get waits for the lists' lock (update) and dpkg's lock (install) and says
# so, instead of failing at once. apt-get runs on scratch folders of its own, so the machine's
# packages are not touched; the locks are held by a helper as apt and dpkg hold them (fcntl).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/lists/partial "$scratch"/cache/archives/partial "$scratch"/parts "$scratch"/admin
touch "$scratch"/admin/status
apt_dirs=(-o Dir::State::Lists="$scratch"/lists -o Dir::State::status="$scratch"/admin/status
          -o Dir::Cache="$scratch"/cache -o Dir::Etc::sourcelist=/dev/null
          -o Dir::Etc::sourceparts="$scratch"/parts -o Debug::NoDropPrivs=1)

# Holds LOCK until the file GO is removed, and says when it holds it.
hold() {
  python3 - "$1" "$scratch/go" <<'PY' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o640)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(sys.argv[1] + ".held", "w").close()
while os.path.exists(sys.argv[2]):
    time.sleep(0.05)
PY
  while [ ! -e "$1.held" ]; do sleep 0.05; done
}

# shellcheck source=tools/setup-deps.sh
source "$here/tools/setup-deps.sh"
TINYVET_APT_WAIT=600

failed=0
for what in "update:lists/lock" "install:admin/lock-frontend"; do
  verb=${what%%:*} lock=$scratch/${what#*:}
  touch "$scratch/go"
  hold "$lock"
  # The lock is let go once apt-get has met it and is waiting.
  ( while [ -e "$scratch/go" ] && ! grep -qi "waiting" "$scratch/out.$verb" 2>/dev/null; do
      sleep 0.05
    done
    rm -f "$scratch/go" ) &
  status=0
  tinyvet_apt_get "${apt_dirs[@]}" -y "$verb" >"$scratch/out.$verb" 2>"$scratch/err.$verb" || status=$?
  rm -f "$scratch/go"
  wait
  if [ "$status" -ne 0 ]; then
    echo "FAIL: apt-get $verb with its lock held exited $status instead of waiting:"
    cat "$scratch/out.$verb" "$scratch/err.$verb"
    failed=1
  elif ! grep -qi "waiting" "$scratch/out.$verb"; then
    echo "FAIL: apt-get $verb waited without saying so:"
    cat "$scratch/out.$verb"
    failed=1
  else
    echo "ok: apt-get $verb waited for $lock"
  fi
done
exit "$failed"
