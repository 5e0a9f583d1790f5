#!/usr/bin/env bash
# Starts kirvatls in full mode in the demo directory that the build prepares.
set -euo pipefail
build=${1:-build}
prog="$build/bin/kirvatls"
if [[ ! -x "$prog" ]]; then
  echo "run: kirvatls is not built yet ($prog is missing)" >&2
  exit 1
fi
cd "$build/demo"
exec "$OLDPWD/$prog" "${@:2}"
