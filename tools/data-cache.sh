#!/usr/bin/env bash
# Runs a data generator through a cache shared by every checkout on the machine, so that a
# fresh build folder restores the generated data instead of generating it again.
#
# Usage: data-cache.sh --cache <folder> --name <entry name> --source-dir <checkout>
#          --build-dir <build folder> --flavour <file> [--keep <entries>]
#          [--sources <folder of the checkout>]... [--input <file or folder>]...
#          [--listing <folder>]... --output <file or folder>... -- <generator command...>
#
# The key is a digest of: this script, the flavour file (compiler, flags, sanitizers,
# library versions), the name, the command line and the outputs with the checkout and
# build folders taken out, the contents of every file under the --sources folders, the
# contents of the --input files (what the generator reads) and the names, sizes and times
# of the files under the --listing folders (system fonts, too large to read each time).
# On a hit the outputs are copied back, new, and checked against the entry's digests; on a
# miss the generator runs and what it wrote is stored under a temporary name and renamed
# into place. A broken entry is dropped and counts as a miss; trouble with the cache never
# fails the build, while a failing generator fails it and stores nothing.
set -uo pipefail

log() { echo "data cache: $*"; }

cache=""; name=""; src=""; bld=""; flavour_file=""; keep=6
sources=(); inputs=(); listings=(); outputs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cache) cache="$2"; shift 2 ;;
    --name) name="$2"; shift 2 ;;
    --source-dir) src="${2%/}"; shift 2 ;;
    --build-dir) bld="${2%/}"; shift 2 ;;
    --flavour) flavour_file="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --sources) sources+=("$2"); shift 2 ;;
    --input) inputs+=("$2"); shift 2 ;;
    --listing) listings+=("$2"); shift 2 ;;
    --output) outputs+=("${2%/}"); shift 2 ;;
    --) shift; break ;;
    *) echo "data-cache.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ $# -eq 0 ] || [ -z "$name" ] || [ -z "$bld" ] || [ -z "$src" ]; then
  echo "data-cache.sh: needs --name, --source-dir, --build-dir and a command after --" >&2
  exit 2
fi
[[ "$keep" =~ ^[1-9][0-9]*$ ]] || keep=6

# Runs the generator without the cache.
run_plain() { "$@"; exit $?; }

