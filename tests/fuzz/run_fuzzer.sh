#!/bin/sh
# Builds one fuzzer with clang's libFuzzer, ASan and UBSan into the build tree, then runs it
# for a bounded time from a fresh corpus. Its sources beside tests/fuzz/NAME_fuzzer.cpp, its
# preprocessor definitions (-D...) and its libraries (-l...) are given by tests/fuzz/CMakeLists.txt.
# Usage: run_fuzzer.sh NAME SOURCE_ROOT BUILD_DIR SECONDS [-DNAME=VALUE | -lLIBRARY | SOURCE]...
set -eu
name=$1 root=$2 out=$3 seconds=$4
shift 4
[ -f "$root/tests/fuzz/${name}_fuzzer.cpp" ] || { echo "run_fuzzer.sh: no fuzzer named $name" >&2; exit 2; }
defines="" libraries="" sources=""
for argument; do
  case $argument in
    -D*) defines="$defines $argument" ;;
    -l*) libraries="$libraries $argument" ;;
    *) sources="$sources $argument" ;;
  esac
done
[ -n "$sources" ] || { echo "run_fuzzer.sh: no sources given for $name" >&2; exit 2; }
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
