#!/usr/bin/env bash
# Fuzzes the HTTP reply parser (online/Http.cpp) with libFuzzer for a while.
#
#   fuzz/run.sh [seconds]        default 600
#
# Builds fuzz/http_reply_fuzzer.cpp with clang++ -fsanitize=fuzzer,address,undefined from the
# repository's sources, runs it on a working copy of fuzz/corpus (the committed corpus is left
# as it is), and prints the executions, the crashes (must be 0) and the peak memory (rss).
# Work files go to $FUZZ_WORK (default ${TMPDIR:-/tmp}/vimra-fuzz); CXX_FUZZ picks the compiler.
# Exits non-zero when the build fails or any crash, leak, timeout or sanitizer report was found.
# Not part of the test run: the unit test http_fuzz_corpus_test replays the committed corpus.
set -euo pipefail

seconds=${1:-600}
case $seconds in ''|*[!0-9]*) echo "usage: $0 [seconds]" >&2; exit 2 ;; esac

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
work=${FUZZ_WORK:-${TMPDIR:-/tmp}/vimra-fuzz}
cxx=${CXX_FUZZ:-clang++}
artifacts=$work/artifacts
binary=$work/http_reply_fuzzer
log=$work/fuzz.log

mkdir -p "$work/corpus"
rm -rf "$artifacts"
mkdir -p "$artifacts"

echo "building $binary"
"$cxx" -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "$here/http_reply_fuzzer.cpp" "$root/online/Http.cpp" "$root/ui/Format.cpp" \
  -o "$binary"

cp "$here"/corpus/* "$work/corpus/"

echo "fuzzing for $seconds s (log: $log)"
status=0
"$binary" "$work/corpus" \
  -dict="$here/http.dict" \
  -max_total_time="$seconds" \
  -max_len=8192 \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -print_final_stats=1 \
  -artifact_prefix="$artifacts/" >"$log" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
if [ -z "$executions" ]; then  # stopped early: the last progress line has the count
  executions=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
fi
peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n 1)
if [ -z "$peak" ]; then
  peak=$(grep -o 'rss: [0-9]*Mb' "$log" | tr -dc '0-9\n' | sort -n | tail -n 1)
fi
crashes=$(find "$artifacts" -type f | wc -l)
corpus=$(find "$work/corpus" -type f | wc -l)

echo "executions: ${executions:-unknown}"
echo "crashes: $crashes"
echo "peak memory (rss): ${peak:-unknown} MB"
echo "working corpus: $corpus inputs in $work/corpus"
if [ "$crashes" -ne 0 ] || [ "$status" -ne 0 ]; then
  echo "FAILED (libFuzzer exit status $status); inputs in $artifacts:" >&2
  ls "$artifacts" >&2
  exit 1
fi
