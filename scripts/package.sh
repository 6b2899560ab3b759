#!/usr/bin/env bash
# Makes the Debian package: installs what is missing, builds the "package" preset (Release, no
# tests or benchmarks) into build-package/ and runs cpack there. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh package
(cd build-package && cpack -G DEB >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-package/CMakeCache.txt)
echo "$PWD/build-package/scrivet_${version}_$(dpkg --print-architecture).deb"
