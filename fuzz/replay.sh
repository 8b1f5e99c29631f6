#!/usr/bin/env bash
# replay.sh FUZZER DIR... -- runs every file in the folders once through the fuzz target.
# Exits non-zero as soon as one input crashes it or breaks one of its checks.
set -euo pipefail
fuzzer="$(realpath "$1")"
shift
inputs=()
for dir in "$@"; do
  [ -d "$dir" ] || continue
  dir="$(realpath "$dir")"  # the font target works in the data folder
  while IFS= read -r -d '' file; do inputs+=("$file"); done < <(find "$dir" -type f ! -name '.*' -print0 | sort -z)
done
if [ ${#inputs[@]} -eq 0 ]; then
  echo "no inputs to replay"
  exit 0
fi
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! "$fuzzer" "${inputs[@]}" > "$log" 2>&1; then
  cat "$log"
  echo "an input failed" >&2
  exit 1
fi
echo "replayed ${#inputs[@]} inputs"
