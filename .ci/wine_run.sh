#!/usr/bin/env bash
# The Windows stage's RIVER_TEST_RUNNER: starts a Windows program under wine as this very
# process (a test's signal reaches wine). With $RIVER_WINE_LOG set, wine's error output, unless it
# is a terminal, goes to the test as it is and to that log as well, each line after the name of
# the test that started the program ($RIVER_TEST_NAME) and ": ": there the stage looks for wine's
# own complaint that it could not start the program, and for the test it belongs to. On a
# terminal the error output stays the terminal, the console that the program writes to as a
# user's does (a copy, come by another way, would reach the terminal out of turn); wine's
# complaint then shows on the screen, which a failed terminal test prints.
if [ -n "${RIVER_WINE_LOG:-}" ] && [ ! -t 2 ]; then
  name="${RIVER_TEST_NAME:--}"
  exec 2> >(tee >(sed -u "s|^|$name: |" >>"$RIVER_WINE_LOG") >&2)
fi
exec wine "$@"
