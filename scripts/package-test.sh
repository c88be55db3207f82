#!/usr/bin/env bash
# Makes the Debian package from the build folder (build/, or $ZT_BUILD) and tries it as a user
# would: its contents, its desktop entry (desktop-file-validate), its AppStream metadata
# (appstreamcli), Debian's checker (lintian, which must find no error), installing it with apt, the
# installed zantrove-cli making and generating a list in a fresh home, and removing it cleanly.
# Installing needs root (or sudo). The package is removed again however the script ends.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZT_BUILD:-build}
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

if dpkg-query -W -f='${Status}' zantrove 2>/dev/null | grep -q "install ok installed"; then
  # Trying the package would replace and then remove the user's own installation.
  echo "package-test: skipped: zantrove is installed on this machine (apt remove zantrove to run this test)" >&2
  exit 0
fi

fail() { echo "package-test: $*" >&2; exit 1; }

work=$(mktemp -d)
installed=0
cleanup() {
  if ((installed)); then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y -qq zantrove >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

started=$(date +%s)
ZT_BUILD="$build" scripts/package.sh >"$work/package.log" 2>&1 || { cat "$work/package.log" >&2; fail "the package did not build"; }
deb=$(tail -n 1 "$work/package.log")
[[ -f $deb ]] || fail "no package: $deb"
echo "package-test: built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) in $(($(date +%s) - started)) s"

# Contents: the usual places, the installed files, and nothing of a user's data.
dpkg-deb -c "$deb" | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }' >"$work/contents"
for want in ./usr/bin/zantrove ./usr/bin/zantrove-cli \
  ./usr/share/zantrove/Db-d/Default.If ./usr/share/zantrove/Db-d/Pl3.Dbf ./usr/share/zantrove/Db-d/TaxRegions.db \
  "./usr/share/zantrove/Help Files/hlp0400.html" \
  ./usr/share/applications/zantrove.desktop ./usr/share/icons/hicolor/scalable/apps/zantrove.svg \
  ./usr/share/man/man1/zantrove-cli.1.gz ./usr/share/man/man1/zantrove.1.gz \
  ./usr/share/doc/zantrove/copyright ./usr/share/doc/zantrove/changelog.gz \
  ./usr/share/metainfo/org.example.zantrove.metainfo.xml; do
  grep -qxF "$want" "$work/contents" || fail "the package lacks $want"
done
if grep -iE 'Sequences\.|Price Lists|Backup Files|/tests?/|/\.zantrove' "$work/contents"; then
  fail "the package holds files that are not installed files (above)"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6widgets6 qt6-qpa-plugins; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
echo "package-test: Depends: $depends"

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/zantrove.desktop" || fail "desktop entry not valid"
for page in zantrove zantrove-cli; do
  gzip -t "$work/root/usr/share/man/man1/$page.1.gz" || fail "manual page of $page not readable"
done
appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/org.example.zantrove.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "the AppStream metadata is not valid"; }

# Debian's package checker: no error; its warnings and notes are shown.
rc=0
lintian --tag-display-limit 0 --display-info "$deb" >"$work/lintian.log" 2>&1 || rc=$?
sed 's/^/package-test: lintian: /' "$work/lintian.log"
((rc <= 1)) || fail "lintian did not run (exit status $rc)"
if grep -q '^E: ' "$work/lintian.log"; then fail "lintian found errors (above)"; fi

# Install, use and remove.
installed=1
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
[[ $(command -v zantrove-cli) == /usr/bin/zantrove-cli ]] || fail "zantrove-cli is not on the PATH"
if ldd /usr/bin/zantrove /usr/bin/zantrove-cli | grep -q "not found"; then fail "a library is missing"; fi

home="$work/home"
mkdir -p "$home"
(
  cd "$home"
  export HOME="$home"
  unset ZANTROVE_HOME
  [[ $(zantrove-cli new "Test Shop") == 'Price Lists\Default\' ]] || exit 1
  zantrove-cli generate "Test Shop" --locale en_AU >/dev/null
) || fail "the installed zantrove-cli could not make and generate a list"
ls "$home/Zantrove/Price Lists/Default/upload files/"*.html >/dev/null 2>&1 || fail "no shop pages were generated"
[[ -f "$home/Zantrove/Db-d/Sequences.Dbf" ]] || fail "no registry in ~/Zantrove"
if find /usr/share/zantrove -type f -newer "$deb" | grep -q .; then fail "the installed files were written"; fi

DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y -qq zantrove >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get remove failed"; }
installed=0
if dpkg-query -W -f='${Status}' zantrove 2>/dev/null | grep -q "install ok installed"; then fail "still installed"; fi
for gone in /usr/bin/zantrove /usr/bin/zantrove-cli /usr/share/zantrove /usr/share/applications/zantrove.desktop \
  /usr/share/icons/hicolor/scalable/apps/zantrove.svg; do
  [[ ! -e $gone ]] || fail "$gone is left after removal"
done
[[ -f "$home/Zantrove/Price Lists/Default/PriceLst.Dbf" ]] || fail "removal took the user's data"
echo "package-test: the package builds, installs, works and removes cleanly ($(($(date +%s) - started)) s)"
