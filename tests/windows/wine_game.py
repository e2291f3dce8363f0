#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows release played under Wine as a player would: unpacked from its zip into a
folder whose name Shift-JIS cannot spell, started there, and used by keys and clicks on a
private Xvfb while a private PulseAudio with a null sink hears it through Wine's winepulse.

    wine_game.py ZIP [SHOTS_FOLDER]

Checks from outside the program: every DLL beside the program needed and found, the main
window at its place and size (632x434 below its menu bar, framed 640x480, the frame in the middle
of the screen: Wine, with no window manager, maps the client area and draws no frame), no
start-up box (sounds and audio found), the data dialog by Alt+F N, the sample list opened by
its bare name, the list saved under a name outside Shift-JIS and read back byte for byte, a miss
heard as the buzzer at the null sink, every answer's cue, the bingo at the cue its attempt count
calls for, the help window by Alt+H C, and quit by Alt+F X with status 0. Screenshots of the
idle screen, the data dialog, a board at reach and the bingo go to SHOTS_FOLDER.

Every tool it needs must be there: a missing one is a failure, never a skip. Every server is
its own and ends with it, by its PID."""

import array
import os
import re
import shutil
import subprocess
import sys
import time
import wave
import zipfile

# The private servers' session of the display tests, shared: its folder, its logs, its Xvfb.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "display"))
from display_test import Failure, SCREEN, Session, wait_for  # noqa: E402

CLIENT = (632, 434)  # the main window's client below its menu bar (640x480 with the frame)
WAIT = 30.0
RATE = 44100
WINDOW = RATE // 100  # 10 ms of frames
FOLDER = "タンゴマス ü"  # ü has no Shift-JIS code
SAVED = "saved-ü.tmd"
MISS_WORD = "ひこうき"
TOOLS = ["Xvfb", "xdotool", "xclip", "xwininfo", "pulseaudio", "parec", "pactl", "import",
         "x86_64-w64-mingw32-objdump"]
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"


# ---- Sound ---------------------------------------------------------------------------------

def envelope(samples, channels):
    """Peak of each 10 ms window of interleaved 16-bit samples (the first channel)."""
    step = WINDOW * channels
    return [max((abs(v) for v in samples[i:i + step:channels * 4]), default=0)
            for i in range(0, len(samples) - step + 1, step)]


def sounding_span(env, threshold):
    """(first, last) window whose peak passes the threshold, or None."""
    loud = [i for i, v in enumerate(env) if v > threshold]
    return (loud[0], loud[-1]) if loud else None


class Cues:
    """The five cue files' lengths as they sound: first to last audible 10 ms window."""

    def __init__(self, folder):
        self.spans = {}
        for name in ("pinpon", "boo", "bingo1", "bingo2", "bingo3"):
            with wave.open(os.path.join(folder, name + ".wav")) as w:
                if w.getframerate() != RATE or w.getsampwidth() != 2:
                    raise Failure(f"{name}.wav is not 16-bit {RATE} Hz")
                data = array.array("h", w.readframes(w.getnframes()))
                env = envelope(data, w.getnchannels())
            first, last = sounding_span(env, max(env) // 8)
            self.spans[name] = last - first + 1

    def which(self, windows):
        name = min(self.spans, key=lambda n: abs(self.spans[n] - windows))
        return name if abs(self.spans[name] - windows) <= 15 else None


class Recorder:
    """The null sink's monitor, recorded to a file from the start to the end."""

    def __init__(self, session):
        self.path = os.path.join(session.work, "sink.raw")
        with open(self.path, "wb") as out:
            process = subprocess.Popen(
                ["parec", "--raw", "--format=s16le", f"--rate={RATE}", "--channels=2",
                 "--latency-msec=5", "-d", "nullsink.monitor"], env=session.env,
                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
        session.processes.append(("parec", process))
        wait_for("the recording to start", lambda: os.path.getsize(self.path) > 0)

    def position(self):
        return os.path.getsize(self.path) // 4

    def since(self, frame):
        with open(self.path, "rb") as f:
            f.seek(frame * 4)
            data = f.read()
        samples = array.array("h")
        samples.frombytes(data[:len(data) // 4 * 4])
        return samples

    def next_cue(self, frame, cues, timeout=8.0):
        """Waits for a sound after `frame` and for 0.5 s of silence after it; returns the cue
        it sounds like (by its audible length) and that length in windows."""
        deadline = time.monotonic() + timeout
        while True:
            time.sleep(0.2)
            env = envelope(self.since(frame), 2)
            span = sounding_span(env, 1000)
            if span and len(env) - span[1] > 50:
                length = span[1] - span[0] + 1
                return cues.which(length), length
            if time.monotonic() > deadline:
                return (None, span[1] - span[0] + 1 if span else 0)


# ---- The session: Xvfb, PulseAudio, Wine --------------------------------------------------

class WineSession(Session):
    """The display tests' session with a Wine prefix and a PulseAudio of its own; every
    variable of the caller's sound, Wine and Qt left out."""

    def __init__(self, shots):
        super().__init__()
        self.shots = shots
        self.env = {k: v for k, v in self.base_env().items()
                    if not k.startswith(("PULSE_", "WINE", "QT_", "ALSOFT", "WAYLAND"))}
        self.env.update(WINEPREFIX=os.path.join(self.work, "wineprefix"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=",
                        PULSE_SERVER="unix:" + os.path.join(self.runtime, "pulse.sock"))

    def start_xvfb(self):
        self.env["DISPLAY"] = super().start_xvfb()

    def start_pulseaudio(self):
        socket = self.env["PULSE_SERVER"][len("unix:"):]
        self.start("pulseaudio", ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1",
                                  "--system=false", "-n", "--log-target=stderr",
                                  "-L", f"module-null-sink sink_name=nullsink rate={RATE} "
                                        "norewinds=1",
                                  "-L", f"module-native-protocol-unix socket={socket}"],
                   self.env)
        wait_for("PulseAudio's socket", lambda: os.path.exists(socket))
        subprocess.run(["pactl", "set-default-sink", "nullsink"], env=self.env, check=True,
                       capture_output=True)

    def start_wine(self):
        result = subprocess.run([WINE, "wineboot", "--init"], env=self.env, capture_output=True,
                                timeout=300)
        if result.returncode != 0:
            raise Failure("wineboot failed: " + result.stderr.decode(errors="replace"))

    def shot(self, name, quiet=False):
        if not self.shots:
            return
        os.makedirs(self.shots, exist_ok=True)
        path = os.path.join(os.path.abspath(self.shots), name + ".png")
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)
        if not quiet:
            print(f"screenshot: {path}")

    def close(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, capture_output=True)
        super().close()


# ---- The X server's view of the program's windows -----------------------------------------

def windows(env):
    """Mapped top-level windows of the program: name -> (x, y, width, height)."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True,
                          text=True).stdout
    found = {}
    for line in tree.splitlines():
        m = re.match(r'\s+(0x[0-9a-f]+) "(.*)": \("tangomasu3\.exe".*?(\d+)x(\d+)\+-?\d+\+-?\d+'
                     r'\s+\+(-?\d+)\+(-?\d+)', line)
        if not m or m.group(2) == "Default IME":
            continue
        info = subprocess.run(["xwininfo", "-id", m.group(1)], env=env, capture_output=True,
                              text=True).stdout
        if "IsViewable" in info:
            found.setdefault(m.group(2), []).append(
                (int(m.group(5)), int(m.group(6)), int(m.group(3)), int(m.group(4))))
    return found


def window(env, title, width=None):
    def probe():
        for geometry in windows(env).get(title, []):
            if width is None or geometry[2] == width:
                return geometry
        return None
    return wait_for(f"the window {title!r}", probe)


def gone(env, title):
    wait_for(f"the window {title!r} to close", lambda: title not in windows(env))


class Keys:
    def __init__(self, session):
        self.env = session.env
        self.session = session

    def press(self, *names):
        for name in names:
            subprocess.run(["xdotool", "key", "--delay", "100", name], env=self.env, check=True)
            time.sleep(0.15)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "80", text], env=self.env, check=True)

    def paste(self, text):
        """Puts `text` on the clipboard and pastes it with Ctrl+V: Japanese reaches a box from
        outside most surely so. xclip stays in the foreground serving it until the next one
        takes the clipboard over, and ends then."""
        process = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"],
                                   env=self.env, stdin=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.session.processes.append(("xclip", process))
        process.stdin.write(text.encode())
        process.stdin.close()
        time.sleep(0.3)
        self.press("ctrl+v")

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env=self.env,
                       check=True)


# ---- The folder ------------------------------------------------------------------------------

def check_dlls(folder, system32):
    """Every DLL beside the program is imported by the program, a plugin or another of them,
    and every import is one of them or one of Windows' own: in the Wine prefix's system32, or
    an API set (api-ms-*, ext-ms-*), which the loader maps to a system DLL."""
    def imports(path):
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True,
                              text=True, check=True).stdout
        return {m.lower() for m in re.findall(r"DLL Name: (\S+)", dump)}
    shipped = {n.lower() for n in os.listdir(folder) if n.lower().endswith(".dll")}
    system = {n.lower() for n in os.listdir(system32)}
    binaries = [os.path.join(top, n) for top, _, names in os.walk(folder) for n in names
                if n.lower().endswith((".exe", ".dll"))]
    needed = set()
    for binary in binaries:
        for name in imports(binary):
            check(name in shipped or name in system or name.startswith(("api-ms-", "ext-ms-")),
                  f"{os.path.relpath(binary, folder)} imports {name}, which is neither shipped "
                  "nor one of Windows' own")
            if name in shipped:
                needed.add(name)
    check(shipped == needed, f"DLLs shipped but imported by nothing: {sorted(shipped - needed)}")
    print(f"DLLs beside the program: {len(shipped)}, each imported, and every import found "
          f"({len(binaries)} programs and DLLs read)")


# ---- The game -------------------------------------------------------------------------------

def sample_words(path):
    with open(path, "rb") as f:
        lines = f.read().decode("cp932").split("\r\n")
    return [w for w in lines[:40] if w]


def check(condition, message):
    if not condition:
        raise Failure(message)


def play(session, folder):
    env = session.env
    keys = Keys(session)
    cues = Cues(folder)
    recorder = Recorder(session)
    program = session.start("game", [WINE, "Tangomasu3.exe"], env, cwd=folder)

    # The main window: below its menu bar the 632x434 client area of a 640x480 window with
    # the classic frame, the whole frame centred on the screen. Wine maps the client area; the
    # frame around it (borders alike at the sides, the caption above) is drawn by nobody here,
    # as no window manager runs.
    def main_window():
        shown = [g for g in windows(env).get("Tangomasu", []) if g[2] > 400]
        return shown[0] if shown else None
    x, y, width, height = wait_for("the main window", main_window)
    menu = height - CLIENT[1]
    below_centre = y + height / 2 - SCREEN[1] / 2
    check(width == CLIENT[0] and x == (SCREEN[0] - width) // 2 and 15 <= menu <= 30
          and 0 < below_centre <= 20,
          f"main window client at {(x, y, width, height)}: not {CLIENT[0]}x{CLIENT[1]} below a "
          f"menu bar, centred with its frame on {SCREEN[0]}x{SCREEN[1]}")
    print(f"main window: client {width}x{height} ({CLIENT[0]}x{CLIENT[1]} below a {menu} px menu "
          f"bar) at {x},{y}: centred across, {below_centre:g} px below the middle (half the "
          f"caption)")
    time.sleep(2.0)
    extra = {t: g for t, g in windows(env).items() if t != "Tangomasu" or len(g) > 1}
    session.shot("wine-idle")
    check(not extra, f"a box came up at the start (sounds or audio missing?): {extra}")

    # The data dialog by keys, centred on the screen like every window of the program.
    keys.press("alt+f", "n")
    dx, dy, dw, dh = window(env, "NewFile1.tmd")
    # Its frame is a dialog's, thinner than the main window's: centred across, and up and
    # down within the caption's height.
    check(abs(dx + dw / 2 - SCREEN[0] / 2) <= 1 and abs(dy + dh / 2 - SCREEN[1] / 2) <= 20,
          f"data dialog client at {(dx, dy, dw, dh)}: not centred")
    print(f"data dialog by Alt+F N: client {dw}x{dh} at {dx},{dy}: centred")

    # The sample list by its bare name in the open dialog (the speed buttons take no focus:
    # a click, as in the original).
    keys.click(dx + 20, dy + 16)
    window(env, "開く")
    keys.type("Tangomasu-sample.tmd")
    keys.press("Return")
    window(env, "Tangomasu-sample.tmd")
    print(f"sample list opened by its bare name in {folder!r}")
    session.shot("wine-data-dialog")

    # Saved under a name Shift-JIS cannot spell, through the wide API: the same bytes.
    keys.click(dx + 52, dy + 16)
    save_box = wait_for("the save dialog", lambda: [t for t in windows(env)
                                                    if t not in ("Tangomasu", "Tangomasu-sample.tmd")])
    keys.press("ctrl+a")
    keys.type(SAVED)
    keys.press("Return")
    gone(env, save_box[0])
    saved = os.path.join(folder, SAVED)
    wait_for(f"{SAVED} on the disk", lambda: os.path.exists(saved))
    with open(saved, "rb") as f, open(os.path.join(folder, "Tangomasu-sample.tmd"), "rb") as g:
        check(f.read() == g.read(), f"{SAVED} differs from the list it was saved from")
    caption_name = "saved-?.tmd"
    window(env, caption_name)
    print(f"saved as {SAVED!r}: byte for byte the sample list; the caption reads {caption_name!r}")

    # The game: OK from the grid by Tab, Enter.
    keys.press("Tab", "Return")
    gone(env, caption_name)
    time.sleep(0.5)

    attempts = 0

    def answer(word):
        nonlocal attempts
        frame = recorder.position()
        keys.paste(word)
        keys.press("Return")
        attempts += 1
        return recorder.next_cue(frame, cues)

    cue, length = answer(MISS_WORD)
    check(cue == "boo", f"the miss {MISS_WORD!r} sounded as {cue} ({length * 10} ms)")
    print(f"miss {MISS_WORD!r}: the buzzer at the null sink ({length * 10} ms)")

    bingo = None
    for word in sample_words(os.path.join(folder, "Tangomasu-sample.tmd")):
        cue, length = answer(word)
        print(f"  {attempts:2} {word}: {cue} ({length * 10} ms)")
        check(cue in ("pinpon", "boo", "bingo1", "bingo2", "bingo3"),
              f"after {word!r} no cue was recognised ({length * 10} ms of sound)")
        if cue.startswith("bingo"):
            bingo = cue
            break
        if cue == "pinpon":
            session.shot("wine-reach-candidate", quiet=True)
    check(bingo is not None, "every word answered and no bingo")
    expected = "bingo1" if attempts <= 10 else "bingo2" if attempts <= 17 else "bingo3"
    check(bingo == expected, f"bingo at attempt {attempts} played {bingo}, not {expected}")
    print(f"bingo at attempt {attempts}: {bingo} at the null sink")
    session.shot("wine-bingo")
    if session.shots:
        # The last board before the bingo had four in the completed line: a reach.
        reach = os.path.join(os.path.abspath(session.shots), "wine-reach.png")
        os.replace(os.path.join(session.shots, "wine-reach-candidate.png"), reach)
        print(f"screenshot: {reach} (the board before the bingo's answer)")

    keys.press("Return")  # back to the title screen
    time.sleep(0.5)

    # The help viewer by Alt+H C, and closed again.
    keys.press("alt+h", "c")
    help_title = wait_for("the help window", lambda: [t for t in windows(env) if "ヘルプ" in t])
    print(f"help window by Alt+H C: {help_title[0]!r}")
    session.shot("wine-help")
    keys.press("alt+F4")
    gone(env, help_title[0])

    # Quit by Alt+F X: the question, はい by Enter, status 0.
    keys.press("alt+f", "x")
    window(env, "確認")
    keys.press("Return")
    try:
        status = program.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the program still runs after はい to the quit question")
    check(status == 0, f"the program ended with status {status}\n" + session.tail("game"))
    print("quit by Alt+F X and Enter: status 0")


def main():
    zip_path = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    missing = [t for t in TOOLS if shutil.which(t) is None]
    missing += [p for p in (WINE, WINESERVER) if not os.access(p, os.X_OK)]
    if missing:
        print("FAIL: missing tools: " + " ".join(missing), file=sys.stderr)
        return 1
    session = WineSession(shots)
    try:
        top = os.path.join(session.work, FOLDER)
        with zipfile.ZipFile(zip_path) as z:
            names = z.namelist()
            z.extractall(top)
        release = names[0].split("/")[0]
        folder = os.path.join(top, release)
        print(f"unpacked {os.path.basename(zip_path)} ({len(names)} entries) into {folder!r}")
        session.start_xvfb()
        session.start_pulseaudio()
        session.start_wine()
        check_dlls(folder, os.path.join(session.env["WINEPREFIX"], "drive_c", "windows",
                                        "system32"))
        play(session, folder)
        print("1 passed, 0 failed")
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        for name in ("game", "pulseaudio"):
            print(f"--- {name} log:\n{session.tail(name)}", file=sys.stderr)
        try:
            session.shot("wine-failure")
        except Exception:
            pass
        return 1
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
