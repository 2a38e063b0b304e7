#!/usr/bin/env bash
# Installs what is missing, builds Velmo and runs it with the given photos.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Shared data (factory looks, layer pictures) from the source tree, not an installation.
export VELMO_DATA_DIR="$root/data"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [[ -x $root/build/src/app/velmo ]]; then
  exec "$root/build/src/app/velmo" "$@"
fi
echo "Velmo's libraries are built in $root/build; the application itself is not part of this tree yet."
