#!/usr/bin/env bash
# Builds every fuzz target with clang into build-fuzz and runs each over its
# seed corpus for a short while (the small readers fuzzed alone for half of
# it), so that none can rot unseen. Fails when a target does not build, has
# no corpus, or finds a crash, a leak or a hang.
# Usage: fuzz.sh [seconds per target] (default $VELMO_FUZZ_SECONDS, else 20)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${VELMO_FUZZ_SECONDS:-20}}
build=$root/build-fuzz

# Each target and the folder of its seeds under fuzz/corpus/.
declare -A corpus=(
  [jpeg_reader_fuzzer]=jpeg
  [tiff_reader_fuzzer]=tiff
  [exif_block_fuzzer]=exif
  [photo_round_trip_fuzzer]=photo
  [layer_picture_fuzzer]=layer-picture
  [layer_picture_orientation_fuzzer]=layer-picture-orientation
  [xmp_orientation_fuzzer]=xmp-orientation
  [settings_reader_fuzzer]=settings
  [older_settings_fuzzer]=older-settings
  [tone_curve_file_fuzzer]=f1c
  [json_reader_fuzzer]=json
  [flickr_reply_fuzzer]=flickr-reply
)

# The readers fuzzed alone (a layer picture's orientation and its XMP packet)
# are small, and reach nearly all they reach within seconds: they take half
# the time, so that they add little to a run.
declare -A half=(
  [layer_picture_orientation_fuzzer]=1
  [xmp_orientation_fuzzer]=1
)

"$root/scripts/build_fuzz_tree.sh"

# A target added to fuzz/CMakeLists.txt but not here would never run.
mapfile -t built < <(ninja -C "$build" -t targets all | sed -n 's/^\([a-z_]*_fuzzer\): CXX_EXECUTABLE_LINKER.*/\1/p' | sort -u)
for target in "${built[@]}"; do
  if [[ -z ${corpus[$target]:-} ]]; then
    echo "fuzz: $target has no corpus in scripts/fuzz.sh" >&2
    exit 1
  fi
done

# Runs one target over its corpus and says how it went.
fuzz_one() {
  local target=$1
  local seeds=$root/fuzz/corpus/${corpus[$target]}
  local found=$build/corpus/${corpus[$target]}
  local artifacts=$build/artifacts/$target
  local log=$build/$target.log
  local time=$seconds
  [[ -n ${half[$target]:-} ]] && time=$(((seconds + 1) / 2))
  mkdir -p "$found" "$artifacts"
  # A photo may take up to a gigabyte of pixels, more than libFuzzer's default limit.
  if "$build/$target" -max_total_time="$time" -timeout=120 -rss_limit_mb=6144 \
      -artifact_prefix="$artifacts/" -print_final_stats=1 "$found" "$seeds" >"$log" 2>&1; then
    echo "fuzz: $target $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no fault"
  else
    echo "fuzz: $target FAILED; its input is in $artifacts" >&2
    tail -n 80 "$log" >&2
    return 1
  fi
}

# As many targets at once as there are cores: each fuzzes on one thread.
total=${#built[@]}
failed=()
declare -A running=()
while ((${#built[@]} || ${#running[@]})); do
  if ((${#built[@]})) && ((${#running[@]} < $(nproc))); then
    fuzz_one "${built[0]}" &
    running[$!]=${built[0]}
    built=("${built[@]:1}")
    continue
  fi
  ended=
  wait -n -p ended "${!running[@]}" || failed+=("${running[$ended]}")
  unset "running[$ended]"
done

if ((${#failed[@]})); then
  echo "fuzz: ${#failed[@]} of $total targets failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: $total targets ran ${seconds} s each (the readers fuzzed alone half of it) without a fault"
