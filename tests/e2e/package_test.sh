#!/usr/bin/env bash
# Makes the Debian package with cpack into a folder of its own, checks its control fields and
# contents, has lintian check it where lintian is installed, and runs both programs from the
# unpacked package (dpkg-deb -x: nothing is installed into the machine).
# Usage: package_test.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1 build_dir=$2 version=$3

work=$(mktemp -d)
app_pid=""
cleanup() {
    local status=$?
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A restrictive umask of the one who packs must not leak into the package's permissions.
umask 077
"$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
umask 022
deb="$work/out/detector-lab_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = detector-lab ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
description=$(field Description)
grep -q 'обнаружителя сигналов' <<<"$description" || fail "no Russian description"
grep -q 'signal detector' <<<"$description" || fail "no English description"
# The dependencies come from the libraries that the programs link.
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo; do
    tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF "$library" ||
        fail "Depends '$depends' lacks $library"
done

dpkg-deb -c "$deb" >"$work/contents"
for path in usr/bin/detector-lab usr/bin/detector-measure \
    usr/share/applications/detector-lab.desktop usr/share/icons/hicolor/32x32/apps/detector-lab.png \
    usr/share/doc/detector-lab/changelog.gz usr/share/doc/detector-lab/copyright \
    usr/share/man/man1/detector-lab.1.gz usr/share/man/man1/detector-measure.1.gz \
    usr/share/icons/hicolor/128x128/apps/detector-lab.png \
    usr/share/icons/hicolor/scalable/apps/detector-lab.svg \
    usr/share/metainfo/example.detector_lab.DetectorLab.metainfo.xml usr/share/doc/detector-lab/manual/manual.html; do
    grep -q " \./$path\$" "$work/contents" || fail "the package lacks /$path"
done
# Every directory and file is readable by all, whatever the umask above.
if awk '$1 !~ /^(drwxr-xr-x|-rwxr-xr-x|-rw-r--r--|lrwxrwxrwx)$/ { print; bad = 1 } END { exit !bad }' \
    "$work/contents" >&2; then
    fail "entries with other permissions than 0755/0644"
fi

if command -v lintian >/dev/null; then
    # Errors fail the test; warnings are shown.
    lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
        { cat "$work/lintian.log" >&2; fail "lintian reports errors"; }
    cat "$work/lintian.log"
else
    echo "lintian is not installed; the package is not checked by it"
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"
for program in detector-lab detector-measure; do
    readelf -S "$root/usr/bin/$program" | grep -q ' \.symtab ' && fail "$program is not stripped"
    readelf -d "$root/usr/bin/$program" | grep -E '\((RPATH|RUNPATH)\)' &&
        fail "$program carries a run path"
done

# The unpacked programs run without the build tree.
reading=$("$root/usr/bin/detector-measure" --seed 0 --json variance) ||
    fail "the unpacked detector-measure fails"
grep -q '"recorder":97.918037704833722,' <<<"$reading" || fail "detector-measure printed: $reading"
[ "$("$root/usr/bin/detector-lab" --version)" = "detector-lab $version" ] ||
    fail "detector-lab --version prints '$("$root/usr/bin/detector-lab" --version)'"

# The window program starts and keeps running until it is ended.
QT_QPA_PLATFORM=offscreen "$root/usr/bin/detector-lab" --seed 0 </dev/null >"$work/app.out" \
    2>"$work/app.err" &
app_pid=$!
sleep 2
kill -0 "$app_pid" 2>/dev/null || {
    cat "$work/app.err" >&2
    fail "the unpacked detector-lab ended at start"
}
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
echo "package $(basename "$deb") passed"
