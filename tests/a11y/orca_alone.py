# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts Debian's Orca as /usr/bin/orca does, with two differences for a test: it does not
refuse to run when another Orca of the same user runs elsewhere on the machine (this one has
its own session and accessibility bus and disturbs nobody), and its debug file is written line
by line, so that what it said is on disk at once, however it ends."""

import builtins
import runpy
import sys

sys.argv[0] = "orca"
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")
names = launcher["main"].__globals__
names["otherOrcas"] = lambda: []
names["open"] = lambda file, mode="r": builtins.open(file, mode, buffering=1, encoding="utf-8")
sys.exit(launcher["main"]())
