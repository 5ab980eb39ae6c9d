#!/usr/bin/env bash
# The Debian package as a new machine gets it: installed with apt into a pristine Debian 12
# root (debootstrap's minbase, nothing else), which must bring in every dependency; its
# AppStream metainfo and menu entry pass appstreamcli and desktop-file-validate. Then used
# there by a user, in the X server of this test: `wellnote` started by name from an
# unrelated folder, the introduction opened from the cover's menu and shown exactly as
# `ombrel shot` draws it from the installed data, Escape twice to quit, log.txt in the
# user's working folder. A second user and a read-only home get a clear refusal from the
# launcher. `wellnote --version` names the package's version. The author tools' package
# installed beside it: a user makes a new issue with the installed `ombrel`, builds it and
# publishes it; the site holds the web engine, the page titled with the issue's title, the
# data package and the hosts' header files with the isolation headers, and the Linux
# folder's launcher, unpacked from its archive elsewhere, starts its program. Removing the
# packages leaves nothing of them under /usr.
# Usage: install_test.sh DEB_DIR OMBREL PROGRAM DATA LAUNCHER DESKTOP METAINFO TOOL
# Needs root (debootstrap, chroot, mounts) and the Debian mirror of this machine's apt;
# skipped (77) without root. The pristine root is made once (scripts/pristine-root.sh);
# each run works on a copy of it.
set -euo pipefail
[ $# = 8 ] || { echo "usage: install_test.sh DEB_DIR OMBREL PROGRAM DATA LAUNCHER DESKTOP METAINFO TOOL" >&2; exit 2; }
deb_dir=$1 ombrel=$2 program=$3 data=$4 launcher=$5 desktop=$6 metainfo=$7 tool=$8
PATH=$PATH:/usr/sbin:/sbin
if [ "$(id -u)" != 0 ]; then
  echo "package test: skipped, it needs root for debootstrap, chroot and its mounts"
  exit 77
fi
# The mounts below are this test's alone where a mount namespace of its own can be had
# (inside a chroot the root's propagation cannot be changed); they end with it either way.
if [ -z "${OMBREL_PACKAGE_TEST_UNSHARED:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
  OMBREL_PACKAGE_TEST_UNSHARED=1 exec unshare --mount --propagation private "$0" "$@"
fi

single_deb() {
  local debs=("$deb_dir/$1"_*.deb)
  [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || { echo "package test: no single $1_*.deb in $deb_dir" >&2; exit 1; }
  echo "${debs[0]}"
}
deb=$(single_deb wellnote)
tools_deb=$(single_deb ombrel)
work=$(mktemp -d /var/tmp/ombrel-package-test.XXXXXX)
root=$work/root
xvfb_pid=""
show_pid=""
mounts=()

finish() {
  local status=$?
  if [ -n "$show_pid" ]; then kill "$show_pid" 2>/dev/null || true; wait "$show_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}" || true; done
  # Nothing may be mounted under the root when it goes, or the host's files would go too.
  if findmnt -rno TARGET | grep -q "^$root"; then
    echo "package test: mounts left under $root; it stays" >&2
  elif [ "$status" = 0 ]; then
    rm -rf --one-file-system "$work"
  else
    rm -rf --one-file-system "$root"
    echo "package test: what it saw is in $work" >&2
  fi
}
trap finish EXIT
trap 'echo "package test: line $LINENO failed: $BASH_COMMAND" >&2' ERR

fail() {
  echo "package test: $1" >&2
  exit 1
}

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

# As a user of the root, with none of root's groups: a login's environment, the test's
# display, no sound card.
as_user() {
  local user=$1 home=$2 uid gid
  shift 2
  uid=$(in_root id -u "$user")
  gid=$(in_root id -g "$user")
  chroot --userspec="$uid:$gid" --groups="$gid" "$root" /usr/bin/env -i HOME="$home" USER="$user" DISPLAY="$DISPLAY" \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/games SDL_AUDIODRIVER=dummy "$@"
}

"$(dirname "$0")/../../scripts/pristine-root.sh" "$root" "$work/debootstrap.log" || fail "no pristine root"
mount -t proc proc "$root/proc"
mounts+=("$root/proc")
cp "$deb" "$root/tmp/"

echo "package test: installing $(basename "$deb") and its dependencies with apt"
{ in_root apt-get update && in_root apt-get install -y --no-install-recommends "/tmp/$(basename "$deb")"; } \
  >"$work/apt.log" 2>&1 || { tail -n 20 "$work/apt.log" >&2; fail "apt could not install the package; see $work/apt.log"; }
for file in "$launcher" "$program"; do [ -x "$root$file" ] || fail "$file is not installed"; done
[ -f "$root$data/cover.jpg" ] || fail "the data is not installed in $data"

# What software centres and menus read of it, as installed: the metainfo without errors or
# warnings and naming the installed menu entry, which is valid too.
appstreamcli validate --no-net "$root$metainfo" >"$work/appstream.txt" 2>&1 ||
  { cat "$work/appstream.txt" >&2; fail "appstreamcli finds $metainfo invalid"; }
grep -qF "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$root$metainfo" ||
  fail "$metainfo does not launch $(basename "$desktop")"
desktop-file-validate "$root$desktop" >"$work/desktop.txt" 2>&1 ||
  { cat "$work/desktop.txt" >&2; fail "desktop-file-validate finds $desktop invalid"; }

in_root useradd --create-home player
in_root useradd --create-home visitor
in_root useradd --create-home guest
mkdir -p "$root/home/player/.config/wellnote" "$root/srv/elsewhere"
printf 'width 640\nheight 300\n@\n' >"$root/home/player/.config/wellnote/prop_config"
in_root chown -R player:player /home/player/.config

# The X server, reached from the root through its abstract socket.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# The introduction: the first row of the cover's menu, and the screen ombrel shot draws for
# its page from the installed data.
read -r menu_top menu_height intro_page < <("$ombrel" menu)
"$ombrel" shot --data "$root$data" --page "$intro_page" "$work/expected.ppm" || fail "ombrel shot failed"

as_user player /home/player bash -c 'cd /srv/elsewhere && exec wellnote' >"$work/wellnote.out" 2>&1 &
show_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Wellnote #1 \(2006\)$' | head -n 1) || true
[ -n "$window" ] || { cat "$work/wellnote.out" >&2; fail "no window within 20 s"; }

# Screenshots until one equals the expected screen, for at most `tries` tenths of a second.
shows() {
  local expected=$1 tries=$2 differing
  for _ in $(seq "$tries"); do
    if import -depth 8 -window "$window" "$work/seen.ppm" 2>/dev/null; then
      differing=$(compare -metric AE "$work/seen.ppm" "$expected" null: 2>&1 || true)
      [ "$differing" = 0 ] && return 0
    fi
    sleep 0.1
  done
  return 1
}
# The cover's water moves once the main loop runs; the loading band before it stands still.
animates() {
  local differing
  for _ in $(seq 50); do
    import -depth 8 -window "$window" "$work/before.ppm" 2>/dev/null || true
    sleep 0.2
    import -depth 8 -window "$window" "$work/seen.ppm" 2>/dev/null || true
    differing=$(compare -metric AE "$work/seen.ppm" "$work/before.ppm" null: 2>&1 || true)
    [[ $differing =~ ^[1-9][0-9]*$ ]] && return 0
  done
  return 1
}
animates || fail "the cover never moved; the last screenshot is $work/seen.ppm"
# A click and a key held for a moment, as a hand does: a press and a release in one pump
# would reach the program as the release alone.
xdotool mousemove --window "$window" 320 $((menu_top + menu_height / 2)) mousedown 1 sleep 0.1 mouseup 1
shows "$work/expected.ppm" 100 || fail "the introduction never showed as ombrel shot draws it; the last screenshot is $work/seen.ppm"
escape() { xdotool keydown --window "$window" Escape sleep 0.2 keyup --window "$window" Escape; }
escape
for _ in $(seq 50); do shows "$work/expected.ppm" 1 || break; done
shows "$work/expected.ppm" 1 && fail "Escape did not leave the introduction"
# Escape on the cover quits on the press: the window may be gone before the release.
escape 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$show_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$show_pid" 2>/dev/null && fail "wellnote still runs 10 s after Escape on the cover"
status=0
wait "$show_pid" || status=$?
show_pid=""
[ "$status" = 0 ] || { cat "$work/wellnote.out" >&2; fail "wellnote ended with status $status"; }

folder=$root/home/player/.local/state/wellnote
[ -f "$folder/log.txt" ] || fail "no log.txt in the working folder ~/.local/state/wellnote"
cp "$folder/log.txt" "$work/log.txt"
grep -q '^[0-9]*: BYE !$' "$folder/log.txt" || fail "log.txt does not end the run; it is in $work/log.txt"
[ "$(readlink "$folder/data")" = "$data" ] || fail "the working folder's data is no link to $data"
[ "$(readlink "$folder/prop_config")" = /home/player/.config/wellnote/prop_config ] ||
  fail "the working folder's prop_config is no link to ~/.config/wellnote/prop_config"

# Refusals: the launcher names the folder it could not make or write, and fails.
refuses() {
  local user=$1 home=$2 expected=$3 status=0
  as_user "$user" "$home" bash -c 'cd /srv/elsewhere && exec timeout 20 wellnote' >"$work/$user.out" 2>&1 || status=$?
  [ "$status" = 1 ] || fail "$user: the launcher ended with status $status, not 1: $(cat "$work/$user.out")"
  grep -qF "$expected" "$work/$user.out" || fail "$user: the launcher said '$(cat "$work/$user.out")', not '$expected'"
}
# A second user with the first one's HOME, as su without a login leaves it; then a home
# on a read-only file system.
refuses visitor /home/player "cannot write in the working folder /home/player/.local/state/wellnote, where log.txt goes: it belongs to player"
mount --bind "$root/home/guest" "$root/home/guest"
mounts+=("$root/home/guest")
mount -o remount,bind,ro "$root/home/guest"
refuses guest /home/guest "cannot create the working folder /home/guest/.local/state/wellnote: Read-only file system"

# One line naming the package's version, which is the engine's too, and the day of the
# build as the compiler writes it (Dec 25 2026, Jan  5 2027).
version=$(in_root dpkg-query -W -f='${Version}' wellnote)
status=0
as_user player /home/player wellnote --version >"$work/version.out" 2>&1 || status=$?
[ "$status" = 0 ] || fail "wellnote --version ended with status $status: $(cat "$work/version.out")"
prefix="wellnote $version (Ombrel Engine $version, built "
line=$(cat "$work/version.out")
[[ $line == "$prefix"* && ${line#"$prefix"} =~ ^[A-Z][a-z]{2}\ [\ 1-3][0-9]\ [0-9]{4}\)$ ]] ||
  fail "wellnote --version said '$line', not one line '${prefix}MMM DD YYYY)'"

echo "package test: installing $(basename "$tools_deb") and its dependencies with apt"
cp "$tools_deb" "$root/tmp/"
in_root apt-get install -y --no-install-recommends "/tmp/$(basename "$tools_deb")" >>"$work/apt.log" 2>&1 ||
  { tail -n 20 "$work/apt.log" >&2; fail "apt could not install the author tools; see $work/apt.log"; }
[ -x "$root$tool" ] || fail "$tool is not installed"
as_user player /home/player bash -c 'cd && ombrel new starter && ombrel build starter data && ombrel publish starter out' \
  >"$work/ombrel.out" 2>&1 || { cat "$work/ombrel.out" >&2; fail "ombrel new, build or publish failed"; }
site=$root/home/player/out/site
for file in index.html page.js wellnote.js wellnote.wasm wellnote.worker.js data.js data.data README.txt \
            _headers .htaccess vercel.json firebase.json text.html; do
  [ -s "$site/$file" ] || fail "the published site has no $file"
done
for file in _headers .htaccess vercel.json firebase.json; do
  for header in "Cross-Origin-Opener-Policy.*same-origin" "Cross-Origin-Embedder-Policy.*require-corp"; do
    grep -q "$header" "$site/$file" || fail "the site's $file does not ask for $header"
  done
done
grep -qF "<title>$(sed -n 's/^title "\(.*\)"$/\1/p' "$root/home/player/starter/issue.txt")</title>" "$site/index.html" ||
  fail "the published page does not carry the issue's title: $(grep '<title>' "$site/index.html")"
archives=("$root"/home/player/out/*-linux.tar.gz)
[ ${#archives[@]} = 1 ] && [ -f "${archives[0]}" ] || fail "the publish made no single NAME-linux.tar.gz"
name=$(basename "${archives[0]}" -linux.tar.gz)
status=0
as_user player /home/player bash -c "cd && mkdir -p reader && tar -xzf out/$name-linux.tar.gz -C reader &&
  exec reader/$name/$name --version" >"$work/reader.out" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the Linux folder's launcher ended with status $status: $(cat "$work/reader.out")"
[[ $(cat "$work/reader.out") == "wellnote $version (Ombrel Engine $version, built "* ]] ||
  fail "the Linux folder's launcher said '$(cat "$work/reader.out")'"

# Removed, the packages leave none of their files and no folder of their names under /usr.
in_root dpkg-query -L wellnote ombrel >"$work/files.txt"
in_root dpkg --purge wellnote ombrel >>"$work/apt.log" 2>&1 || fail "dpkg could not remove the packages; see $work/apt.log"
while read -r file; do
  if [ -e "$root$file" ] && [ ! -d "$root$file" ]; then fail "$file is left after removal"; fi
done < <(grep '^/usr/' "$work/files.txt")
left=$(find "$root/usr" -name '*wellnote*' -o -name '*ombrel*')
[ -z "$left" ] || fail "left after removal: $left"
echo "package test: installed, shown, quit, refused, published and removed as expected"
