"""A day with a void and returns, worked in the real program as an operator works it.

Run by voids_returns.sh inside a private D-Bus session on its own Xvfb:
    voids_returns.py BUS_LAUNCHER FOLDER
FOLDER holds zeko, ZekoPref.txt (standard rate 10 %) and ZekoShop.txt (a registered shop, PDFs).
The register is worked with the mouse; the 売上記録 window with the mouse and its access keys.
Exits 0 when every check holds, 1 at the first that does not.

The day, worked out by hand (番号 in the day's file):
  #1 開始
  #2 売上 5,000 軽減 8 % -> 5,400      #3 売上 6,000 税込 10 % -> 6,600   (customer 1: 12,000)
  #4 領収書 No.<day>-0001 12,000       #5 クリア 12,000
  #6 売上 2,000 税込 10 % -> 2,200     #7 売上 500 (no tax), voided by #8 取消 (customer 2)
  #9 クリア 2,200
  #10, #11 返品 of #2 and #3: ¥12,000 back in cash, slip No.<day>-0002 (qualified)
  #12 売上 3,000 (no tax)              (customer 3, still at the counter at the close)
  精算 1 with a float of 10,000 and 10,000 + 5,000 + 100 × 2 counted:
    sales 5 件 17,700: 10 % 8,800 (tax 800), 8 % 5,400 (tax 400), no tax 3,500
    取消 1 件 500 (no tax 500); 返品 2 件 12,000 (10 % 6,600, 8 % 5,400)
    純売上 5,200: 10 % 2,200 (tax 200), 8 % 0 (tax 0), no tax 3,000
    予定現金 10,000 + 5,200 = 15,200; counted 15,200; 過不足 0
  After it: a void of #12 is refused (closed); its return (¥3,000) gives a plain slip.
"""

import os
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

warnings.filterwarnings("ignore", category=DeprecationWarning)

launcher, folder = sys.argv[1], sys.argv[2]
zeko = os.path.join(folder, "zeko")
REGISTER, RECORD, CLOSE = "ゼコ機能", "売上記録", "点検・精算"
DAY = time.strftime("%Y-%m-%d")
KEY = time.strftime("%Y%m%d")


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
            value = None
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


def top_level(role, name):
    """The shown top-level of the program with this name and role (a tuple for any of them)."""
    app = application()
    if app is None:
        return None
    roles = role if isinstance(role, tuple) else (role,)
    for node in children(app):
        try:
            if node.get_role_name() in roles and node.get_name() == name and showing(node):
                return node
        except GLib.Error:
            continue
    return None


WINDOWS = ("frame", "dialog", "window", "filler")


def frame(title):
    def tops():
        app = application()
        return [(n.get_role_name(), n.get_name()) for n in children(app)] if app else []
    return until(lambda: top_level(WINDOWS, title),
                 'the window "%s" (the windows: %s)' % (title, tops()))


def control(win, role, name):
    found = [n for n in walk(win) if n.get_role_name() == role and n.get_name() == name]
    if len(found) != 1:
        names = sorted({n.get_name() for n in walk(win) if n.get_role_name() == role})
        raise Failure('%d controls "%s" (%s) on "%s"; there are %s'
                      % (len(found), name, role, win.get_name(), names))
    return found[0]


def text(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def text_becomes(node, expected):
    until(lambda: text(node) == expected, 'the text of "%s" to be "%s" (it is "%s")'
          % (node.get_name(), expected, text(node)))


def labels(win):
    return [n.get_name() for n in walk(win) if n.get_role_name() == "label" and showing(n)]


def heard(win, name):
    until(lambda: name in labels(win), 'a label "%s" (the labels: %s)' % (name, labels(win)))


def reads_in_order(win, pairs):
    """The window's values are heard with their captions ("売上件数 5 件"), in this order."""
    spoken = [c.strip("　") + " " + v for c, v in pairs]
    def holds():
        names = iter(labels(win))
        return all(any(n == want for n in names) for want in spoken)
    until(holds, "the figures %s in order (the labels: %s)" % (spoken, labels(win)))


def click(node, modifier=None):
    r = node.get_extents(Atspi.CoordType.SCREEN)
    check(r.width > 0 and r.height > 0, '"%s" has no place on the screen' % node.get_name())
    x, y = str(round(r.x + r.width / 2)), str(round(r.y + r.height / 2))
    if modifier:
        subprocess.run(["xdotool", "mousemove", x, y, "keydown", modifier, "click", "1",
                        "keyup", modifier], check=True)
    else:
        subprocess.run(["xdotool", "mousemove", x, y, "click", "1"], check=True)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)


