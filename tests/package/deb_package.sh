#!/usr/bin/env bash
# Builds the Debian package with cpack from a configured build folder and
# checks it: its files, its fields, that its dependencies name the package
# of every library its programs need, that apt can resolve them, and that it
# installs into a throwaway root where its programs, desktop entry and
# sample file work; with a Python, that the Python module it ships imports
# from the installed files and runs as the installed batch runner does.
# Usage: deb_package.sh <build folder> <version> [python]
set -euo pipefail

build=$(realpath "$1")
version=$2
python=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
shopt -s nullglob
debs=("$work"/out/vellomar_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages, not one vellomar_*.deb"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "vellomar_${version}_$arch.deb" ] || fail "the package is named $(basename "$deb")"
echo "package $(basename "$deb")"

# --- fields ------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vellomar ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
echo "Depends: $depends"
# The package names of the Depends field, one a line.
depends_names=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*//; s/ //g' | sort -u)
grep -qx fonts-liberation <<<"$depends_names" || fail "Depends lacks the overlay's font, fonts-liberation"

# Debian's own checker: no error, and none of the warnings a user meets.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian finds errors or warnings in the package"; }
echo "lintian: no error, no warning"

# --- files -------------------------------------------------------------------
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort >"$work/files"
for f in /usr/bin/vellomar /usr/bin/vellomar-batch /usr/share/applications/vellomar.desktop \
  /usr/share/icons/hicolor/scalable/apps/vellomar.svg /usr/share/doc/vellomar/README.md \
  /usr/share/doc/vellomar/sample.spn /usr/share/doc/vellomar/copyright /usr/share/doc/vellomar/changelog.gz \
  /usr/share/man/man1/vellomar.1.gz /usr/share/man/man1/vellomar-batch.1.gz; do
  grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
# Debian's Python finds modules of any of its versions in dist-packages.
module_pattern='^/usr/lib/python3/dist-packages/vellomar\.cpython-[0-9]*-[a-z0-9_]*-linux-gnu\.so$'
if [ -n "$python" ]; then
  grep -q "$module_pattern" "$work/files" || fail "the package lacks the Python module in /usr/lib/python3/dist-packages"
fi
stray=$(grep -v -e '^/usr/bin/vellomar' -e '^/usr/share/' -e "$module_pattern" "$work/files" || true)
[ -z "$stray" ] || fail "files outside /usr/bin, /usr/share and Python's dist-packages: $stray"

# --- a throwaway root ----------------------------------------------------------
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless --log=/dev/null -i "$deb" \
  >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package"; }
[ "$(dpkg-query --root="$root" -W -f='${Status}' vellomar)" = "install ok installed" ] ||
  fail "dpkg does not list vellomar as installed in the throwaway root"

# Every library a program names must come from a package that Depends names.
package_of() {
  local path=$1 candidate
  for candidate in "$path" "$(realpath "$path")" "${path#/usr}" "/usr$path"; do
    dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
  done
  return 1
}
modules=("$root"/usr/lib/python3/dist-packages/vellomar.*.so)
for binary in "$root/usr/bin/vellomar" "$root/usr/bin/vellomar-batch" "${modules[@]}"; do
  program=$(basename "$binary")
  [ -x "$binary" ] || [[ $binary == *.so ]] || fail "$program is not installed as a program"
  for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # The dynamic loader, which the module names, is listed by its path alone.
    path=$(ldd "$binary" | awk -v lib="$library" '$1 == lib { print $3 } $1 ~ ("/" lib "$") { print $1 }')
    [ -n "$path" ] || fail "$program needs $library, which is not found here"
    package=$(package_of "$path") || fail "no package holds $path"
    grep -qx "$package" <<<"$depends_names" || fail "$program needs $library of $package, which Depends lacks"
    echo "$program: $library from $package"
  done
done

# The installed programs run: the batch runner reads the sample file whole.
sample="$root/usr/share/doc/vellomar/sample.spn"
ones=$(tail -n +2 "$sample" | tr -s ' \r\n' '\n' | grep -cx 1)
result=$("$root/usr/bin/vellomar-batch" --input "$sample" --steps 0 | tail -n 1)
[ "$result" = "1,0,$ones,none" ] || fail "the installed vellomar-batch gives '$result' for the sample, not 1,0,$ones,none"

# The installed module is the one Python imports, and steps the sample as the installed runner does.
if [ -n "$python" ]; then
  dist="$root/usr/lib/python3/dist-packages"
  imported=$(cd "$work" && PYTHONPATH="$dist" "$python" -c 'import vellomar; print(vellomar.__file__)') ||
    fail "Python cannot import the installed module"
  [[ $imported == "$dist"/vellomar.* ]] || fail "Python imported $imported, not the installed module"
  "$root/usr/bin/vellomar-batch" --input "$sample" --seed 3 --steps 5000 --output "$work/runner.spn" >/dev/null
  (cd "$work" && PYTHONPATH="$dist" "$python" -c 'import sys, vellomar
simulation = vellomar.Simulation.from_file(sys.argv[1], seed=3)
simulation.step(5000)
simulation.save(sys.argv[2])' "$sample" "$work/module.spn") || fail "the installed module cannot step the sample"
  cmp -s "$work/runner.spn" "$work/module.spn" || fail "the installed module's lattice differs from the runner's"
  echo "Python imports the installed module, which steps the sample as the installed runner does"
fi

# The manual pages open with man and name their program and its options.
for program in vellomar vellomar-batch; do
  page=$(MANPATH="$root/usr/share/man" MANWIDTH=80 man "$program" 2>"$work/man.err") ||
    { cat "$work/man.err" >&2; fail "man $program fails after installing"; }
  grep -q "^NAME" <<<"$page" && grep -q "$program -" <<<"$page" || fail "man $program has no NAME line for it"
done
for option in --until-consensus --generator --max-steps --out; do
  grep -q -- "$option" <<<"$(MANPATH="$root/usr/share/man" man vellomar-batch 2>/dev/null)" ||
    fail "man vellomar-batch does not describe $option"
done

# The desktop entry is valid and names the installed program and icon.
desktop="$root/usr/share/applications/vellomar.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry starts '$exec_name', which is not installed"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon_name.svg" ] || fail "the desktop entry's icon '$icon_name' is not installed"

# apt resolves the dependencies, as `apt install ./vellomar_*.deb` would.
apt-get -s install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt cannot install the package"; }
grep -q '^Inst vellomar ' "$work/apt.log" || fail "apt would not install vellomar"
echo "The Debian package passed every check."
