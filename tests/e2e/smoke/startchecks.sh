#!/usr/bin/env bash
# Starts the real program under Xvfb where it must not run: with a host that is neither https nor on
# this computer, and while another copy uses the same preferences folder. Each time it says why on
# stderr and in its message box, and once that is answered it ends with a non-zero status, having
# changed no preference and sent no request. Then a copy is killed, and lock files are left as a
# start cut off or an earlier version leaves them: none stops the next start, and none is removed.
# A start held up before it locks lets the one that locks first run. Three copies started together
# leave one running. Whichever step makes the preferences folder, it is private. A lock file the
# account can only read is locked all the same; where no lock can be held (a file it cannot open, a
# file system without locks), every start refuses, names the file and says why.
set -euo pipefail
# The usual umask of a desktop session, under which a folder made with the default mode is 0755.
umask 022
velbo="$1"
closer="$2"
service="$3"
storesignin="$4"
lockshim="$5"
work=$(mktemp -d)
copies=()
trap 'kill -KILL "${held:-}" "${copies[@]}" 2>/dev/null || true
      kill "${xvfb:-}" "${first:-}" "${refused:-}" "${svc:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

name=startchecks
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
fail() { echo "startchecks: $*"; display_state; exit 1; }

requests() { wc -l <"$work/service.log"; }
lockfile() { echo "$XDG_CONFIG_HOME/Velbo/velbo.lock"; }
# Without --all, xdotool takes a window that meets any one of the conditions.
shown() { xdotool search --all --onlyvisible --pid "$1" --name "My Account" >/dev/null 2>&1; }
fingerprint() { sha256sum "$XDG_CONFIG_HOME/Velbo/preferences.txt"; }
folder_mode() { stat -c %a "$XDG_CONFIG_HOME/Velbo"; }

# Starts a copy that is to be refused and answers it.
run_refused() {
  QT_QPA_PLATFORM=xcb "$velbo" >"$work/refused.out" 2>"$work/refused.err" &
  refused=$!
  answer_refusal
}

# Answers the message box of the copy $refused, whose stderr is $work/refused.err, with OK as a user
# would (a click on the button, until the program has gone) and leaves its exit status in $status.
answer_refusal() {
  local box="" geometry
  wait_for 'box=$(xdotool search --onlyvisible --pid "$refused" 2>/dev/null | head -n1)
            [ -n "$box" ] || ! kill -0 "$refused" 2>/dev/null' || true
  [ -n "$box" ] || fail "the refused copy showed no message box; its stderr: $(cat "$work/refused.err")"
  ! shown "$refused" || fail "the refused copy shows its window; its stderr: $(cat "$work/refused.err")"
  for _ in $(seq 1 120); do
    kill -0 "$refused" 2>/dev/null || break
    # The OK button sits 39 pixels above the box's bottom edge, 367 from its left. The click lands on
    # whatever lies uppermost there, and another refused copy's box lies on the same place.
    geometry=$(xdotool getwindowgeometry --shell "$box" 2>/dev/null) || break
    eval "$geometry"
    xdotool windowraise "$box" 2>/dev/null || true
    xdotool mousemove --window "$box" 367 $((HEIGHT - 39)) click 1 2>/dev/null || true
    sleep 1
  done
  if kill -0 "$refused" 2>/dev/null; then
    kill "$refused"
    fail "the refused copy went on running; its stderr: $(cat "$work/refused.err")"
  fi
  status=0
  wait "$refused" || status=$?
  refused=""
}

# Closes the copy $first as a user would; it must end with status 0. $1 says which copy it is, $2 is
# its output.
close_first() {
  "$closer" "My Account" 120
  "$closer" Velbo 120
  status=0
  wait "$first" || status=$?
  first=""
  [ "$status" -eq 0 ] || fail "$1 ended with $status: $(cat "$2")"
}

expect_refused() { # the sentence; the exit status and stderr of the last run_refused
  [ "$status" -ne 0 ] || fail "a refused copy ended with status 0"
  grep -qxF "$1" "$work/refused.err" || fail "stderr lacks \"$1\": $(cat "$work/refused.err")"
}

