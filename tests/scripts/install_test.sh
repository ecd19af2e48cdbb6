#!/usr/bin/env bash
# Installs the built suite into a scratch prefix outside the desktop's data folders and
# checks the desktop integration: the Composer's menu entry names the installed program and
# the document type, the icon and the *.mif type are installed, and all of them are copied
# to the user's data folder, where the MIME database then maps *.mif files to the type; the
# gallery the build drew is installed below the prefix.
#
# Then it checks that an installation works wherever it is put: the first one moved to
# another folder, and a second one staged with DESTDIR for a package. Each tree's programs
# and libraries find their libraries inside the tree, and each installed Composer and
# Animator, started offscreen with --check-installation, finds its data there: templates on
# every page of the Template Gallery, the Effect Palette's sample picture, the main window's
# help page, the sample animations. A tree whose gallery is removed is reported with the
# folder the Composer looked in.
set -euo pipefail
build_dir="$1"
source "$(dirname "$0")/scratch_install.sh"
prefix="$scratch/prefix"
data_home="$scratch/home/.local/share"

install_into "$build_dir" "$prefix"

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

# The first install goes elsewhere; a staged install for a package registers nothing.
moved="$scratch/moved"
mv "$prefix" "$moved"
rm -rf "$scratch/home"
env -u XDG_DATA_HOME -u XDG_DATA_DIRS HOME="$scratch/home" DESTDIR="$scratch/stage" \
    cmake --install "$build_dir" --prefix "$prefix" > /dev/null
[ ! -e "$data_home" ] || fail "a staged install registered the entry"
echo "desktop integration installed and registered"

# The libraries a tree's programs and libraries load are the tree's own: their run paths are
# relative to their own folder.
check_libraries() {
    local tree="$1" file loaded
    for file in "$tree"/bin/* "$tree"/lib/*.so*; do
        [ -L "$file" ] && continue
        readelf -d "$file" | grep -E "R(UN)?PATH" | grep -vqE '\[(\$ORIGIN[^]:]*:?)+\]$' &&
            fail "$file has a run path outside its tree: $(readelf -d "$file" | grep PATH)"
    done
    for file in "$tree/bin/Composer" "$tree/bin/Animator"; do
        loaded="$(env -u LD_LIBRARY_PATH ldd "$file" | sed -n 's/.*libQuor105[^ ]* => \([^ ]*\) .*/\1/p')"
        [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$tree/lib/libQuor105.so.4")" ] ||
            fail "$file loads the library from '$loaded', not from its tree"
    done
}

# Runs an installed program's check of its data, with settings of its own and no display:
# the check runs offscreen.
check_installation() {
    env -u TRAMLIGHT_SETTINGS_ROOT -u LD_LIBRARY_PATH -u QT_QPA_PLATFORM -u DISPLAY \
        -u WAYLAND_DISPLAY HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
        timeout 60 "$1" --check-installation
}

# Every piece an installed program reports is found inside its own tree.
check_programs() {
    local tree="$1" report
    check_libraries "$tree"
    report="$(check_installation "$tree/bin/Composer")" ||
        fail "the Composer in $tree misses data:"$'\n'"$report"
    for line in "Template Gallery, Logo page: [1-9][0-9]* templates ($tree/Gallery/Logo)" \
        "Template Gallery, Button page: [1-9][0-9]* templates ($tree/Gallery/Button)" \
        "Template Gallery, Frame page: [1-9][0-9]* templates ($tree/Gallery/Frame)" \
        "Template Gallery, Background page: [1-9][0-9]* templates ($tree/Gallery)" \
        "Effect Palette thumbnails: drawn on a [1-9][0-9]* x [1-9][0-9]* sample picture ($tree/Gallery/effect.bmp)" \
        "Help (F1 in the main window): page 20080-.*\.md ($tree/help/composer)"; do
        grep -qx -- "$line" <<< "$report" || fail "the Composer in $tree reports"$'\n'"$report"
    done
    report="$(check_installation "$tree/bin/Animator")" ||
        fail "the Animator in $tree misses data:"$'\n'"$report"
    for line in "Open Sample File: [1-9][0-9]* sample animations ($tree/sample/image/anim)" \
        "Help (F1 in the main window): page 20080-.*\.md ($tree/help/animator)"; do
        grep -qx -- "$line" <<< "$report" || fail "the Animator in $tree reports"$'\n'"$report"
    done
}

check_programs "$moved"
check_programs "$scratch/stage$prefix"

rm -rf "$moved/Gallery"
if report="$(check_installation "$moved/bin/Composer")"; then
    fail "the Composer does not miss the removed gallery"
fi
grep -qx "MISSING Template Gallery and Effect Palette: no such folder ($moved/Gallery)" <<< "$report" ||
    fail "the removed gallery is reported as"$'\n'"$report"
echo "a moved and a staged installation find their libraries and data"