if [ -z "$cache" ] || [ ${#outputs[@]} -eq 0 ]; then
  run_plain "$@"
fi
case "$name" in
  *[!A-Za-z0-9._-]* | .*) log "entry name \"$name\" is not a plain file name, not cached"; run_plain "$@" ;;
esac

# Paths in the key and in the entries: the build folder and the checkout are taken out,
# the longer one first since the build folder usually lies inside the checkout. Sets rel.
# (Results go through variables, not command substitutions: every process started costs
# milliseconds, and a build runs this once per generated model.)
relative() {
  rel="$1"
  if [ ${#bld} -ge ${#src} ]; then
    rel="${rel//"$bld"/@build@}"; rel="${rel//"$src"/@source@}"
  else
    rel="${rel//"$src"/@source@}"; rel="${rel//"$bld"/@build@}"
  fi
}

# Output paths relative to the build folder; an output outside it is not cached.
rel_outputs=()
for out in "${outputs[@]}"; do
  case "$out" in
    "$bld"/*) rel_outputs+=("${out#"$bld"/}") ;;
    *) log "$name: output $out is outside the build folder, not cached"; run_plain "$@" ;;
  esac
done

# Reads a whole file into the variable named $1 without starting a process.
read_file() { IFS= read -r -d '' "$1" < "$2"; [ -n "${!1}" ]; }

# Digest of the files under the source folders, into digest. Reading them all for each of
# the many generator steps would cost seconds, so the digest is kept in the build folder
# beside the names, sizes and times it was made from, and made again only when one of
# those changes.
source_digest() {
  digest=none
  [ ${#sources[@]} -eq 0 ] && return 0
  local memo_dir="$bld/data-cache" memo listing text="" line
  local memo_name="${sources[*]}"
  memo_name="${memo_name//\//_}"; memo_name="${memo_name// /+}"
  memo="$memo_dir/sources-$memo_name"
  listing="$(cd "$src" && find "${sources[@]}" -type f -printf '%p\t%s\t%T@\n')" || return 1
  if [ -f "$memo" ] && read_file text "$memo"; then
    digest="${text%%$'\n'*}"
    text="${text#*$'\n'}"
    [ "${text%$'\n'}" = "$listing" ] && [ ${#digest} -eq 64 ] && return 0
  fi
  line="$(cd "$src" && find "${sources[@]}" -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum | sha256sum)" ||
    return 1
  digest="${line%% *}"
  { mkdir -p "$memo_dir" && printf '%s\n%s\n' "$digest" "$listing" > "$memo.$$" && mv -f "$memo.$$" "$memo"; } 2>/dev/null ||
    rm -f "$memo.$$" 2>/dev/null
  return 0
}

# The key, into key.
compute_key() {
  local text script flavour="" part
  key=""
  read_file script "${BASH_SOURCE[0]}" || return 1
  if [ -n "$flavour_file" ]; then
    read_file flavour "$flavour_file" || return 1
  fi
  source_digest || return 1
  text="format 1"$'\n'"flavour $flavour"$'\n'"name $name"$'\n'
  for part in "$@"; do relative "$part"; text+="arg $rel"$'\n'; done
  for part in "${rel_outputs[@]}"; do text+="output $part"$'\n'; done
  text+="sources ${sources[*]} $digest"$'\n'
  if [ ${#inputs[@]} -gt 0 ]; then
    local only_files=1
    for part in "${inputs[@]}"; do [ -f "$part" ] || only_files=0; done
    if [ $only_files = 1 ]; then
      part="$(sha256sum -- "${inputs[@]}")" || return 1
    else
      part="$(find "${inputs[@]}" -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)" || return 1
    fi
    relative "$part"; text+="$rel"$'\n'
  fi
  if [ ${#listings[@]} -gt 0 ]; then
    part="$(find "${listings[@]}" -printf '%p\t%s\t%T@\n' 2>/dev/null | LC_ALL=C sort)"
    text+="$part"$'\n'
  fi
  text+="script"$'\n'"$script"
  part="$(sha256sum <<< "$text")" || return 1
  key="${part%% *}"
}

compute_key "$@"
if [ ${#key} -ne 64 ]; then
  log "$name: could not compute the key (a source or input is missing?), running without the cache"
  run_plain "$@"
fi
dir="$cache/$name"
entry="$dir/$key"

# Drops an entry: renamed aside first, so that no other build sees it half removed.
drop_entry() {
  local trash="$dir/.trash.$$.$RANDOM"
  mv -T "$1" "$trash" 2>/dev/null && rm -rf "$trash"
}

# Restores the entry into the build folder; fails when it is broken.
restore() {
  local count="" sums=()
  [ -f "$entry/done" ] && [ -f "$entry/sums" ] && [ -d "$entry/files" ] || return 1
  read -r count < "$entry/done" || return 1
  mapfile -t sums < "$entry/sums" || return 1
  [ "$count" = "${#sums[@]}" ] && [ "$count" -gt 0 ] || return 1
  (cd "$entry/files" && sha256sum --quiet --strict -c ../sums >/dev/null 2>&1) || return 1
  # Plain copies, not links: the outputs get new times, newer than the generator that
  # Ninja compares them with, and writing to them never reaches the entry.
  cp -R "$entry/files/." "$bld/" 2>/dev/null || return 1
  : > "$entry/used" 2>/dev/null
  return 0
}

if [ -d "$entry" ]; then
  if restore; then
    log "$name restored (${key:0:12})"
    exit 0
  fi
  log "$name: entry ${key:0:12} is broken, dropping it and running the generator"
  drop_entry "$entry"
fi

"$@"
status=$?
if [ $status -ne 0 ]; then
  exit $status
fi

# Keeps the newest entries of this name (by last use) and clears what interrupted builds left.
prune() {
  local old
  find "$dir" -mindepth 1 -maxdepth 1 -name '.*' -mmin +1440 -exec rm -rf {} + 2>/dev/null
  # Entries only: the glob leaves out the dot-named ones other builds are still writing.
  while IFS= read -r old; do
    drop_entry "$old"
  done < <(find "$dir"/*/used -maxdepth 0 -printf '%T@ %h\n' 2>/dev/null |
             LC_ALL=C sort -rn | tail -n +$((keep + 1)) | cut -d' ' -f2-)
}

store() {
  local tmp="$dir/.tmp.$key.$$.$RANDOM" out count
  for out in "${rel_outputs[@]}"; do
    if [ ! -e "$bld/$out" ]; then
      log "$name did not write $out, not stored"
      return 0
    fi
  done
  mkdir -p "$tmp/files" 2>/dev/null || { log "cannot write into $dir, not stored"; return 0; }
  if (cd "$bld" && cp -R --parents -- "${rel_outputs[@]}" "$tmp/files/") 2>/dev/null &&
     (cd "$tmp/files" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum) > "$tmp/sums" &&
     count=$(wc -l < "$tmp/sums") && [ "$count" -gt 0 ] &&
     printf '%s\n' "${rel_outputs[@]}" > "$tmp/outputs" && : > "$tmp/used" &&
     echo "$count" > "$tmp/done"; then
    # rename(2) is atomic, and it refuses when another build stored the same key first.
    if mv -T "$tmp" "$entry" 2>/dev/null; then
      log "$name stored (${key:0:12})"
    else
      rm -rf "$tmp"
    fi
    prune
  else
    rm -rf "$tmp"
    log "$name: could not store the outputs in $dir"
  fi
  return 0
}
store
exit 0
