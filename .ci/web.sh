#!/usr/bin/env bash
# Web stage of CI: builds river.html with emscripten (the wasm preset) and the native programs
# it is compared with, checks that the committed dist/river.html holds the same bytes, then runs
# the page's browser tests from disk in Chromium and in Firefox ESR. Installs emscripten, its
# JavaScript optimizer's parser (node-acorn), Chromium, Firefox ESR, Node.js, npm and unzip when
# they are missing, and from npm the esbuild that joins the page's modules (web/package.json)
# and the tests' tools (web/test/package.json).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v emcc >/dev/null || need+=(emscripten)
[ -d /usr/share/nodejs/acorn ] || need+=(node-acorn)
command -v chromium >/dev/null || need+=(chromium)
command -v firefox-esr >/dev/null || need+=(firefox-esr)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
command -v unzip >/dev/null || need+=(unzip)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}" </dev/null
fi
# emscripten's optimizer finds acorn there when node is not Debian's own.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

(cd web && npm ci --no-audit --no-fund)
cmake --preset wasm && cmake --build --preset wasm
page="$PWD/build/wasm/web/river.html"
echo "river.html: $(wc -c <"$page") bytes"
# The page people download is dist/river.html, kept in the repository: it must be exactly what
# these sources build (the build is reproducible: the same bytes in any folder).
if ! cmp "$page" dist/river.html; then
  echo "dist/river.html is not what the sources build: after a change to src/ or web/, run" >&2
  echo "  cmake --preset wasm && cmake --build --preset wasm && cp build/wasm/web/river.html dist/" >&2
  exit 1
fi

# The native river, avbinfo and AVB generator that the page is compared with, in a build that
# installs the page too.
native=build/web-native
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DRIVER_BUILD_TESTS=OFF \
  -DRIVER_WEB_PAGE="$page" >/dev/null
cmake --build "$native" -j4
rm -rf build/wasm/stage "$native/stage"
cmake --install build/wasm --prefix build/wasm/stage --component web >/dev/null
cmake --install "$native" --prefix "$native/stage" >/dev/null
cmp "$page" build/wasm/stage/share/river/river.html
cmp "$page" "$native/stage/share/river/river.html"

(cd web/test && npm ci --no-audit --no-fund)
# The collection's pairing, worker pool and zip, alone in Node.js (the zip's test imports fflate
# from web/node_modules).
node --test web/test/unit/
# The browser tests find the page, the native programs and the browsers here.
export RIVER_PAGE="$page" RIVER_BINARY="$PWD/$native/river" \
  RIVER_AVBINFO="$PWD/$native/src/avbinfo/avbinfo" \
  RIVER_BENCH_AVB="$PWD/$native/bench/river_bench_avb" CHROMIUM="$(command -v chromium)" \
  FIREFOX="$(command -v firefox-esr)"
# The page, edit and collection tests run in Firefox ESR too, each beside the Chromium tests
# (Firefox, driven over WebDriver BiDi, is slower and mostly waits); each one's lines are
# printed once it has ended.
logs=build/web-firefox
rm -rf "$logs" && mkdir -p "$logs"
firefox_tests=(page edit collection)
firefox_runs=()
trap 'kill "${firefox_runs[@]}" 2>/dev/null || true' EXIT
for name in "${firefox_tests[@]}"; do
  RIVER_BROWSER=firefox node "web/test/${name}_test.mjs" >"$logs/$name.log" 2>&1 &
  firefox_runs+=($!)
done
RIVER_SCREENSHOT="$PWD/build/wasm/web/preview.png" node web/test/page_test.mjs
node web/test/edit_test.mjs
node web/test/large_test.mjs
node web/test/collection_test.mjs
node web/test/files_test.mjs
node web/test/refusal_test.mjs
failed=()
for i in "${!firefox_tests[@]}"; do
  status=0
  wait "${firefox_runs[$i]}" || status=$?
  echo "${firefox_tests[$i]}_test.mjs in Firefox:"
  cat "$logs/${firefox_tests[$i]}.log"
  [ "$status" -eq 0 ] || failed+=("${firefox_tests[$i]}")
done
trap - EXIT
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed in Firefox: ${failed[*]}" >&2
  exit 1
fi
echo "Web stage took $(($(date +%s) - start)) s"
