#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the real program on a real window system and looks at what it did there.

    display_test.py PROGRAM x11                  Xvfb alone
    display_test.py PROGRAM x11-beside-wayland   Xvfb and a Weston: both offered
    display_test.py PROGRAM wayland-fallback     a Weston, and a DISPLAY that nobody answers
    display_test.py PROGRAM wayland              a headless Weston alone
    display_test.py PROGRAM wayland-keyboard     a Weston with a keyboard, used by keys alone
    display_test.py PROGRAM wayland-game         the same, a game typed in and its hints shown
    display_test.py TEST qtest-wayland           a QtTest executable on a Weston
    display_test.py PROGRAM x11-kwin             Xvfb framed by KWin: the start-up box over the
                                                 main window
    display_test.py PROGRAM x11-gnome-a11y       Xvfb, a GNOME desktop with a dark GTK theme,
                                                 a private session and accessibility bus

Every server is the test's own: Xvfb picks a free display itself (-displayfd), Weston listens on
a socket in the test's private XDG_RUNTIME_DIR, and each is ended by its PID. The program starts
in an empty folder, so its start-up box (the sounds are missing) is certain to come up: it is
the first box to check for an owner.

What is observed comes from outside the program: Qt's own plugin log (qt.qpa.plugin), the X
server's window tree and properties (xwininfo, xprop), and the Wayland requests the program
sent (libwayland's WAYLAND_DEBUG=client log), where xdg_toplevel.set_parent names the window a
dialog belongs to.

Exit 77 (skipped) when Xvfb, Weston or a tool the case needs is not installed, unless
TANGOMASU_DISPLAY_REQUIRED is set (as in CI), which makes that a failure.
TANGOMASU_DISPLAY_SHOTS=folder keeps a screenshot of each case there.
"""

import glob
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
SCREEN = (1024, 768)
# The layout's client area below the menu bar (632x434, what a 640x480 window has inside the
# classic frame); the menu bar above it is as high as the toolkit makes it.
CLIENT_BELOW_MENU = (632, 434)
MENU_BAR_HEIGHTS = range(15, 41)
WAIT = 20.0  # seconds for anything to appear: generous for a loaded CI machine


class Failure(Exception):
    pass


def need(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            # CI installs them all: there a missing tool is a failure, not a skip.
            if os.environ.get("TANGOMASU_DISPLAY_REQUIRED"):
                raise Failure(f"{tool} is not installed")
            print(f"SKIP: {tool} is not installed")
            sys.exit(SKIP)


def need_qt_wayland():
    """Qt's Wayland plugin (Debian's qt6-wayland), where Qt keeps its plugins."""
    folders = [f + "/platforms" for f in os.environ.get("QT_PLUGIN_PATH", "").split(":") if f]
    folders += glob.glob("/usr/lib/*/qt6/plugins/platforms") + ["/usr/lib/qt6/plugins/platforms"]
    if not any(glob.glob(f + "/libqwayland-*.so") for f in folders):
        if os.environ.get("TANGOMASU_DISPLAY_REQUIRED"):
            raise Failure("Qt's Wayland plugin is not installed")
        print("SKIP: Qt's Wayland plugin (qt6-wayland) is not installed")
        sys.exit(SKIP)


def wait_for(what, probe, timeout=WAIT, interval=0.1):
    """Calls probe until it returns something true; fails naming `what` after the timeout."""
    end = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > end:
            raise Failure(f"{what}: not seen within {timeout:.0f} s")
        time.sleep(interval)


class Session:
    """The servers and the program of one case, in a private folder; ends only its own."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="tangomasu-display-")
        self.runtime = os.path.join(self.work, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.home = os.path.join(self.work, "home")
        os.mkdir(self.home)
        self.empty = os.path.join(self.work, "empty")
        os.mkdir(self.empty)
        self.processes = []  # (name, Popen, log path)

    def base_env(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                            "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "ALSOFT_CONF",
                            "PULSE_SERVER", "QT_LOGGING_RULES", "WAYLAND_DEBUG")}
        env["HOME"] = self.home
        env["XDG_RUNTIME_DIR"] = self.runtime
        return env

    def log(self, name):
        return os.path.join(self.work, name + ".log")

    def start(self, name, args, env, cwd=None, pass_fds=()):
        out = open(self.log(name), "wb")
        process = subprocess.Popen(args, env=env, cwd=cwd or self.work, stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=subprocess.STDOUT, pass_fds=pass_fds)
        out.close()
        self.processes.append((name, process))
        return process

    def start_reporting(self, name, args, env, option):
        """Starts a server that writes one line (its display, its address) on a pipe named to
        it by `option` ("--option=" joined to the pipe's number, "-option" before it); returns
        that line."""
        read_end, write_end = os.pipe()
        named = [option + str(write_end)] if option.endswith("=") else [option, str(write_end)]
        self.start(name, args[:1] + named + args[1:], env, pass_fds=(write_end,))
        os.close(write_end)
        line = b""
        end = time.monotonic() + WAIT
        while not line.endswith(b"\n") and time.monotonic() < end:
            chunk = os.read(read_end, 256)
            if not chunk:
                break
            line += chunk
        os.close(read_end)
        return line.decode().strip()

    def start_xvfb(self):
        number = self.start_reporting("xvfb", ["Xvfb", "-screen", "0",
                                               f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
                                      self.base_env(), "-displayfd")
        if not number:
            raise Failure("Xvfb did not report a display:\n" + self.tail("xvfb"))
        return ":" + number

    def start_weston(self, backend="headless", x11_display=None):
        socket = f"tangomasu-{os.getpid()}-{backend}"
        env = self.base_env()
        args = ["weston", f"--socket={socket}", "--use-pixman", f"--width={SCREEN[0]}",
                f"--height={SCREEN[1]}", "--idle-time=0", "--no-config",
                # The debug protocol lets weston-screenshooter take its pictures.
                "--debug"]
        if backend == "headless":
            args.append("--backend=headless-backend.so")
        else:
            args.append("--backend=x11-backend.so")
            env["DISPLAY"] = x11_display
        process = self.start("weston-" + backend, args, env)
        path = os.path.join(self.runtime, socket)
        wait_for("Weston's socket", lambda: os.path.exists(path) or process.poll() is not None)
        if process.poll() is not None:
            raise Failure("Weston did not start:\n" + self.tail("weston-" + backend))
        return socket

    def start_program(self, program, env):
        # Qt's own report of the plugin it loaded.
        env["QT_LOGGING_RULES"] = "qt.qpa.plugin=true"
        return self.start("program", [program], env, cwd=self.empty)

    def text(self, name):
        try:
            with open(self.log(name), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return ""

    def tail(self, name, lines=25):
        return "\n".join(self.text(name).splitlines()[-lines:])

    def platform(self):
        """The platform plugin Qt loaded, from its own log."""
        def loaded():
            m = re.search(r'Successfully loaded Qt platform plugin "([^"]+)"', self.text("program"))
            return m and m.group(1)
        return wait_for("Qt's platform plugin report", loaded)

    def close(self):
        for name, process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.work, ignore_errors=True)


# ---- X11: the window tree ---------------------------------------------------------------------

def x11_windows(display, framed=False):
    """Top-level windows named "Tangomasu" that are mapped: id -> (x, y, width, height), the
    place on the screen. `framed`: inside a window manager's frames, which hold them."""
    env = dict(os.environ, DISPLAY=display)
    tree = subprocess.run(["xwininfo", "-root", "-tree" if framed else "-children"], env=env,
                          capture_output=True, text=True).stdout
    found = {}
    for line in tree.splitlines():
        m = re.match(r'\s+(0x[0-9a-f]+) "Tangomasu": .*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)',
                     line)
        if not m:
            continue
        info = subprocess.run(["xwininfo", "-id", m.group(1)], env=env, capture_output=True,
                              text=True).stdout
        if "IsViewable" in info:
            found[int(m.group(1), 16)] = (int(m.group(4)), int(m.group(5)), int(m.group(2)),
                                          int(m.group(3)))
    return found


def transient_for(display, window):
    env = dict(os.environ, DISPLAY=display)
    out = subprocess.run(["xprop", "-id", hex(window), "WM_TRANSIENT_FOR"], env=env,
                         capture_output=True, text=True).stdout
    m = re.search(r"window id # (0x[0-9a-f]+)", out)
    return int(m.group(1), 16) if m else None


def check_x11(session, display):
    platform = session.platform()
    if platform != "xcb":
        raise Failure(f"the program came up on {platform!r}, not on X11 (xcb)")

    def main_window():
        for window, geometry in x11_windows(display).items():
            if transient_for(display, window) is None:
                return window, geometry
        return None
    main, geometry = wait_for("the main window on the X server", main_window)
    # Its place may still be settling just after the map: look until it is the centre.
    last = [geometry]

    def centred():
        last[0] = x11_windows(display).get(main)
        if not last[0]:
            return False
        x, y, width, height = last[0]
        return width == CLIENT_BELOW_MENU[0] and \
            height - CLIENT_BELOW_MENU[1] in MENU_BAR_HEIGHTS and \
            (x, y) == ((SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2)
    try:
        wait_for("the main window in the middle", centred, timeout=10)
    except Failure:
        raise Failure(f"main window at {last[0]} (x, y, width, height), expected "
                      f"{CLIENT_BELOW_MENU[0]} wide, {CLIENT_BELOW_MENU[1]} high below its menu "
                      f"bar, centred on a {SCREEN[0]}x{SCREEN[1]} screen")
    x, y, width, height = last[0]
    print(f"main window 0x{main:x}: {width}x{height} at {x},{y} "
          f"on {SCREEN[0]}x{SCREEN[1]}: centred")

    def box():
        for window in x11_windows(display):
            if window != main and transient_for(display, window) is not None:
                return window
        return None
    start_up_box = wait_for("the start-up box", box)
    owner = transient_for(display, start_up_box)
    if owner != main:
        raise Failure(f"the start-up box 0x{start_up_box:x} is transient for "
                      f"{owner and hex(owner)}, not for the main window 0x{main:x}")
    print(f"start-up box 0x{start_up_box:x}: WM_TRANSIENT_FOR the main window")
    return main


def x11_screenshot(display, name):
    folder = os.environ.get("TANGOMASU_DISPLAY_SHOTS")
    if not folder or shutil.which("import") is None:
        return
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(os.path.abspath(folder), name + ".png")
    subprocess.run(["import", "-window", "root", path], env=dict(os.environ, DISPLAY=display),
                   check=False)
    print("screenshot:", path)


# ---- Wayland: the requests the program sent ---------------------------------------------------

class Toplevel:
    def __init__(self, number, surface):
        self.number = number  # the order in which the program made it
        self.surface = surface
        self.title = None
        self.parent = None
        self.alive = True
        self.app_id = None
        self.min_size = None
        self.max_size = None
        self.geometry = None  # the last xdg_surface.set_window_geometry

    def __repr__(self):
        owner = f"parent #{self.parent.number}" if self.parent else "no parent"
        state = "" if self.alive else ", closed"
        return f"#{self.number} {self.title!r} ({owner}{state})"


class WaylandLog:
    """The program's xdg_toplevels as its WAYLAND_DEBUG=client log tells them. Object ids are
    reused once freed, so every request is read against the object living at that moment."""

    def __init__(self, text):
        self.toplevels = []
        self.focus = None  # the toplevel holding the keyboard, if any
        self.popups = 0
        surfaces = {}  # xdg_surface id -> wl_surface id
        living = {}  # xdg_toplevel id -> Toplevel
        by_surface = {}  # wl_surface id -> Toplevel
        for line in text.splitlines():
            if m := re.search(r"-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), "
                              r"wl_surface@(\d+)\)", line):
                surfaces[m.group(1)] = m.group(2)
            elif m := re.search(r"-> xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)",
                                line):
                toplevel = Toplevel(len(self.toplevels) + 1, surfaces.get(m.group(1)))
                self.toplevels.append(toplevel)
                living[m.group(2)] = toplevel
                by_surface[toplevel.surface] = toplevel
            elif m := re.search(r"-> xdg_surface@\d+\.get_popup\(", line):
                self.popups += 1
            elif m := re.search(r"-> xdg_toplevel@(\d+)\.set_parent\((?:xdg_toplevel@(\d+)|nil)\)",
                                line):
                if m.group(1) in living:
                    living[m.group(1)].parent = living.get(m.group(2)) if m.group(2) else None
            elif m := re.search(r'-> xdg_toplevel@(\d+)\.set_title\("(.*)"\)', line):
                if m.group(1) in living:
                    living[m.group(1)].title = m.group(2)
            elif m := re.search(r'-> xdg_toplevel@(\d+)\.set_app_id\("(.*)"\)', line):
                if m.group(1) in living:
                    living[m.group(1)].app_id = m.group(2)
            elif m := re.search(r"-> xdg_toplevel@(\d+)\.set_(min|max)_size\((\d+), (\d+)\)",
                                line):
                if m.group(1) in living:
                    setattr(living[m.group(1)], m.group(2) + "_size",
                            (int(m.group(3)), int(m.group(4))))
            elif m := re.search(r"-> xdg_surface@(\d+)\.set_window_geometry\((-?\d+), (-?\d+), "
                                r"(\d+), (\d+)\)", line):
                for toplevel in living.values():
                    if surfaces.get(m.group(1)) == toplevel.surface:
                        toplevel.geometry = tuple(int(m.group(i)) for i in range(2, 6))
            elif m := re.search(r"-> xdg_toplevel@(\d+)\.destroy\(\)", line):
                toplevel = living.pop(m.group(1), None)
                if toplevel:
                    toplevel.alive = False
                    if by_surface.get(toplevel.surface) is toplevel:
                        del by_surface[toplevel.surface]
                    if self.focus is toplevel:
                        self.focus = None
            elif m := re.search(r"wl_keyboard@\d+\.enter\(\d+, wl_surface@(\d+),", line):
                self.focus = by_surface.get(m.group(1))
            elif re.search(r"wl_keyboard@\d+\.leave\(", line):
                self.focus = None

    def find(self, title, alive=True):
        for toplevel in reversed(self.toplevels):
            if toplevel.title == title and (toplevel.alive or not alive):
                return toplevel
        return None


class WaylandProgram:
    def __init__(self, session):
        self.session = session

    def log(self):
        return WaylandLog(self.session.text("program"))

    def table(self):
        log = self.log()
        return "windows the program made: " + "; ".join(map(repr, log.toplevels)) + \
            f"; keyboard on {log.focus!r}"

    def wait(self, what, probe, timeout=WAIT):
        try:
            return wait_for(what, lambda: probe(self.log()), timeout)
        except Failure as failure:
            raise Failure(f"{failure}\n{self.table()}")

    def main_window(self):
        return self.wait("the main window on the compositor",
                         lambda log: next((t for t in log.toplevels
                                           if t.title == "Tangomasu" and t.parent is None), None))

    def box(self, title, owner, alive=True):
        """Waits for a window of that title, then checks it belongs to `owner`."""
        toplevel = self.wait(f'the window "{title}"', lambda log: log.find(title, alive))
        if toplevel.parent is None or toplevel.parent.number != owner.number:
            raise Failure(f'"{title}" belongs to {toplevel.parent!r}, not to {owner!r}\n'
                          + self.table())
        return toplevel

    def keyboard_on(self, toplevel):
        self.wait(f"the keyboard on #{toplevel.number} {toplevel.title!r}",
                  lambda log: log.focus is not None and log.focus.number == toplevel.number)

    def closed(self, toplevel):
        self.wait(f"#{toplevel.number} {toplevel.title!r} closed",
                  lambda log: not log.toplevels[toplevel.number - 1].alive)


def check_wayland_start(session):
    platform = session.platform()
    if platform != "wayland":
        raise Failure(f"the program came up on {platform!r}, not on Wayland")
    program = WaylandProgram(session)
    main = program.main_window()
    print(f"main window: xdg_toplevel #{main.number} {main.title!r}, no parent")
    # The desktop finds the game's name and icon by its menu entry's name.
    main = program.wait("the main window's app_id", lambda log: next(
        (t for t in log.toplevels if t.number == main.number and t.app_id), None))
    if main.app_id != "tangomasu":
        raise Failure(f"the main window's app_id is {main.app_id!r}, not 'tangomasu' "
                      "(tangomasu.desktop)")
    print(f"app_id {main.app_id!r}, as the menu entry tangomasu.desktop")
    # The start-up box carries the application title, as the main window does; what tells it
    # apart is its owner.
    box = program.wait("the start-up box",
                       lambda log: next((t for t in log.toplevels if t.parent is not None), None))
    if box.parent.number != main.number or box.title != "Tangomasu":
        raise Failure(f"start-up box {box!r} does not belong to the main window\n"
                      + program.table())
    print(f"start-up box: xdg_toplevel #{box.number} {box.title!r}, set_parent(main window)")
    return program, main, box


def wayland_screenshot(session, socket, name):
    folder = os.environ.get("TANGOMASU_DISPLAY_SHOTS")
    if not folder or shutil.which("weston-screenshooter") is None:
        return
    os.makedirs(folder, exist_ok=True)
    shots = os.path.join(session.work, "shots")
    os.makedirs(shots, exist_ok=True)
    env = dict(session.base_env(), WAYLAND_DISPLAY=socket)
    subprocess.run(["weston-screenshooter"], env=env, cwd=shots, check=False)
    for taken in os.listdir(shots):
        path = os.path.join(os.path.abspath(folder), name + ".png")
        shutil.move(os.path.join(shots, taken), path)
        print("screenshot:", path)


# ---- the cases --------------------------------------------------------------------------------

def case_x11(session, program_path, beside_wayland):
    need("Xvfb", "xwininfo", "xprop")
    if beside_wayland:
        need("weston")
    display = session.start_xvfb()
    env = session.base_env()
    env["DISPLAY"] = display
    if beside_wayland:
        env["WAYLAND_DISPLAY"] = session.start_weston()
        env["WAYLAND_DEBUG"] = "client"
    session.start_program(program_path, env)
    check_x11(session, display)
    if beside_wayland:
        made = WaylandLog(session.text("program")).toplevels
        if made:
            raise Failure(f"the program also made Wayland windows: {made}")
        print("no window on the Wayland compositor")
    time.sleep(0.5)  # the box's first paint, for the picture
    x11_screenshot(display, "x11-beside-wayland" if beside_wayland else "x11")


def unanswered_display():
    """A display name with no X server behind it: no socket, no lock file."""
    for _ in range(200):
        number = random.randint(400, 999)
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and \
                not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    raise Failure("no unused display number found")


def case_wayland(session, program_path, fallback):
    need("weston")
    need_qt_wayland()
    env = session.base_env()
    socket = session.start_weston()
    env["WAYLAND_DISPLAY"] = socket
    env["WAYLAND_DEBUG"] = "client"
    if fallback:
        env["DISPLAY"] = unanswered_display()
        print(f"DISPLAY={env['DISPLAY']}, where no X server answers")
    session.start_program(program_path, env)
    check_wayland_start(session)
    time.sleep(0.5)
    wayland_screenshot(session, socket, "wayland-fallback" if fallback else "wayland")


class Keyboard:
    """Keys typed into the X11 window a Weston runs in, which reach the program through the
    compositor's wl_keyboard; the pointer rests in the middle of the screen."""

    def __init__(self, x11_display, program):
        self.env = dict(os.environ, DISPLAY=x11_display)
        self.program = program
        subprocess.run(["xdotool", "mousemove", str(SCREEN[0] // 2), str(SCREEN[1] // 2)],
                       env=self.env, check=True)

    def keys(self, *names):
        for name in names:
            subprocess.run(["xdotool", "key", "--delay", "80", name], env=self.env, check=True)

    def typed(self, text):
        subprocess.run(["xdotool", "type", "--delay", "60", text], env=self.env, check=True)

    def menu(self, letter, item):
        before = self.program.log().popups
        self.keys(f"alt+{letter}")
        self.program.wait("the menu", lambda log: log.popups > before)
        time.sleep(0.3)  # the popup mapped and holding the keys
        self.keys(item)


def start_with_keyboard(session, program_path):
    """The program on a Weston that runs in a window on a private Xvfb, with its keyboard."""
    need("weston", "Xvfb", "xdotool")
    need_qt_wayland()
    x11 = session.start_xvfb()
    socket = session.start_weston(backend="x11", x11_display=x11)
    env = session.base_env()
    env["WAYLAND_DISPLAY"] = socket
    env["WAYLAND_DEBUG"] = "client"
    process = session.start_program(program_path, env)
    program, main, box = check_wayland_start(session)
    keyboard = Keyboard(x11, program)
    return process, socket, program, main, box, keyboard


def case_wayland_keyboard(session, program_path):
    # The headless back end has no seat, so no keyboard: this Weston runs in a window on a
    # private Xvfb instead, and keys typed into that window reach the program through the
    # compositor's wl_keyboard as a person's would. The program itself sees Wayland alone.
    process, socket, program, main, box, keyboard = start_with_keyboard(session, program_path)
    keys, menu = keyboard.keys, keyboard.menu
    program.keyboard_on(box)
    keys("Return")
    program.closed(box)
    program.keyboard_on(main)
    print("start-up box answered with Enter; the keyboard is back on the main window")

    menu("f", "n")  # ﾌｧｲﾙ → パズルの開始
    data = program.box("NewFile1.tmd", main)
    program.keyboard_on(data)
    print(f"data dialog by Alt+F, N: #{data.number} {data.title!r}, set_parent(main window)")
    keys("Tab", "Return")  # from the grid to OK, pressed with too few words
    information = program.box("Tangomasu", data)
    program.keyboard_on(information)
    print(f"its word-count box: #{information.number}, set_parent(data dialog)")
    keys("Return")
    program.closed(information)
    program.keyboard_on(data)
    keys("Escape")
    program.closed(data)
    program.keyboard_on(main)
    print("box answered, data dialog left with Esc; the keyboard is back on the main window")

    menu("h", "a")  # ﾍﾙﾌﾟ → ﾊﾞｰｼﾞｮﾝ情報
    about = program.box("Tango Masuのバージョン情報", main)
    program.keyboard_on(about)
    keys("Return")
    program.closed(about)
    program.keyboard_on(main)
    print(f"About box by Alt+H, A: #{about.number}, set_parent(main window); closed with Enter")

    menu("f", "x")  # ﾌｧｲﾙ → 終了
    question = program.box("確認", main)
    program.keyboard_on(question)
    wayland_screenshot(session, socket, "wayland-keyboard-quit-question")
    keys("Return")  # はい
    try:
        status = process.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the program is still running after はい to the quit question\n"
                      + program.table())
    if status != 0:
        raise Failure(f"the program ended with status {status}\n" + session.tail("program"))
    print(f"quit question by Alt+F, X: #{question.number}, set_parent(main window); "
          "はい by Enter ended the program (status 0)")


def case_wayland_game(session, program_path):
    """A game on Wayland, by keys alone: 25 words and hints typed into the data dialog, the
    board and the hint list shown. The main window's geometry comes from the program's own
    xdg_surface.set_window_geometry (Qt draws its title bar: 3-pixel sides, a 30-pixel top);
    the quit box must be of fixed size (min = max). TANGOMASU_DISPLAY_SHOTS keeps pictures."""
    process, socket, program, main, box, keyboard = start_with_keyboard(session, program_path)
    keys, typed, menu = keyboard.keys, keyboard.typed, keyboard.menu
    program.keyboard_on(box)
    keys("Return")
    program.closed(box)
    program.keyboard_on(main)
    menu("f", "n")
    data = program.box("NewFile1.tmd", main)
    program.keyboard_on(data)
    time.sleep(0.3)
    for row in range(1, 26):
        typed(f"w{row}")
        keys("Return", "Right")
        typed(f"hint{row}")
        keys("Return", "Left", "Down")
    keys("Tab", "Return")  # OK
    program.closed(data)
    program.keyboard_on(main)
    time.sleep(0.3)
    keys("Tab", "Tab", "Tab", "space")  # to ﾋﾝﾄ, pressed
    time.sleep(0.8)
    geometry = program.log().toplevels[main.number - 1].geometry
    print(f"main window geometry (title bar and sides included): {geometry}")
    if not geometry or geometry[2] - 6 != CLIENT_BELOW_MENU[0] or \
            geometry[3] - 33 - CLIENT_BELOW_MENU[1] not in MENU_BAR_HEIGHTS:
        raise Failure(f"the main window's geometry {geometry} leaves no "
                      f"{CLIENT_BELOW_MENU[0]}x{CLIENT_BELOW_MENU[1]} below its menu bar")
    wayland_screenshot(session, socket, "wayland-game-hints")
    menu("h", "a")  # the About box, its caption drawn by Qt
    about = program.box("Tango Masuのバージョン情報", main)
    program.keyboard_on(about)
    time.sleep(0.5)
    wayland_screenshot(session, socket, "wayland-about")
    shown = program.log().toplevels[about.number - 1].geometry
    print(f"About box geometry (Qt's title bar and sides included): {shown}")
    if not shown or shown[2] - 6 < 298:
        raise Failure(f"the About box is narrower than its layout: {shown}")
    keys("Return")
    program.closed(about)
    program.keyboard_on(main)
    menu("f", "x")
    question = program.box("確認", main)
    program.keyboard_on(question)
    time.sleep(0.5)
    wayland_screenshot(session, socket, "wayland-quit-question")
    question = program.log().toplevels[question.number - 1]
    print(f"quit box: min size {question.min_size}, max size {question.max_size}")
    if not question.min_size or question.min_size != question.max_size:
        raise Failure(f"the quit box can be resized: min {question.min_size}, "
                      f"max {question.max_size}")
    keys("Return")
    if process.wait(timeout=WAIT) != 0:
        raise Failure("the program did not end cleanly after はい")


def case_qtest_wayland(session, test_path):
    """Runs a QtTest executable with Qt's Wayland plugin on a Weston of its own, one with a
    seat: Qt 6.4's plugin crashes (QWaylandInputDevice::textInput) when a line edit draws its
    cursor on a compositor without one, as the headless back end is."""
    need("weston", "Xvfb")
    need_qt_wayland()
    env = session.base_env()
    env["WAYLAND_DISPLAY"] = session.start_weston(backend="x11", x11_display=session.start_xvfb())
    env["QT_QPA_PLATFORM"] = "wayland"
    status = subprocess.run([test_path], env=env, cwd=session.work).returncode
    if status != 0:
        raise Failure(f"{os.path.basename(test_path)} ended with status {status} on Wayland")


def case_x11_kwin(session, program_path):
    """KWin frames the windows (Breeze: a 41-pixel title bar) and places a box where the
    program asks: the start-up box must stand over the main window, centred on it."""
    need("Xvfb", "xwininfo", "xprop", "kwin_x11")
    display = session.start_xvfb()
    env = session.base_env()
    env["DISPLAY"] = display
    session.start("kwin", ["kwin_x11", "--replace"], env)
    wait_for("KWin on the screen", lambda: "window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
        text=True).stdout)
    session.start_program(program_path, env)

    def windows():
        found = x11_windows(display, framed=True)
        main = [(w, g) for w, g in found.items() if transient_for(display, w) is None]
        boxes = [g for w, g in found.items() if transient_for(display, w) is not None]
        return (main[0], boxes[0]) if main and boxes else None
    wait_for("the main window and the start-up box", windows)
    time.sleep(1.0)  # where they stay
    (window, main), box = wait_for("the main window and the start-up box", windows)
    centre = lambda g: (g[0] + g[2] // 2, g[1] + g[3] // 2)
    off = [abs(a - b) for a, b in zip(centre(box), centre(main))]
    print(f"main window {main}, start-up box {box} (x, y, width, height of their clients)")
    x11_screenshot(display, "x11-kwin")
    extents = subprocess.run(["xprop", "-id", hex(window), "_NET_FRAME_EXTENTS"], env=env,
                             capture_output=True, text=True).stdout
    m = re.search(r"= (\d+), (\d+), (\d+), (\d+)", extents)
    if not m:
        raise Failure(f"KWin set no frame on the main window: {extents.strip()}")
    left, right, top, bottom = map(int, m.groups())
    outer = (main[0] - left, main[1] - top, main[2] + left + right, main[3] + top + bottom)
    print(f"main window frame {left}, {right}, {top}, {bottom}: outer {outer}")
    if abs(outer[0] + outer[2] / 2 - SCREEN[0] / 2) > 1 or \
            abs(outer[1] + outer[3] / 2 - SCREEN[1] / 2) > 1:
        raise Failure(f"the main window's frame {outer} is not centred on the screen")
    # KWin tells a window's frame only once it is mapped, so the box's own title bar (41
    # pixels) may or may not have been counted when it was centred: up to that much either way.
    if max(off) > 45:
        raise Failure(f"the start-up box {box} is not over the middle of the main window "
                      f"{main}: {off[0]}, {off[1]} pixels off")


APPLICATIONS = """
import sys, pyatspi
pid = int(sys.argv[1])
for application in pyatspi.Registry.getDesktop(0):
    if application is not None and application.get_process_id() == pid:
        print(repr(application.name), application.childCount)
"""


def case_x11_gnome_a11y(session, program_path):
    """Under GNOME's desktop name with a dark GTK theme, where Qt's GTK theme module (Debian's
    qt6-gtk-platformtheme) starts GTK inside the program: the accessibility bus holds one
    application of the program's process, the game's own, with its windows."""
    need("Xvfb", "dbus-daemon", "/usr/libexec/at-spi-bus-launcher", "/usr/bin/python3")
    if subprocess.run(["/usr/bin/python3", "-c", "import pyatspi"],
                      capture_output=True).returncode != 0:
        need("pyatspi for /usr/bin/python3")
    display = session.start_xvfb()
    env = session.base_env()
    address = session.start_reporting("dbus", ["dbus-daemon", "--session", "--nofork"], env,
                                      "--print-address=")
    if not address:
        raise Failure("the session bus did not start")
    env.update(DBUS_SESSION_BUS_ADDRESS=address, DISPLAY=display,
               XDG_CURRENT_DESKTOP="GNOME", GTK_THEME="Adwaita:dark", GSETTINGS_BACKEND="memory",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    # Asking for the accessibility bus starts it.
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                    "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=env, capture_output=True)
    program = session.start_program(program_path, env)
    check_x11(session, display)

    def applications():
        listed = subprocess.run(["/usr/bin/python3", "-c", APPLICATIONS, str(program.pid)],
                                env=env, capture_output=True, text=True, timeout=WAIT).stdout
        found = [line for line in listed.splitlines() if line.strip()]
        return found if any(line.endswith(" 0") is False for line in found) else None
    found = wait_for("the program on the accessibility bus", applications)
    time.sleep(1.0)  # a second registration would be there by now
    found = applications()
    print("accessible applications of the program's process:", "; ".join(found))
    if len(found) != 1:
        raise Failure(f"{len(found)} accessible applications for one process: {found}")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program_path, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    cases = {
        "x11": lambda s: case_x11(s, program_path, beside_wayland=False),
        "x11-beside-wayland": lambda s: case_x11(s, program_path, beside_wayland=True),
        "wayland-fallback": lambda s: case_wayland(s, program_path, fallback=True),
        "wayland": lambda s: case_wayland(s, program_path, fallback=False),
        "wayland-keyboard": lambda s: case_wayland_keyboard(s, program_path),
        "wayland-game": lambda s: case_wayland_game(s, program_path),
        "qtest-wayland": lambda s: case_qtest_wayland(s, program_path),
        "x11-gnome-a11y": lambda s: case_x11_gnome_a11y(s, program_path),
        "x11-kwin": lambda s: case_x11_kwin(s, program_path),
    }
    if case not in cases:
        print(__doc__)
        return 2
    session = Session()
    try:
        cases[case](session)
        print("PASS")
        return 0
    except Failure as failure:
        print("FAIL:", failure)
        for name, _ in session.processes:
            print(f"--- {name} log (last lines)")
            print(session.tail(name))
        return 1
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
