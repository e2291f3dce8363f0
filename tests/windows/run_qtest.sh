#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a QtTest program of the Windows build under Wine and prints its log.
#
#   run_qtest.sh WINE PROGRAM [ARGUMENTS...]
#
# A QtTest program with no console writes its log to the debugger (OutputDebugString), and Wine
# gives a program started from a pipe, as ctest starts it, no console: the log goes to a file
# instead, printed when the program has ended. The program's status is the script's.
set -uo pipefail
wine=$1
program=$2
shift 2
log=$(mktemp --suffix=.txt)
trap 'rm -f "$log"' EXIT
"$wine" "$program" -o "$log,txt" "$@"
status=$?
cat "$log"
exit "$status"
