#!/usr/bin/env bash
# Converts four generated version-1 sets with two kirvacnv programs under one fixed clock and
# compares every file the two runs leave, byte for byte (the version-2 set, Errors.Log,
# PlgSplit.Rec and V1KEEP). Needs faketime. Exit 0 when all four agree.
#   bench/convert/same_output.sh OLD_KIRVACNV NEW_KIRVACNV KIRVAV1
set -euo pipefail
old=$1 new=$2 kirvav1=$3
command -v faketime >/dev/null || { echo "same_output: faketime is needed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# seed members contributions [more switches]
sets=("1 300 2000" "7 2000 20000" "11 5000 40000 --no-renumbering" "23 10000 100000")
for set in "${sets[@]}"; do
  read -r seed members contributions extra <<<"$set"
  "$kirvav1" sample "$work/v1" --seed "$seed" --members "$members" --contributions "$contributions" $extra >/dev/null
  for side in old new; do
    program=${!side}
    mkdir -p "$work/$side/BIN"
    cp -r "$work/v1" "$work/$side/DATA"
    cp "$program" "$work/$side/BIN/kirvacnv"
    (cd "$work/$side/DATA" && KIRVA_TOKEN=K2C faketime -f '2026-05-04 10:20:30' "$work/$side/BIN/kirvacnv" K2C >/dev/null)
  done
  if diff -r -x kirvacnv "$work/old" "$work/new" >/dev/null; then
    echo "same output: seed $seed, $members members, $contributions contributions $extra"
  else
    echo "DIFFERENT output: seed $seed, $members members, $contributions contributions $extra"
    diff -rq -x kirvacnv "$work/old" "$work/new" | head
    status=1
  fi
  rm -rf "$work/old" "$work/new" "$work/v1"
done
exit $status
