"""How customers paid, keyed on the 売上記録 window's tender keys in the real program.

Run by tenders.sh inside a private D-Bus session on its own Xvfb with openbox:
    tenders.py BUS_LAUNCHER ZEKO HAND SIZE [SHOTS]
HAND is "mouse" (clicks) or "keyboard" (keys and access keys only); SIZE the screen, "1366x768".
The program's folder holds ZekoPref.txt and ZekoShop.txt (receipts as PDF files). Exits 0 when
every check holds, 1 at the first that does not.
"""

import os
import re
import statistics
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

launcher, zeko, hand, size = sys.argv[1:5]
shots = sys.argv[5] if len(sys.argv) > 5 else ""
screen_w, screen_h = (int(n) for n in size.split("x"))
folder = os.path.dirname(zeko)
records = os.path.join(folder, "records")
REGISTER, RECORD, TILL = "ゼコ機能", "売上記録", "点検・精算"
receipts = os.path.join(folder, "receipts")
mouse = hand == "mouse"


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


def has(node, state):
    return node.get_state_set().contains(state)


def top_level(role, name):
    app = application()
    if app is None:
        return None
    for node in children(app):
        try:
            if (node.get_role_name() == role and node.get_name() == name
                    and has(node, Atspi.StateType.SHOWING)):
                return node
        except GLib.Error:
            continue
    return None


def frame(title):
    return until(lambda: top_level("frame", title), 'the window "%s"' % title)


def control(win, role, name):
    found = [n for n in walk(win) if n.get_role_name() == role and n.get_name() == name]
    check(len(found) == 1, '%d controls "%s" (%s) on "%s"' % (len(found), name, role,
                                                              win.get_name()))
    return found[0]


def text(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def text_becomes(node, expected):
    until(lambda: text(node) == expected, 'the text of "%s" to be "%s" (it is "%s")'
          % (node.get_name(), expected, text(node)))


def focused_in(win):
    found = [n for n in walk(win) if has(n, Atspi.StateType.FOCUSED)]
    return found[0] if len(found) == 1 else None


def focus_is(win, role, name):
    def probe():
        f = focused_in(win)
        return f is not None and (f.get_role_name(), f.get_name()) == (role, name)
    until(probe, 'the focus on "%s" (%s)' % (name, role))


def heard(win, name):
    """A shown label of the window is heard as `name`, caption and value together."""
    def names():
        return [n.get_name() for n in walk(win)
                if n.get_role_name() == "label" and has(n, Atspi.StateType.SHOWING)]
    until(lambda: name in names(), 'a label heard as "%s" (the labels: %s)' % (name, names()))


# --- real input (XTEST) ---


def click(node):
    r = node.get_extents(Atspi.CoordType.SCREEN)
    check(r.width > 0 and r.height > 0, '"%s" has no place on the screen' % node.get_name())
    x, y = round(r.x + r.width / 2), round(r.y + r.height / 2)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)


def typed(characters):
    subprocess.run(["xdotool", "type", "--delay", "60", characters], check=True)


def x_window(title):
    search = ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title]
    ids = subprocess.run(search, capture_output=True, text=True).stdout.split()
    return ids[0] if ids else None


