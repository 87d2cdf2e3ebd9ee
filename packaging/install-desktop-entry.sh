#!/usr/bin/env bash
# Makes the menu entry for the zeko folder this script sits in: writes zeko.desktop beside it with
# Exec and Icon pointing into the folder, and links it into the user's applications menu.
# Run it again after moving the folder. zeko keeps ZekoPref.txt beside itself, so the folder must
# stay writable by the operator who starts it.
set -euo pipefail

dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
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
# shellcheck disable=SC1003
icon_value=${dir//'\'/'\\'}/zeko.svg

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
