#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of ours is not as clang-format (with the
# repository's .clang-format) would write it. Fix with:
#   clang-format -i $(scripts/check-format.sh --list)
# --list prints the files it checks. BRIMVATTER_CLANG_FORMAT names another binary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

files=()
while IFS= read -r f; do files+=("$f"); done < <(
  git ls-files --cached --others --exclude-standard -- \
    'processor/*.h' 'processor/*.cpp' 'ui/*.h' 'ui/*.cpp' 'editor/*.h' 'editor/*.cpp' \
    'standalone/*.h' 'standalone/*.cpp' 'tests/*.h' 'tests/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp' 'tools/*.h' 'tools/*.cpp' 'benchmarks/*.h' 'benchmarks/*.cpp' |
  while IFS= read -r f; do [ -f "$f" ] && printf '%s\n' "$f"; done)

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${files[@]}"
  exit 0
fi

format="${BRIMVATTER_CLANG_FORMAT:-}"
if [ -z "$format" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null; then format=$candidate; break; fi
  done
fi
if [ -z "$format" ]; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

# One clang-format per file, several at a time: serially this alone took over a minute.
jobs=$(nproc 2>/dev/null || echo 2)
unformatted=()
while IFS= read -r f; do unformatted+=("$f"); done < <(
  printf '%s\0' "${files[@]}" |
    xargs -0 -P "$jobs" -n 8 sh -c \
      'for f; do "$0" --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || printf "%s\n" "$f"; done' "$format" |
    sort)

if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check-format: ${#unformatted[@]} file(s) are not formatted as .clang-format asks:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "check-format: run  clang-format -i ${unformatted[*]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
