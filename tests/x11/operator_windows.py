"""The operator's day at the counter with the real program, on a screen of one size with a window
manager (openbox) framing the windows. Run by operator_windows.sh inside a private D-Bus session:
    operator_windows.py BUS_LAUNCHER ZEKO_FOLDER WIDTHxHEIGHT WAY
WAY is "mouse" or "keyboard": how the operator reaches each thing from the register.

- the two-rate sale: 1,000 at 軽減 and 1,000 at 税込 make 2,180, every figure of the 売上記録 window
  heard once over AT-SPI;
- the customer's receipt from the お預かり/お釣り panel to a test printer on 127.0.0.1 (this script's
  listener, which keeps the ESC/POS bytes), then a reprint from the tape's menu;
- a sale keyed on the register, right-hand keypad column included, while the shop dialog is open;
- the register, 売上記録, the shop dialog and the settings screen inside the screen with their
  frames, 売上記録 beside the register and not over it.
Exits 0 when every check holds, 1 at the first that does not.
"""

import os
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from atspi import (RECORD, REGISTER, SETTINGS, Atspi, Failure, check, click,  # noqa: E402
                   control, find, focus_is, focused, frame, gone, heard, key, label_names, launch,
                   program, start_bus, text, text_becomes, top_level, typed, until, walk,
                   x_window)

launcher, folder, size, way = sys.argv[1:5]
screen_w, screen_h = (int(n) for n in size.split("x"))
SHOP = "店舗情報とレシート"
MENU_ITEM = "領収書を再発行(R)"


# --- a receipt printer on 127.0.0.1 that keeps what it is sent ---


class TestPrinter:
    def __init__(self):
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(4)
        self.server.settimeout(0.2)
        self.port = self.server.getsockname()[1]
        self.receipts = []
        self.lock = threading.Lock()
        self.running = True
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        deadline = time.monotonic() + 600  # bounded, whatever happens to the test
        while self.running and time.monotonic() < deadline:
            try:
                conn, _ = self.server.accept()
            except socket.timeout:
                continue
            data = b""
            conn.settimeout(5)
            try:
                while True:
                    chunk = conn.recv(65536)
                    if not chunk:
                        break
                    data += chunk
                    if data.endswith(b"\x1d\x56\x01"):  # GS V 1: the cut ends a receipt
                        break
            except socket.timeout:
                pass
            conn.close()  # as a printer does once it has taken the job
            with self.lock:
                self.receipts.append(data)

    def count(self):
        with self.lock:
            return len(self.receipts)

    def stop(self):
        self.running = False
        self.thread.join(timeout=5)
        self.server.close()


def sjis(words):
    return words.encode("cp932")


def check_receipt(data, reprint):
    """The bytes a Kanji printer needs for the 2,180 customer, decoded by their commands."""
    check(data.startswith(b"\x1b\x40"), "the receipt does not start with ESC @")
    check(b"\x1c\x43\x01" in data, "no FS C 1 (Shift-JIS)")
    check(b"\x1c\x26" in data and b"\x1c\x2e" in data, "no Kanji mode (FS & ... FS .)")
    check(data.endswith(b"\x1b\x64\x04\x1d\x56\x01"), "no feed and cut at the end")
    for words in ("さくら商店", "登録番号 T1234567890123", "※は軽減税率対象", "8%対象", "10%対象",
                  "内消費税 80", "内消費税 100", "合計", "2,180", "お預かり", "3,000", "お釣り",
                  "820", "ありがとうございました"):
        check(sjis(words) in data, "the receipt lacks %s" % words)
    check((sjis("【再発行】") in data) == reprint,
          "the receipt is %sa reprint" % ("not " if reprint else ""))
    # Nothing but Shift-JIS between FS & and FS .: each Kanji run decodes.
    for run in data.split(b"\x1c\x26")[1:]:
        run.split(b"\x1c\x2e")[0].decode("cp932")


# --- windows on the screen ---


def outer(title):
    """The window with its frame, from the window manager's _NET_FRAME_EXTENTS."""
    win = until(lambda: x_window(title), 'the X window "%s"' % title)
    extents = until(lambda: frame_extents(win), 'the frame of "%s"' % title)
    # xwininfo's absolute place is the client's on the root window, past the frame.
    info = subprocess.run(["xwininfo", "-id", win], capture_output=True, text=True,
                          check=True).stdout
    g = {}
    for line in info.splitlines():
        name, _, value = line.strip().partition(":")
        g[name] = value.strip()
    x, y = int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"])
    w, h = int(g["Width"]), int(g["Height"])
    left, right, top, bottom = extents
    return (x - left, y - top, w + left + right, h + top + bottom)


def frame_extents(win):
    out = subprocess.run(["xprop", "-id", win, "_NET_FRAME_EXTENTS"], capture_output=True,
                         text=True).stdout
    if "=" not in out:
        return None  # not framed yet
    values = [int(v) for v in out.split("=", 1)[1].split(",")]
    return values if any(values) else None


