#!/usr/bin/env bash
# The installer under Wine, in a fresh Wine prefix, a private Xvfb and a private
# PulseAudio null sink: wellnote-setup.exe /S, then
#   install    the entry of Add/Remove Programs (name, version, a folder under Program
#              Files, the uninstall commands, the size); that folder holding exactly the
#              build's program, launcher, read-me (with Windows line ends) and data and
#              the uninstaller; the Start menu shortcut
#   flags      the launcher passes its flags on and the program's standard output back:
#              --version prints the version line, and --help lists the flags the read-me
#              lists
#   run        the program started through the Start menu shortcut as a click starts it:
#              its window, 640 x 300; its log.txt and run.lock in the user's
#              %LOCALAPPDATA%\Wellnote and nothing new in the install folder; the page
#              opened from the cover's menu equal to `ombrel shot` (the installed data,
#              reached through --data); Escape twice quits with "BYE !"
#   uninstall  the uninstaller as Add/Remove Programs starts it (QuietUninstallString):
#              no install folder, shortcut or entry left; the user's folder stays
# usage: installer.sh WINDOWS_BUILD DATA_DIR OMBREL_TOOL VERSION
# A failing check is reported and the run goes on, so no -e here.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
win_build=$(cd "${1:?usage: installer.sh WINDOWS_BUILD DATA_DIR OMBREL_TOOL VERSION}" && pwd)
data=$(cd "${2:?}" && pwd)
ombrel=${3:?}
version=${4:?}
setup=$win_build/wellnote-setup.exe
probe=$win_build/window_probe.exe
readme="$win_build/Read me.txt"
for f in "$setup" "$probe" "$readme" "$win_build/app/wellnote.exe" "$win_build/launcher.exe" "$ombrel"; do
  [ -e "$f" ] || { echo "installer: missing $f" >&2; exit 2; }
done

# shellcheck source=wine_window.sh
source "$here/wine_window.sh"
wine_test_start installer

# The installer is a 32-bit program: on 64-bit Windows its entry lies in the registry's
# 32-bit view, and the tests look there.
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Wellnote'
INSTALLED=("Read me.txt" data launcher.exe uninstall.exe wellnote.exe)

entry_exists() { wine reg query "$UNINSTALL_KEY" /reg:32 >/dev/null 2>&1; }
# The value named $1 of the entry, as reg prints it (a number as 0x...).
entry_value() {
  wine reg query "$UNINSTALL_KEY" /v "$1" /reg:32 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
# A folder of the environment's variable $1, as Windows names it.
windows_folder() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }

# Passes when the entry's value $1 is $2.
entry_is() {
  local value
  value=$(entry_value "$1")
  if [ "$value" = "$2" ]; then pass "entry: $1 is $2"; else fail "entry: $1 is '$value', not '$2'"; fi
}

location=
install_dir=
shortcut=
work=

case_install() {
  case_name=install
  if wine "$setup" /S >"$scratch/setup.out" 2>&1; then
    pass "wellnote-setup.exe /S ends with status 0"
  else
    fail "wellnote-setup.exe /S ends with status $?: $(tr '\n' '|' <"$scratch/setup.out")"
    return 1
  fi
  entry_exists || { fail "no entry $UNINSTALL_KEY in Add/Remove Programs"; return 1; }
  location=$(entry_value InstallLocation)
  if [[ $location =~ ^'C:\Program Files'( \(x86\))?'\Wellnote'$ ]]; then
    pass "installed under Program Files: $location"
  else
    fail "InstallLocation is '$location', not Wellnote under Program Files"
    return 1
  fi
  entry_is DisplayName "Wellnote #1"
  entry_is DisplayVersion "$version"
  entry_is DisplayIcon "$location\\wellnote.exe,0"
  entry_is UninstallString "\"$location\\uninstall.exe\""
  entry_is QuietUninstallString "\"$location\\uninstall.exe\" /S"
  entry_is NoModify 0x1
  entry_is NoRepair 0x1

  install_dir=$(unix_path "$location")
  local listed
  listed=$(cd "$install_dir" && printf '%s\n' * | tr '\n' '|')
  if [ "$listed" = "$(printf '%s|' "${INSTALLED[@]}")" ]; then
    pass "the install folder holds ${INSTALLED[*]}"
  else
    fail "the install folder holds $listed"
  fi
  local kib size
  size=$(entry_value EstimatedSize)
  kib=$(du -sk --apparent-size "$install_dir" | cut -f1)
  if [[ $size =~ ^0x[0-9a-f]+$ ]] && [ $((size)) -le "$kib" ] && [ $((size * 11 / 10)) -ge "$kib" ]; then
    pass "entry: EstimatedSize $((size)) KiB, the folder's $kib KiB"
  else
    fail "entry: EstimatedSize is '$size', the folder takes $kib KiB"
  fi
  local file
  for file in app/wellnote.exe launcher.exe "Read me.txt"; do
    cmp -s "$win_build/$file" "$install_dir/${file#app/}" || fail "the installed ${file#app/} differs from the build's"
  done
  if diff -r "$data" "$install_dir/data" >"$scratch/data.diff"; then
    pass "the installed data/ equals the build's"
  else
    fail "the installed data/ differs from the build's: $(head -n 3 "$scratch/data.diff" | tr '\n' '|')"
  fi
  if [ -s "$readme" ] && ! grep -q $'[^\r]$' "$readme" && grep -q "version $version" "$readme"; then
    pass "Read me.txt names version $version and ends every line with CR LF"
  else
    fail "Read me.txt is empty, lacks 'version $version' or has a line without CR LF"
  fi

  shortcut="$(windows_folder ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs\\Wellnote #1.lnk"
  if [ -f "$(unix_path "$shortcut")" ]; then pass "the Start menu has $shortcut"; else fail "no Start menu shortcut $shortcut"; fi
  work=$(unix_path "$(windows_folder LOCALAPPDATA)\\Wellnote")
}