# A host over plain http to another computer: refused before the stored sign-in is sent, before the
# preferences folder is touched.
export XDG_CONFIG_HOME="$work/insecure"
"$storesignin" "$email" "$password"
prefs_before=$(fingerprint)
requests_before=$(requests)
VELBO_IMAGE_URL="http://192.0.2.2:$port" run_refused
expect_refused "Velbo Desktop talks to Velbo only over https. Please set VELBO_IMAGE_URL to an https address, or to one on this computer."
[ "$(requests)" -eq "$requests_before" ] || fail "a request reached the service: $(tail -n +"$((requests_before + 1))" "$work/service.log")"
[ "$(fingerprint)" = "$prefs_before" ] || fail "the preferences changed"
[ ! -e "$XDG_CONFIG_HOME/Velbo/velbo.lock" ] || fail "the refused copy took the lock"

# A host that only looks like this computer: a name server would answer for 127.0.0.08.
VELBO_SERVICE_URL="http://127.0.0.08:$port" run_refused
expect_refused "Velbo Desktop talks to Velbo only over https. Please set VELBO_SERVICE_URL to an https address, or to one on this computer."
[ "$(requests)" -eq "$requests_before" ] || fail "a request reached the service: $(tail -n +"$((requests_before + 1))" "$work/service.log")"
[ "$(fingerprint)" = "$prefs_before" ] || fail "the preferences changed"

# A second copy over the preferences folder of a running one.
export XDG_CONFIG_HOME="$work/twice"
QT_QPA_PLATFORM=xcb "$velbo" >"$work/first.log" 2>&1 &
first=$!
wait_for 'shown "$first"' ||
  fail "the first copy did not start: $(cat "$work/first.log")"
[ "$(folder_mode)" = 700 ] || fail "a first start left the preferences folder at mode $(folder_mode)"
prefs_before=$(fingerprint)
requests_before=$(requests)
run_refused
expect_refused "Velbo Desktop is already running."
[ "$(fingerprint)" = "$prefs_before" ] || fail "the second copy changed the preferences"
[ "$(requests)" -eq "$requests_before" ] || fail "the second copy sent a request"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"

# The first copy is killed: its lock stays behind, and the next start goes ahead all the same.
kill -KILL "$first"
wait "$first" || true
first=""
[ -f "$(lockfile)" ] || fail "the killed copy's lock file is gone"

# Starts a copy that must open, and closes it as a user would: $1 says which start it is. The lock
# file it found, or made, stays the same file.
start_and_close() {
  local before after
  before=$(stat -c %i "$(lockfile)" 2>/dev/null || echo none)
  QT_QPA_PLATFORM=xcb "$velbo" >"$work/next.log" 2>&1 &
  first=$!
  "$closer" "My Account" 120 || fail "$1 showed no \"My Account\": $(cat "$work/next.log")"
  "$closer" Velbo 120
  status=0
  wait "$first" || status=$?
  first=""
  [ "$status" -eq 0 ] || fail "$1 ended with $status: $(cat "$work/next.log")"
  after=$(stat -c %i "$(lockfile)" 2>/dev/null || echo none)
  [ -f "$(lockfile)" ] || fail "after $1 the lock file is gone"
  [ "$before" = none ] || [ "$before" = "$after" ] || fail "$1 replaced the lock file"
}

# An earlier version left the folder open to every account; this start narrows it.
chmod 755 "$XDG_CONFIG_HOME/Velbo"
start_and_close "the start after a kill"
[ "$(folder_mode)" = 700 ] || fail "a start left a 0755 preferences folder at mode $(folder_mode)"

# Left by a start cut off between making its lock file and writing it, or in the middle of writing
# it, or by an earlier version: one naming a process that has gone, and one naming a running one,
# as a number used again does. Nothing reads them, and nobody holds a lock on them.
sleep 600 &
running=$!
copies+=("$running")
for text in "" "not the lines of a lock" "12" "4194305\nvelbo\n$(hostname)\n" "$running\nsleep\n$(hostname)\n"; do
  printf '%b' "$text" >"$(lockfile)"
  start_and_close "the start over a lock file holding \"$text\""
done
kill "$running"

refused_one() { grep -qxF "Velbo Desktop is already running." "$work/$1.err"; }
stopped() { [ "$(sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f1)" = T ]; }

