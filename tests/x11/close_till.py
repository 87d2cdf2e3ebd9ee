"""The till's close in the real program, driven as an operator does it, read as a screen reader does.

Run by close_till.sh inside a private D-Bus session on its own Xvfb with openbox:
    close_till.py BUS_LAUNCHER ZEKO HAND SIZE [SHOTS]
HAND is "mouse" (clicks) or "keyboard" (keys and access keys only); SIZE the screen, "1366x768".
The program's folder holds ZekoPref.txt and ZekoShop.txt (name=さくら商店). Exits 0 when every
check holds, 1 at the first that does not.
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
        focus_is(reg, "text", "販売金額")
        key("ctrl+a")
        typed(amount)
        text_becomes(sales, amount)
        for _ in range(60):
            f = focused_in(reg)
            if f is not None and (f.get_role_name(), f.get_name()) == ("push button", "売上"):
                break
            key("Tab")
        focus_is(reg, "push button", "売上")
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


def save_pdf(till, path):
    """PDF保存, then the file name typed into the save dialog."""
    press(till, "PDFに保存", "alt+d")
    dialog = until(lambda: top_level("dialog", "PDFに保存"), 'the dialog "PDFに保存"')
    time.sleep(0.3)  # the dialog takes its focus after it is shown
    typed(path)
    key("Return")
    until(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "the PDF " + path)
    until(lambda: top_level("dialog", "PDFに保存") is None, "the save dialog to close")
    del dialog


def read_pdf(path, title, points, width_mm):
    """The PDF read back by poppler: its paper, its title, the shop, the figures, at its size."""
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    page = re.search(r"Page size:\s+([0-9.]+) x", info)
    check(page and abs(float(page.group(1)) - width_mm * 72 / 25.4) < 2,
          "the page of %s: %s" % (path, page and page.group(0)))
    layout = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True,
                            text=True, check=True).stdout
    for expected in (title, "さくら商店", "売上金額", "48,350", "理論在高", "64,850", "現金有高",
                     "過不足", "出金", "1,500", "キャッシュレス計", "12,000"):
        check(expected in layout, '"%s" is not in %s:\n%s' % (expected, path, layout))
    check(layout.index(title) < layout.index("さくら商店") < layout.index("売上金額"),
          "the title and the shop head the report")
    bbox = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, text=True,
                          check=True).stdout
    heights = [float(b) - float(a) for a, b in
               re.findall(r'yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)"', bbox)]
    check(len(heights) > 20, "%d words in %s" % (len(heights), path))
    median = statistics.median(heights)
    check(points * 0.9 < median < points * 1.4,
          "the words of %s are %.1f pt high for a %d pt font" % (path, median, points))
    fonts = subprocess.run(["pdffonts", path], capture_output=True, text=True).stdout
    check(len(fonts.splitlines()) > 2, "no font in %s" % path)


def the_close():
    reg = frame(REGISTER)
    for amount in ("20000", "8350", "11000", "9000"):
        sell(reg, amount)
    text_becomes(control(reg, "text", "合計金額"), "48350")

    # 売上記録, then 点検・精算 in it.
    if mouse:
        click(control(reg, "push button", "売上記録を開く"))
    else:
        key("F2")
    record = frame(RECORD)
    press(record, "点検・精算", "alt+k")
    till = frame(TILL)
    time.sleep(0.5)  # the window manager places and frames it
    whole = outer_rect(TILL)
    check(on_screen(whole), "the close window with its frame is at %s on %s" % (whole, size))

    # 出金 1,500 for stamps: a line in the record.
    fill(till, "入金・出金の金額", "1500", "alt+m")
    fill(till, "入金・出金の理由", "stamps", "alt+e")
    press(till, "出金", "alt+o")
    heard(till, "出金を記録しました")
    check(b",\xe5\x87\xba\xe9\x87\x91,,,,,,,48350,stamps,,1500\r\n" in day_file(),
          "the 出金 line is not in the day's file")

    fill(till, "釣銭準備金", "30000", "alt+f")
    fill(till, "クレジットカード", "9000", "alt+a")
    fill(till, "QRコード決済", "3000", "alt+q")
    # The cash counted: 6 × 10,000, 4 × 1,000, 1 × 500, 3 × 100, 5 × 10.
    pieces = [("10,000円の枚数", "6"), ("5,000円の枚数", ""), ("2,000円の枚数", ""),
              ("1,000円の枚数", "4"), ("500円の枚数", "1"), ("100円の枚数", "3"),
              ("50円の枚数", ""), ("10円の枚数", "5")]
    if mouse:
        for name, count in pieces:
            if count:
                fill(till, name, count)
    else:
        key("alt+y")  # the first count; Tab goes down the counts
        for name, count in pieces:
            focus_is(till, "text", name)
            if count:
                typed(count)
                text_becomes(control(till, "text", name), count)
            key("Tab")
    for name in ("理論在高 64,850", "現金有高 64,850", "過不足 0", "10,000円の小計 60,000",
                 "売上金額 48,350", "キャッシュレス計 12,000", "出金 1 件 1,500"):
        heard(till, name)

    # Every control that matters is on the screen, inside the framed window.
    for role, name in (("label", "過不足 0"), ("push button", "点検"), ("push button", "精算"),
                       ("push button", "PDFに保存"), ("push button", "印刷"),
                       ("push button", "閉じる")):
        found = [n for n in walk(till) if (n.get_role_name(), n.get_name()) == (role, name)]
        check(found, 'no "%s" (%s) in the close window' % (name, role))
        r = found[-1].get_extents(Atspi.CoordType.SCREEN)  # a label's last is the count's
        x, y, w, h = whole
        check(r.width > 0 and x <= r.x and y <= r.y and r.x + r.width <= x + w
              and r.y + r.height <= y + h and on_screen((r.x, r.y, r.width, r.height)),
              '"%s" at %d,%d %dx%d is not on the screen %s' % (name, r.x, r.y, r.width,
                                                               r.height, size))
    if shots:
        subprocess.run(["import", "-window", "root", os.path.join(shots, "close-%s.png" % size)],
                       check=False)

    # 点検 writes nothing.
    before = day_file()
    press(till, "点検", "alt+k")
    heard(till, "理論在高 64,850")
    time.sleep(0.3)
    check(not os.path.exists(os.path.join(records, "closes.csv")), "点検 wrote closes.csv")
    check(day_file() == before, "点検 changed the day's file")
    check_pdf = os.path.join(folder, "check-a4.pdf")
    save_pdf(till, check_pdf)
    read_pdf(check_pdf, "点検レポート", 11, 210)

    # 精算: asked first, then its row.
    press(till, "精算", "alt+s")
    box = until(lambda: top_level("alert", "精算") or top_level("dialog", "精算"),
                'the question "精算"')
    if mouse:
        click(control(box, "push button", "はい(Y)"))
    else:
        key("y")
    closes = os.path.join(records, "closes.csv")
    def close_rows():
        if not os.path.exists(closes):
            return None
        with open(closes, encoding="utf-8-sig", newline="") as f:
            found = f.read().split("\r\n")
        return found if len(found) > 2 else None
    rows = until(close_rows, "the close's row in closes.csv (the records folder holds %s)"
                 % sorted(os.listdir(records)))
    check(len(rows) == 3 and rows[2] == "", "closes.csv holds %d lines" % (len(rows) - 1))
    check(rows[1].startswith("1,"), "the close's number: %s" % rows[1])
    check(",48350," in rows[1] and ",64850,64850,0,6,0,0,4,1,3,0,5,0,0,30000," in rows[1],
          "the close's row: %s" % rows[1])
    heard(till, "精算 No. 1 を記録しました。次の期間は 0 から始まります。")

    # The settled close on the 80 mm roll.
    # Qt 6.4 names a combo box by its item, not by its caption: found by its role.
    combos = [n for n in walk(till) if n.get_role_name() == "combo box"]
    check(len(combos) == 1, "%d combo boxes in the close window" % len(combos))
    if mouse:
        click(combos[0])
        item = until(lambda: [n for n in walk(application()) if n.get_name() == "80mm ロール"
                              and n.get_role_name() in ("list item", "menu item")
                              and has(n, Atspi.StateType.SHOWING)], "the paper list")[0]
        click(item)
    else:
        key("alt+p")
        until(lambda: has(combos[0], Atspi.StateType.FOCUSED), "the focus on the paper")
        key("Down")
    until(lambda: "80mm" in combos[0].get_name(), "the 80 mm roll chosen")
    roll_pdf = os.path.join(folder, "settled-80mm.pdf")
    save_pdf(till, roll_pdf)
    read_pdf(roll_pdf, "精算レポート", 8, 80)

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
    the_close()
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