def fits(title):
    x, y, w, h = rect = outer(title)
    check(x >= 0 and y >= 0 and x + w <= screen_w and y + h <= screen_h,
          '"%s" with its frame is at %s on a %s screen' % (title, rect, size))
    return rect


def apart(a, b):
    return a[0] + a[2] <= b[0] or b[0] + b[2] <= a[0] or a[1] + a[3] <= b[1] or b[1] + b[3] <= a[1]


# --- the register ---


def tab_to(win, role, name, limit=60):
    """Tab (the keyboard's way) until the focus is on the control, then press it with Space."""
    for _ in range(limit):
        node = focus_of_named(win)
        if node == (role, name):
            key("space")
            return
        key("Tab")
        time.sleep(0.05)
    raise Failure('Tab never reached "%s" (%s)' % (name, role))


def focus_of_named(win):
    found = [n for n in walk(win) if focused(n)]
    return (found[0].get_role_name(), found[0].get_name()) if len(found) == 1 else None


def register_sale(reg, digits, tax_key):
    """One item keyed on the register and sold, the operator's way; tax_key is None, "税込" or
    "軽減税率で税込"."""
    sales = control(reg, "text", "販売金額")
    if way == "mouse":
        click(control(reg, "push button", "C"))
        text_becomes(sales, "0")
        for digit in digits:
            click(control(reg, "push button", digit))
        text_becomes(sales, digits)
        if tax_key:
            click(control(reg, "push button", tax_key))
        click(control(reg, "push button", "売上"))
    else:
        # The register gives the sales field the focus after each sale; typing replaces its 0.
        focus_is(reg, "text", "販売金額")
        key("ctrl+a", "BackSpace")
        typed(digits)
        text_becomes(sales, digits)
        if tax_key == "軽減税率で税込":
            key("alt+k")
        elif tax_key:
            tab_to(reg, "push button", tax_key)
        tab_to(reg, "push button", "売上")
    focus_is(reg, "text", "販売金額")


def total_becomes(reg, expected):
    text_becomes(control(reg, "text", "合計金額"), expected)


# --- the 売上記録 window ---


def figures_heard_once(rec):
    """Every figure is one label a screen reader hears, caption and value together; no caption
    is heard on its own beside it."""
    for name in ("売上件数 2 件", "売上合計 2,180", "軽減 8% 対象 1,080（うち消費税 80）",
                 "標準 10% 対象 1,100（うち消費税 100）", "税率指定なし 0", "合計金額 2,180"):
        heard(rec, name)
    names = label_names(rec)
    # (お釣り's place says its caption while nothing is tendered.)
    for caption in ("売上件数", "売上合計", "軽減 8% 対象", "標準 10% 対象", "税率指定なし",
                    "合計金額"):
        check(caption not in names, 'the caption "%s" is heard on its own: %s' % (caption, names))
    for name in set(names):
        check(names.count(name) == 1 or not name.strip(), '"%s" is heard %d times'
              % (name, names.count(name)))


def open_record(reg):
    if way == "mouse":
        click(control(reg, "push button", "売上記録を開く"))
    else:
        key("F2")
    return frame(RECORD)


def tape_cell(rec, row):
    tape = control(rec, "table", "売上記録の一覧")
    return Atspi.Table.get_accessible_at(tape, row, 0)


def tape_row_kinds(rec):
    tape = control(rec, "table", "売上記録の一覧")
    return [c.get_name() if c else ""
            for c in (Atspi.Table.get_accessible_at(tape, r, 2)
                      for r in range(Atspi.Table.get_n_rows(tape)))]


def the_menu(rec):
    menus = [n for n in walk(rec) if n.get_role_name() in ("menu", "popup menu") and showing_menu(n)]
    return menus[0] if len(menus) == 1 else None


