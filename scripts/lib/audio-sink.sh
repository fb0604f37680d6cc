# Starts a private PulseAudio server with one silent sink, so playback runs on a real,
# real-time device with no sound card. Sourced by scripts that run tests.
start_audio_sink() {
    command -v pulseaudio >/dev/null || return 0
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
        XDG_RUNTIME_DIR=$(mktemp -d)
        chmod 700 "$XDG_RUNTIME_DIR"
        export XDG_RUNTIME_DIR
        VK_OWN_RUNTIME_DIR=$XDG_RUNTIME_DIR
    fi
    if pactl info >/dev/null 2>&1; then
        return 0
    fi
    pulseaudio -n --daemonize=yes --exit-idle-time=-1 \
        -L module-native-protocol-unix \
        -L "module-null-sink sink_name=silent norewinds=1 sink_properties=device.description=Silent" \
        >/dev/null 2>&1 || { echo "audio sink: pulseaudio did not start" >&2; return 0; }
    for _ in $(seq 1 100); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.05
    done
    pactl set-default-sink silent >/dev/null 2>&1 || true
    VK_STARTED_AUDIO_SINK=1
}

stop_audio_sink() {
    if [ -n "${VK_STARTED_AUDIO_SINK:-}" ]; then
        pulseaudio --kill >/dev/null 2>&1 || true
    fi
    if [ -n "${VK_OWN_RUNTIME_DIR:-}" ]; then
        rm -rf "$VK_OWN_RUNTIME_DIR"
    fi
}