def typed(characters):
    subprocess.run(["xdotool", "type", "--delay", "40", characters], check=True)


def answer(title, reply):
    """Answers the question titled `title` with a key; returns its text."""
    box = until(lambda: top_level("alert", title) or top_level("dialog", title),
                'the question "%s"' % title)
    said = [n.get_name() for n in walk(box) if n.get_role_name() == "label"]
    key(reply)
    until(lambda: top_level("alert", title) is None and top_level("dialog", title) is None,
          'the question "%s" to close' % title)
    return said


# --- the register, by mouse ---


def sale(reg, digits, tax, total):
    sales = control(reg, "text", "販売金額")
    click(control(reg, "push button", "C"))
    text_becomes(sales, "0")
    for digit in digits:
        click(control(reg, "push button", digit))
    text_becomes(sales, digits)
    if tax:
        click(control(reg, "push button", tax))
    click(control(reg, "push button", "売上"))
    text_becomes(control(reg, "text", "合計金額"), total)


# Without a window manager the record window may stand over the register's keypad, as on a
# small screen: the operator closes it (Esc) to key, and opens it again with F2.
def to_register(reg):
    key("Escape")
    until(lambda: top_level("frame", RECORD) is None, "the record window to close")
    click(control(reg, "text", "販売金額"))


def to_record(reg):
    click(control(reg, "text", "販売金額"))
    key("F2")
    return frame(RECORD)


def clear(reg):
    click(control(reg, "push button", "クリア"))
    answer("合計金額クリア", "y")
    text_becomes(control(reg, "text", "合計金額"), "0")


# --- the record window ---


def tape(rec):
    return control(rec, "table", "売上記録の一覧")


def row_of(rec, number):
    """The tape's cell that shows 番号 `number`."""
    table = tape(rec)
    def cell():
        for row in range(Atspi.Table.get_n_rows(table)):
            c = Atspi.Table.get_accessible_at(table, row, 1)
            if c is not None and c.get_name() == str(number):
                return c
        return None
    return until(cell, "the tape's row No.%d" % number)


def visible_in(cell, table):
    c, t = (n.get_extents(Atspi.CoordType.SCREEN) for n in (cell, table))
    return c.height > 0 and c.y >= t.y and c.y + c.height <= t.y + t.height


def go_to(rec, number):
    """Clicks the row of 番号 `number`; one scrolled out of view is reached with the arrow keys
    from a row in view, as an operator would."""
    cell = row_of(rec, number)
    table = tape(rec)
    if visible_in(cell, table):
        click(cell)
        return
    for row in range(Atspi.Table.get_n_rows(table)):
        seen = Atspi.Table.get_accessible_at(table, row, 1)
        if seen is not None and seen.get_name().isdigit() and visible_in(seen, table):
            click(seen)
            steps = number - int(seen.get_name())
            key(*(["Down"] * steps if steps > 0 else ["Up"] * -steps))
            return
    raise Failure("no row of the tape is in view")


def select(rec, *numbers):
    go_to(rec, numbers[0])
    for n in numbers[1:]:
        click(row_of(rec, n), "ctrl")


def notice(rec, expected):
    heard(rec, expected)


def pdf_text(path):
    until(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "the PDF " + path)
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True,
                          check=True).stdout


def squeezed(s):
    return "".join(s.split())  # pdftotext spaces columns as it likes


def holds_all(what, body, pieces):
    flat = squeezed(body)
    for piece in pieces:
        check(squeezed(piece) in flat, '%s lacks "%s":\n%s' % (what, piece, body))


