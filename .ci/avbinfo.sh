#!/usr/bin/env bash
# Installs what the avbinfo tests need on a fresh Debian machine: zlib's headers, with which the
# preview test decodes a browser screenshot, and the chromium browser that renders the page.
set -euo pipefail

need=()
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
command -v chromium >/dev/null || need+=(chromium)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}" </dev/null
fi
