#!/usr/bin/env bash
# Starts kirvatls in full mode in the demo directory that the build prepares (laid out like an
# installation: the data set and help file in the directory, the programs and the colour file
# in BIN, where kirvatls finds its colour file). Extra arguments go to kirvatls.
set -euo pipefail
build=${1:-build}
prog="$build/demo/BIN/kirvatls"
if [[ ! -x "$prog" ]]; then
  echo "run: kirvatls is not built yet ($prog is missing)" >&2
  exit 1
fi
cd "$build/demo"
exec ./BIN/kirvatls "${@:2}"
