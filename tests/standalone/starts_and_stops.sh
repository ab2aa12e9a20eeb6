#!/usr/bin/env bash
# The standalone program starts on a (virtual) display, keeps running, and ends when asked to close.
set -u
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config "$program" >/dev/null 2>&1 &
pid=$!
sleep 8
if ! kill -0 "$pid" 2>/dev/null; then
  echo "the program ended by itself"
  exit 1
fi
kill -TERM "$pid"
for _ in $(seq 1 40); do
  kill -0 "$pid" 2>/dev/null || { echo "started, ran and closed"; exit 0; }
  sleep 0.25
done
echo "the program did not close within 10 s"
kill -KILL "$pid"
exit 1
