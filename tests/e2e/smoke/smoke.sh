#!/usr/bin/env bash
# Starts the real program in a real window under Xvfb against the local service, twice: first
# with no stored sign-in (the placard and "My Account"), then signed in with the first sample
# album loaded. Saves a picture of each for people to look at, closes the window as a user would
# and checks that the program quit cleanly.
set -euo pipefail
velbo="$1"
closer="$2"
service="$3"
storesignin="$4"
screens="$5"
work=$(mktemp -d)
mkdir -p "$screens"
trap 'kill "${xvfb:-}" "${app:-}" "${svc:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

name=smoke
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
export XDG_CONFIG_HOME="$work/config"

# Waits until two pictures of the screen a second apart differ in no more than a blinking text
# cursor, then keeps the last one.
snapshot() {
  local out="$1" previous="$work/previous.png" current="$work/current.png"
  import -window root "$previous"
  for _ in $(seq 1 300); do
    sleep 1
    import -window root "$current"
    local changed
    changed=$(compare -metric AE "$previous" "$current" null: 2>&1 || true)
    if [ "${changed%% *}" -lt 200 ] 2>/dev/null; then cp "$current" "$out"; return 0; fi
    mv "$current" "$previous"
  done
  echo "smoke: the screen never settled"; return 1
}

run_velbo() {
  QT_QPA_PLATFORM=xcb "$velbo" >"$work/velbo.log" 2>&1 &
  app=$!
}

quit_velbo() {
  "$closer" Velbo 120
  local status=0
  wait "$app" || status=$?
  app=""
  if [ "$status" -ne 0 ]; then
    echo "velbo exited with $status"; cat "$work/velbo.log"; display_state; exit 1
  fi
}

# First start: the placard, with "My Account" in front of it; closed as a user would.
run_velbo
"$closer" "My Account" 120
snapshot "$screens/smoke-placard.png"
quit_velbo
prefs="$work/config/Velbo/preferences.txt"
grep -q "EmailTemplateNew Album Email Templatename" "$prefs" || { echo "no built-in templates in $prefs"; exit 1; }

# Signed in: the first sample album loads, every picture and comment list of it.
admin=$(curl -sf -d "adminemail=$email&adminpasscode=$password" "$base/crm_scripts/velbo/velbogetadminid.php" \
  | sed -n 's/^AdminId=\([0-9]*\),.*/\1/p')
album=$(curl -sf -d "adminid=$admin" "$base/crm_scripts/velbo/velbogetalbums.php" | sed 's/<<divider>>.*//')
spreads=$(curl -sf -d "albumid=$album" "$base/crm_scripts/velbo/velbogetspreads.php" | grep -o "<<endder>>" | wc -l)
[ "$spreads" -gt 0 ] || { echo "smoke: the first sample album has no spreads"; exit 1; }
"$storesignin" "$email" "$password"
: >"$work/service.log.mark"
lines_before=$(wc -l <"$work/service.log")
run_velbo
loaded() {
  local since
  since=$(tail -n +"$((lines_before + 1))" "$work/service.log")
  [ "$(grep -c "GET /datalocked/$admin/$album/" <<<"$since")" -ge "$spreads" ] &&
    [ "$(grep -c "velbogetcomments.php" <<<"$since")" -ge "$spreads" ]
}
wait_for loaded || { cat "$work/velbo.log"; display_state; exit 1; }
snapshot "$screens/smoke-album.png"
quit_velbo
echo "smoke: velbo showed the placard and a loaded album ($spreads spreads) and quit cleanly"
