#!/usr/bin/env bash
# The checks scripts/clazy.sh runs catch what they are there for: a window class without Q_OBJECT
# looked up with findChild (which then hands back any widget, as 点検・精算 once did), and the same
# class with Q_OBJECT passes. Exits 77 (skipped) without clazy or Qt's pkg-config files.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
command -v clazy-standalone >/dev/null || { echo "skipped: clazy is not installed"; exit 77; }
flags=$(pkg-config --cflags Qt6Widgets 2>/dev/null) || { echo "skipped: no Qt6Widgets.pc"; exit 77; }
flags=${flags//-I/-isystem }  # Qt's own headers are no findings of ours, as in the build
checks=$("$here/../../scripts/clazy.sh" --checks)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
probe() {  # $1: what the class declaration holds
  cat >"$work/probe.cpp" <<CPP
#include <QLabel>
#include <QWidget>
class TillWindow : public QWidget {
  $1
};
TillWindow* Find(QWidget& parent) { return parent.findChild<TillWindow*>(); }
CPP
  # -fsyntax-only: the Q_OBJECT case would need moc's output to link, not to be checked.
  clazy-standalone --checks="$checks" "$work/probe.cpp" -- -std=c++20 -fPIC $flags -Werror \
    >"$work/out" 2>&1
}
if probe ""; then
  cat "$work/out" >&2
  echo "FAIL: a QObject class without Q_OBJECT passed" >&2
  exit 1
fi
grep -q "missing a Q_OBJECT macro" "$work/out" || { cat "$work/out" >&2; echo "FAIL: no finding named" >&2; exit 1; }
probe "Q_OBJECT" || { cat "$work/out" >&2; echo "FAIL: the class with Q_OBJECT was refused" >&2; exit 1; }
echo "ok"
