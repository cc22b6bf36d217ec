#!/usr/bin/env bash
# Makes the seed executables of fuzz/corpus/executables with mingw-w64 (scripts/lib.sh lists the
# packages as TARNOVEL_WINDOWS_PACKAGES):  fuzz/corpus-src/build.sh
set -euo pipefail
cd "$(dirname "$0")"
out=../corpus/executables
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
x86_64-w64-mingw32-windres harbor.rc -O coff -o "$work/harbor.res"
for program in plain strings; do
    x86_64-w64-mingw32-gcc -Os -s -o "$out/$program.exe" "$program.c" "$work/harbor.res"
done
