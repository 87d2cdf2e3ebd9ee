"""The journal export from the register, on a real X server through the accessibility bus: sales
keyed on the register, 売上記録, 点検・精算 and 精算, then エクスポート and its save dialog, once by
mouse (real clicks where the bus says each control is) and once by keyboard alone (F2, Alt+K,
Alt+X, Alt+F, Alt+S); the files written are checked by the shell script that runs this one.

Usage: books_export.py AT_SPI_BUS_LAUNCHER ZEKO_BINARY OUTPUT_FOLDER
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

launcher, zeko, out = sys.argv[1], sys.argv[2], sys.argv[3]
REGISTER, RECORD, TILL, EXPORT = "ゼコ機能", "売上記録", "点検・精算", "仕訳エクスポート"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def until(probe, what, seconds=20):
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = probe()
        except GLib.Error:
            value = None  # an object went away while it was read
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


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
    for app in children(Atspi.get_desktop(0)):
        if app.get_name() == "zeko" and app.get_process_id() == program.pid:
            return app
    return None


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def top_level(name):
    """The shown top-level window or dialog of the program with this name, or None."""
    app = application()
    if app is None:
        return None
    for node in children(app):
        try:
            if node.get_role_name() in ("frame", "dialog", "window", "filler", "alert") \
                    and node.get_name() == name \
                    and showing(node):
                return node
        except GLib.Error:
            continue
    return None


def window(name):
    return until(lambda: top_level(name), 'the window "%s"' % name)


def gone(name):
    until(lambda: top_level(name) is None, 'the window "%s" to close' % name)


def control(win, role, name):
    found = [n for n in walk(win) if n.get_role_name() == role and n.get_name() == name
             and showing(n)]
    check(len(found) == 1, '%d controls "%s" (%s) on "%s"' % (len(found), name, role,
                                                              win.get_name()))
    return found[0]


def text(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def text_becomes(node, expected):
    until(lambda: text(node) == expected, 'the text of "%s" to be "%s" (it is "%s")'
          % (node.get_name(), expected, text(node)))


def click(node):
    r = node.get_extents(Atspi.CoordType.SCREEN)
    check(r.width > 0 and r.height > 0, '"%s" has no place on the screen' % node.get_name())
    x, y = round(r.x + r.width / 2), round(r.y + r.height / 2)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True)


def typed(characters):
    subprocess.run(["xdotool", "type", "--delay", "30", characters], check=True)


def sale(reg, digits, tax_key, total):
    """Keys an amount on the keypad, takes a tax key if any, and registers it."""
    sales = control(reg, "text", "販売金額")
    click(control(reg, "push button", "C"))
    text_becomes(sales, "0")
    for digit in digits:
        click(control(reg, "push button", digit))
    text_becomes(sales, digits)
    if tax_key:
        click(control(reg, "push button", tax_key))
    click(control(reg, "push button", "売上"))
    text_becomes(control(reg, "text", "合計金額"), total)


def rows_shown(dialog):
    table = control(dialog, "table", "仕訳のプレビュー")
    return Atspi.Table.get_n_rows(table)


def labels(win):
    return [n.get_name() for n in walk(win) if n.get_role_name() == "label" and showing(n)]


def saved(dialog, path):
    """The save dialog: the path typed into its name field, Enter, and the file is there."""
    window("仕訳の保存先")
    time.sleep(0.3)  # the file dialog puts its focus on the name field once shown
    key("ctrl+a")
    typed(path)
    key("Return")
    gone("仕訳の保存先")
    until(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "the file " + path)
    until(lambda: any("件の仕訳を" in n and "書き出しました" in n for n in labels(dialog)),
          "the dialog to say it wrote the file (it says: %s)" % labels(dialog))


def by_mouse():
    reg = window(REGISTER)
    sale(reg, "1000", "税込", "1100")
    sale(reg, "1000", "軽減税率で税込", "2180")
    sale(reg, "500", None, "2680")
    click(control(reg, "push button", "売上記録を開く"))
    record = window(RECORD)
    click(control(record, "push button", "点検・精算"))
    till = window(TILL)
    click(control(till, "push button", "精算"))
    question = window("精算")
    yes = [n for n in walk(question) if n.get_role_name() == "push button"
           and n.get_name() in ("Yes", "はい", "はい(Y)", "&Yes")]
    check(len(yes) == 1, "the question's Yes: %s" % [n.get_name() for n in walk(question)])
    click(yes[0])
    gone("精算")
    click(control(till, "push button", "エクスポート"))
    dialog = window(EXPORT)
    # 10 %, 8 % and no rate, against cash; the cash counted short of the float: 雑損失 too.
    until(lambda: rows_shown(dialog) >= 3, "the preview's rows")
    check(any(n.startswith("1 件の仕訳") for n in labels(dialog)),
          "the dialog says: %s" % labels(dialog))
    click(control(dialog, "push button", "保存"))
    saved(dialog, os.path.join(out, "mouse.csv"))
    click(control(dialog, "push button", "閉じる"))
    gone(EXPORT)
    click(control(till, "push button", "閉じる"))
    gone(TILL)
    click(control(record, "push button", "閉じる"))
    gone(RECORD)


def by_keyboard():
    reg = window(REGISTER)
    # No window manager hands the focus back: a click does, then the keys do the rest.
    click(control(reg, "text", "販売金額"))
    key("F2")
    window(RECORD)
    key("alt+k")
    window(TILL)
    key("alt+x")
    dialog = window(EXPORT)
    until(lambda: rows_shown(dialog) >= 3, "the preview's rows")
    key("alt+f", "Down")  # マネーフォワード
    until(lambda: any(n.startswith("1 件の仕訳") for n in labels(dialog)), "the preview again")
    key("alt+s")
    saved(dialog, os.path.join(out, "keyboard.csv"))


def registry_ready():
    Atspi.get_desktop(0).get_child_count()
    return True


program = None
bus = subprocess.Popen([launcher, "--launch-immediately"])
try:
    until(registry_ready, "the accessibility registry", seconds=60)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.pop("QT_QPA_PLATFORM", None)
    program = subprocess.Popen([zeko], env=env)
    until(application, "zeko on the accessibility bus", seconds=60)
    by_mouse()
    by_keyboard()
    program.terminate()
    program.wait(timeout=20)
    print("ok")
except (Failure, subprocess.TimeoutExpired) as failure:
    print("FAIL: %s" % failure, file=sys.stderr)
    sys.exit(1)
finally:
    if program is not None and program.poll() is None:
        program.kill()
    bus.terminate()