# A start held up between opening its lock file and locking it (by load, swapping or a stop
# signal), while another starts: whichever locks first runs. The file is new, and looks old at once
# when a clock steps or a file server's clock is off.
rm -f "$(lockfile)"
VELBO_LOCKSHIM=stop LD_PRELOAD="$lockshim" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  QT_QPA_PLATFORM=xcb "$velbo" >"$work/held.out" 2>"$work/held.err" &
held=$!
wait_for 'stopped "$held"' || fail "the held copy did not stop at its lock: $(cat "$work/held.err")"
[ -f "$(lockfile)" ] || fail "the held copy stopped before opening its lock file"
touch -d '-1 minute' "$(lockfile)"
QT_QPA_PLATFORM=xcb "$velbo" >"$work/next.log" 2>&1 &
first=$!
if ! wait_for 'shown "$first" || ! kill -0 "$first" 2>/dev/null' || ! shown "$first"; then
  fail "the start beside a held one did not open: $(cat "$work/next.log")"
fi
kill -CONT "$held"
wait_for 'refused_one held || shown "$held"' || fail "the held copy neither opened nor was refused"
if shown "$held"; then
  fail "two copies run: the held copy opened beside the one that locked first"
fi
refused=$held held=""
cp "$work/held.err" "$work/refused.err"
answer_refusal
expect_refused "Velbo Desktop is already running."
kill -0 "$first" 2>/dev/null || fail "the copy that locked first ended"
close_first "the copy that locked first" "$work/next.log"

# Three copies started at the same instant, in rounds: one opens, the others are refused.
declare -A pids=()
count() { local n=0 one; for one in a b c; do "$1" "$one" && n=$((n + 1)); done; echo "$n"; }
shown_one() { shown "${pids[$1]}"; }
for round in 1 2 3 4 5; do
  for one in a b c; do
    QT_QPA_PLATFORM=xcb "$velbo" >"$work/$one.out" 2>"$work/$one.err" &
    pids[$one]=$!
    copies+=("$!")
  done
  wait_for '[ "$(count refused_one)" -eq 2 ] || [ "$(count shown_one)" -ge 2 ]' ||
    fail "round $round: two copies were not refused: $(cat "$work/a.err" "$work/b.err" "$work/c.err")"
  [ "$(count shown_one)" -le 1 ] || fail "round $round: more than one copy opened"
  for one in a b c; do
    if refused_one "$one"; then
      refused=${pids[$one]}
      cp "$work/$one.err" "$work/refused.err"
      answer_refusal
      expect_refused "Velbo Desktop is already running."
    else
      first=${pids[$one]} opened=$one
    fi
  done
  wait_for 'shown "$first"' || fail "round $round: the copy that was not refused did not open"
  close_first "round $round: the copy that opened" "$work/$opened.err"
  copies=()
done
# Starts a copy as the account a photographer's start runs as, with its output in $work/$1.out and
# .err; its process number is left in $started. When the tests run as root, who opens any file, that
# is another account, so that a lock file can be one it cannot open.
start_as_account() {
  local name="$1"; shift
  # The system's reasons in the words the expected sentences give.
  set -- LC_ALL=C.UTF-8 "$@"
  if [ "$(id -u)" -eq 0 ]; then
    env "$@" HOME="$account_home" XDG_CONFIG_HOME="$account_home" VELBO_CA_FILE="$account_place/cert.pem" \
      QT_QPA_PLATFORM=xcb setpriv --reuid=65534 --regid=65534 --clear-groups \
      "$account_place/velbo" >"$work/$name.out" 2>"$work/$name.err" &
  else
    env "$@" XDG_CONFIG_HOME="$account_home" QT_QPA_PLATFORM=xcb "$velbo" >"$work/$name.out" 2>"$work/$name.err" &
  fi
  started=$!
  copies+=("$started")
}
# Leaves a lock file of the given mode in the account's fresh preferences folder, root's when
# $2 is "root".
leave_lock() {
  rm -rf "$account_home"
  mkdir -m 700 "$account_home" "$account_home/Velbo"
  printf '4194305\nvelbo\n%s\n' "$(hostname)" >"$account_home/Velbo/velbo.lock"
  chmod "$1" "$account_home/Velbo/velbo.lock"
  if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$account_home"
    [ "$2" != root ] || chown 0:0 "$account_home/Velbo/velbo.lock"
  fi
}
# Two copies started together are both refused with the sentence, and neither shows its window.
expect_both_refused() { # the sentence, then the variables set for both starts
  local sentence="$1" one
  shift
  for one in p q; do
    start_as_account "$one" "$@"
    pids[$one]=$started
  done
  for one in p q; do
    wait_for 'grep -qF "cannot lock" "$work/$one.err" || ! kill -0 "${pids[$one]}" 2>/dev/null' || true
    refused=${pids[$one]}
    cp "$work/$one.err" "$work/refused.err"
    answer_refusal
    expect_refused "$sentence"
  done
  copies=()
}
account_place=$(mktemp -d /tmp/velbo-start-XXXXXX)
trap 'kill -KILL "${held:-}" "${copies[@]}" 2>/dev/null || true
      kill "${xvfb:-}" "${first:-}" "${refused:-}" "${svc:-}" 2>/dev/null || true
      rm -rf "$work" "$account_place"' EXIT
