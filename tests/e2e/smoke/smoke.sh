#!/usr/bin/env bash
# Starts the real program in a real window under Xvfb, closes the window as a user would, and
# checks that it quit cleanly and wrote its first-start preferences.
set -euo pipefail
velbo="$1"
closer="$2"
work=$(mktemp -d)
trap 'kill "${xvfb:-}" "${app:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
# The waits below only bound a hang: a busy machine may take long to start either program.
for _ in $(seq 1 1200); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

export XDG_CONFIG_HOME="$work/config"
export VELBO_SERVICE_URL="http://127.0.0.1:9" VELBO_SECURE_SERVICE_URL="https://127.0.0.1:9"
export VELBO_IMAGE_URL="https://127.0.0.1:9" VELBO_WEB_URL="http://127.0.0.1:9/"
QT_QPA_PLATFORM=xcb "$velbo" >"$work/velbo.log" 2>&1 &
app=$!
# Without a stored sign-in the "My Account" window opens over the main window: close it first,
# as a user would, then the main window.
"$closer" "My Account" 120
"$closer" Velbo 120
status=0
wait "$app" || status=$?
app=""
if [ "$status" -ne 0 ]; then
  echo "velbo exited with $status"; cat "$work/velbo.log"; exit 1
fi
prefs="$work/config/Velbo/preferences.txt"
grep -q "EmailTemplateNew Album Email Templatename" "$prefs" || { echo "no built-in templates in $prefs"; exit 1; }
echo "smoke: velbo opened a window and quit cleanly"
