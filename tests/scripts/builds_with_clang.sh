#!/usr/bin/env bash
# Compiles every source the fuzz targets link as the fuzz build does (clang, its flags, warnings as
# errors), stopping before code generation, so that a change clang refuses fails here and not only
# in scripts/fuzz. The fuzz preset is configured into a folder of the calling build and its compile
# commands are run with -fsyntax-only; ccache keeps the answer of every unchanged source, so a run
# after a small change checks only what it touched.
# Usage: builds_with_clang.sh <source dir> <work folder> <SQLite folder> [jobs]
set -euo pipefail
src=$1
work=$2
sqlite=$3
jobs=${4:-4}

command -v clang++ >/dev/null || { echo "clang++ is not installed (scripts/test installs it)" >&2; exit 1; }
command -v jq >/dev/null || { echo "jq is not installed (scripts/test installs it)" >&2; exit 1; }

(cd "$src" && cmake --preset fuzz -B "$work" -DQUORVEL_SQLITE_DIR="$sqlite" >"$work.configure.log" 2>&1) || {
  cat "$work.configure.log" >&2
  exit 1
}

# The same settings as the build's own launcher, so that the answers of other clones are reused.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(env CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=1
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ccache)
fi

# The C++ units of the libraries and programs the fuzz targets are made of; SQLite's C is not ours.
# The sources the build generates (the embedded prompt texts, a table of strings) are left out: making
# them would build what their targets depend on.
units='.[] | select(.command | test(" -o [^ ]*/(quorvel_app|quorvel_core|[a-z_]+_fuzz)\\.dir/"))
             | select(.file | test("\\.(cpp|cxx)$"))
             | select((.file | startswith($work + "/")) and (.file | endswith("cmake_pch.hxx.cxx") | not) | not)'
# A precompiled header is made for real (its units need it), outside ccache, whose copy would name
# the headers of the clone that made it; it is made again when its command or a header it read changed.
jq -r --arg work "$work" "$units | select(.file | endswith(\"cmake_pch.hxx.cxx\")) | .command" "$work/compile_commands.json" \
  | sed -e 's/ -c / -Xclang -fno-pch-timestamp -c /' >"$work/headers.txt"
# Every other unit is only checked: its -o and -c give way to -fsyntax-only.
jq -r --arg work "$work" "$units | select(.file | endswith(\"cmake_pch.hxx.cxx\") | not) | .command" "$work/compile_commands.json" \
  | sed -E -e 's/ -o [^ ]+ / /' -e 's/ -c ([^ ]+)$/ -fsyntax-only \1/' >"$work/units.txt"
[ -s "$work/units.txt" ] || { echo "the fuzz build names no sources" >&2; exit 1; }

run_all() {
  # One line is one shell command of the compile database (its words quoted for a shell), run from
  # the build folder behind the launcher.
  (cd "$work" && xargs -d '\n' -n 1 -P "$jobs" sh -c 'eval "$0 $1"' "$(printf '%q ' "${launcher[@]}")" <"$1")
}
# Whether the header made by a command is there, made by that command from headers unchanged since.
header_is_current() {
  local command=$1 made dep
  made=$(sed -E 's/.* -o ([^ ]+) .*/\1/' <<<"$command")
  made=$work/$made
  [ -f "$made" ] && [ -f "$made.d" ] && [ "$(cat "$made.command" 2>/dev/null)" = "$command" ] || return 1
  # The depfile: the header, a colon, then every file read, escaped line ends between them.
  for dep in $(sed -e 's/\\$//' -e 's/^[^:]*://' "$made.d"); do
    [ "$dep" -nt "$made" ] && return 1
  done
  return 0
}
make_header() {
  local command=$1 made
  header_is_current "$command" && return 0
  made=$work/$(sed -E 's/.* -o ([^ ]+) .*/\1/' <<<"$command")
  (cd "$work" && eval "$command -MD -MF $made.d") && printf '%s' "$command" >"$made.command"
}
while IFS= read -r command; do
  make_header "$command" &
done <"$work/headers.txt"
failed=0
for job in $(jobs -p); do wait "$job" || failed=1; done
[ $failed -eq 0 ] || exit 1
run_all "$work/units.txt"
echo "checked $(wc -l <"$work/units.txt") sources with $(clang++ --version | head -n 1)"
