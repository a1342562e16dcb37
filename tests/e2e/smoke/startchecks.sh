#!/usr/bin/env bash
# Starts the real program under Xvfb where it must not run: with a host that is neither https nor on
# this computer, and while another copy uses the same preferences folder. Each time it says why on
# stderr and in its message box, and once that is answered it ends with a non-zero status, having
# changed no preference and sent no request. Then a copy is killed: its lock does not stop the next
# start.
set -euo pipefail
velbo="$1"
closer="$2"
service="$3"
storesignin="$4"
work=$(mktemp -d)
trap 'kill "${xvfb:-}" "${first:-}" "${refused:-}" "${svc:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

name=startchecks
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
fail() { echo "startchecks: $*"; exit 1; }

requests() { wc -l <"$work/service.log"; }
fingerprint() { sha256sum "$XDG_CONFIG_HOME/Velbo/preferences.txt"; }

# Starts a copy that is to be refused, answers its message box with OK as a user would (a click on
# the button, until the program has gone) and leaves its exit status in $status.
run_refused() {
  QT_QPA_PLATFORM=xcb "$velbo" >"$work/refused.out" 2>"$work/refused.err" &
  refused=$!
  local box="" geometry
  wait_for 'box=$(xdotool search --onlyvisible --pid "$refused" 2>/dev/null | head -n1); [ -n "$box" ]' ||
    fail "the refused copy showed no message box; its stderr: $(cat "$work/refused.err")"
  for _ in $(seq 1 120); do
    kill -0 "$refused" 2>/dev/null || break
    # The OK button sits 39 pixels above the box's bottom edge, 367 from its left.
    geometry=$(xdotool getwindowgeometry --shell "$box" 2>/dev/null) || break
    eval "$geometry"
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

# A second copy over the preferences folder of a running one.
export XDG_CONFIG_HOME="$work/twice"
QT_QPA_PLATFORM=xcb "$velbo" >"$work/first.log" 2>&1 &
first=$!
wait_for 'xdotool search --onlyvisible --pid "$first" --name "My Account" >/dev/null 2>&1' ||
  fail "the first copy did not start: $(cat "$work/first.log")"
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
[ -e "$XDG_CONFIG_HOME/Velbo/velbo.lock" ] || fail "the killed copy left no lock to test with"
QT_QPA_PLATFORM=xcb "$velbo" >"$work/next.log" 2>&1 &
first=$!
"$closer" "My Account" 120 || fail "the start after a kill showed no \"My Account\": $(cat "$work/next.log")"
"$closer" Velbo 120
status=0
wait "$first" || status=$?
first=""
[ "$status" -eq 0 ] || fail "the start after a kill ended with $status: $(cat "$work/next.log")"
[ ! -e "$XDG_CONFIG_HOME/Velbo/velbo.lock" ] || fail "the lock outlived the copy that ended"
echo "startchecks: an http host elsewhere and a second copy were refused; a killed copy's lock was not"
