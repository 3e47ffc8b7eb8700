#!/usr/bin/env bash
# Runs one compile through ccache. After writing a precompiled header it also
# writes "<header>.pch.sum", which ccache hashes in place of the header: clang
# stores the clone's absolute paths in the header, so hashing the header made
# every compile using it miss in another clone. The sum covers what the header
# was built from (its options and every file it read, by content), with the
# clone's own path taken out.
set -euo pipefail
"$@"
args=("$@")
out='' dep=''
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  case ${args[i]} in
    -o) out=${args[i + 1]} ;;
    -MF) dep=${args[i + 1]} ;;
  esac
done
[[ $out == *.pch && -n $dep && -f $dep ]] || exit 0
root=${CCACHE_BASEDIR:?}
{
  printf '%s\n' "${args[@]//"$root"/}"
  sed -e 's/^[^:]*://' -e 's/\\$//' "$dep" | tr -s ' ' '\n' | sed '/^$/d' | sort -u \
    | xargs -r sha256sum | sed "s#$root##"
} | sha256sum > "$out.sum"
