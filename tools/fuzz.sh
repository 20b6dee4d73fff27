#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for SECONDS each, all at once, from the committed
# seed corpus (copied, so that the run adds nothing to the tree). A crash leaves its input as
# crash-* in the run folder and fails the script; keep such an input in fuzz/corpus/NAME/ once
# it is mended. The JSON readers take inputs up to 1 MiB (the remote values' size cap), which
# leaves room for nesting deep enough to exhaust a stack.
#   tools/fuzz.sh BUILD_DIR [SECONDS]      e.g. tools/fuzz.sh build/ci-fuzz 20
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tools/fuzz.sh BUILD_DIR [SECONDS]}
seconds=${2:-30}
run=$(mktemp -d "${TMPDIR:-/tmp}/canopy-fuzz.XXXXXX")
pids=()
names=()
for binary in "$build"/fuzz/fuzz_*; do
  [ -x "$binary" ] || continue
  name=${binary##*/fuzz_}
  mkdir -p "$run/$name/corpus"
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$run/$name/corpus/"; fi
  case $name in
    json|remoteconfig|sceneio|tiledmap) max_len=1048576 ;;
    *) max_len=65536 ;;
  esac
  (cd "$run/$name" && ASAN_OPTIONS=detect_leaks=1 "$OLDPWD/$binary" -max_total_time="$seconds" -timeout=10 \
     -max_len="$max_len" -rss_limit_mb=2048 -print_final_stats=1 corpus >log.txt 2>&1) &
  pids+=($!)
  names+=("$name")
done
[ ${#pids[@]} -gt 0 ] || { echo "fuzz: no fuzz_* programs in $build/fuzz" >&2; exit 1; }
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]}: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$run/${names[$i]}/log.txt" | grep -o '[0-9]*$') runs, clean"
  else
    echo "fuzz: ${names[$i]}: FAILED; see $run/${names[$i]}/log.txt" >&2
    tail -40 "$run/${names[$i]}/log.txt" >&2
    failed=1
  fi
done
[ $failed -eq 0 ] && rm -rf "$run"
exit $failed
