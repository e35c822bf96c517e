#!/usr/bin/env bash
# scripts/setup sets a checkout up for a build and builds nothing: with every Debian package there, it
# fetches the pinned SQLite (checked against its checksums) into build/deps, installs the page's npm
# packages and builds the page, and never runs cmake. scripts/run, scripts/test and scripts/try run it
# first; a configure without SQLite's sources names it; and a build with most of its objects ahead
# says how long it takes. It runs the real scripts in a copy of the tree, with stand-ins for the
# package tools, npm, node, cmake and ninja.
# Usage: setup_command.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

tree="$work/tree"
mkdir -p "$tree/scripts/deps" "$tree/web/src" "$work/bin" "$work/pack/package/deps/sqlite3"
cp -r "$source_dir/scripts/lib" "$source_dir/scripts/setup" "$source_dir/scripts/run" "$source_dir/scripts/test" \
  "$source_dir/scripts/try" "$tree/scripts/"
cp "$source_dir"/scripts/deps/*.txt "$tree/scripts/deps/"
cp "$source_dir/web/package-lock.json" "$tree/web/"
touch "$tree/web/index.html"

# The registry's package of SQLite: small stand-ins, pinned by their own checksums.
for name in sqlite3.c sqlite3.h sqlite3ext.h; do echo "/* $name */" >"$work/pack/package/deps/sqlite3/$name"; done
tar czf "$work/sqlite.tgz" -C "$work/pack" package
grep -v '^sha256' "$source_dir/scripts/deps/sqlite.txt" >"$tree/scripts/deps/sqlite.txt"
for name in sqlite3.c sqlite3.h sqlite3ext.h; do
  echo "sha256 $name $(sha256sum "$work/pack/package/deps/sqlite3/$name" | cut -d' ' -f1)" >>"$tree/scripts/deps/sqlite.txt"
done
version=$(awk '$1=="version"{print $2}' "$tree/scripts/deps/sqlite.txt")

# Every Debian package is installed; a Node recent enough; npm and cmake note what they were asked.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
shift 2
for name in "$@"; do printf '%s\tinstall ok installed\n' "$name"; done
STUB
printf '#!/bin/sh\necho v24.0.0\n' >"$work/bin/node"
cat >"$work/bin/npm" <<STUB
#!/bin/sh
echo "npm \$*" >>"$work/asked"
case "\$1" in
  pack) cp "$work/sqlite.tgz" ./sqlite.tgz ;;
  ci) mkdir -p node_modules && touch node_modules/.package-lock.json ;;
  run) mkdir -p dist && touch dist/index.html ;;
esac
STUB
for tool in apt-get cmake; do printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$work/asked" >"$work/bin/$tool"; done
chmod +x "$work"/bin/*
export PATH="$work/bin:/usr/bin:/bin"

if ! out=$("$tree/scripts/setup" 2>&1); then fail "scripts/setup failed: $out"; fi
for name in sqlite3.c sqlite3.h sqlite3ext.h; do
  [ -f "$tree/build/deps/sqlite-$version/$name" ] || fail "scripts/setup did not fetch $name into build/deps/sqlite-$version"
done
grep -qx "npm ci --no-audit --no-fund --loglevel=error" "$work/asked" || fail "the page's npm packages were not installed"
grep -qx "npm run --silent build" "$work/asked" || fail "the page was not built"
grep -q '^cmake' "$work/asked" && fail "scripts/setup ran cmake: $(grep '^cmake' "$work/asked")"
grep -q '^apt-get' "$work/asked" && fail "scripts/setup ran apt-get with every package installed"
"$tree/scripts/setup" nothing 2>/dev/null && fail "scripts/setup took an unknown argument"

# The scripts that build run it first, for what each needs; its failure stops them before a build.
cp "$tree/scripts/setup" "$work/setup.real"
printf '#!/bin/sh\necho "setup $*" >>"%s"\nexit 3\n' "$work/asked" >"$tree/scripts/setup"
for pair in run:app test:tests try:try; do
  script=${pair%%:*} what=${pair#*:}
  : >"$work/asked"
  status=0
  "$tree/scripts/$script" >/dev/null 2>&1 || status=$?
  [ "$status" -eq 3 ] || fail "scripts/$script went on after scripts/setup failed (status $status)"
  [ "$(cat "$work/asked")" = "setup $what" ] || fail "scripts/$script asked: $(cat "$work/asked")"
done

# A configure without SQLite's sources says which command fetches them.
if out=$(/usr/bin/cmake -S "$source_dir" -B "$work/configured" -G Ninja -DQUORVEL_SQLITE_DIR="$work/none" 2>&1); then
  fail "the configure went on without SQLite's sources"
fi
[[ "$out" == *"is missing: run scripts/setup"* ]] || fail "the configure does not name scripts/setup: $out"

# Before a build with most of its objects ahead, one line says how long it takes; a built one says nothing.
source "$tree/scripts/lib/setup.sh"
mkdir -p "$root/build/dev"
touch "$root/build/dev/build.ninja"
cat >"$work/bin/ninja" <<'STUB'
#!/bin/sh
i=0
while [ $i -lt 400 ]; do echo "obj/$i.o"; echo "src/$i.cpp"; i=$((i + 1)); done
STUB
chmod +x "$work/bin/ninja"
said=$(SQLITE_DIR=x configure_and_build dev 2>&1 >/dev/null)
[[ "$said" == "== 400 objects to compile: about "*" minutes on 8 cores"* ]] || fail "a cold build said: $said"
mkdir -p "$root/build/dev/obj"
for i in $(seq 0 399); do touch "$root/build/dev/obj/$i.o"; done
said=$(SQLITE_DIR=x configure_and_build dev 2>&1 >/dev/null)
[ -z "$said" ] || fail "a built build said: $said"

[ "$failures" -eq 0 ] || exit 1
echo "scripts/setup sets up without building, and the scripts run it first"
