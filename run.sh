#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. With --web, builds the browser's
# edition instead (the site in build-wasm/web) and serves it on 127.0.0.1 (port 8000, or the
# one given after --web).
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "--web" ]; then
    port="${2:-8000}"
    scripts/install-deps.sh --web
    scripts/build-wasm-deps.sh
    cmake --preset wasm >/dev/null
    cmake --build --preset wasm --target web-site
    echo "The bench in a browser: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-wasm/web
fi
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/ui/detector-lab
fi
echo "No display to open the window on; running the measurements without it instead."
exec build/cli/detector-measure variance false-alarm detection
