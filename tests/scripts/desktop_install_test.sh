#!/usr/bin/env bash
# Installs the built suite into a scratch prefix outside the desktop's data folders and
# checks the desktop integration: the Composer's menu entry names the installed program and
# the document type, the icon and the *.mif type are installed, and all of them are copied
# to the user's data folder, where the MIME database then maps *.mif files to the type; the
# gallery the build drew is installed below the prefix.
set -euo pipefail
build_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
data_home="$scratch/home/.local/share"

fail() {
    echo "FAIL: $*"
    exit 1
}

env -u XDG_DATA_HOME -u XDG_DATA_DIRS -u DESTDIR HOME="$scratch/home" \
    cmake --install "$build_dir" --prefix "$prefix" > "$scratch/install.log" ||
    { cat "$scratch/install.log"; fail "cmake --install failed"; }

entry="$prefix/share/applications/tramlight4-composer.desktop"
[ -f "$entry" ] || fail "no menu entry"
grep -qx "Exec=\"$prefix/bin/Composer\" %f" "$entry" || fail "the entry does not start $prefix/bin/Composer"
grep -q "^MimeType=application/x-tramlight4-glyphon;" "$entry" || fail "the entry opens no documents"
[ -f "$prefix/share/icons/hicolor/scalable/apps/tramlight4-composer.svg" ] || fail "no icon"
[ -f "$prefix/share/icons/hicolor/48x48/apps/tramlight4-composer.png" ] || fail "no raster icon"
[ -f "$prefix/share/mime/packages/tramlight4-glyphon.xml" ] || fail "no document type"
[ -f "$prefix/include/quor105/quor105.h" ] || fail "no library headers"
for file in Gallery/effect.bmp Gallery/Data/Logo/Outline Gallery/Button/Circle Gallery/Grade; do
    [ -e "$prefix/$file" ] || fail "no $file"
done

cmp -s "$entry" "$data_home/applications/tramlight4-composer.desktop" ||
    fail "the entry was not registered in the user's data folder"
[ -f "$data_home/icons/hicolor/scalable/apps/tramlight4-composer.svg" ] ||
    fail "the icon was not registered"
if command -v update-mime-database > /dev/null; then
    grep -q "application/x-tramlight4-glyphon:\*\.mif" "$data_home/mime/globs2" ||
        fail "the MIME database does not know *.mif"
fi
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$entry" || fail "the entry is not valid"
fi

# A staged install for a package registers nothing.
rm -rf "$scratch/home"
env -u XDG_DATA_HOME -u XDG_DATA_DIRS HOME="$scratch/home" DESTDIR="$scratch/stage" \
    cmake --install "$build_dir" --prefix "$prefix" > /dev/null
[ ! -e "$data_home" ] || fail "a staged install registered the entry"
echo "desktop integration installed and registered"
