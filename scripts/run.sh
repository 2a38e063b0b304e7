#!/usr/bin/env bash
# Installs what is missing, builds Velmo and runs it with the given photos or
# folders, on the data folder of the source tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -- velmo
export VELMO_DATA_DIR=${VELMO_DATA_DIR:-$root/data}
exec "$root/build/src/app/velmo" "$@"
