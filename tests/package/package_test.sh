#!/usr/bin/env bash
# The Debian package as a user meets it.
#   package_test.sh BUILD_DIR DEMODB_TOOL
# Builds the package from the build folder, unpacks it into a temporary root,
# checks its layout, desktop entry, manual pages and completion, runs the
# unpacked program as an unprivileged user on a demo database, runs lintian
# and, as root, installs the package with apt, uses it and removes it again
# (VELMORA_PACKAGE_INSTALL=0 leaves that out).
set -euo pipefail
build=$(cd "$1" && pwd)
demodb=$2

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() { # description, command...
  local what=$1
  shift
  "$@" || fail "$what"
}

work=$(mktemp -d /tmp/velmora-package.XXXXXX)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
# The unprivileged user must reach what lies below.
chmod 755 "$work"

# --- Build -------------------------------------------------------------------
version=$("$build/velmora-da" --version | awk '{print $NF}')
echo "== cpack (version $version)"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
shopt -s nullglob
debs=("$work"/out/velmora-da_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one package, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}
check "package named after --version: $(basename "$deb")" \
  test "$(basename "$deb")" = "velmora-da_${version}_amd64.deb"
check "control Version is --version" test "$(dpkg-deb -f "$deb" Version)" = "$version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# From the executable's libraries (shlibdeps) and from what it loads itself.
for needed in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libfbclient2 fonts-wine; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles >"$work/conffiles"
check "DIZ.ini is a conffile" grep -qx /etc/velmora-da/DIZ.ini "$work/conffiles"
check "dbengine.ini is a conffile" grep -qx /etc/velmora-da/dbengine.ini "$work/conffiles"

# --- Layout ------------------------------------------------------------------
root=$work/root
dpkg-deb -x "$deb" "$root"
echo "== layout"
link_to() { # link, expected target
  [ -L "$1" ] && [ "$(readlink "$1")" = "$2" ]
}
check "the program" test -x "$root/usr/lib/velmora-da/velmora-da" -a ! -L "$root/usr/lib/velmora-da/velmora-da"
check "velmora-da on the PATH" link_to "$root/usr/bin/velmora-da" ../lib/velmora-da/velmora-da
check "DIZ.ini beside the program" link_to "$root/usr/lib/velmora-da/DIZ.ini" /etc/velmora-da/DIZ.ini
check "dbengine.ini beside the program" link_to "$root/usr/lib/velmora-da/dbengine.ini" \
  /etc/velmora-da/dbengine.ini
for file in etc/velmora-da/DIZ.ini etc/velmora-da/dbengine.ini \
  usr/share/applications/velmora-da.desktop \
  usr/share/icons/hicolor/scalable/apps/velmora-da.svg \
  usr/share/man/man1/velmora-da.1.gz usr/share/man/cs/man1/velmora-da.1.gz \
  usr/share/bash-completion/completions/velmora-da \
  usr/share/doc/velmora-da/copyright usr/share/doc/velmora-da/changelog.gz; do
  check "$file" test -f "$root/$file" -a ! -L "$root/$file"
done
check "the example DIZ.ini changes nothing: every key commented out" \
  bash -c "! grep -Eq '^[[:space:]]*[A-Za-z]+[[:space:]]*=' '$root/etc/velmora-da/DIZ.ini'"
check "program stripped" bash -c "! readelf -S '$root/usr/lib/velmora-da/velmora-da' | grep -q '\.symtab'"

echo "== make install"
# The same layout as the package under the prefix /usr; under another prefix
# the configuration goes to PREFIX/etc and the links follow it.
listing() { (cd "$1" && find . -mindepth 1 | sort | while read -r f; do
  if [ -L "$f" ]; then echo "$f -> $(readlink "$f")"; else echo "$f"; fi; done); }
DESTDIR="$work/staged-usr" cmake --install "$build" --prefix /usr >/dev/null
check "make install under /usr lays out what the package holds" \
  diff <(listing "$root") <(listing "$work/staged-usr")