def day():
    reg = frame(REGISTER)
    # Customer 1: two items over both rates, a receipt, gone.
    sale(reg, "5000", "軽減税率で税込", "5400")
    sale(reg, "6000", "税込", "12000")
    rec = to_record(reg)
    key("alt+p")
    given = "領収書 No.%s-0001 を出しました: " % KEY
    until(lambda: any(n.startswith(given) and n.endswith("領収書-%s-0001.pdf" % KEY)
                      for n in labels(rec)), "the receipt given (the labels: %s)" % labels(rec))
    to_register(reg)
    clear(reg)
    # Customer 2: a mistaken item voided with the mouse, then the same void again by key.
    sale(reg, "2000", "税込", "2200")
    sale(reg, "500", None, "2700")
    rec = to_record(reg)
    select(rec, 7)
    click(control(rec, "push button", "選択した売上を取消"))
    said = answer("取消", "y")
    check(any("No.7 を取り消します。合計金額から 500 円を引きます。" in s for s in said),
          "the void's question: %s" % said)
    text_becomes(control(reg, "text", "合計金額"), "2200")
    notice(rec, "No.7 を取り消しました（500 円）。")
    heard(rec, "取消 1 件 500")
    select(rec, 7)
    key("alt+t")
    notice(rec, "No.7 はもう取り消してあります。")
    select(rec, 2)
    key("alt+t")
    notice(rec, "No.2 はクリアより前のお客様の売上のため取り消せません。返品にしてください。")
    text_becomes(control(reg, "text", "合計金額"), "2200")
    to_register(reg)
    clear(reg)
    rec = to_record(reg)
    # Customer 1 brings both items back, by the receipt's number and the keys.
    key("alt+n")
    typed("%s-0001" % KEY)
    key("Return")
    notice(rec, "領収書 No.%s-0001 の売上 2 行を選びました。返品しない行は選択から外してください。" % KEY)
    key("alt+e")
    said = answer("返品", "y")
    check(any("12,000 円を現金でお返しします" in s for s in said), "the return's question: %s" % said)
    slip = os.path.join(folder, "receipts", "返品-%s-0002.pdf" % KEY)
    holds_all("the ¥12,000 slip", pdf_text(slip), [
        "返品", "適格返還請求書", "さくら商店", "登録番号 T9234567890123",
        "返品日 %s年%s月%s日" % (DAY[0:4], DAY[5:7], DAY[8:10]), "No.%s-0002" % KEY,
        "元の売上日 %s年%s月%s日" % (DAY[0:4], DAY[5:7], DAY[8:10]),
        "元の領収書 No.%s-0001" % KEY, "元の記録 No.2, No.3",
        "※5,000 軽減8% 5,400", "6,000 税込10% 6,600",
        "※は軽減税率対象", "8%対象 5,400 (内消費税 400)", "10%対象 6,600 (内消費税 600)",
        "返金額 12,000"])
    # No item goes back twice.
    select(rec, 3)
    key("alt+e")
    notice(rec, "No.3 はもう返品してあります（返品 No.%s-0002）。" % KEY)
    # Customer 3, still at the counter when the till is closed.
    to_register(reg)
    sale(reg, "3000", None, "3000")
    return reg, to_record(reg)


