#!/usr/bin/env bash
# Installs what the build and the tests need: Debian packages, then the npm test peers.
# Skips every step whose result is already present, so a second run is quick.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

missing=()
while read -r pkg _; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done < "$here/scripts/packages.txt"
# Node.js may come from another repository that bundles npm; ask Debian only when it is absent.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Peers for interoperability tests, kept inside the project.
if [[ ! -d "$here/peers/node_modules/node-pkware" ]]; then
  echo "setup: installing npm test peers"
  (cd "$here/peers" && npm install --no-audit --no-fund --loglevel=error)
fi
