#!/usr/bin/env bash
# Installs the build into an empty prefix and checks that the result is a whole desktop program:
# both executables, a valid menu entry that starts the installed program, its icons, its
# metainfo and the lab manual.
# Usage: install_test.sh CMAKE BUILD_DIR PREFIX
set -euo pipefail
cmake=$1 build_dir=$2 prefix=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$prefix"
"$cmake" --install "$build_dir" --prefix "$prefix" >/dev/null

for program in detector-lab detector-measure; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done

entry="$prefix/share/applications/detector-lab.desktop"
[ -f "$entry" ] || fail "no menu entry in share/applications"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"

value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Name)" = "Исследование обнаружителя сигналов" ] || fail "Name is '$(value Name)'"
[ "$(value Terminal)" = false ] || fail "Terminal is '$(value Terminal)'"
for category in Education Science; do
    case ";$(value Categories);" in
    *";$category;"*) ;;
    *) fail "Categories '$(value Categories)' lack $category" ;;
    esac
done
# A menu starts the Exec command from PATH and finds the Icon by name in the icon theme.
[ -x "$prefix/bin/$(value Exec)" ] || fail "Exec '$(value Exec)' is not an installed program"
icon="$prefix/share/icons/hicolor/32x32/apps/$(value Icon).png"
[ -f "$icon" ] || fail "no icon $(value Icon).png in hicolor/32x32/apps"
[ "$(identify -format '%m %wx%h' "$icon")" = "PNG 32x32" ] || fail "the icon is not a 32x32 PNG"
for size in 48 64 128; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$(value Icon).png"
    [ "$(identify -format '%m %wx%h' "$icon")" = "PNG ${size}x${size}" ] ||
        fail "no ${size}x${size} PNG icon $icon"
done
xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/$(value Icon).svg" ||
    fail "no scalable icon $(value Icon).svg"

# Software centres find the program by its metainfo, which names the menu entry.
metainfo="$prefix/share/metainfo/example.detector_lab.DetectorLab.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli rejects $metainfo"
grep -q '<launchable type="desktop-id">detector-lab.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch detector-lab.desktop"

# The lab manual for reading away from the program, with the schematics it shows.
manual="$prefix/share/doc/detector-lab/manual"
xmllint --html --noout "$manual/manual.html" 2>/dev/null || fail "no manual.html in $manual"
for picture in $(sed -n 's/.*<img src="\([^"]*\)".*/\1/p' "$manual/manual.html"); do
    [ -f "$manual/$picture" ] || fail "the manual's picture $picture is not installed"
done
grep -q 'href="action:' "$manual/manual.html" && fail "the installed manual keeps the program's task links"

# The installed program runs on its own, without the build tree.
"$prefix/bin/detector-measure" --seed 0 variance >/dev/null || fail "installed detector-measure fails"
echo "installed into $prefix"
