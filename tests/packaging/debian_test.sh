#!/usr/bin/env bash
# debian_test.sh SOURCE_DIR WORK_DIR VERSION: makes the Debian packages with scripts/package.sh,
# checks them with lintian (when it is installed) and checks what each holds; then installs
# them for real with dpkg into a scratch root under WORK_DIR, never the machine's own: an
# upgrade from the 1.1.0 package, a reinstall, removal and purge, each step checked by running
# the installed scrivet-render (and once the installed Python package) and reading the root's
# system registry; after the purge nothing of the packages is left.
#
# dpkg runs the maintainer scripts outside the scratch root (--force-script-chrootless) with
# DPKG_ROOT naming it, as they are written to be run; the programs find their libraries from
# their own folder and Qt from the machine's.
set -euo pipefail
source_dir=$1
work=$2
version=$3
rm -rf "$work"
mkdir -p "$work"
out=$work/out
root=$work/root
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
arch=$(dpkg --print-architecture)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# --- the packages, as made
packages=$("$source_dir/scripts/package.sh" "$out")
debian_version=$(cd "$source_dir" && dpkg-parsechangelog -S Version)
[[ ${debian_version%-*} == "$version" ]] ||
  fail "debian/changelog names $debian_version, the project is $version"
for name in libscrivet1 libscrivet-dev scrivet-tools scrivet-designer-plugin python3-scrivet \
  libscrivet1-dbgsym scrivet-tools-dbgsym scrivet-designer-plugin-dbgsym; do
  grep -qx "$out/${name}_${debian_version}_$arch.deb" <<<"$packages" || fail "no package $name"
done
deb() { echo "$out/${1}_${debian_version}_${2:-$arch}.deb"; }