DESTDIR="$work/staged-local" cmake --install "$build" --prefix /usr/local >/dev/null
check "make install under /usr/local" \
  diff <(listing "$root" | sed -e 's|^\./usr/|./usr/local/|' -e 's|^\./etc|./usr/local/etc|' \
    -e 's| -> /etc/| -> /usr/local/etc/|' | grep -v -e '^\./usr$' | sort) \
  <(listing "$work/staged-local" | grep -v -e '^\./usr$' -e '^\./usr/local$' | sort)

echo "== desktop entry"
check "desktop-file-validate" desktop-file-validate "$root/usr/share/applications/velmora-da.desktop"
check "desktop entry starts velmora-da" \
  grep -qx 'Exec=velmora-da' "$root/usr/share/applications/velmora-da.desktop"

# --- Manual pages, --help and completion tell the same options ---------------
echo "== manual pages"
help=$("$root/usr/lib/velmora-da/velmora-da" --help)
mapfile -t options < <(grep -oE '^ +(-[a-zA-Z], )?--[a-z-]+' <<<"$help" | grep -oE -- '--[a-z-]+')
[ ${#options[@]} -ge 2 ] || fail "no options read from --help"
for lang in en cs; do
  if [ $lang = en ]; then page=$root/usr/share/man/man1/velmora-da.1.gz; else
    page=$root/usr/share/man/cs/man1/velmora-da.1.gz; fi
  # man's own warnings about the page's roff, as lintian asks for them.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >"$work/page.$lang")
  [ -z "$warnings" ] || fail "man warns about the $lang page: $warnings"
  for option in "${options[@]}"; do
    grep -q -- "$option" "$work/page.$lang" || fail "$lang manual page lacks $option"
  done
done
check "the Czech page is Czech" grep -q 'NÁVRATOVÝ KÓD' "$work/page.cs"
check "the English page is English" grep -q 'EXIT STATUS' "$work/page.en"

echo "== completion"
complete_words() { # words of the command line; the last one is being completed
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _velmora_da
           printf "%s\n" "${COMPREPLY[@]}"' _ "$root/usr/share/bash-completion/completions/velmora-da" "$@"
}
all=$(complete_words velmora-da --)
for option in "${options[@]}"; do
  grep -qE -- "^$option=?\$" <<<"$all" || fail "completion lacks $option"
done
check "--ser completes to both options" \
  test "$(complete_words velmora-da auto --ser | sort | tr '\n' ' ')" = "--service-mode --service= "
mkdir -p "$work/with blank"
check "--backup= completes folders, blanks and all" \
  test "$(complete_words velmora-da auto --backup = "$work/with")" = "$work/with blank"
check "--price takes no completion" test -z "$(complete_words velmora-da auto --price "")"

# --- The unpacked program, run by an unprivileged user -----------------------
# The links beside the program name /etc; here the package's /etc is $root/etc.
for name in DIZ.ini dbengine.ini; do
  ln -sfn "$root/etc/velmora-da/$name" "$root/usr/lib/velmora-da/$name"
done
mkdir -p "$work/data" "$work/home"
"$demodb" "$work/data/kvt.fdb" >/dev/null
printf '[KVT]\nDRIVER=FIREBIRD\nSERVER NAME=%s\nUSER NAME=SYSDBA\nLANGDRIVER=WIN1250\nSQL DIALECT=1\n' \
  "$work/data/kvt.fdb" >"$root/etc/velmora-da/dbengine.ini"

run_as_operator() { # groups (setpriv's --groups, or "" for none), arguments...
  local groups=$1
  shift
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    as=(setpriv --reuid=nobody --regid=nogroup)
    if [ -n "$groups" ]; then as+=(--groups="$groups"); else as+=(--clear-groups); fi
  fi
  env -i PATH="$root/usr/bin:/usr/bin:/bin" HOME="$work/home" LC_ALL=C.UTF-8 \
    XDG_RUNTIME_DIR="$work/home" "${as[@]}" velmora-da "$@"
}

log=$work/home/.local/state/velmora-da/KVTMG2022.log
if [ "$(id -u)" -eq 0 ]; then
  echo "== unprivileged run"
  chown -R nobody:nogroup "$work/data" "$work/home"
  firebird_gid=$(getent group firebird | cut -d: -f3)
  status=0
  run_as_operator "$firebird_gid" auto >"$work/run.out" 2>"$work/run.err" || status=$?
  check "the run ends 0 (got $status): $(tail -3 "$work/run.err")" test $status -eq 0
  check "its log is in the user's state folder" grep -q 'KONEC          | ' "$log"
  check "no log beside the program" test ! -e "$root/usr/lib/velmora-da/KVTMG2022.log"
  check "standard error names the log" grep -qF "protokol běhu se zapisuje do $log" "$work/run.err"
  check "the summary names the log" grep -qF "log: $log" "$work/run.out"
  check "the log belongs to the user" test "$(stat -c %U "$log")" = nobody

  echo "== unprivileged run without the lock folder"
  status=0
  run_as_operator "" auto >"$work/lock.out" 2>"$work/lock.err" || status=$?
  check "a run without the lock folder fails" test $status -ne 0
  check "the lock folder is explained in Czech" grep -qF 'sudo adduser nobody firebird' "$work/lock.err"
  check "the engine's bare words are not shown" \
    bash -c "! grep -q 'operating system directive' '$work/lock.err'"
else
  echo "== run as $(id -un) (not root: no other user to become)"
  status=0
  run_as_operator "" auto >"$work/run.out" 2>"$work/run.err" || status=$?
  if [ -w /tmp/firebird ] || [ ! -e /tmp/firebird ]; then
    check "the run ends 0 (got $status)" test $status -eq 0
    check "its log is in the user's state folder" grep -q 'KONEC          | ' "$log"
  else
    check "the lock folder is explained in Czech" grep -q 'skupiny firebird' "$work/run.err"
  fi
fi

# --- lintian -----------------------------------------------------------------
echo "== lintian"
lintian_status=0
lintian --fail-on error --tag-display-limit 0 --info "$deb" >"$work/lintian.txt" 2>&1 || lintian_status=$?
cat "$work/lintian.txt"
check "lintian reports no errors" test $lintian_status -eq 0

# --- Installed with apt ------------------------------------------------------
if [ "$(id -u)" -eq 0 ] && [ "${VELMORA_PACKAGE_INSTALL:-1}" != 0 ] && command -v apt-get >/dev/null; then
  if dpkg-query -W -f='${Status}' velmora-da 2>/dev/null | grep -q 'install ok installed'; then
    echo "== apt: velmora-da is installed already; left as it is"
  else
    echo "== apt install"
    apt=(apt-get -o DPkg::Lock::Timeout=300 -y -q)
    (cd "$work/out" && DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "./$(basename "$deb")") \
      >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
    check "velmora-da --version on the PATH" \
      test "$(env -i PATH=/usr/bin:/bin velmora-da --version)" = "$("$build/velmora-da" --version)"
    check "man finds the manual page" test "$(man -w velmora-da)" = /usr/share/man/man1/velmora-da.1.gz
    check "man finds the Czech manual page" \
      test "$(LANGUAGE= LC_ALL= LANG=cs_CZ.UTF-8 man -w velmora-da)" = /usr/share/man/cs/man1/velmora-da.1.gz
    check "the installed links reach the configuration" cmp -s /usr/lib/velmora-da/DIZ.ini \
      "$(dirname "$0")/../../packaging/DIZ.ini"
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" purge velmora-da >>"$work/apt.log" 2>&1 ||
      { cat "$work/apt.log"; fail "apt-get purge"; }
    check "removed again" test ! -e /usr/bin/velmora-da -a ! -e /etc/velmora-da/DIZ.ini
  fi
fi

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package test passed: $(basename "$deb")"
