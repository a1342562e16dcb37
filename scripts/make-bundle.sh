#!/usr/bin/env bash
# Makes a Velbo bundle from a built program: DEST/Velbo/usr/bin/velbo beside the bundle's marker
# file. With --zip it also makes DEST/Velbo.zip, the update archive that the update server hands out
# (at most 512 MiB, the largest archive the updater takes).
# A bundle can be moved and renamed; a program that runs from one can update itself.
# Usage: scripts/make-bundle.sh EXECUTABLE DEST [--zip]   (e.g. build/src/velbo ~/Applications)
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 EXECUTABLE DEST [--zip]" >&2
  exit 2
fi
executable=$1
dest=$2
bundle="$dest/Velbo"

mkdir -p "$dest"
rm -rf "$bundle"
mkdir -p "$bundle/usr/bin"
install -m 755 "$executable" "$bundle/usr/bin/velbo"
printf 'Velbo Desktop bundle\n' >"$bundle/.velbo-bundle"

if [ "${3:-}" = "--zip" ]; then
  # Links are stored as the files they name: an update archive that holds a link is refused.
  (cd "$dest" && rm -f Velbo.zip && zip -qr Velbo.zip Velbo)
fi
