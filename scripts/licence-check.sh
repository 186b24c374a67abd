#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming them, when source files (C++, CMake, shell, Python, Lua and
# the sanitizer and tool settings) lack the licence line
# "SPDX-License-Identifier: GPL-3.0-or-later" among their first lines. What
# cannot carry one (fuzz corpora, pictures, test data) is covered by
# packaging/copyright instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
missing=0
while IFS= read -r -d '' file; do
  if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
    echo "no licence line: $file"
    missing=$((missing + 1))
  fi
done < <(find . \( -path ./.git -o -path './build*' -o -path ./fuzz/corpus -o -path ./.cache \
                  -o -path ./python/build -o -name '*.egg-info' \) -prune -o -type f \
              \( -name '*.cpp' -o -name '*.h' -o -name '*.py' -o -name '*.sh' -o -name '*.cmake' \
                 -o -name '*.lua' -o -name '*.toml' -o -name '*.supp' -o -name CMakeLists.txt \
                 -o -name .clang-tidy -o -path ./.ci/run \) -print0)
if [ "$missing" -gt 0 ]; then
  echo "$missing source files without the licence line" >&2
  exit 1
fi
echo "every source file carries the licence line"
