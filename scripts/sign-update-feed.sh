#!/usr/bin/env bash
# Makes the updater's release feed from a release document and the release signing key.
#   scripts/sign-update-feed.sh <release-key.pem> <release.json> > feed.json
# release.json holds "version", "notes" and "packages" (see src/Platform/Updates/UpdateFeed.h); it is
# signed byte for byte with Ed25519. The key's public half is the one built into the program.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 <release-key.pem> <release.json>" >&2
    exit 2
fi
key=$1
release=$2
python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$release" \
    || { echo "$release is not JSON" >&2; exit 1; }
signature=$(openssl pkeyutl -sign -inkey "$key" -rawin -in "$release" | base64 -w0)
document=$(base64 -w0 < "$release")
printf '{"release":"%s","signature":"%s"}\n' "$document" "$signature"
