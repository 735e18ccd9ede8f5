#!/usr/bin/env bash
# The dialog leg: keldor.exe started as a Windows user starts it, with no
# arguments, on a virtual X screen under Wine, and driven by keystrokes.
# Run tools/windows/dialogs.sh --help for the runs and what each requires.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

usage() {
  cat <<'EOF'
Usage: tools/windows/dialogs.sh [--help]

Starts keldor.exe with no arguments under Wine (Japanese system locale) on a
virtual X screen (Xvfb) and answers its dialogs with keystrokes (xdotool),
in three runs:
  1. the settings dialog is given sample/sample.kcf by its path, the folder
     dialog is walked down its tree to build/sample/game, the conversion
     runs and the key wait is ended with "a": the exit status must be 97,
     the console text the interactive Linux run's, and the package the
     Linux build's, byte for byte;
  2. the settings dialog is cancelled (Escape); the key wait is ended with
     Ctrl+C, which must arrive as the character 3;
  3. the folder dialog is cancelled; the key wait is ended with F1, whose
     second code 59 must be the exit status.
Runs 2 and 3 must print "Error : キャンセルされました." and the key prompt
after the banner and the prompts, and write nothing beside the program.

Requires what tools/windows/check.sh builds (build-windows/keldor/keldor.exe)
and the Linux build with its sample game (build/keldor, build/sample/game);
installs Xvfb, xdotool, ImageMagick and a Japanese font when missing.
Everything stays in build-windows/: its own Wine prefix
(wineprefix-dialogs/) and dialogs/, which holds each run's program folder,
console text and a screenshot of every step (dialogs/*.png). Every wait
for a window or a text ends with a failure after KELDOR_DIALOG_TIMEOUT
seconds (90); Xvfb and the prefix's Wine programs are ended in any case.
EOF
}

case "${1:-}" in
  -h | --help)
    usage
    exit 0
    ;;
  "") ;;
  *)
    usage >&2
    exit 2
    ;;
esac

out=$root/build-windows
shots=$out/dialogs
exe=$out/keldor/keldor.exe
started=$SECONDS
# Every wait for a window or a file ends after this many seconds.
patience=${KELDOR_DIALOG_TIMEOUT:-90}

say() { echo "== dialogs: $*"; }
elapsed() { echo "$((SECONDS - started))s"; }

install_packages() {
  local packages=(xvfb xdotool imagemagick fontconfig)
  # A Japanese font, or the dialogs' and the console's Japanese is boxes.
  fc-list :lang=ja 2>/dev/null | grep -q . || packages+=(fonts-ipafont-gothic)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  say "installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

require_builds() {
  local need
  for need in "$exe" "$root/build/keldor" "$root/build/sample/game/GAMEEXE.INI"; do
    if [ ! -e "$need" ]; then
      echo "dialogs: $need is missing; run tools/windows/check.sh first" >&2
      exit 1
    fi
  done
}

# --- The screen and Wine --------------------------------------------------------

xvfb_pid=
export KELDOR_WINEPREFIX=$out/wineprefix-dialogs
wine() { "$root/tools/windows/wine-run.sh" "$@"; }
# The Wine server of this prefix: -w waits until its programs have ended, -k ends them.
wineserver() {
  local server
  for server in /usr/lib/wine/wineserver /usr/bin/wineserver; do
    [ -x "$server" ] && break
  done
  WINEPREFIX=$KELDOR_WINEPREFIX "$server" "$@"
}

finish() {
  local status=$?
  # Only what this script started: the Wine processes of its own prefix and its Xvfb.
  if [ -n "${KELDOR_WINE_DISPLAY:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  exit $status
}
trap finish EXIT

start_screen() {
  local number=$shots/.display
  rm -f "$number"
  # Xvfb picks a free display number itself and writes it to the file.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number" >"$shots/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local waited=0
  until [ -s "$number" ]; do
    sleep 0.2
    waited=$((waited + 1))
    if [ $waited -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "dialogs: Xvfb did not start (log: $shots/xvfb.log)" >&2
      exit 1
    fi
  done
  DISPLAY=:$(head -n 1 "$number")
  export DISPLAY
  export KELDOR_WINE_DISPLAY=$DISPLAY
}

# The prefix shows every window inside one Wine desktop, which draws the
# windows' title bars (Xvfb has no window manager) and gives their windows
# the keyboard; and it names a Japanese font for the fonts Japanese Windows
# has, so the dialogs do not depend on Wine's guess.
prepare_prefix() {
  local font
  font=$(fc-list :lang=ja family | sed 's/,.*//' | grep -E -m1 '^(IPAGothic|IPAexGothic|Noto Sans CJK JP|VL Gothic)$' ||
    fc-list :lang=ja family | sed 's/,.*//' | head -n 1)
  local settings=$shots/prefix.reg
  {
    printf 'REGEDIT4\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="Default"\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"Default"="1920x1080"\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    local name
    for name in "MS UI Gothic" "MS Gothic" "MS PGothic"; do
      printf '"%s"="%s"\r\n' "$name" "$font"
    done
  } >"$settings"
  wine regedit "Z:${settings//\//\\}" >/dev/null 2>&1
  wineserver -w
  say "Wine prefix ready, Japanese font: $font ($(elapsed))"
}

