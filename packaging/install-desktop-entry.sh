#!/usr/bin/env bash
# Makes the menu entry for the zeko folder this script sits in: writes zeko.desktop beside it with
# Exec pointing into the folder, links it into the user's applications menu, and copies the icon
# (icons/hicolor/) into the user's icon theme, where the entry's Icon=zeko finds it.
# Run it again after moving the folder. zeko keeps ZekoPref.txt beside itself, so the folder must
# stay writable by the operator who starts it.
#
#   install-desktop-entry.sh [--carry-over-from OLD_FOLDER]
#
# --carry-over-from copies the shop's own files, the settings (ZekoPref.txt and every other
# Zeko*.txt) and the sales record (records/), from the folder of a version unpacked elsewhere
# (1.0.0 unpacked into zeko-1.0.0-Linux/). It refuses, copying nothing, when this folder already
# holds any of them, so nothing the shop has here is overwritten.
set -euo pipefail

dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)

if [ $# -gt 0 ]; then
  if [ "$1" != --carry-over-from ] || [ $# -ne 2 ]; then
    echo "usage: $0 [--carry-over-from OLD_FOLDER]" >&2
    exit 2
  fi
  old=$(cd "$2" && pwd -P) || exit 1
  [ "$old" != "$dir" ] || { echo "install-desktop-entry.sh: $2 is this folder" >&2; exit 1; }
  shopt -s nullglob
  shop=("$old"/Zeko*.txt)
  shopt -u nullglob
  [ -d "$old/records" ] && shop+=("$old/records")
  if [ ${#shop[@]} -eq 0 ]; then
    echo "install-desktop-entry.sh: no Zeko*.txt and no records/ in $old" >&2
    exit 1
  fi
  for f in "${shop[@]}"; do
    if [ -e "$dir/${f##*/}" ]; then
      echo "install-desktop-entry.sh: $dir already holds ${f##*/}; nothing copied" >&2
      exit 1
    fi
  done
  # -p keeps the times, so each day's file still reads as written then.
  cp -Rp "${shop[@]}" "$dir/"
  echo "carried over from $old: ${shop[*]##*/}"
fi
template="$dir/zeko.desktop.in"
entry="$dir/zeko.desktop"
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"

case "$dir" in
  *$'\n'* | *$'\r'*) echo "install-desktop-entry.sh: a folder name with a line break cannot go into a desktop entry: $dir" >&2; exit 1 ;;
esac

# Exec is quoted, so backslash, quote, backquote and dollar need a backslash, which the file's own
# string escaping doubles; a percent sign would start a field code.
# shellcheck disable=SC1003  # the single-quoted backslashes are meant literally
exec_escape() {
  local s=$1
  s=${s//'\'/'\\\\'}
  s=${s//'"'/'\\"'}
  s=${s//'`'/'\\`'}
  s=${s//'$'/'\\$'}
  s=${s//'%'/'%%'}
  printf '"%s"' "$s"
}

exec_value=$(exec_escape "$dir/zeko")
# The entry names its icon; the icon theme holds it, copied there from this folder (a copy, not a
# link, so that moving the folder leaves the menu its icon until this script runs again).
icon_value=zeko
icons="${XDG_DATA_HOME:-$HOME/.local/share}/icons"
shopt -s nullglob
for icon in "$dir"/icons/hicolor/*/apps/zeko.*; do
  rel=${icon#"$dir/icons/"}
  mkdir -p "$icons/${rel%/*}"
  cp -f "$icon" "$icons/$rel"
done
shopt -u nullglob
# A changed time tells icon caches that the theme's folder changed.
if [ -d "$icons/hicolor" ]; then touch "$icons/hicolor"; fi

tmp="$entry.new"
while IFS= read -r line || [ -n "$line" ]; do
  line=${line//@ZEKO_EXEC@/"$exec_value"}
  line=${line//@ZEKO_ICON@/"$icon_value"}
  printf '%s\n' "$line"
done <"$template" >"$tmp"
mv -f "$tmp" "$entry"

mkdir -p "$applications"
ln -sfn "$entry" "$applications/zeko.desktop"
echo "zeko.desktop written in $dir and linked into $applications"
