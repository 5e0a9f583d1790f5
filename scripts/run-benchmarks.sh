#!/usr/bin/env bash
# Runs every benchmark program of the Release tree; each prints `ratio NAME VALUE` lines.
set -uo pipefail
build=${1:-build-release}
status=0
shopt -s nullglob
for b in "$build"/bench/*; do
  [[ -x "$b" && -f "$b" ]] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