# --- Steps ----------------------------------------------------------------------------

run=
step=0
shot() {
  step=$((step + 1))
  import -window root "$shots/$run-$step-$1.png"
}

fail() {
  shot failed || true
  echo "dialogs ($run): $* (screenshots: $shots/$run-*.png, console: $shots/$run/console.txt)" >&2
  exit 1
}

# The id of the window with this title, once it is shown.
wait_window() {
  local id
  id=$(timeout "$patience" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1) ||
    fail "no window \"$1\" within ${patience}s"
  [ -n "$id" ] || fail "no window \"$1\" within ${patience}s"
  # Let the dialog draw itself before it is typed into or photographed.
  sleep 1
  echo "$id"
}

wait_gone() {
  local waited=0
  while xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
    sleep 0.5
    waited=$((waited + 1))
    [ $waited -le $((patience * 2)) ] || fail "the window \"$1\" did not close"
  done
}

# Under Wine the folder dialog comes up without the keyboard (the console
# window keeps it); a user clicks into it first. One click at a place inside
# it that changes nothing (relative to the window) does the same here.
click_into() {
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 0.3
}

keys() { xdotool key --delay 80 "$@"; }
typed() { xdotool type --delay 40 "$1"; }

# Waits until the file holds these bytes.
wait_text() {
  local file=$1 text=$2 waited=0
  until [ -f "$file" ] && grep -q -F -- "$text" "$file"; do
    sleep 0.5
    waited=$((waited + 1))
    [ $waited -le $((patience * 2)) ] || fail "\"$text\" did not appear in $file"
  done
}

windows_path() {
  local path=Z:$1
  echo "${path//\//\\}"
}

# Shift-JIS forms of the texts the run is driven by.
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
settings_title=変換設定ファイルの選択
# SHBrowseForFolder shows its title inside the dialog; the window caption is
# the system's own, "フォルダーの参照" in Japanese Wine.
folder_caption=フォルダーの参照
console_caption=keldor-dialogs