if command -v lintian >/dev/null; then
  # Errors and warnings fail; the overrides the packages carry say why they are right.
  lintian --fail-on error,warning $(ls "$out"/*.deb) ||
    fail "lintian reports the above"
fi

# holds PACKAGE PATH...: the package has every path.
holds() {
  local package=$1 contents
  shift
  contents=$(dpkg-deb -c "$(deb "$package")" | awk '{print $6}' | sed 's|^\./|/|')
  for path; do
    grep -qx "$path" <<<"$contents" || fail "$package lacks $path"
  done
}
holds libscrivet1 /usr/lib/$triplet/libscrivetplatform.so.1 /usr/lib/$triplet/libscrivetcore.so.1 \
  /usr/lib/$triplet/libscrivetwidgets.so.1 /usr/lib/$triplet/scrivet/libscrivet.so \
  /usr/lib/$triplet/scrivet/libscrivetsvg.so /usr/lib/$triplet/scrivet/libscrivetpdf.so \
  /usr/lib/$triplet/libscrivet-c.so.1 /usr/share/doc/libscrivet1/copyright \
  /usr/share/doc/libscrivet1/changelog.Debian.gz
holds libscrivet-dev /usr/include/scrivet/host/component.h /usr/include/scrivet/widgets/scrivet_widget.h \
  /usr/lib/$triplet/libscrivetplatform.so /usr/lib/$triplet/cmake/Scrivet/ScrivetConfig.cmake \
  /usr/lib/$triplet/pkgconfig/scrivet.pc /usr/include/scrivet/scrivet.h \
  /usr/lib/$triplet/libscrivet-c.so /usr/lib/$triplet/pkgconfig/scrivet-c.pc
holds scrivet-tools /usr/bin/scrivet-render /usr/bin/scrivet-register /usr/bin/showlet \
  /usr/share/man/man1/scrivet-render.1.gz /usr/share/man/man1/scrivet-register.1.gz \
  /usr/share/man/man1/showlet.1.gz /usr/share/bash-completion/completions/scrivet-render \
  /usr/share/scrivet/showlet.form /usr/share/doc/scrivet-tools/markup.md
holds scrivet-designer-plugin /usr/lib/$triplet/qt6/plugins/designer/libscrivetdesigner.so
holds python3-scrivet /usr/lib/python3/dist-packages/scrivet/__init__.py \
  /usr/lib/python3/dist-packages/scrivet/_library.py

# Dependencies found by dpkg-shlibdeps, the fonts that make every script and emoji render.
depends=$(dpkg-deb -f "$(deb libscrivet1)" Depends)
for dependency in libqt6core6 libqt6gui6 libelf1 'libstdc\+\+6' fonts-liberation; do
  [[ $depends =~ (^|, )$dependency( |,|$) ]] || fail "libscrivet1 does not depend on $dependency: $depends"
done
recommends=$(dpkg-deb -f "$(deb libscrivet1)" Recommends)
for font in fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji; do
  [[ $recommends == *"$font"* ]] || fail "libscrivet1 does not recommend $font: $recommends"
done
# The loader's cache learns of the libraries by dpkg's trigger, not by a maintainer script.
[[ $(dpkg-deb -I "$(deb libscrivet1)" triggers) == *"activate-noawait ldconfig"* ]] ||
  fail "libscrivet1 does not trigger ldconfig"
[[ $(dpkg-deb -f "$(deb scrivet-tools)" Depends) == *"libscrivet1 (= $debian_version)"* ]] ||
  fail "scrivet-tools does not depend on its own libscrivet1"

# The installed binaries are stripped; their symbols are in the -dbgsym packages, found by
# build identifier.
dpkg-deb -x "$(deb scrivet-tools)" "$work/new-tools"
dpkg-deb -x "$(deb libscrivet1)" "$work/new-lib"
for binary in "$work/new-tools/usr/bin/scrivet-render" "$work/new-lib/usr/lib/$triplet/scrivet/libscrivet.so"; do
  [[ -z $(readelf -S --wide "$binary" | grep -E '\.(debug_info|symtab) ') ]] || fail "$binary is not stripped"
  build_id=$(readelf -n "$binary" | sed -n 's/.*Build ID: //p')
  package=scrivet-tools-dbgsym
  [[ $binary == *.so ]] && package=libscrivet1-dbgsym
  [[ $(dpkg-deb -c "$(deb $package)") == *"usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug"* ]] ||
    fail "$package has no symbols for $binary"
done

# --- a scratch root with an empty dpkg database
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/etc/xdg"
touch "$root/var/lib/dpkg/status"
# Debian's py3compile and py3clean, which python3-scrivet's scripts call, act on the machine's
# own /usr whatever DPKG_ROOT says: here stand-ins that act on the scratch root take their place
# (first on PATH), so that the package's byte code is made and removed as on a real install.
shims=$work/shims
mkdir -p "$shims"
cat >"$shims/py3compile" <<'SHIM'
#!/bin/sh
# py3compile -p PACKAGE, in $DPKG_ROOT: byte-compiles the package's Python files.
set -e
dpkg-query --admindir="$DPKG_ADMINDIR" -L "$2" | grep '\.py$' | sed "s|^|$DPKG_ROOT|" |
  xargs -r python3 -m py_compile
SHIM
cat >"$shims/py3clean" <<'SHIM'
#!/bin/sh
# py3clean -p PACKAGE, in $DPKG_ROOT: removes the byte code of the package's Python files.
set -e
dpkg-query --admindir="$DPKG_ADMINDIR" -L "$2" | grep '\.py$' | sed "s|^|$DPKG_ROOT|" |
  while read -r file; do
    rm -f "${file%/*}/__pycache__/$(basename "$file" .py)".*.pyc
    rmdir "${file%/*}/__pycache__" 2>/dev/null || true
  done
SHIM
chmod +x "$shims/py3compile" "$shims/py3clean"

# dpkg installs as root: a user who is not runs it as root of a user namespace of its own.
as_root=()
[[ $(id -u) == 0 ]] || as_root=(unshare --map-root-user)
dpkg_root() {
  PATH=$shims:$PATH "${as_root[@]}" dpkg --root="$root" --log="$work/dpkg.log" --force-script-chrootless \
    --force-depends "$@" >>"$work/dpkg.out" 2>&1 || {
    tail -n 30 "$work/dpkg.out" >&2
    fail "dpkg $*"
  }
}
registry=$root/etc/xdg/scrivet/registry.json
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/home XDG_CONFIG_DIRS=$root/etc/xdg
unset SCRIVET_REGISTRY

# renders STEP: the installed scrivet-render creates the control from the root's system
# registry, whose one entry names the installed library.
renders() {
  local got
  got=$("$root/usr/bin/scrivet-render" --set "Caption=<w=7>$1" --get Caption 2>"$work/render.err") ||
    fail "after $1, scrivet-render failed: $(cat "$work/render.err")"
  [[ $got == "Caption=<w=7>$1" ]] || fail "after $1, scrivet-render printed $got"
  [[ ! -s $work/render.err ]] || fail "after $1, scrivet-render said: $(cat "$work/render.err")"
  [[ $(grep -c '"library"' "$registry") == 1 ]] || fail "after $1 the registry is: $(cat "$registry")"
  grep -q "\"library\": \"$root/usr/lib/$triplet/scrivet/libscrivet.so\"" "$registry" ||
    fail "after $1 the registry names another library: $(cat "$registry")"
}

# The 1.1.0 package as cpack made it: one package "scrivet", the control in /usr/lib/scrivet,
# and its maintainer scripts, which register the control there.
old=$work/scrivet-1.1.0
mkdir -p "$old/DEBIAN" "$old/usr/bin" "$old/usr/lib/scrivet" "$old/usr/lib/$triplet"
cp -a "$work/new-tools/usr/bin/." "$old/usr/bin/"
cp -a "$work/new-lib/usr/lib/$triplet/." "$old/usr/lib/$triplet/"
cp "$work/new-lib/usr/lib/$triplet/scrivet/libscrivet.so" "$old/usr/lib/scrivet/"
cp "$source_dir/tests/packaging/scrivet-1.1.0/postinst" "$source_dir/tests/packaging/scrivet-1.1.0/prerm" \
  "$old/DEBIAN/"
cat >"$old/DEBIAN/control" <<CONTROL
Package: scrivet
Version: 1.1.0
Architecture: $arch
Maintainer: Scrivet developers <scrivet@localhost>
Description: embeddable control that paints captions written in a tiny mark-up
CONTROL
dpkg-deb --root-owner-group -b "$old" "$work/scrivet_1.1.0_$arch.deb" >/dev/null
dpkg_root -i "$work/scrivet_1.1.0_$arch.deb"
grep -q "$root/usr/lib/scrivet/libscrivet.so" "$registry" || fail "1.1.0 did not register its control"

# The upgrade: the transitional package brings in the split ones.
new=("$(deb scrivet all)" "$(deb libscrivet1)" "$(deb scrivet-tools)" "$(deb libscrivet-dev)"
  "$(deb scrivet-designer-plugin)" "$(deb python3-scrivet)")
everything=(scrivet python3-scrivet scrivet-designer-plugin libscrivet-dev scrivet-tools libscrivet1)
dpkg_root -i "${new[@]}"
renders "the upgrade from 1.1.0"
compiled=("$root"/usr/lib/python3/dist-packages/scrivet/__pycache__/*.pyc)
[[ -f ${compiled[0]} ]] || fail "python3-scrivet's postinst made no byte code"
# The installed Python package renders through the installed C API, found beside it in the
# root, not on the machine.
if [[ -x /usr/bin/python3 ]] && /usr/bin/python3 -c 'import cffi' 2>/dev/null; then
  PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$root/usr/lib/python3/dist-packages /usr/bin/python3 -c '
import sys, scrivet
png = scrivet.render("<w=7>Python")
sys.exit(0 if png[:8] == b"\x89PNG\r\n\x1a\n" else 1)' 2>"$work/python.err" ||
    fail "the installed Python package did not render: $(cat "$work/python.err")"
  [[ ! -s $work/python.err ]] || fail "the installed Python package said: $(cat "$work/python.err")"
fi
[[ ! -e $root/usr/lib/scrivet/libscrivet.so ]] || fail "the upgrade left the 1.1.0 control behind"

# A reinstall, and then removal of every package: the control is unregistered.
dpkg_root -i "${new[@]}"
renders "a reinstall"
dpkg_root -r "${everything[@]}"
[[ ! -e $root/usr/bin/scrivet-render ]] || fail "dpkg -r left scrivet-render"
[[ -f $registry ]] && grep -q '"library"' "$registry" && fail "dpkg -r left an entry: $(cat "$registry")"

# Purge: nothing registered, so the folder goes, and nothing of the packages is left but the
# folders the root had (and dpkg's own).
dpkg_root --purge "${everything[@]}"
[[ ! -e $root/etc/xdg/scrivet ]] || fail "dpkg --purge left $(ls -A "$root/etc/xdg/scrivet")"
left=$(cd "$root" && find . -path ./var -prune -o -print | sort | paste -sd' ')
[[ $left == ". ./etc ./etc/xdg" ]] || fail "dpkg --purge left $left"

# With another control registered, the purge leaves the registry and that entry alone.
dpkg_root -i "${new[@]}"
renders "installing again"
other=$root/usr/lib/other/libother.so
clsid=$(grep -o '"{[0-9A-F-]*}"' "$registry")
cat >"$registry" <<JSON
{"scrivet-registry": 1, "classes": {
  "Scrivet_Control_Demo.Scrivet": {"clsid": $clsid,
    "library": "$root/usr/lib/$triplet/scrivet/libscrivet.so", "threading": "Apartment"},
  "Other.Control": {"clsid": "{11111111-2222-3333-4444-555555555555}",
    "library": "$other", "threading": "Apartment"}}}
JSON
dpkg_root --purge "${everything[@]}"
[[ -f $registry ]] || fail "the purge removed a registry that still names another control"
grep -q Other.Control "$registry" || fail "the purge lost the other control's entry"
grep -q Scrivet_Control_Demo "$registry" && fail "the purge left the control's entry"

# The packages stay for a look; their build folder (some 100 MB) goes.
rm -rf "$out/scrivet-$version"
echo "packages made, lintian clean, installed, upgraded, reinstalled, removed and purged in $root"
