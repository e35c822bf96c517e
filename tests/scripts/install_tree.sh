#!/usr/bin/env bash
# `cmake --install` into a temporary prefix lays out the tree a packager expects; its desktop entry
# and AppStream file pass their validators, and the installed executable loads its window module
# from where it was installed. With "deb", the Debian package of the same build holds the same tree
# below /usr, depends on the Debian packages of the libraries it links, and, when lintian is
# installed, passes `lintian --pedantic` without an error or a warning (and, packed from a release
# build, without the hardening notes, which only its flags answer, and with every hardening
# hardening-check looks for).
# Usage: install_tree.sh <build folder> [deb]
set -euo pipefail
build=$1 kind=${2:-prefix}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fault() { printf '%s\n' "$*" >&2; failed=1; }

expected_tree() {
  printf '%s\n' bin/quorvel lib/quorvel/libquorvel_window.so share/applications/net.veskand.quorvel.desktop \
    share/icons/hicolor/scalable/apps/net.veskand.quorvel.svg share/metainfo/net.veskand.quorvel.metainfo.xml \
    share/man/man1/quorvel.1.gz share/doc/quorvel/copyright share/doc/quorvel/changelog.gz
  for size in 48 64 128 256 512; do printf 'share/icons/hicolor/%sx%s/apps/net.veskand.quorvel.png\n' "$size" "$size"; done
}
expected=$(expected_tree | sort)

if [ "$kind" = deb ]; then
  # Quick to pack: the test needs the list, not the release's compression.
  (cd "$build" && cpack -G DEB -B "$work/deb" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; exit 1; }
  deb=$(find "$work/deb" -maxdepth 1 -name '*.deb' | head -1)
  [ -n "$deb" ] || { echo "cpack made no .deb" >&2; exit 1; }
  listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
  [ "$listed" = "$expected" ] || fault "the package holds another tree:"$'\n'"$(diff <(echo "$expected") <(echo "$listed"))"
  depends=$(dpkg-deb -f "$deb" Depends)
  for package in libwebkit2gtk-4.1-0 libgtk-3-0 libayatana-appindicator3-1 libcurl4 libboost-url1.81.0 libsqlite3-0 \
    fonts-noto-color-emoji; do
    case "$package" in
      libsqlite3-0) [[ "$depends" != *"$package"* ]] || fault "the package depends on $package, though SQLite is built in" ;;
      *) [[ "$depends" == *"$package"* ]] || fault "the package does not depend on $package: $depends" ;;
    esac
  done
  mkdir "$work/root"
  dpkg-deb -x "$deb" "$work/root"
  grep -qx 'TryExec=/usr/bin/quorvel' "$work/root/usr/share/applications/net.veskand.quorvel.desktop" ||
    fault "the package's entry does not name /usr/bin/quorvel"
  # Lintian no longer notes a missing stack protector: hardening-check reads each program for it and
  # for the rest of Debian's hardening. Control-flow protection is not asked: Debian 12's C library
  # start files carry no note of it, so no program linked with them can be marked as protected.
  if grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt"; then
    if command -v hardening-check >/dev/null; then
      hardened=0
      report=$(hardening-check --nocfprotection "$work/root/usr/bin/quorvel" "$work/root/usr/lib/quorvel/libquorvel_window.so" 2>&1) ||
        hardened=$?
      [ "$hardened" -eq 0 ] || fault "the release is built without the hardening Debian asks for:"$'\n'"$report"
    else
      fault "hardening-check is missing: scripts/setup tests installs devscripts"
    fi
  fi
  if dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qE '^\./(postinst|postrm)$'; then
    fault "the package has maintainer scripts: $(dpkg-deb --ctrl-tarfile "$deb" | tar -t | tr '\n' ' ')"
  fi
  if command -v lintian >/dev/null; then
    status=0
    lintian --pedantic --display-info --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fault "lintian --pedantic fails the package ($status):"$'\n'"$(cat "$work/lintian.log")"
    if grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" && grep -q 'hardening-no-' "$work/lintian.log"; then
      fault "the release is built without the hardening Debian asks for:"$'\n'"$(grep 'hardening-no-' "$work/lintian.log")"
    fi
  else
    echo "lintian is not installed: the package is not checked by it" >&2
  fi
  exit $failed
fi

# A prefix with a space and a percent sign: the entry must still name the executable.
prefix="$work/opt/Quorvel 100%"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; exit 1; }
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$installed" = "$expected" ] || fault "cmake --install laid out another tree:"$'\n'"$(diff <(echo "$expected") <(echo "$installed"))"
entry="$prefix/share/applications/net.veskand.quorvel.desktop"
grep -qxF "TryExec=$prefix/bin/quorvel" "$entry" || fault "the entry's TryExec does not name $prefix/bin/quorvel"
grep -qxF "Exec=nice -n 0 \"${prefix//%/%%}/bin/quorvel\"" "$entry" || fault "the entry's Exec does not name the executable: $(grep ^Exec= "$entry")"
if ! out=$(desktop-file-validate "$entry" 2>&1) || [[ "$out" == *error* || "$out" == *warning* ]]; then
  fault "desktop-file-validate: $out"
fi
if ! out=$(appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/net.veskand.quorvel.metainfo.xml" 2>&1); then
  fault "appstreamcli validate: $out"
fi
for file in $expected; do
  mode=$(stat -c %a "$prefix/$file")
  case "$file" in
    bin/*) [ "$mode" = 755 ] || fault "$file is $mode, not 755" ;;
    share/*) [ "$mode" = 644 ] || fault "$file is $mode, not 644" ;;
  esac
done

# Without a display the window module, once loaded, says so; a module not found says that instead.
mkdir "$work/home"
status=0
out=$(env -i HOME="$work/home" PATH="$PATH" TMPDIR="$work/home" "$prefix/bin/quorvel" 2>&1 </dev/null) || status=$?
[[ "$out" == *"Couldn't open the display"* ]] || fault "the installed executable did not run its window module ($status): $out"
exit $failed