# Starts one run: keldor.exe copied into the run's own folder, so that the
# output folder it makes beside itself is the run's. Wine's console program
# (wineconsole) gives the run the console window a double-click gives on
# Windows; its stdout goes into console.txt (the Shift-JIS bytes, as in any
# file) while the key wait reads the console itself (CONIN$), so the keys
# typed into that window still reach it. A batch file keeps the exit status
# and, after the run, shows the console text in the window for the last
# screenshot (a blank before ">", or cmd reads "97>" as a redirection of
# handle 7).
start_run() {
  run=$1
  step=0
  local folder=$shots/$run
  rm -rf "$folder"
  mkdir -p "$folder/program"
  cp "$exe" "$folder/program/keldor.exe"
  local program console status
  program=$(windows_path "$folder/program/keldor.exe")
  console=$(windows_path "$folder/console.txt")
  status=$(windows_path "$folder/status.txt")
  printf '@echo off\r\ntitle %s\r\n"%s" > "%s"\r\necho %%ERRORLEVEL%% > "%s"\r\ntype "%s"\r\npause > nul\r\n' \
    "$console_caption" "$program" "$console" "$status" "$console" >"$folder/run.bat"
  wine wineconsole cmd /c "$(windows_path "$folder/run.bat")" >"$folder/wine.log" 2>&1 &
  say "run $run: keldor.exe started ($(elapsed))"
}

# Ends the key wait with the keys given and waits for the batch file's pause.
answer_key_wait() {
  local folder=$shots/$run
  wait_text "$folder/console.txt" "$(sjis 何かキーを押してください.)"
  # The console window has the keyboard again once the dialogs are closed.
  wait_window "$console_caption" >/dev/null
  shot key-wait
  keys "$@"
  local waited=0
  until [ -s "$folder/status.txt" ]; do
    sleep 0.5
    waited=$((waited + 1))
    [ $waited -le $((patience * 2)) ] || fail "keldor.exe did not end after the key $*"
  done
  sleep 1
  shot ended
  keys space
  wait_gone "$console_caption"
}

check_status() {
  local got
  got=$(tr -d '\r\n ' <"$shots/$run/status.txt")
  [ "$got" = "$1" ] || fail "exit status $got, expected $1 (the key's code)"
}

# --- The runs ---------------------------------------------------------------------------

settings_path=$(windows_path "$root/sample/sample.kcf")
game=$(cd "$root/build/sample/game" && pwd -P)

choose_settings() {
  wait_window "$settings_title" >/dev/null
  shot settings-dialog
  # The open-file dialog has the keyboard; Alt+N: its file name box, text selected.
  keys alt+n
  typed "$settings_path"
  shot settings-typed
  keys Return
  wait_gone "$settings_title"
}

