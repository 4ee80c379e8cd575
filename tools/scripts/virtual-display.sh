# Sourced: starts a private Xvfb display for this shell when there is none, and makes OpenGL use
# Mesa's software renderer. Exports DISPLAY; the server ends with the shell.
quellon_start_virtual_display() {
  local number
  for number in $(seq 90 130); do
    if [[ ! -e /tmp/.X11-unix/X$number && ! -e /tmp/.X$number-lock ]]; then
      Xvfb ":$number" -screen 0 1920x1200x24 +extension GLX -nolisten tcp -noreset >/tmp/quellon-xvfb-$number.log 2>&1 &
      QUELLON_XVFB_PID=$!
      local waited
      for waited in $(seq 1 100); do
        [[ -e /tmp/.X11-unix/X$number ]] && break
        sleep 0.05
      done
      export DISPLAY=":$number"
      trap 'kill $QUELLON_XVFB_PID 2>/dev/null || true' EXIT
      return 0
    fi
  done
  echo "No free display number for Xvfb" >&2
  return 1
}
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe
