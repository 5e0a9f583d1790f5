#!/usr/bin/env bash
# The installation as a user gets it: the build tree installed into a scratch DESTDIR with the
# prefix /usr, every installed program answers --version with the project's version, kirvadb
# checks the demo data set, every manual page renders, every KIRVA_* setting the code reads is in
# a manual page, an installed kirvatls started where there is no help file finds the installed
# one, and the Debian package lists the installed files (when the packaging tools are there).
# Usage: install_test.sh SOURCE_DIR BUILD_DIR VERSION
set -uo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
version=$3
program=/bin/true
source "$source_dir/scripts/tmux_harness.sh"

root="$work/root"
DESTDIR="$root" cmake --install "$build_dir" --prefix /usr >"$work/install.log" 2>&1 ||
  { fail "cmake --install failed"; cat "$work/install.log"; }
programs=(kirvatls kirvabak kirvadb kirvahc)
[[ -e "$build_dir/bin/kirvacnv" ]] && programs+=(kirvacnv)
for p in "${programs[@]}"; do
  [[ -x "$root/usr/bin/$p" ]] || { fail "$p is not installed"; continue; }
  out=$("$root/usr/bin/$p" --version 2>&1)
  [[ "$out" == "$p $version" ]] || fail "$p --version says [$out]"
  "$root/usr/bin/$p" --help >/dev/null 2>&1 || fail "$p --help fails"
  [[ -f "$root/usr/share/man/man1/$p.1.gz" ]] || fail "no manual page for $p"
done
for f in KIRVAHLP.HLP KIRVACLR.DAT; do
  [[ -f "$root/usr/share/kirva/$f" ]] || fail "$f is not in share/kirva"
done
"$root/usr/bin/kirvadb" check "$build_dir/demo" >"$work/check.log" 2>&1 || fail "kirvadb check of the demo data set"

# Every page renders without a warning.
for page in "$root"/usr/share/man/man1/*.1.gz; do
  err=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
  [[ -z "$err" ]] || fail "$(basename "$page") renders with: $err"
done
# Every setting the programs read is documented in a manual page.
code_files=$(find "$source_dir/common" "$source_dir/platform" "$source_dir/tools" "$source_dir/convert" \
               \( -name '*.cpp' -o -name '*.h' \) ! -name '*_test.cpp' ! -name '*_test_*' ! -name '*test_support*')
settings=$(grep -hoE '"KIRVA_[A-Z][A-Z0-9_]*"' $code_files | tr -d '"' | sort -u)
[[ -n "$settings" ]] || fail "no KIRVA_ setting found in the code"
for s in $settings; do
  grep -rqF --include='*.1.scd' -- "$s" "$source_dir/tools" "$source_dir/convert" ||
    fail "the setting $s is read by the code but in no manual page"
done

# An installed kirvatls in a directory without a help file finds the installed one.
mkdir -p "$work/empty"
program="$root/usr/bin/kirvatls"
cat > "$work/run-installed.sh" <<EOS
cd "$work/empty"
"$program" d=h t=1701
sleep 600
EOS
tmux -L "$socket" -f /dev/null new-session -d -s t -x 80 -y 25 \
  "env TERM=xterm-256color LANG=C.UTF-8 bash --norc --noprofile $work/run-installed.sh"
wait_for "General help"
keys Escape

# The Debian package holds the installed files.
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$build_dir" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { fail "cpack failed"; cat "$work/cpack.log"; }
  deb=$(ls "$work"/package/*.deb 2>/dev/null | head -1)
  if [[ -n "$deb" ]]; then
    listing=$(dpkg-deb -c "$deb")
    for p in "${programs[@]}"; do
      grep -q "\./usr/bin/$p\$" <<<"$listing" || fail "the package lacks usr/bin/$p"
      grep -q "\./usr/share/man/man1/$p.1.gz" <<<"$listing" || fail "the package lacks the page of $p"
    done
    grep -q "\./usr/share/kirva/KIRVAHLP.HLP" <<<"$listing" || fail "the package lacks the help file"
    [[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "package version [$(dpkg-deb -f "$deb" Version)]"
    [[ -n "$(dpkg-deb -f "$deb" Depends)" ]] || fail "the package names no dependencies"
    grep -q "\./usr/share/doc/kirvandelstrome/copyright" <<<"$listing" || fail "the package lacks its copyright file"
    if command -v lintian >/dev/null; then
      lintian "$deb" 2>&1 | grep '^E:' && fail "lintian reports errors"
    fi
  else
    fail "cpack made no .deb"
  fi
else
  echo "skipping the package check: cpack, dpkg-deb or dpkg-shlibdeps is missing"
fi
finish "installation checks"
