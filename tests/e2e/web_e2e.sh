#!/usr/bin/env bash
# End-to-end test of the browser program: builds the page with emscripten and
# drives it in headless Chromium (tests/web/web_e2e.mjs), which serves it on
# 127.0.0.1 on a free port and has web_reference write the headless platform's
# pictures and files to compare with.
# Usage: web_e2e.sh <page build folder> <web_reference> <vellomar_bake_glyphs> <vellomar-batch>
# The test's screenshots of the page are left in <page build folder>/screenshot.png
# and, with the plot beside the panel, screenshot-plot.png.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
page_build=$1
make_reference=$(realpath "$2")
bake_glyphs=$(realpath "$3")
batch=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -d "$source_dir/tests/web/node_modules/puppeteer-core" ] || {
  echo "FAIL: puppeteer-core is not installed: run scripts/install-deps.sh" >&2
  exit 1
}

# emcc's JavaScript optimiser finds Debian's acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
timeout 600 cmake -S "$source_dir" -B "$page_build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DVELLOMAR_BAKE_GLYPHS="$bake_glyphs" >/dev/null
timeout 600 cmake --build "$page_build" -j2 >/dev/null

timeout 300 node "$source_dir/tests/web/web_e2e.mjs" "$page_build/site" "$work" "$make_reference" \
  "$page_build/screenshot.png" "$batch"
