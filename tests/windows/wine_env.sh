# Shell functions for running wellnote.exe under Wine: a private X server (Xvfb), a
# private PulseAudio with a null sink, and a private Wine prefix, HOME and socket folders,
# so nothing of the user's own session is used or changed. Sourced by wine_window.sh.
#   wine_env_start ROOT PREFIX   sets everything up below ROOT, the Wine prefix in PREFIX
#   wine_env_stop                ends what wine_env_start started, by PID

wine_env_pids=()

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

wine_env_start() {
  local root=$1 prefix=$2
  mkdir -p "$root/home" "$root/run" "$root/pulse/run" "$root/pulse/state"
  chmod 700 "$root/run" "$root/pulse/run"
  export HOME=$root/home XDG_RUNTIME_DIR=$root/run
  export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # The sound server is only ever the private one: no autospawn, no user session's socket.
  printf 'autospawn = no\n' >"$root/pulse/client.conf"
  export PULSE_CLIENTCONFIG=$root/pulse/client.conf PULSE_RUNTIME_PATH=$root/pulse/run
  export PULSE_STATE_PATH=$root/pulse/state PULSE_SERVER=unix:$root/pulse/native
  unset PULSE_COOKIE DBUS_SESSION_BUS_ADDRESS

  # -displayfd writes the display number once the server accepts clients.
  local fifo=$root/display
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >"$root/xvfb.log" 2>&1 &
  wine_env_pids+=($!)
  local display
  read -r -t 30 display <"$fifo" || { echo "Xvfb did not start" >&2; cat "$root/xvfb.log" >&2; return 1; }
  export DISPLAY=:$display

  pulse_start "$root"

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >"$root/wineboot.log" 2>&1
  fi
  # With no window manager on the display, Wine draws the window frames itself. The
  # audio driver is PulseAudio alone, so without the server DirectSound has no device.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >/dev/null 2>&1
}

pulse_start() {
  local root=$1
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    -L "module-native-protocol-unix socket=$root/pulse/native auth-anonymous=1" \
    -L "module-null-sink sink_name=ombrel_null rate=44100 channels=2 format=s16le" \
    >"$root/pulse/log" 2>&1 &
  pulse_pid=$!
  wine_env_pids+=($pulse_pid)
  wait_for 20 pactl info >/dev/null 2>&1 || { echo "PulseAudio did not start" >&2; cat "$root/pulse/log" >&2; return 1; }
}

wine_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  local pid
  for pid in "${wine_env_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${wine_env_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  wine_env_pids=()
}
