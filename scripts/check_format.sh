#!/usr/bin/env bash
# Lists the C++ files of the tree that drift from .clang-format and fails if
# there are any. Formatting differs between clang-format versions: the tree
# follows Debian 12's, version 14 (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $format ]]; then
  echo "format check: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
# One process at a time, so that the warnings, which name the files, do not interleave.
git ls-files -z -- '*.cpp' '*.h' | xargs -0 "$format" --dry-run -Werror >"$report" 2>&1 || status=$?
drifting=$(grep -- '-Wclang-format-violations' "$report" | cut -d: -f1 | sort -u || true)

if [[ -n $drifting ]]; then
  echo "format check: $(wc -l <<<"$drifting") files drift from .clang-format ($("$format" --version)):"
  sed 's/^/  /' <<<"$drifting"
  echo "format check: run clang-format -i on them"
  exit 1
fi
if ((status)); then
  # clang-format failed without naming a drifting file: show why.
  cat "$report" >&2
  echo "format check: clang-format failed" >&2
  exit 1
fi
echo "format check: every C++ file follows .clang-format"
