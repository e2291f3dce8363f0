# SPDX-License-Identifier: GPL-3.0-or-later
"""A listener and player on the accessibility bus, as a screen reader is: it hears the events
the program sends, reads the tree, and presses keys on the X display."""

import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402

import pyatspi  # noqa: E402


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Player:
    def __init__(self, app_name):
        self.app_name = app_name
        self.events = []  # (type, role, name, detail1) of the program's events, in order
        self.notifications = []  # what the program announced, in order
        self.focus = None  # the object that took the focus last
        self.spoken_lines = 0  # the screen reader's speech lines matched so far
        self._context = GLib.MainContext.default()
        for kind in ("object:state-changed:showing", "object:state-changed:focused",
                     "window:activate", "object:property-change:accessible-name",
                     "object:text-changed:insert"):
            pyatspi.Registry.registerEventListener(self._heard, kind)

    # --- hearing ---

    def _heard(self, event):
        try:
            app = event.source.getApplication()
            if app is None or app.name != self.app_name:
                return
            role = event.source.getRole()
            name = event.source.name
        except Exception:  # the object went away before it could be read
            return
        self.events.append((event.type, role, name, event.detail1))
        if event.type.startswith("object:state-changed:focused") and event.detail1:
            self.focus = event.source
        if (event.type.startswith("object:state-changed:showing") and event.detail1
                and role == pyatspi.ROLE_NOTIFICATION):
            self.notifications.append(name)

    def pump(self, seconds=0.0):
        end = time.monotonic() + seconds
        while True:
            while self._context.iteration(False):
                pass
            if time.monotonic() >= end:
                return
            time.sleep(0.01)

    def wait_for(self, what, predicate, timeout=60.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.pump()
            result = predicate()
            if result:
                return result
            time.sleep(0.02)
        raise Failure("waited %.0f s in vain for %s" % (timeout, what))

    def next_notification(self, since, timeout=60.0):
        self.wait_for("an announcement", lambda: len(self.notifications) > since, timeout)
        # Whatever one handler says arrives as one announcement; give a second one time to come.
        self.pump(0.2)
        self.wait_spoken(self.notifications[since].strip())
        return self.notifications[since]

    def wait_spoken(self, text):
        """With a screen reader listening too (ORCA_DEBUG names its debug file), waits until it
        has said the text, so that the next key does not come before it has heard the last.
        The text must come after what it said for the last wait: the same announcement said
        earlier (a hit is announced alike each time) does not count again."""
        debug_file = os.environ.get("ORCA_DEBUG")
        if not debug_file:
            return

        def spoken():
            try:
                with open(debug_file, encoding="utf-8", errors="replace") as f:
                    speech = [line for line in f if "SPEECH OUTPUT:" in line]
            except OSError:
                return False
            for number in range(self.spoken_lines, len(speech)):
                if text in speech[number]:
                    self.spoken_lines = number + 1
                    return True
            return False
        self.wait_for("the screen reader to say %r" % text, spoken, timeout=120)

    # --- reading the tree ---

    def app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            if child is not None and child.name == self.app_name:
                return child
        return None

    def find_all(self, predicate, root=None, showing_only=True):
        found = []
        root = root or self.app()
        if root is None:
            return found

        def walk(node):
            try:
                children = [node.getChildAtIndex(i) for i in range(node.childCount)]
            except GLib.GError:  # gone while it was read: the tree is read again later
                return
            for child in children:
                try:
                    if child is None or (showing_only and
                                         not child.getState().contains(pyatspi.STATE_SHOWING)):
                        continue
                    if predicate(child):
                        found.append(child)
                except GLib.GError:
                    continue
                walk(child)
        walk(root)
        return found

    def find(self, role, name=None, root=None, showing_only=True):
        def match(node):
            return node.getRole() == role and (name is None or node.name == name)
        found = self.find_all(match, root, showing_only)
        return found[0] if found else None

    def wait_find(self, role, name=None, root=None, timeout=60.0):
        return self.wait_for("%s %r" % (role, name),
                             lambda: self.find(role, name, root), timeout)

    def focused(self):
        node = self.focus
        try:
            if node is not None and node.getState().contains(pyatspi.STATE_FOCUSED):
                return node
        except Exception:
            pass
        # Not every focus change comes as an event (a table's current cell when its window
        # opens): look for the focused object in the tree.
        try:
            found = self.find_all(lambda n: n.getState().contains(pyatspi.STATE_FOCUSED))
        except Exception:  # the tree changed while it was read
            return None
        return found[-1] if found else None

    def wait_focus(self, role, name=None, timeout=60.0):
        def match():
            node = self.focused()
            roles = role if isinstance(role, tuple) else (role,)
            try:
                if node is not None and node.getRole() in roles and (name is None or
                                                                     node.name == name):
                    return node
            except Exception:  # gone meanwhile (a cell editor that closed)
                pass
            return None
        try:
            return self.wait_for("the focus on %s %r" % (role, name), match, timeout)
        except Failure as failure:
            node = self.focused()
            where = "%s %r" % (node.getRoleName(), node.name) if node else "nothing"
            raise Failure("%s; the focus is on %s" % (failure, where)) from None

    @staticmethod
    def text_of(node):
        text = node.queryText()
        return text.getText(0, -1)

    def dump(self, root=None, out=sys.stdout):
        root = root or self.app()

        def walk(node, depth):
            for i in range(node.childCount):
                child = node.getChildAtIndex(i)
                if child is None:
                    continue
                states = child.getState()
                if not states.contains(pyatspi.STATE_SHOWING):
                    continue
                print("%s%s %r %r" % ("  " * depth, child.getRoleName(), child.name,
                                       child.description), file=out)
                walk(child, depth + 1)
        walk(root, 0)

    # --- acting ---

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "30"] + list(keys), check=True)
        self.pump(0.05)

    def set_text(self, node, text):
        check(node.queryEditableText().setTextContents(text), "the text could not be set")
        self.pump(0.05)