case_flags() {
  case_name=flags
  local launcher=$install_dir/launcher.exe status=0
  timeout 60 wine "$launcher" --version >"$scratch/version.out" 2>&1 || status=$?
  local line
  line=$(tr -d '\r' <"$scratch/version.out")
  if [ "$status" = 0 ] && [[ $line =~ ^wellnote\ $version\ \(Ombrel\ Engine\ $version,\ built\ [A-Z][a-z]{2}\ [\ 0-9][0-9]\ [0-9]{4}\)$ ]]; then
    pass "launcher.exe --version prints '$line' and ends with status 0"
  else
    fail "launcher.exe --version ends with status $status and prints '$(echo "$line" | tr '\n' '|')'"
  fi

  local help readme_flags help_flags
  help=$(wine "$launcher" --help 2>&1 | tr -d '\r') || fail "launcher.exe --help ends with status $?"
  help_flags=$(grep -o -- '--[a-z]\+' <<<"$help" | sort -u | tr '\n' ' ')
  readme_flags=$(tr -d '\r' <"$readme" | sed -n 's/^  \(--[a-z]\+\).*/\1/p' | sort -u | tr '\n' ' ')
  if [ -n "$help_flags" ] && [ "$help_flags" = "$readme_flags" ]; then
    pass "--help and Read me.txt list the same flags: $help_flags"
  else
    fail "--help lists '$help_flags', Read me.txt '$readme_flags'"
  fi
}

case_run() {
  case_name=run
  rm -f "$work/log.txt"
  (cd "$scratch" && exec wine start /wait "$shortcut") >"$scratch/run.out" 2>&1 &
  program_pid=$!
  await_window || return
  pass "the Start menu shortcut shows the window '$probe_title'"
  client_is 640 300
  if wait_for 20 log_has "$work" "MAIN: screenX = 640" && [ -f "$work/run.lock" ]; then
    pass "log.txt and run.lock are in %LOCALAPPDATA%\\Wellnote"
  else
    fail "no log.txt with 'MAIN: screenX = 640' or no run.lock in $work"
  fi
  local listed
  listed=$(cd "$install_dir" && printf '%s\n' * | tr '\n' '|')
  [ "$listed" = "$(printf '%s|' "${INSTALLED[@]}")" ] || fail "the running program wrote into the install folder: $listed"

  open_wrap_page "$work" menu
  quit_with_two_escapes "$work"
}

case_uninstall() {
  case_name=uninstall
  local command
  command=$(entry_value QuietUninstallString)
  [[ $command =~ ^\"([^\"]+)\"\ (.*)$ ]] || { fail "QuietUninstallString '$command' is not a quoted program and flags"; return; }
  # The uninstaller runs on from a copy of itself in the temporary folder, so that it can
  # remove its own file; the entry goes last.
  wine "${BASH_REMATCH[1]}" ${BASH_REMATCH[2]} >"$scratch/uninstall.out" 2>&1 || fail "the uninstaller ends with status $?"
  if wait_for 60 bash -c "! wine reg query '$UNINSTALL_KEY' /reg:32 >/dev/null 2>&1"; then
    pass "the entry of Add/Remove Programs is gone"
  else
    fail "the entry of Add/Remove Programs is still there 60 s after the uninstaller started"
  fi
  if wait_for 20 test ! -e "$install_dir"; then pass "the install folder is gone"; else fail "$install_dir is left: $(cd "$install_dir" && ls -A | tr '\n' '|')"; fi
  if [ ! -e "$(unix_path "$shortcut")" ]; then pass "the Start menu shortcut is gone"; else fail "the Start menu shortcut is left"; fi
  if [ -f "$work/log.txt" ]; then pass "the user's folder stays with its log.txt"; else fail "the user's folder or its log.txt went away"; fi
}

if case_install; then
  case_flags
  case_run
  end_program
  case_uninstall
fi

if [ "$failures" = 0 ]; then
  echo "installer under Wine: all cases passed"
else
  echo "installer under Wine: $failures failure(s)"
  exit 1
fi
