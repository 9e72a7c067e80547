#!/bin/sh
# Builds one fuzzer with clang's libFuzzer, ASan and UBSan into the build tree, then runs it
# for a bounded time from a fresh corpus. Usage: run_fuzzer.sh NAME SOURCE_ROOT BUILD_DIR SECONDS
set -eu
name=$1 root=$2 out=$3 seconds=$4
defines="" libraries=""
case $name in
  # A buffer that short inputs cross many times, yet larger than DOS's, so that lines are copied
  # in whole runs as well as read one at a time.
  text_rules)
    sources="$root/src/install/text_file.cpp $root/src/install/text_runs.cpp $root/tests/support/text_lines.cpp"
    defines="-DDUSKINST_TEXT_BUFFER_SIZE=256" ;;
  key_decoder) sources="$root/src/platform/posix/keyboard_decoder.cpp $root/src/platform/native/code_page_437.cpp" ;;
  dos_paths) sources="$root/src/platform/posix/disk_paths.cpp" ;;
  # The unpacker over the whole disk layer of this machine, the scripted console in front.
  zip_archive)
    sources="$(ls "$root"/src/platform/*.cpp "$root"/src/platform/native/*.cpp \
      "$root"/src/platform/posix/disk*.cpp | grep -v -e /native/start.cpp -e /native/program.cpp)
      $root/src/platform/posix/native_host.cpp $root/src/platform/posix/stop_signals.cpp
      $root/src/platform/posix/stop.cpp
      $root/tests/support/scripted_console.cpp $root/tests/support/self_unpacking_archive.cpp
      $root/tests/support/temp_tree.cpp $root/tests/support/file_bytes.cpp"
    libraries="-lz" ;;
  *) echo "run_fuzzer.sh: no fuzzer named $name" >&2; exit 2 ;;
esac
clang=""
for candidate in clang++-14 clang++; do
  command -v "$candidate" >/dev/null 2>&1 && { clang=$candidate; break; }
done
[ -n "$clang" ] || { echo "run_fuzzer.sh: clang++ not found (tools/install-deps installs it)" >&2; exit 2; }
# Each source compiled on its own, side by side, then linked: a fuzzer over many files builds in
# the time of its largest file.
objects="$out/${name}_objects"
rm -rf "$objects"
mkdir -p "$objects"
flags="-std=c++20 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all"
number=0
pids=""
for source in "$root/tests/fuzz/${name}_fuzzer.cpp" $sources; do
  number=$((number + 1))
  # shellcheck disable=SC2086
  "$clang" $flags $defines -I "$root/src" -I "$root/tests" -c -o "$objects/$number.o" "$source" &
  pids="$pids $!"
done
for pid in $pids; do wait "$pid"; done
# shellcheck disable=SC2086
"$clang" $flags -o "$out/${name}_fuzzer" "$objects"/*.o $libraries
corpus="$out/${name}_corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
dictionary=""
[ -f "$root/tests/fuzz/$name.dict" ] && dictionary="-dict=$root/tests/fuzz/$name.dict"
# shellcheck disable=SC2086
exec "$out/${name}_fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=512 \
  -print_final_stats=1 -artifact_prefix="$out/${name}_" $dictionary "$corpus"
