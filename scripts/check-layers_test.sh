#!/usr/bin/env bash
# Test of the layer check: small source trees, each with the includes of one case, checked by
# scripts/check-layers.sh; the case says whether the check passes and what it must report.
set -uo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# run_case NAME EXPECTED_EXIT EXPECTED_TEXT FILE=INCLUDE...
# Each FILE=INCLUDE writes `#include "INCLUDE"` into FILE (a FILE given twice gets both lines).
run_case() {
  local name=$1 expected=$2 text=$3
  shift 3
  local tree="$work/$name"
  mkdir -p "$tree"
  local pair file
  for pair in "$@"; do
    file=${pair%%=*}
    mkdir -p "$tree/$(dirname "$file")"
    echo "#include \"${pair#*=}\"" >>"$tree/$file"
  done
  local output status
  output=$("$check" "$tree" 2>&1)
  status=$?
  if [[ $status -ne $expected || "$output" != *"$text"* ]]; then
    echo "FAIL $name: exit $status (expected $expected), output:"
    echo "$output"
    failed=1
  else
    echo "ok   $name"
  fi
}

run_case sound_layers 0 "every include within its layers" \
  common/day.cpp=common/day.h \
  platform/dos/files.h=common/day.h \
  platform/dos/files_test.cpp=platform/disk/image_test_support.h \
  platform/textui/view.h=platform/dos/files.h \
  tools/backup/engines/engine.h=tools/backup/set_format/volume.h \
  tools/backup/dialogs/command.cpp=tools/backup/engines/engine.h \
  tools/shell/app.cpp=tools/backup/dialogs/command.h \
  tools/shell/app_test.cpp=platform/textui/test_app.h \
  convert/kirvadb/dump.cpp=convert/storage/data_set/record.h \
  bench/backup/bench_main.cpp=tools/backup/engines/engine.h \
  bench/backup/bench_main.cpp=platform/dos/dos_test_fixture.h \
  tools/shell/beside.cpp=beside.h

run_case lower_includes_higher 1 "common/day.h:2: includes platform/dos/files.h: 'platform/dos' is a layer above 'common'" \
  common/day.h=common/cp437.h \
  common/day.h=platform/dos/files.h

run_case one_layer_independent 1 "'platform/disk' and 'platform/ems' are one layer" \
  platform/disk/fat.cpp=platform/ems/heap.h

run_case tools_and_convert_apart 1 "tools/ and convert/ never include each other" \
  tools/shell/app.cpp=convert/storage/keyed_file/file.h

run_case engines_below_dialogs 1 "'tools/backup/dialogs' is a layer above 'tools/backup/engines'" \
  tools/backup/engines/engine.h=tools/backup/dialogs/progress_dialog.h

run_case kirvabak_not_over_dialogs 1 "'tools/kirvabak' and 'tools/backup/dialogs' are one layer" \
  tools/kirvabak/program.cpp=tools/backup/dialogs/progress_dialog.h

run_case unplaced_folder 1 "the folder 'tools/newtool' is not in the layer table" \
  tools/newtool/tool.cpp=platform/textui/view.h

run_case test_header_outside_tests 1 "includes the test header platform/dos/dos_test_fixture.h, but is not a test" \
  platform/textui/view.cpp=platform/dos/dos_test_fixture.h

run_case test_of_higher_harness 1 "'platform/textui' is a layer above 'platform/dos'" \
  platform/dos/files_test.cpp=platform/textui/test_app.h

run_case nothing_includes_bench 1 "nothing includes bench" \
  tools/shell/app.cpp=bench/backup/timer.h

# A build tree inside the source tree is not checked.
mkdir -p "$work/build_tree/build/tools/backup/format" "$work/build_tree/out"
echo '#include "tools/backup/format/boot_loader.h"' >"$work/build_tree/build/tools/backup/format/bytes.cpp"
touch "$work/build_tree/out/CMakeCache.txt"
echo '#include "tools/shell/app.h"' >"$work/build_tree/out/gen.cpp"
run_case build_tree 0 "every include within its layers" common/day.cpp=common/day.h

exit $failed
