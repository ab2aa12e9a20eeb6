#!/usr/bin/env bash
# A round against the world for the standalone program's quit and its watch for changes, on a real
# audio path: a JACK server with the dummy driver, the program's ALSA output routed into it.
#
#   scripts/trial_audio_device_loss.sh quits [program]   every way of losing the device (the server
#       stopped, killed, frozen) 1, 2, 3 and 4 s before every way of quitting (the window's close
#       button, SIGTERM, SIGINT, SIGHUP): one line per run with how long the quit took, how the program
#       ended and whether its state was saved by the quit.
#   scripts/trial_audio_device_loss.sh stalls [program] [seconds]   a 4,000-zone sampler instrument
#       loaded for a minute (or the seconds given): the message thread's time on a core per second and
#       its longest stretch between two waits, from the scheduler's switches (perf).
#
# Needs, beside the build: jackd (Debian's jackd2), the ALSA JACK plug-in (libasound2-plugins), Xvfb,
# xdotool and perf (linux-perf). Everything lives in a folder of its own, with a JACK server of its own.
set -u
mode=${1:-quits}
root=$(cd "$(dirname "$0")/.." && pwd)
program=${2:-$root/build/Ambrel_artefacts/Release/Standalone/Ambrel}
work=$(mktemp -d)
server=ambrel-trial-$$
display=
jackd_pid=
app_pid=
xvfb_pid=

cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
  [ -n "$jackd_pid" ] && { kill -CONT "$jackd_pid"; kill -KILL "$jackd_pid"; } 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_display() {
  for number in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
      Xvfb ":$number" -screen 0 1600x1200x24 >/dev/null 2>&1 &
      xvfb_pid=$!
      sleep 1
      if kill -0 "$xvfb_pid" 2>/dev/null; then
        display=:$number
        return 0
      fi
    fi
  done
  echo "no display could be started"
  exit 1
}

# A home of its own whose ALSA default device is the JACK server's playback.
fresh_home() {
  home=$work/home
  rm -rf "$home"
  mkdir -p "$home/.config"
  cat >"$home/.asoundrc" <<'EOF'
pcm.!default {
    type plug
    slave.pcm "jackout"
}
pcm.jackout {
    type jack
    playback_ports {
        0 system:playback_1
        1 system:playback_2
    }
}
EOF
}

start_jackd() {
  JACK_NO_AUDIO_RESERVATION=1 jackd -n "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
  jackd_pid=$!
  # Out of the job table: the shell would report the server's death after every kill.
  disown "$jackd_pid"
  for _ in $(seq 1 50); do
    JACK_DEFAULT_SERVER=$server jack_lsp >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the JACK server did not start"
  exit 1
}

stop_jackd() {
  if [ -n "$jackd_pid" ]; then
    kill -CONT "$jackd_pid" 2>/dev/null
    kill -KILL "$jackd_pid" 2>/dev/null
    while kill -0 "$jackd_pid" 2>/dev/null; do sleep 0.05; done
  fi
  jackd_pid=
}

start_program() {
  DISPLAY=$display HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config JACK_DEFAULT_SERVER=$server \
    "$program" >"$work/program.log" 2>&1 &
  app_pid=$!
}

# Waits until the program plays into the server (its ports show) and its window is mapped.
wait_until_playing() {
  for _ in $(seq 1 200); do
    if JACK_DEFAULT_SERVER=$server jack_lsp 2>/dev/null | grep -q '^Ambrel' \
      && DISPLAY=$display xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The close button of the window's own title bar, at its right end.
click_close_button() {
  local window
  window=$(DISPLAY=$display xdotool search --onlyvisible --pid "$app_pid" | head -1)
  eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window")"
  DISPLAY=$display xdotool mousemove $((X + WIDTH - 14)) $((Y + 12)) click 1
}

quit_program() {
  case $1 in
    close) click_close_button ;;
    *) kill "-$1" "$app_pid" ;;
  esac
}

lose_device() {
  case $1 in
    stopped) kill -TERM "$jackd_pid" ;;
    killed) kill -KILL "$jackd_pid" ;;
    frozen) kill -STOP "$jackd_pid" ;;
  esac
}

run_quits() {
  printf '%-8s %-6s %-6s %-10s %-12s %s\n' device before quit took ended state
  for device in stopped killed frozen; do
    for delay in 1 2 3 4; do
      for quit in close TERM INT HUP; do
        fresh_home
        start_jackd
        start_program
        if ! wait_until_playing; then
          echo "$device $delay $quit: the program did not start playing"
          kill -KILL "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=
          stop_jackd
          continue
        fi
        # The settings file is written at the quit only: the first minute writes nothing by itself.
        sleep 1
        lose_device "$device"
        sleep "$delay"
        local asked
        asked=$(date +%s.%N)
        quit_program "$quit"
        local ended="still running after 10 s" took=-
        for _ in $(seq 1 200); do
          if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid"
            local status=$?
            took=$(awk "BEGIN { printf \"%.2f\", $(date +%s.%N) - $asked }")
            ended="status $status"
            [ "$status" -gt 128 ] && ended="signal $((status - 128))"
            break
          fi
          sleep 0.05
        done
        if kill -0 "$app_pid" 2>/dev/null; then
          kill -KILL "$app_pid"
          wait "$app_pid" 2>/dev/null
        fi
        app_pid=
        local state=missing
        grep -q 'name="filterState"' "$home/.config/Ambrel.settings" 2>/dev/null && state=saved
        printf '%-8s %-6s %-6s %-10s %-12s %s\n' "$device" "${delay}s" "$quit" "${took}s" "$ended" "$state"
        stop_jackd
      done
    done
  done
}

