#!/usr/bin/env bash
# The standalone program starts on a (virtual) display, keeps running, and ends when asked to close,
# with its state saved.
# With "settings-fifo", its settings file is a FIFO: the program passes it over with a log line
# instead of waiting in its open for a writer that never comes.
set -u
program=$1
mode=${2:-}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

settings=$home/.config/Ambrel.settings
if [ "$mode" = settings-fifo ]; then
  mkdir -p "$home/.config"
  mkfifo "$settings"
fi

HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config "$program" >/dev/null 2>"$home/log" &
pid=$!
sleep 8
if ! kill -0 "$pid" 2>/dev/null; then
  echo "the program ended by itself"
  exit 1
fi
if [ "$mode" = settings-fifo ]; then
  # Opening a FIFO for writing without blocking succeeds only while a reader waits in its open.
  if python3 -c 'import os, sys; os.close(os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK))' "$settings" 2>/dev/null; then
    echo "the program waits in the open of its settings FIFO"
    kill -KILL "$pid"
    exit 1
  fi
  if ! grep -q "is not a regular file" "$home/log"; then
    echo "the program did not say that it passed its settings file over"
    kill -KILL "$pid"
    exit 1
  fi
fi
kill -TERM "$pid"
for _ in $(seq 1 40); do
  if ! kill -0 "$pid" 2>/dev/null; then
    # A crash on the way out is no clean end, whatever was saved before it.
    wait "$pid"
    status=$?
    if [ "$status" -ne 0 ]; then
      echo "the program ended with status $status"
      exit 1
    fi
    # A termination request is a quit: the state is in the settings file (when there is one).
    if [ "$mode" != settings-fifo ] && ! grep -q 'name="filterState"' "$settings" 2>/dev/null; then
      echo "closed without saving its state"
      exit 1
    fi
    echo "started, ran and closed"
    exit 0
  fi
  sleep 0.25
done
echo "the program did not close within 10 s"
kill -KILL "$pid"
exit 1
