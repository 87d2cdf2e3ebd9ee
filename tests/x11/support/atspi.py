"""Reading the real program over the accessibility bus and working it with real input (XTEST).

Shared by the operator scripts in tests/x11. A script calls start_bus(), then launch(), and reads
and works the program's windows with the helpers here; every wait is bounded.
"""

import os
import subprocess
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Atspi.Action.get_action_name is deprecated for atspi_action_get_name, which this binding does
# not offer (Accessible.get_name hides it).
warnings.filterwarnings("ignore", "Atspi.Action.get_action_name", DeprecationWarning)

REGISTER, SETTINGS, RECORD = "ゼコ機能", "割引率/消費税設定画面", "売上記録"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def until(probe, what, seconds=20):
    """Polls probe() until it gives something true (at most `seconds`) and returns that."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = probe()
        except GLib.Error:
            value = None  # an object went away while it was read: the screen is still changing
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


class Program:
    """The running zeko: its process and the ratio of X pixels to the bus's pixels."""

    process = None
    ratio = 1.0


program = Program()


def registry_ready():
    """True once the accessibility registry answers: an application started before it would
    not be registered, and a screen reader would never see it."""
    Atspi.get_desktop(0).get_child_count()
    return True


def start_bus(launcher):
    bus = subprocess.Popen([launcher, "--launch-immediately"])
    until(registry_ready, "the accessibility registry", seconds=60)
    return bus


def launch(zeko, extra_env=None):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.pop("QT_QPA_PLATFORM", None)
    env.update(extra_env or {})
    program.process = subprocess.Popen([zeko], env=env)
    # Generous: under a sanitizer on a loaded machine the start-up takes its time.
    until(application, "zeko on the accessibility bus", seconds=60)
    return program.process


# --- reading the bus ---


def children(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child


def walk(node):
    for child in children(node):
        yield child
        yield from walk(child)


def application():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app.get_name() == "zeko" and app.get_process_id() == program.process.pid:
            return app
    return None


def has(node, state):
    return node.get_state_set().contains(state)


def showing(node):
    return has(node, Atspi.StateType.SHOWING)


def enabled(node):
    return has(node, Atspi.StateType.SENSITIVE)


def focused(node):
    return has(node, Atspi.StateType.FOCUSED)


def top_level(role, name):
    """The shown top-level of the program with this role and name, or None."""
    app = application()
    if app is None:
        return None
    for node in children(app):
        try:
            if node.get_role_name() == role and node.get_name() == name and showing(node):
                return node
        except GLib.Error:
            continue  # a box that closed while it was read is not shown
    return None


def frame(title, role="frame"):
    """Waits for the program's shown window of this title and sets the pixel ratio from it."""
    win = until(lambda: top_level(role, title), 'the window "%s"' % title)
    geometry = until(lambda: x_geometry(title), 'the X window "%s"' % title)
    # Qt 6.4 puts device-independent pixels on the bus; the mouse works in the X server's.
    program.ratio = geometry["WIDTH"] / win.get_extents(Atspi.CoordType.SCREEN).width
    return win


def gone(title, role="frame"):
    until(lambda: top_level(role, title) is None, 'the window "%s" to close' % title)


def find(win, role, name):
    return [n for n in walk(win) if n.get_role_name() == role and n.get_name() == name]


def control(win, role, name):
    found = find(win, role, name)
    check(len(found) == 1, '%d controls "%s" (%s) on "%s"' % (len(found), name, role,
                                                              win.get_name()))
    return found[0]


def text(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def text_becomes(node, expected, seconds=20):
    until(lambda: text(node) == expected, 'the text of "%s" to be "%s" (it is "%s")'
          % (node.get_name(), expected, text(node)), seconds)


def focus_of(win):
    found = [n for n in walk(win) if focused(n)]
    return found[0] if len(found) == 1 else None


def focus_is(win, role, name):
    until(lambda: (lambda f: f is not None and (f.get_role_name(), f.get_name()) == (role, name))(
        focus_of(win)), 'the focus on "%s" (%s)' % (name, role))


def label_names(win):
    return [n.get_name() for n in walk(win) if n.get_role_name() == "label" and showing(n)]


def heard(win, name):
    """Waits until a shown label of the window is named `name`, as a screen reader reads it."""
    until(lambda: name in label_names(win),
          'a label heard as "%s" (the labels: %s)' % (name, label_names(win)))


# --- the X windows ---


def x_window(title):
    """The id of the shown X window with this title, or None."""
    search = ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title]
    ids = subprocess.run(search, capture_output=True, text=True).stdout.split()
    return ids[0] if ids else None


def x_geometry(title):
    """The client area of the shown X window with this title (X, Y, WIDTH, HEIGHT), or None."""
    found = x_window(title)
    if found is None:
        return None
    geometry = ["xdotool", "getwindowgeometry", "--shell", found]
    shell = subprocess.run(geometry, capture_output=True, text=True, check=True).stdout
    return {k: int(v) for k, v in (line.split("=", 1) for line in shell.split()) if k != "SCREEN"}


# --- real input (XTEST) ---


def point(node):
    r = node.get_extents(Atspi.CoordType.SCREEN)
    check(r.width > 0 and r.height > 0, '"%s" has no place on the screen' % node.get_name())
    return round((r.x + r.width / 2) * program.ratio), round((r.y + r.height / 2) * program.ratio)


def click(node, button=1):
    """Clicks the middle of a control where the bus says it is on the screen."""
    x, y = point(node)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)], check=True)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "50", *keys], check=True)


def typed(characters):
    subprocess.run(["xdotool", "type", "--delay", "50", characters], check=True)