def showing_menu(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def receipt_and_reprint(rec, printer):
    tendered = control(rec, "text", "お預かり")
    if way == "mouse":
        click(tendered)
    else:
        key("alt+a")
        focus_is(rec, "text", "お預かり")
    typed("3000")
    text_becomes(tendered, "3000")
    heard(rec, "お釣り 820 円")
    check("お釣り" not in label_names(rec), "the caption お釣り is heard beside its value")
    if way == "mouse":
        click(control(rec, "push button", "領収書を印刷"))
    else:
        key("alt+p")
    until(lambda: printer.count() == 1, "the receipt at the test printer")
    until(lambda: any(n.startswith("領収書 No.") and n.endswith("を出しました")
                      for n in label_names(rec)), "the panel to say the receipt went out")
    check_receipt(printer.receipts[0], reprint=False)

    # The first sale's row: 開始 is row 0.
    kinds = until(lambda: tape_row_kinds(rec) if "領収書" in tape_row_kinds(rec) else None,
                  "the receipt's line on the tape")
    row = kinds.index("売上")
    if way == "mouse":
        click(tape_cell(rec, row), button=3)
    else:
        # To the tape by the keys, onto the first sale's row, then the menu key.
        key("alt+d", "Tab")
        # The table and its current cell both say they have the focus.
        until(lambda: any(focused(n) and n.get_role_name() == "table" for n in walk(rec)),
              "the focus on the tape")
        key("ctrl+Home")
        for _ in range(row):
            key("Down")
        key("Menu")
    menu = until(lambda: the_menu(rec), "the tape's menu in the window's accessible tree")
    items = [n for n in walk(menu) if n.get_role_name() == "menu item"]
    check([n.get_name() for n in items] == [MENU_ITEM], "the menu's items: %s"
          % [n.get_name() for n in items])
    if way == "mouse":
        click(items[0])
    else:
        key("r")
    until(lambda: the_menu(rec) is None, "the menu to close")
    until(lambda: printer.count() == 2, "the reprint at the test printer")
    check_receipt(printer.receipts[1], reprint=True)
    until(lambda: any(n.endswith("を再発行しました") for n in label_names(rec)),
          "the panel to say the receipt was reprinted")


def shop_dialog_and_a_sale(reg, rec):
    if way == "mouse":
        click(control(rec, "push button", "店舗情報"))
    else:
        key("alt+s")
    dialog = until(lambda: top_level("dialog", SHOP), 'the dialog "%s"' % SHOP)
    fits(SHOP)
    combos = sorted(n.get_name() for n in walk(dialog) if n.get_role_name() == "combo box")
    check(combos == sorted(["出力先", "通信速度", "用紙幅"]), "the dialog's lists: %s" % combos)
    check(find(dialog, "text", "レシート下部のメッセージ"), "no field レシート下部のメッセージ")

    # The register takes a sale meanwhile: the right-hand column of the keypad by the mouse, or
    # typed into its field, and 売上 pressed.
    if way == "keyboard":
        click(control(reg, "text", "販売金額"))  # the register's window back under the keys
    register_sale(reg, "369", None)
    total_becomes(reg, "2549")
    check(top_level("dialog", SHOP) is not None, "the dialog closed while the register sold")
    # The dialog is modal to 売上記録: its buttons stay out of reach until it is closed.
    click(control(rec, "push button", "閉じる"))
    time.sleep(0.5)
    check(top_level("frame", RECORD) is not None, "売上記録 took a press while the dialog was open")
    click(control(dialog, "push button", "キャンセル"))
    until(lambda: top_level("dialog", SHOP) is None, "the dialog to close")


def settings_fit(reg):
    if way == "mouse":
        click(control(reg, "push button", "割引率/消費税 設定"))
    else:
        tab_to(reg, "push button", "割引率/消費税 設定")
    win = frame(SETTINGS)
    fits(SETTINGS)
    key("Escape")  # キャンセル: the settled state, where 戻る is enabled
    until(lambda: enabled_named(win, "push button", "戻る(C)"), "戻る enabled")
    key("alt+c")
    gone(SETTINGS)
    return frame(REGISTER)


def enabled_named(win, role, name):
    found = find(win, role, name)
    return found and found[0].get_state_set().contains(Atspi.StateType.SENSITIVE)


def main():
    printer = TestPrinter()
    with open(os.path.join(folder, "ZekoShop.txt"), "w", newline="") as shop:
        shop.write("name=さくら商店\r\nregistration=T1234567890123\r\nline=東京都千代田区1-2-3\r\n"
                   "closing=ありがとうございました\r\noutput=escpos-network\r\n"
                   "host=127.0.0.1\r\nport=%d\r\npaper=80\r\ndrawer=off\r\n" % printer.port)
    bus = start_bus(launcher)
    try:
        launch(os.path.join(folder, "zeko"))
        reg = frame(REGISTER)
        fits(REGISTER)
        register_sale(reg, "1000", "軽減税率で税込")
        total_becomes(reg, "1080")
        register_sale(reg, "1000", "税込")
        total_becomes(reg, "2180")

        rec = open_record(reg)
        record = fits(RECORD)
        check(apart(record, outer(REGISTER)), "売上記録 %s covers the register %s"
              % (record, outer(REGISTER)))
        figures_heard_once(rec)
        receipt_and_reprint(rec, printer)
        shop_dialog_and_a_sale(reg, rec)
        key("Escape")
        gone(RECORD)

        reg = settings_fit(frame(REGISTER))
        total_becomes(reg, "2549")
        click(control(reg, "text", "販売金額"))
        key("alt+c")
        status = program.process.wait(timeout=20)
        check(status == 0, "zeko exited with %d" % status)
        print("ok: %s by %s" % (size, way))
    except (Failure, subprocess.TimeoutExpired) as failure:
        subprocess.run(["import", "-window", "root", os.path.join(folder, "failed.png")])
        print("FAIL at %s by %s: %s" % (size, way, failure), file=sys.stderr)
        sys.exit(1)
    finally:
        if program.process is not None and program.process.poll() is None:
            program.process.kill()
        printer.stop()
        bus.terminate()


main()
