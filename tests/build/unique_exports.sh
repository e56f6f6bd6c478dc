#!/usr/bin/env bash
# Two of our shared libraries exporting one name is a silent fault: the
# dynamic linker binds every caller to whichever comes first.
set -euo pipefail
bin=$1
shopt -s nullglob
libs=("$bin"/lib*.so)
[ ${#libs[@]} -gt 0 ] || { echo "no shared libraries in $bin"; exit 1; }
# Weak and vague symbols (templates, inline functions) may stand in several.
dups=$(for lib in "${libs[@]}"; do
         nm -D --defined-only "$lib" | awk -v l="$(basename "$lib")" \
           '$2 ~ /^[TDBR]$/ && $3 !~ /^_(init|fini|edata|end|_bss_start)$/ {print $3, l}'
       done | sort | awk '$1 == prev {print prevline; print} {prev = $1; prevline = $0}' | sort -u)
if [ -n "$dups" ]; then
  echo "names exported by more than one library:"
  echo "$dups"
  exit 1
fi
