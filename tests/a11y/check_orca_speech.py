# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks what Orca said during the game, from its debug file: every announcement the listener
heard (the result of each answer, the hints, the banners, the return to the title) and the
text of the boxes that opened must be among Orca's speech, in the order they came.

  check_orca_speech.py HEARD_FILE ORCA_DEBUG_FILE"""

import re
import sys

SPEECH = re.compile(r" - SPEECH OUTPUT: '(.*)'\{")
# Orca joins once the grid is filled: of the boxes it sees the quit question.
BOXES = ["Tangomasuを終了しますか"]


def main():
    heard = [line.rstrip("\n") for line in open(sys.argv[1], encoding="utf-8") if line.strip()]
    spoken = []
    with open(sys.argv[2], encoding="utf-8", errors="replace") as debug:
        for line in debug:
            match = SPEECH.search(line)
            if match:
                spoken.append(match.group(1))
    print("Orca said %d things; the program announced %d" % (len(spoken), len(heard)))
    for said in spoken:
        print("  Orca:", said)

    failures = []
    at = 0
    for announcement in heard:
        wanted = announcement.strip()
        found = next((i for i in range(at, len(spoken)) if wanted in spoken[i]), None)
        if found is None:
            failures.append("Orca never said %r (after its line %d)" % (announcement, at))
        else:
            at = found + 1
    for text in BOXES:
        if not any(text in said for said in spoken):
            failures.append("Orca never read the box %r" % text)
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
