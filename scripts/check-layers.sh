#!/usr/bin/env bash
# The layer check: every `#include "..."` of the project's sources (.h and .cpp) names a header
# of the file's own folder or of a folder on a lower line of the table below, never one of a
# higher layer. Tests follow the same rule (a test uses the test harness of its own or a lower
# layer), and a test harness header (test_*, *_test*) is used by tests only.
# Prints each offending file and line and exits 1; exits 0 when every include holds.
#
#   scripts/check-layers.sh [SOURCE_DIR]     (default: the project this script belongs to)
set -euo pipefail

# The folders' layers, lowest first, one layer a line. A folder may use its own headers and
# those of the folders on the lines before its own; folders on one line are independent of each
# other. Every folder holding a source file must be here: a new folder takes its place by being
# added to the line of its layer, or on a new line between the layers below and above it.
readonly LAYERS='
common
platform/disk platform/implode platform/screen platform/ems
platform/dos
platform/textui
convert/storage/keyed_file
convert/storage/data_set
convert/storage/temporary_index
convert/conversion/progress
convert/conversion/version1
convert/conversion/steps
convert/kirvacnv convert/kirvadb
tools/backup/set_format tools/backup/format
tools/backup/engines
tools/backup/dialogs tools/kirvabak tools/editor
tools/help tools/accessories
tools/shell
tools
'
# Trees that never include each other, whatever their lines.
readonly APART='tools convert'
# Folders, with everything below them, that may include any layer and that nothing includes.
readonly OPEN='bench'

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
root=${root%/}

declare -A layer_of=()
line_number=0
while read -r line; do
  [[ -z "$line" ]] && continue
  line_number=$((line_number + 1))
  for folder in $line; do layer_of[$folder]=$line_number; done
done <<<"$LAYERS"

# The project's top folders: a quoted include starting with any other folder is from outside.
declare -A project_top=()
for folder in "${!layer_of[@]}" $OPEN; do project_top[${folder%%/*}]=1; done

is_open() {
  local folder=$1 open
  for open in $OPEN; do
    [[ "$folder" == "$open" || "$folder" == "$open"/* ]] && return 0
  done
  return 1
}

apart() {
  local a=${1%%/*} b=${2%%/*}
  [[ "$a" != "$b" && " $APART " == *" $a "* && " $APART " == *" $b "* ]]
}

is_test_name() {
  local name=${1##*/}
  [[ "$name" == test_* || "$name" == *_test* || "$name" == *fuzz* ]]
}

failures=0
fail() {
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

# Every source file outside build trees (a folder holding CMakeCache.txt or named build*),
# hidden folders and the npm peers.
mapfile -t sources < <(cd "$root" && find . -mindepth 1 -type d \
  \( -name '.*' -o -name 'build*' -o -name node_modules -o -exec test -e '{}/CMakeCache.txt' \; \) -prune \
  -o -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort)

declare -A unplaced=()
for file in "${sources[@]}"; do
  folder=''
  [[ "$file" == */* ]] && folder=${file%/*}
  if ! is_open "$folder" && [[ -z "${layer_of[$folder]:-}" ]]; then
    if [[ -z "${unplaced[$folder]:-}" ]]; then
      unplaced[$folder]=1
      fail "$file" "the folder '${folder:-.}' is not in the layer table of scripts/check-layers.sh: add it to the line of its layer"
    fi
  fi
done

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"'
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  number=${rest%%:*}
  text=${rest#*:}
  [[ "$text" =~ $include_pattern ]] || continue
  header=${BASH_REMATCH[1]}
  folder=''
  [[ "$file" == */* ]] && folder=${file%/*}
  # A name without a folder is beside the file; a first folder the project does not have is
  # outside it.
  target=$folder
  [[ "$header" == */* ]] && target=${header%/*}
  [[ -n "$target" && -z "${project_top[${target%%/*}]:-}" && ! -d "$root/${target%%/*}" ]] && continue
  where="$file:$number"

  is_open "$folder" && continue
  if is_test_name "$header" && ! is_test_name "$file"; then
    fail "$where" "includes the test header $header, but is not a test"
  fi
  [[ "$target" == "$folder" ]] && continue
  if is_open "$target"; then
    fail "$where" "includes $header: nothing includes ${OPEN// /, }"
    continue
  fi
  [[ -n "${unplaced[$folder]:-}" ]] && continue
  if [[ -z "${layer_of[$target]:-}" ]]; then
    fail "$where" "includes $header, of '$target', which is not in the layer table"
  elif apart "$folder" "$target"; then
    fail "$where" "includes $header: ${folder%%/*}/ and ${target%%/*}/ never include each other"
  elif ((layer_of[$target] == layer_of[$folder])); then
    fail "$where" "includes $header: '$folder' and '$target' are one layer, independent of each other"
  elif ((layer_of[$target] > layer_of[$folder])); then
    fail "$where" "includes $header: '$target' is a layer above '$folder'"
  fi
done < <(cd "$root" && ((${#sources[@]})) && grep -HnE "$include_pattern" "${sources[@]}" || true)

if ((failures)); then
  echo "check-layers: $failures include(s) break the layers" >&2
  exit 1
fi
echo "check-layers: ${#sources[@]} files, every include within its layers"
