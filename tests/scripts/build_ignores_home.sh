#!/usr/bin/env bash
# The build must not depend on the caller's HOME: a path under HOME in a compile command makes a run
# with another HOME configure anew and rebuild everything.
# Usage: build_ignores_home.sh <checkout> <configured QUORVEL_SQLITE_DIR> <build folder>
set -euo pipefail
root=$1 configured=$2 build=$3
failed=0
fault() { printf '%s\n' "$*" >&2; failed=1; }

# The set-up step names the same folder whatever HOME is, and that is the folder configured.
dir_for() { HOME=$1 bash -c 'source "$1/scripts/lib/setup.sh" && sqlite_dir' _ "$root"; }
other_home=$(mktemp -d)
trap 'rm -rf "$other_home"' EXIT
first=$(dir_for /nonexistent) second=$(dir_for "$other_home")
[ "$first" = "$second" ] || fault "the set-up step keeps SQLite at $first with one HOME and at $second with another"
case "$configured" in
  "$root"/*) ;;
  *) fault "QUORVEL_SQLITE_DIR is $configured, outside the checkout $root" ;;
esac
[ "$configured" = "$first" ] || fault "QUORVEL_SQLITE_DIR is $configured; the set-up step fetches SQLite into $first"

# No build rule names a path under this HOME (unless the checkout itself is there).
home=${HOME:-}
if [ -n "$home" ] && [ "$home" != / ] && [[ "$root/" != "$home"/* ]]; then
  if named=$(grep -m1 -oE "$home/[^ ]*" "$build/build.ninja" | head -1); then
    fault "build.ninja names a path under HOME: $named"
  fi
fi
exit $failed