# The folder dialog (flags 0) has no box to type a path into: its tree is
# walked as a user walks it with the keyboard. Wine lists the Unix root as
# "/" under the desktop; typing a child's name selects it (the tree's
# incremental search looks from the selected item on, so it finds the child
# of the folder just opened) and Right opens it.
walk_to_game() {
  local dialog part
  dialog=$(wait_window "$folder_caption")
  shot folder-dialog
  click_into "$dialog" 200 250
  keys Home
  typed /
  keys Right
  local IFS=/
  for part in ${game#/}; do
    sleep 0.5
    typed "$part"
    keys Right
  done
  sleep 1
  shot folder-walked
  keys Return
  wait_gone "$folder_caption"
}

# The Linux build's interactive run with the same answers, in a folder of its
# own (it writes its package into the current folder), on a pseudo terminal:
# its prompts go to the terminal, its console text into console.txt.
linux_interactive() {
  local folder=$shots/convert-linux
  rm -rf "$folder"
  mkdir -p "$folder/program"
  cp "$root/build/keldor" "$folder/program/keldor"
  timeout "$patience" python3 - "$folder/program/keldor" "$root/sample/sample.kcf" "$game" "$folder/console.txt" <<'PYTHON'
import os, pty, select, sys
program, settings, game, text = sys.argv[1:5]
pid, terminal = pty.fork()
if pid == 0:
    os.dup2(os.open(text, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), 1)
    os.environ["LC_ALL"] = "C"  # Shift-JIS bytes, as keldor.exe writes into a file
    os.chdir(os.path.dirname(program))
    os.execv(program, [program])
shown = b""
answers = [settings, game]
key_prompt = "何かキーを押してください.".encode("cp932")
while True:
    # Each prompt ends in ": "; the answer goes in once its prompt is shown.
    if select.select([terminal], [], [], 0.2)[0]:
        try:
            shown += os.read(terminal, 4096)
        except OSError:
            break
    if answers and shown.count(b": ") == 3 - len(answers):
        os.write(terminal, answers.pop(0).encode() + b"\n")
    elif not answers and key_prompt in open(text, "rb").read():
        os.write(terminal, b"a")
        break
_, status = os.waitpid(pid, 0)
sys.exit(0 if os.waitstatus_to_exitcode(status) == 97 else 1)
PYTHON
}

convert_run() {
  start_run convert
  choose_settings
  walk_to_game
  answer_key_wait a
  check_status 97
  linux_interactive || fail "the interactive Linux run did not end with the key a (97)"
  local linux=$shots/convert-linux
  diff -r "$linux/program" "$shots/convert/program" -x keldor -x keldor.exe >&2 ||
    fail "the package differs from the Linux build's ($linux/program)"
  [ -n "$(find "$linux/program" -mindepth 2 -type f)" ] || fail "the Linux build wrote no package"
  python3 - "$linux/console.txt" "$shots/convert/console.txt" "$game/" "$(windows_path "$game")\\" <<'PYTHON' ||
import sys
linux, windows, linux_folder, windows_folder = sys.argv[1:5]
# The game folder as each system spells it aside, and the line that names
# where the package went (a folder of each run's own).
def text(path, folder, encoding):
    lines = open(path, "rb").read().replace(folder.encode(encoding), b"<game>").splitlines(True)
    return b"".join(line for line in lines if not line.startswith(b"  Package: "))
sys.exit(text(linux, linux_folder, "utf-8") != text(windows, windows_folder, "cp932"))
PYTHON
    fail "the console text differs from the interactive Linux run's ($linux/console.txt)"
  say "run convert: package and console text as Linux's, exit status 97 ($(elapsed))"
}

# What a cancelled run prints: the converting run's console text up to the
# prompt for the dialog that was cancelled, then the message and the key
# prompt, byte for byte; and nothing is written beside the program.
check_cancelled() {
  python3 - "$shots/convert/console.txt" "$shots/$run/console.txt" "$1" <<'PYTHON' ||
import sys
convert, cancelled, dialog = sys.argv[1:4]
full = open(convert, "rb").read()
prompt = {"settings": "変換設定ファイルを選択してください.\n",
          "folder": "のインストールされているフォルダを選択してください.\n"}[dialog].encode("cp932")
expected = full[:full.index(prompt) + len(prompt)]
expected += "Error : キャンセルされました.\n\n何かキーを押してください.\n".encode("cp932")
got = open(cancelled, "rb").read()
if got != expected:
    print(f"expected {expected!r}\n     got {got!r}", file=sys.stderr)
    sys.exit(1)
PYTHON
    fail "the console text is not the prompts, \"Error : キャンセルされました.\" and the key prompt"
  local written
  written=$(find "$shots/$run/program" -mindepth 1 ! -name keldor.exe)
  [ -z "$written" ] || fail "a cancelled run wrote beside the program: $written"
}

cancel_settings_run() {
  start_run cancel-settings
  wait_window "$settings_title" >/dev/null
  shot settings-dialog
  keys Escape
  wait_gone "$settings_title"
  answer_key_wait ctrl+c
  check_status 3
  check_cancelled settings
  say "run cancel-settings: cancel message, Ctrl+C as 3 ($(elapsed))"
}

cancel_folder_run() {
  start_run cancel-folder
  choose_settings
  local dialog
  dialog=$(wait_window "$folder_caption")
  shot folder-dialog
  click_into "$dialog" 200 250
  keys Escape
  wait_gone "$folder_caption"
  answer_key_wait F1
  check_status 59
  check_cancelled folder
  say "run cancel-folder: cancel message, F1 as 59 ($(elapsed))"
}

mkdir -p "$shots"
rm -f "$shots"/*.png
install_packages
require_builds
start_screen
prepare_prefix
convert_run
cancel_settings_run
cancel_folder_run
say "done in $(elapsed); screenshots in $shots"
