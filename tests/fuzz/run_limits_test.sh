#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The limits of a fuzz run as tests/fuzz/run_fuzz.sh sets them:
#   wait   an input that waits 15 s for the CPU, as one can on a heavily loaded machine, is not a
#          hang: the run still ends cleanly;
#   hang   an input that never ends still fails the run, with a message saying so.
#
#   run_limits_test.sh FUZZ_TARGET wait|hang
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target=$(realpath "$1")
case=$2
log=$PWD/run-$case.log
export FUZZ_TARGET=$target FUZZ_BUILD_DIR=$PWD/run-$case

status=0
case $case in
wait)
    FUZZ_TEST_FIRST_INPUT=wait:15 bash "$here/run_fuzz.sh" 5 >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || ! grep -q "Done [0-9]* runs" "$log"; then
        tail -n 30 "$log"
        echo "FAIL: a run whose input waited 15 s ended with $status"
        exit 1
    fi
    echo "ok: an input that waited 15 s is no hang"
    ;;
hang)
    FUZZ_TEST_FIRST_INPUT=spin FUZZ_CPU_MARGIN=5 bash "$here/run_fuzz.sh" 2 >"$log" 2>&1 || status=$?
    if [ "$status" -eq 0 ] || ! grep -q "an input hangs" "$log"; then
        tail -n 30 "$log"
        echo "FAIL: a run whose input never ends ended with $status"
        exit 1
    fi
    echo "ok: an input that never ends fails the run ($status)"
    ;;
*)
    echo "usage: $0 FUZZ_TARGET wait|hang" >&2
    exit 2
    ;;
esac