def outer_rect(title):
    """The X window with its window manager's frame: x, y, width, height on the screen."""
    wid = until(lambda: x_window(title), 'the X window "%s"' % title)
    info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True,
                          check=True).stdout
    field = {k.strip(): v.strip() for k, v in
             (line.split(":", 1) for line in info.splitlines() if ":" in line)}
    x, y = int(field["Absolute upper-left X"]), int(field["Absolute upper-left Y"])
    w, h = int(field["Width"]), int(field["Height"])
    extents = until(lambda: re.findall(r"\d+", subprocess.run(
        ["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], capture_output=True, text=True).stdout),
        "the window manager's frame of " + title)
    left, right, top, bottom = (int(n) for n in extents[-4:])
    check(top > 0, "no window manager's frame on %s" % title)
    return x - left, y - top, w + left + right, h + top + bottom


def on_screen(r):
    x, y, w, h = r
    return x >= 0 and y >= 0 and x + w <= screen_w and y + h <= screen_h


# --- the operator's way ---


def tab_to(win, role, name):
    """Tab until the focus is on the control: the keyboard's way to a control without a key."""
    for _ in range(60):
        f = focused_in(win)
        if f is not None and (f.get_role_name(), f.get_name()) == (role, name):
            return
        key("Tab")
    focus_is(win, role, name)


def sell(reg, amount):
    """One sale of `amount` on the register: keypad and 売上 by mouse, or typed and reached
    with Tab by keyboard."""
    sales = control(reg, "text", "販売金額")
    total = control(reg, "text", "合計金額")
    before = int(text(total))
    if mouse:
        click(control(reg, "push button", "C"))
        text_becomes(sales, "0")
        for digit in amount:
            click(control(reg, "push button", digit))
        text_becomes(sales, amount)
        click(control(reg, "push button", "売上"))
    else:
        tab_to(reg, "text", "販売金額")
        key("ctrl+a")
        typed(amount)
        text_becomes(sales, amount)
        tab_to(reg, "push button", "売上")
        key("space")
    text_becomes(total, str(before + int(amount)))
    focus_is(reg, "text", "販売金額")


def fill(win, name, value, access=None):
    """Types `value` into the field named `name`: clicked into, or reached by its access key."""
    field = control(win, "text", name)
    if mouse:
        click(field)
    elif access:
        key(access)
    focus_is(win, "text", name)
    key("ctrl+a")
    typed(value)
    text_becomes(field, value)


def press(win, name, access):
    if mouse:
        click(control(win, "push button", name))
    else:
        key(access)


def day_file():
    names = sorted(n for n in os.listdir(records) if re.fullmatch(r"\d{4}-\d\d-\d\d\.csv", n))
    check(len(names) == 1, "day files: %s" % names)
    with open(os.path.join(records, names[0]), "rb") as f:
        return f.read()



def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True,
                          check=True).stdout


def receipt_files():
    return sorted(os.listdir(receipts)) if os.path.isdir(receipts) else []


# The tenders' keys: the name each is heard by and its access key.
KEYS = {"現金": "alt+g", "クレジット": "alt+r", "QR": "alt+q", "商品券": "alt+v"}


def to_window(title, win):
    """Brings a window of the program to the front as the operator does: a click on it, or the
    register's F2 for the 売上記録 window; the register by the window manager's Alt+Tab."""
    wid = until(lambda: x_window(title), 'the X window "%s"' % title)
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False)
    time.sleep(0.2)


def customer(reg, amount, parts, expect, refuse=()):
    """One customer: a sale on the register, each part keyed against its tender on the
    売上記録 window, the receipt saved, read back, and the register cleared for the next."""
    to_window(REGISTER, reg)
    sell(reg, amount)
    if mouse:
        click(control(reg, "push button", "売上記録を開く"))
    else:
        key("F2")
    rec = frame(RECORD)
    to_window(RECORD, rec)
    for tender, yen in refuse:
        fill(rec, "お預かり", yen, "alt+a")
        press(rec, tender, KEYS[tender])
        heard(rec, "この支払方法では残りの金額までしか受け取れません。")
    for tender, yen in parts:
        if yen:
            fill(rec, "お預かり", yen, "alt+a")
        press(rec, tender, KEYS[tender])
        until(lambda: text(control(rec, "text", "お預かり")) == "", "the part taken")
    before = receipt_files()
    press(rec, "領収書を印刷", "alt+p")
    new = until(lambda: [n for n in receipt_files() if n not in before], "the receipt's PDF")
    layout = pdf_text(os.path.join(receipts, new[0]))
    for words in expect:
        check(re.search(words, layout), 'the receipt lacks "%s":\n%s' % (words, layout))
    # The next customer: クリア on the register, answered はい.
    to_window(REGISTER, reg)
    if mouse:
        click(control(reg, "push button", "クリア"))
    else:
        tab_to(reg, "push button", "クリア")
        key("space")
    box = until(lambda: top_level("alert", "合計金額クリア") or top_level("dialog", "合計金額クリア")
                or [n for n in children(application()) if n.get_role_name() in ("alert", "dialog")
                    and has(n, Atspi.StateType.SHOWING)], "the question before clearing")
    key("y")
    text_becomes(control(reg, "text", "合計金額"), "0")
    del box
    return layout


def the_day():
    reg = frame(REGISTER)
    customer(reg, "1000", [("現金", "1500")], [r"現金\s+1,500", r"お釣り\s+500"])
    customer(reg, "3000", [("クレジット", "3000")], [r"クレジット\s+3,000", r"お釣り\s+0"],
             refuse=[("クレジット", "5000")])
    customer(reg, "2000", [("QR", "")], [r"QR\s+2,000"])
    customer(reg, "800", [("商品券", "1000")], [r"商品券\s+1,000", "商品券のおつりは出ません"])
    customer(reg, "2700", [("商品券", "2000"), ("現金", "1000")],
             [r"商品券\s+2,000", r"現金\s+1,000", r"お釣り\s+300"])
    card = customer(reg, "55000", [("クレジット", "55000")],
                    [r"クレジット\s+55,000", "クレジットカード利用"])
    check("収入印紙" not in card, "a card receipt asks for a stamp:\n" + card)
    customer(reg, "55000", [("現金", "60000")],
             [r"現金\s+60,000", r"お釣り\s+5,000", "この領収書には収入印紙が必要です",
              "収入印紙"])

    # The close: each tender's count and amount, and the cash expected from them.
    rec = frame(RECORD)
    to_window(RECORD, rec)
    press(rec, "点検・精算", "alt+k")
    till = frame(TILL)
    fill(till, "釣銭準備金", "10000", "alt+f")
    for caption, value in (("支払 現金", "3 件 56,700"), ("支払 クレジット", "2 件 58,000"),
                           ("支払 QR", "1 件 2,000"), ("支払 商品券", "2 件 2,800"),
                           ("売上金額", "119,500"), ("キャッシュレス計", "62,800")):
        heard(till, caption + " " + value)
    heard(till, "理論在高 66,700")
    press(till, "閉じる", "alt+w")
    until(lambda: top_level("frame", TILL) is None, "the close window to close")

program = None


def registry_ready():
    Atspi.get_desktop(0).get_child_count()
    return True


bus = subprocess.Popen([launcher, "--launch-immediately"])
try:
    until(registry_ready, "the accessibility registry", seconds=60)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("QT_SCALE_FACTOR", None)
    program = subprocess.Popen([zeko], env=env, cwd=folder)
    until(application, "zeko on the accessibility bus", seconds=60)
    the_day()
    program.terminate()
    program.wait(timeout=20)
    print("ok by %s on %s" % (hand, size))
except (Failure, subprocess.TimeoutExpired) as failure:
    print("FAIL by %s on %s: %s" % (hand, size, failure), file=sys.stderr)
    if shots:
        subprocess.run(["import", "-window", "root",
                        os.path.join(shots, "failed-%s-%s.png" % (hand, size))], check=False)
    sys.exit(1)
finally:
    if program is not None and program.poll() is None:
        program.kill()
    bus.terminate()