def close_till(rec):
    key("alt+k")
    till = frame(CLOSE)
    figures = [("売上件数", "5 件"), ("売上金額", "17,700"), ("　税込10%対象", "8,800"),
               ("　税込8%対象", "5,400"), ("　税率指定なし", "3,500"), ("取消", "1 件 500"),
               ("返品", "2 件 12,000"), ("　10%対象", "6,600"), ("　8%対象", "5,400"),
               ("純売上", "5,200"), ("　税込10%対象", "2,200"), ("　（内消費税）", "200"),
               ("　税込8%対象", "0"), ("　（内消費税）", "0"), ("　税率指定なし", "3,000")]
    key("alt+f")
    typed("10000")
    key("alt+y")
    typed("1")
    for field, pieces in (("5,000円の枚数", "1"), ("100円の枚数", "2")):
        click(control(till, "text", field))
        typed(pieces)
    key("alt+k")  # 点検
    reads_in_order(till, figures + [("理論在高", "15,200"), ("過不足", "0")])
    # The report as saved: the same figures. (After 精算 the window shows the next period.)
    report = os.path.join(folder, "report.pdf")
    click(control(till, "push button", "PDFに保存"))
    frame("PDFに保存")
    typed(report)
    key("Return")
    body = pdf_text(report)
    holds_all("the report PDF", body, ["点検"] + ["%s %s" % (c.strip("　"), v)
                                                for c, v in figures] +
              ["理論在高 15,200", "過不足 0"])
    click(control(till, "push button", "精算"))
    answer("精算", "y")
    closes = os.path.join(folder, "records", "closes.csv")
    until(lambda: os.path.exists(closes) and open(closes, encoding="utf-8-sig").read().count(
        "\n") >= 2, "the 精算 row in closes.csv")
    rows = open(closes, encoding="utf-8-sig").read().splitlines()
    header, row = rows[0].split(","), rows[1].split(",")
    check(len(header) == len(row) == 60, "closes.csv: %d and %d columns" % (len(header), len(row)))
    got = dict(zip(header, row))
    expected = {
        "売上件数": "5", "売上金額": "17700", "税率1": "10", "税率1対象額": "8800",
        "税率1消費税": "800", "税率2": "8", "税率2対象額": "5400", "税率2消費税": "400",
        "税込なし売上": "3500", "現金売上": "5200", "釣銭準備金": "10000", "予定現金": "15200",
        "現金有高": "15200", "過不足": "0", "取消件数": "1", "取消金額": "500",
        "取消税率1対象額": "0", "取消税率2対象額": "0", "返品件数": "2", "返品金額": "12000",
        "返品税率1対象額": "6600", "返品税率2対象額": "5400", "純売上金額": "5200",
        "純売上税率1対象額": "2200", "純売上税率1消費税": "200", "純売上税率2対象額": "0",
        "純売上税率2消費税": "0", "終了番号": "12", "確認番号": "1"}
    wrong = {k: (got.get(k), v) for k, v in expected.items() if got.get(k) != v}
    check(not wrong, "closes.csv differs (got, expected): %s" % wrong)
    click(control(till, "push button", "閉じる"))
    until(lambda: top_level(WINDOWS, CLOSE) is None, "the close window to close")


def after_the_close(reg, rec):
    # The customer at the counter was closed with the period: no void, a return instead.
    select(rec, 12)
    key("alt+t")
    notice(rec, "No.12 は精算済みのため取り消せません。返品にしてください。")
    text_becomes(control(reg, "text", "合計金額"), "3000")
    click(control(rec, "push button", "選択した売上を返品"))
    answer("返品", "y")
    slip = pdf_text(os.path.join(folder, "receipts", "返品-%s-0003.pdf" % KEY))
    holds_all("the ¥3,000 slip", slip, ["返品", "さくら商店", "No.%s-0003" % KEY, "3,000 3,000",
                                        "返金額 3,000"])
    for missing in ("適格返還請求書", "登録番号", "内消費税", "元の"):
        check(missing not in slip, 'the plain slip says "%s":\n%s' % (missing, slip))
    with open(os.path.join(folder, "records", DAY + ".csv"), encoding="utf-8-sig", newline="") as f:
        record = f.read()
    for line in (",取消,,,,,,,2200,7,,500\r\n",
                 ",返品,%s-0002,,,,8,,0,%s.csv#2,軽減,5400\r\n" % (KEY, DAY),
                 ",返品,%s-0002,,,,10,,0,%s.csv#3,標準,6600\r\n" % (KEY, DAY),
                 ",返品,%s-0003,,,,,,3000,%s.csv#12,,3000\r\n" % (KEY, DAY)):
        check(line in record, "the record lacks %r:\n%s" % (line, record))


program = None


def registry_ready():
    Atspi.get_desktop(0).get_child_count()
    return True


bus = subprocess.Popen([launcher, "--launch-immediately"])
try:
    until(registry_ready, "the accessibility registry", seconds=60)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.pop("QT_QPA_PLATFORM", None)
    program = subprocess.Popen([zeko], env=env, cwd=folder)
    until(application, "zeko on the accessibility bus", seconds=60)
    register, record = day()
    close_till(record)
    after_the_close(register, record)
    key("Escape")
    click(control(register, "text", "販売金額"))
    key("alt+c")
    status = program.wait(timeout=20)
    check(status == 0, "zeko exited with %d" % status)
    print("ok: a day of voids and returns, its close and its slips")
except (Failure, subprocess.TimeoutExpired) as failure:
    print("FAIL: %s" % failure, file=sys.stderr)
    if os.environ.get("ZEKO_X11_SHOT"):  # for the one looking into a failure
        subprocess.run(["import", "-window", "root", os.environ["ZEKO_X11_SHOT"]], check=False)
    sys.exit(1)
finally:
    if program is not None and program.poll() is None:
        program.kill()
    bus.terminate()