chmod 711 "$account_place"
install -m 755 "$velbo" "$account_place/velbo"
install -m 644 "$work/service/cert.pem" "$account_place/cert.pem"
install -m 644 "$lockshim" "$account_place/lockshim.so"
account_home="$account_place/home"
lock="$account_home/Velbo/velbo.lock"
cannot_lock() { echo "Velbo Desktop does not start, since it cannot lock $lock ($1): remove that file, or start Velbo Desktop as the account that owns it."; }

# A lock file the account cannot open: as left by a start as root with the account's home folder,
# or one the account made unreadable. Every start refuses; the file stays.
if [ "$(id -u)" -eq 0 ]; then unopenable=(600 root); readable=(644 root); else
  echo "startchecks: not root, so the lock files are the account's own (0000 and 0444), not root's"
  unopenable=(000 own); readable=(444 own)
fi
leave_lock "${unopenable[@]}"
inode=$(stat -c %i "$lock")
expect_both_refused "$(cannot_lock "Permission denied")"
[ "$(stat -c %i "$lock")" = "$inode" ] || fail "the lock file that could not be opened was replaced"
[ ! -e "$account_home/Velbo/preferences.txt" ] || fail "a refused copy saved preferences"

# One the account can only read, with an earlier version's text: locked all the same, so one copy
# runs and the next is refused; nothing is written into it.
leave_lock "${readable[@]}"
inode=$(stat -c %i "$lock")
text_before=$(sha256sum <"$lock")
start_as_account reader
first=$started
wait_for 'shown "$first" || grep -qF "cannot lock" "$work/reader.err" || ! kill -0 "$first" 2>/dev/null' &&
  shown "$first" ||
  fail "the copy over a lock file it can only read did not open: $(cat "$work/reader.err")"
start_as_account second
refused=$started
wait_for 'grep -qF "already running" "$work/second.err" || shown "$refused" || ! kill -0 "$refused" 2>/dev/null' || true
! shown "$refused" || fail "two copies run over a lock file the account can only read"
cp "$work/second.err" "$work/refused.err"
answer_refusal
expect_refused "Velbo Desktop is already running."
close_first "the copy over a lock file it can only read" "$work/reader.err"
copies=()
[ "$(stat -c %i "$lock")" = "$inode" ] || fail "the lock file it could only read was replaced"
[ "$(sha256sum <"$lock")" = "$text_before" ] || fail "the lock file it could only read was written"

# A file system that takes no locks: every start refuses and says so.
leave_lock 600 own
expect_both_refused "$(cannot_lock "No locks available")" VELBO_LOCKSHIM=nolocks LD_PRELOAD="$account_place/lockshim.so" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
[ ! -e "$account_home/Velbo/preferences.txt" ] || fail "a copy without a lock saved preferences"

echo "startchecks: http hosts elsewhere and a second copy were refused; a killed copy's lock, leftover lock files and a start held up before locking were not; the preferences folder stayed private; a lock file the account can only read was locked, and one it cannot open or lock refused every start"
