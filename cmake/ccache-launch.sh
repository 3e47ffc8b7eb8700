#!/usr/bin/env bash
# Runs one compile through ccache, with the settings that let it cache
# compiles using precompiled headers and share hits between clones (paths
# made relative to the source tree). Set here rather than through
# `cmake -E env`: starting cmake for every compile cost about 0.15 CPU-s each.
#
# After writing a precompiled header it also writes "<header>.pch.sum", which
# ccache hashes in place of the header: clang stores the clone's absolute
# paths in the header, so hashing the header made every compile using it miss
# in another clone. The sum covers what the header was built from (its
# options and every file it read, by content), with the clone's own path taken out.
set -euo pipefail
root=${0%/cmake/ccache-launch.sh}
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1 CCACHE_PCH_EXTSUM=1 \
  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
out='' dep=''
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  case ${args[i]} in
    -o) out=${args[i + 1]} ;;
    -MF) dep=${args[i + 1]} ;;
  esac
done
[[ $out == *.pch ]] || exec "$@"
"$@"
[[ -n $dep && -f $dep ]] || exit 0
{
  printf '%s\n' "${args[@]//"$root"/}"
  sed -e 's/^[^:]*://' -e 's/\\$//' "$dep" | tr -s ' ' '\n' | sed '/^$/d' | sort -u \
    | xargs -r sha256sum | sed "s#$root##"
} | sha256sum > "$out.sum"
