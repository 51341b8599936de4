#!/usr/bin/env bash
# The Windows stage's RIVER_TEST_RUNNER: starts a Windows program under wine as this very
# process (a test's signal reaches wine). With $RIVER_WINE_LOG set, wine's error output goes to
# the test as it is and to that log as well, each line after the name of the test that started
# the program ($RIVER_TEST_NAME) and ": ": there the stage looks for wine's own complaint that it
# could not start the program, and for the test it belongs to.
if [ -n "${RIVER_WINE_LOG:-}" ]; then
  name="${RIVER_TEST_NAME:--}"
  exec 2> >(tee >(sed -u "s|^|$name: |" >>"$RIVER_WINE_LOG") >&2)
fi
exec wine "$@"
