#!/usr/bin/env bash
# Every folder that holds code (.h or .cpp files) has a README.md saying in a few lines what it
# holds and which layers it may use. Build trees (a folder holding CMakeCache.txt or named
# build*), hidden folders and the npm peers are not looked at. Lists each folder without one
# and exits 1; exits 0 when every folder has its README.
#
#   scripts/check-readmes.sh [SOURCE_DIR]     (default: the project this script belongs to)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

mapfile -t folders < <(cd "$root" && find . -mindepth 1 -type d \
  \( -name '.*' -o -name 'build*' -o -name node_modules -o -exec test -e '{}/CMakeCache.txt' \; \) -prune \
  -o -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%h\n' | sed 's|^\./||; s|^\.$||' | sort -u)

missing=0
for folder in "${folders[@]}"; do
  if [[ ! -f "$root/${folder:-.}/README.md" ]]; then
    echo "${folder:-.}: holds code but has no README.md (a few lines: what it holds, which layers it may use)" >&2
    missing=$((missing + 1))
  fi
done
if ((missing)); then
  echo "check-readmes: $missing folder(s) without a README.md" >&2
  exit 1
fi
echo "check-readmes: ${#folders[@]} folders with code, each with its README.md"
