# Sourced by the scripts beside it, with $name, $work and $service set: starts Xvfb and the local
# service on free ports, points the program at them, and reads the sample account.

# Every wait only bounds a hang: a busy machine may take long for any step.
hang=1200
wait_for() { # a shell test, repeated every 0.1 s
  for _ in $(seq 1 $hang); do eval "$1" && return 0; sleep 0.1; done
  echo "$name: gave up waiting for: $1"; return 1
}

exec 3>"$work/display"
# By default Xvfb resets whenever its last client has gone, and drops a client that connects during
# the reset: here each copy of the program is often the only client, started as another ends.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
wait_for '[ -s "$work/display" ]' || { cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# Said with a failure, since a display that went away looks like a program that failed.
display_state() {
  if kill -0 "$xvfb" 2>/dev/null; then echo "Xvfb is running"; else echo "Xvfb has ended"; fi
  cat "$work/xvfb.log"
}

"$service" --data "$work/service" --port 0 >"$work/service.out" 2>"$work/service.log" &
svc=$!
wait_for 'grep -q "^Scripts at " "$work/service.out"' || { cat "$work/service.log"; exit 1; }
base=$(sed -n 's/^Scripts at //p' "$work/service.out")
port=${base##*:}
export VELBO_SERVICE_URL="$base"
export VELBO_SECURE_SERVICE_URL="https://127.0.0.1:$((port + 1))"
export VELBO_IMAGE_URL="https://127.0.0.1:$((port + 1))"
export VELBO_WEB_URL="$base"
export VELBO_CA_FILE="$work/service/cert.pem"
email=$(sed -n 's/^Sample account: e-mail \([^,]*\), password .*/\1/p' "$work/service.out")
password=$(sed -n 's/^Sample account: e-mail [^,]*, password //p' "$work/service.out")
