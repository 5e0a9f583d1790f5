#!/usr/bin/env bash
# The kill tests of backup and restore (kirvabak_kill_test.sh) under ThreadSanitizer: the backup
# compresses ahead on threads, and every run, killed or whole, must be free of data races.
# Builds kirvabak alone into its own tree (ThreadSanitizer cannot share a build with the
# AddressSanitizer of the test build), runs the kill test with it and fails on any report.
# Usage: tools/kirvabak/tsan_kill_test.sh [BUILD_DIR]   (default build-tsan; KILL_ROUNDS as there)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$source_dir/build-tsan}
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIRVA_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1 -g" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" --target kirvabak
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
# Every process writes its reports to a file of its own, so that those of killed runs count too.
export TSAN_OPTIONS="log_path=$reports/tsan exitcode=66 ${TSAN_OPTIONS:-}"
status=0
"$source_dir/tools/kirvabak/kirvabak_kill_test.sh" "$build/bin/kirvabak" || status=$?
if compgen -G "$reports/tsan*" >/dev/null; then
  cat "$reports"/tsan*
  echo "ThreadSanitizer reported the above"
  exit 1
fi
exit "$status"
