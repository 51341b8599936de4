#!/usr/bin/env bash
# The Windows stage's RIVER_TEST_RUNNER: starts a Windows program under wine as this very
# process (a test's signal reaches wine), and copies wine's error output to $RIVER_WINE_LOG as
# well, where the stage looks for wine's own complaint that it could not start the program.
if [ -n "${RIVER_WINE_LOG:-}" ]; then
  exec 2> >(tee -a "$RIVER_WINE_LOG" >&2)
fi
exec wine "$@"
