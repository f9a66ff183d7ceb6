#!/usr/bin/env bash
# Installs what is missing, builds the browser program into build-web/site/
# (a static folder: index.html, vellomar.js, vellomar.wasm, vellomar.css) and
# serves it on http://127.0.0.1:PORT/ (default 8000) until stopped with Ctrl+C.
# Usage: scripts/web.sh [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}

scripts/install-deps.sh web
# The raster font's glyphs are baked by a native build tool.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target vellomar_bake_glyphs -j"$(nproc)"
# emcc's JavaScript optimiser finds Debian's acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DVELLOMAR_BAKE_GLYPHS="$PWD/build/platform/web/vellomar_bake_glyphs" >/dev/null
cmake --build build-web -j"$(nproc)"
echo "Model Vellomar: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
