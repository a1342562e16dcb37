#!/usr/bin/env bash
# Sets the machine up, builds, starts the local service with its sample albums, and runs the
# program against it. The service's data lives in .localservice/ and survives between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build

data="${VELBO_DATA:-$PWD/.localservice}"
port="${VELBO_PORT:-8765}"
mkdir -p "$data"
build/localservice/velbo-localservice --data "$data" --port "$port" &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  if (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then break; fi
  sleep 0.1
done

export VELBO_SERVICE_URL="http://127.0.0.1:$port"
# The service's HTTPS listener is both the image host and the secure host of the approval read.
export VELBO_SECURE_SERVICE_URL="https://127.0.0.1:$((port + 1))"
export VELBO_IMAGE_URL="https://127.0.0.1:$((port + 1))"
export VELBO_WEB_URL="http://127.0.0.1:$port"
# The service makes its certificate before it listens, so it is there once the port answers.
export VELBO_CA_FILE="$data/cert.pem"
build/src/velbo "$@"
