#!/usr/bin/env bash
# Compiler launcher of the tests' precompiled header and of the tests built on it. clang
# writes the absolute folders of the checkout into a precompiled header, so one built in
# another checkout would name files that are not there, and its bytes differ between
# checkouts: the header is therefore
# compiled without the cache, and beside it goes "<header>.pch.sum", a digest of what went
# into it with the checkout's folder taken out. The cache hashes that digest in place of the
# header (CCACHE_PCH_EXTSUM), so the tests' objects are shared between checkouts.
# Usage: pch-launcher.sh <source folder> <compiler launcher and command...>, run from the
# build folder.
set -uo pipefail
src="${1%/}"; shift
out=""; dep=""; prev=""
for a in "$@"; do
  case "$prev" in -o) out="$a" ;; -MF) dep="$a" ;; esac
  prev="$a"
done
case "$out" in
  *.pch) ;;
  *)
    # Files built on the header name it and its precompiled form by absolute paths after
    # -Xclang, which the cache does not make relative: name them from the build folder.
    args=()
    for a in "$@"; do
      case "$a" in
        "$PWD"/*) args+=("${a#"$PWD"/}") ;;
        *) args+=("$a") ;;
      esac
    done
    exec "${args[@]}" ;;
esac
rm -f "$out.sum"
CCACHE_DISABLE=1 "$@" || exit
# Without a digest the cache hashes the header itself: slower to share, never wrong.
{
  printf '%s\n' "$@" | sed "s#$src/\?##g"
  for a in "$@"; do
    if [ -f "$a" ] && [ -x "$a" ]; then stat -L -c '%s %Y' "$a"; fi
  done
  # By name within the checkout, so that the order is the same in every folder.
  sed -e 's/\\$//' -e '1s/^[^:]*://' "$dep" | tr ' ' '\n' | grep -v '^$' |
    while read -r f; do
      printf '%s\t%s\n' "${f#"$src"/}" "$f"
    done | sort -u |
    while IFS=$'\t' read -r name f; do
      printf '%s ' "$name"; sha256sum < "$f" || exit
    done
} > "$out.sum.in" && sha256sum < "$out.sum.in" > "$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum"
rm -f "$out.sum.in" "$out.sum.tmp"
exit 0
