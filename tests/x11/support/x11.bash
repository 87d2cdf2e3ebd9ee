# What the tests on a real X server share; sourced by tests/x11/*.sh, which define fail().

# Starts a private Xvfb on a display of its own (so parallel runs do not meet), waits for it and
# sets DISPLAY; its pid is in $xvfb for the script's cleanup. $1: a folder for the display number
# and the server's log, shown if it does not start; $2: the screen's size (1280x1024).
start_xvfb() {
  local dir=$1 size=${2:-1280x1024} deadline=$((SECONDS + 15))
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$dir/display" \
    2>"$dir/xvfb.log" &
  xvfb=$!
  until [ -s "$dir/display" ]; do
    if ((SECONDS >= deadline)) || ! kill -0 "$xvfb" 2>/dev/null; then
      cat "$dir/xvfb.log" >&2
      fail "Xvfb did not start"
    fi
    sleep 0.1
  done
  export DISPLAY=:$(head -n1 "$dir/display")
}

# The process $1 has ended; a zombie has ended too (no reaper may be running).
process_gone() { [ ! -e "/proc/$1/stat" ] || [ "$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null)" = Z ]; }

# Bounded poll for a visible window whose whole title matches the extended regex $1; prints its
# id. Gives up early when the process $2 has ended; waits at most $3 seconds (20).
wait_window() {
  local title=$1 pid=$2 deadline=$((SECONDS + ${3:-20})) ids
  while ((SECONDS < deadline)); do
    if ids=$(xdotool search --onlyvisible --name "^($title)\$" 2>/dev/null); then
      echo "${ids%%$'\n'*}"
      return 0
    fi
    process_gone "$pid" && return 1
    sleep 0.1
  done
  return 1
}