# The program's state in its settings file: "zones" prints how many zones it holds; "fill" puts a
# sampler instrument of 4,000 zones over 88 short samples (written into the folder given) in its place.
settings_state() {
  python3 - "$@" <<'EOF'
import math, os, re, struct, sys, wave
command, settings = sys.argv[1], sys.argv[2]
# The framework's base64: the byte count, a dot, then six bits at a time from the lowest bit of the
# bytes read as one little-endian number; three bytes make four characters.
table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
def decode(encoded):
    count, chars = encoded.split(".", 1)
    data = bytearray()
    for start in range(0, len(chars), 4):
        value = sum(table.index(c) << (6 * i) for i, c in enumerate(chars[start:start + 4]))
        data += value.to_bytes(3, "little")
    return bytes(data[:int(count)])
def encode(data):
    padded = data + bytes(-len(data) % 3)
    chars = []
    for start in range(0, len(padded), 3):
        value = int.from_bytes(padded[start:start + 3], "little")
        chars += [table[(value >> (6 * i)) & 63] for i in range(4)]
    return str(len(data)) + "." + "".join(chars[:(len(data) * 8 + 5) // 6])
text = open(settings).read()
encoded = re.search(r'name="filterState" val="([^"]*)"', text).group(1)
xml = decode(encoded)[8:-1].decode()
if command == "zones":
    print(xml.count("<ZONE "))
    sys.exit(0)
samples = sys.argv[3]
os.makedirs(samples, exist_ok=True)
for key in range(21, 109):
    with wave.open(os.path.join(samples, f"Grand_{key}.wav"), "wb") as out:
        out.setnchannels(1); out.setsampwidth(2); out.setframerate(48000)
        frequency = 440.0 * 2 ** ((key - 69) / 12)
        out.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * frequency * i / 48000))) for i in range(12000)))
zones = []
for i in range(4000):
    key, layer, robin = 21 + i % 88, (i // 88) % 8, i // (88 * 8)
    zones.append(f'<ZONE filePath="{samples}/Grand_{key}.wav" rootNote="{key}" loKey="{key}" hiKey="{key}" '
                 f'loVel="{1 + layer * 16}" hiVel="{min(127, 16 + layer * 16)}" seqLen="6" seqPos="{robin + 1}"/>')
xml = re.sub(r'<PARAM id="MODE" value="[^"]*"/>', '<PARAM id="MODE" value="1.0"/>', xml)
xml = re.sub(r"<SAMPLER_ZONES\s*/>|<SAMPLER_ZONES>.*?</SAMPLER_ZONES>", "", xml)
xml = xml.replace("</Parameters>", "<SAMPLER_ZONES>" + "".join(zones) + "</SAMPLER_ZONES></Parameters>")
body = xml.encode() + b"\0"
blob = struct.pack("<II", 0x21324356, len(body) - 1) + body
open(settings, "w").write(text.replace(encoded, encode(blob)))
EOF
}

# The message thread's time on a core and its longest stretch from leaving a wait to waiting again
# (preempted stretches included), from the scheduler's switches that perf recorded.
measure_stretches() {
  perf script -i "$work/switches" 2>/dev/null | python3 -c '
import re, sys
thread, seconds = sys.argv[1], float(sys.argv[2])
on_core = longest = 0.0
woke = came_on = None
for line in sys.stdin:
    match = re.search(r" (\d+\.\d+): sched:sched_switch: .*prev_pid=(\d+) .*prev_state=(\S+) ==> .*next_pid=(\d+) ", line)
    if not match:
        continue
    time, previous, state, following = float(match.group(1)), match.group(2), match.group(3), match.group(4)
    if following == thread:
        came_on = time
        woke = time if woke is None else woke
    elif previous == thread and came_on is not None:
        on_core += time - came_on
        came_on = None
        if state[0] in "SD" and woke is not None:
            longest = max(longest, time - woke)
            woke = None
print(f"message thread over {seconds:.0f} s: on a core {1000 * on_core / seconds:.1f} ms per second, longest stretch {1000 * longest:.1f} ms")
' "$1" "$2"
}

run_stalls() {
  local seconds=${1:-60}
  fresh_home
  start_jackd
  start_program
  wait_until_playing || { echo "the program did not start playing"; exit 1; }
  kill -TERM "$app_pid"; wait "$app_pid"; app_pid=
  settings_state fill "$home/.config/Ambrel.settings" "$work/samples"
  start_program
  wait_until_playing || { echo "the program did not start playing"; exit 1; }
  # The instrument's samples load first.
  sleep 10
  perf record -q -a -e sched:sched_switch --filter "prev_pid == $app_pid || next_pid == $app_pid" \
    -o "$work/switches" -- sleep "$seconds" >/dev/null 2>&1
  local thread=$app_pid
  kill -TERM "$app_pid"; wait "$app_pid"; app_pid=
  echo "zones in the state saved at the quit: $(settings_state zones "$home/.config/Ambrel.settings")"
  measure_stretches "$thread" "$seconds"
}

start_display
case $mode in
  quits) run_quits ;;
  stalls) run_stalls "${3:-60}" ;;
  *) echo "usage: $0 quits|stalls [program] [seconds]"; exit 2 ;;
esac
