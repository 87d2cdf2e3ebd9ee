"""Reads and drives the real program through the accessibility bus, as a screen reader does.

Run by accessibility.sh inside a private D-Bus session on its own Xvfb:
    accessibility.py BUS_LAUNCHER ZEKO SCALE
Starts the at-spi bus, then zeko (its folder holds ZekoPref.txt "10;20;30;5;"), reads both
screens and the record window (names, texts, enabled states, focus, places) and works them with real mouse and key
events from xdotool. Exits 0 when every check holds, 1 at the first that does not.
"""

import os
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Atspi.Action.get_action_name is deprecated for atspi_action_get_name, which this binding does
# not offer (Accessible.get_name hides it).
warnings.filterwarnings("ignore", "Atspi.Action.get_action_name", DeprecationWarning)
# Atspi.Text.get_text_at_offset is deprecated for get_string_at_offset, which Qt does not answer;
# screen readers of Debian 12 (Orca 43) still read fields by it.
warnings.filterwarnings("ignore", "Atspi.Text.get_text_at_offset", DeprecationWarning)

launcher, zeko, scale = sys.argv[1], sys.argv[2], int(sys.argv[3])
REGISTER, SETTINGS = "ゼコ機能", "割引率/消費税設定画面"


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
        if app.get_name() == "zeko" and app.get_process_id() == program.pid:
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


def x_window(title):
    """The id of the shown X window with this title, or None."""
    search = ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title]
    ids = subprocess.run(search, capture_output=True, text=True).stdout.split()
    return ids[0] if ids else None


def has_icon(title):
    """True when the X window with this title carries an icon for the window manager."""
    icon = subprocess.run(["xprop", "-id", x_window(title), "-notype", "_NET_WM_ICON"],
                          capture_output=True, text=True).stdout
    return "_NET_WM_ICON" in icon and "not found" not in icon


def x_window_width(title):
    """The width in X server pixels of the shown X window with this title, or None."""
    found = x_window(title)
    if found is None:
        return None
    geometry = ["xdotool", "getwindowgeometry", "--shell", found]
    shell = subprocess.run(geometry, capture_output=True, text=True, check=True).stdout
    return int(dict(line.split("=", 1) for line in shell.split())["WIDTH"])


def window(title, client_width):
    """Waits for the screen's window; checks it has the layout's width times the scale."""
    global ratio
    win = until(lambda: top_level("frame", title), 'the window "%s"' % title)
    width = until(lambda: x_window_width(title), 'the X window "%s"' % title)
    check(width == client_width * scale, '"%s" is %d wide at scale %d' % (title, width, scale))
    # Qt 6.4 puts device-independent pixels on the bus; the mouse works in the X server's.
    ratio = width / win.get_extents(Atspi.CoordType.SCREEN).width
    return win


def gone(title):
    until(lambda: top_level("frame", title) is None, 'the window "%s" to close' % title)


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


def focus_of(win):
    found = [n for n in walk(win) if focused(n)]
    return found[0] if len(found) == 1 else None


def focus_is(win, role, name):
    until(lambda: (lambda f: f is not None and (f.get_role_name(), f.get_name()) == (role, name))(
        focus_of(win)), 'the focus on "%s" (%s)' % (name, role))


# --- real input (XTEST) ---


def click(node):
    """Clicks the middle of a control where the bus says it is on the screen."""
    r = node.get_extents(Atspi.CoordType.SCREEN)
    check(r.width > 0 and r.height > 0, '"%s" has no place on the screen' % node.get_name())
    x, y = round((r.x + r.width / 2) * ratio), round((r.y + r.height / 2) * ratio)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "50", *keys], check=True)


def typed(characters):
    subprocess.run(["xdotool", "type", "--delay", "50", characters], check=True)


# --- the two screens ---


def register_screen():
    win = window(REGISTER, 503)
    check(has_icon(REGISTER), "the register window has no icon")
    everything = list(walk(win))
    nameless = [n.get_role_name() for n in everything if not n.get_name().strip()]
    check(not nameless, "controls without a name: %s" % nameless)
    check(len(everything) == 44, "%d controls on the register screen" % len(everything))

    sales = control(win, "text", "販売金額")
    total = control(win, "text", "合計金額")
    discount = control(win, "text", "割引（％）")
    quantity = control(win, "text", "個数")
    presets = [control(win, "push button", c) for c in ("10", "20", "30")]
    keypad = {str(d): control(win, "push button", str(d)) for d in range(10)}
    for node, expected in ((sales, "0"), (total, "0"), (discount, "0"), (quantity, "1")):
        check(text(node) == expected, '"%s" shows "%s"' % (node.get_name(), text(node)))
    check(focused(sales), "the sales field has the focus at start-up")
    # The layout scales with the device pixel ratio: the field is 137 x 25 layout pixels.
    r = sales.get_extents(Atspi.CoordType.SCREEN)
    size = (round(r.width * ratio), round(r.height * ratio))
    check(size == (137 * scale, 25 * scale), "the sales field is %dx%d" % size)

    # Keypad 8, 9, 9, then the 10 % preset: 899 less 10 %, cut at the point.
    for digit in "899":
        click(keypad[digit])
    text_becomes(sales, "899")
    click(presets[0])
    text_becomes(sales, "809")
    check(not any(enabled(p) for p in presets) and not enabled(discount),
          "the presets and the discount field are disabled after a preset")

    # Esc presses ｷｬﾝｾﾙ and leaves the focus where it is.
    before = until(lambda: focus_of(win), "a focused control")
    key("Escape")
    text_becomes(sales, "899")
    until(lambda: all(enabled(p) for p in presets), "the presets enabled again")
    check(focus_of(win) is not None and focus_of(win).get_name() == before.get_name(),
          "Esc moved the focus")

    # A sale: the total takes the amount, the sales field gets the focus.
    click(presets[0])
    text_becomes(sales, "809")
    click(control(win, "push button", "売上"))
    text_becomes(total, "809")
    focus_is(win, "text", "販売金額")

    # Tab and Shift+Tab follow the tab order: the sales field (3), Cut (5).
    key("Tab")
    focus_is(win, "push button", "Cut")
    key("shift+Tab")
    focus_is(win, "text", "販売金額")

    # Typed characters go into the field; Enter reaches its check, whose box says why.
    typed("x")
    until(lambda: text(sales).endswith("x"), "the typed x in the sales field")
    key("Return")
    warning = until(lambda: top_level("alert", "エラー"), 'the box "エラー"')
    check([n.get_name() for n in walk(warning) if n.get_role_name() == "push button"] == ["OK"],
          "the warning's button")
    key("Return")
    until(lambda: top_level("alert", "エラー") is None, "the warning to close")
    text_becomes(sales, "0")

    # The question before clearing the total: Qt's Japanese buttons, answered by N, Esc and Y.
    clear = control(win, "push button", "クリア")
    for answer, after in (("n", "809"), ("Escape", "809"), ("y", "0")):
        click(clear)
        box = until(lambda: top_level("alert", "合計金額クリア"), 'the box "合計金額クリア"')
        buttons = sorted(n.get_name() for n in walk(box) if n.get_role_name() == "push button")
        check(buttons == sorted(["はい(Y)", "いいえ(N)", "キャンセル"]), "buttons %s" % buttons)
        labels = [n.get_name() for n in walk(box) if n.get_role_name() == "label"]
        check("合計金額 をクリアしますか？" in labels, "the question's text: %s" % labels)
        key(answer)
        until(lambda: top_level("alert", "合計金額クリア") is None, "the box to close on " + answer)
        text_becomes(total, after)

    # A screen reader's own press action is a press too.
    seven = keypad["7"]
    actions = [Atspi.Action.get_action_name(seven, i)
               for i in range(Atspi.Action.get_n_actions(seven))]
    check("Press" in actions, "the keypad's actions: %s" % actions)
    Atspi.Action.do_action(seven, actions.index("Press"))
    text_becomes(sales, "7")

    click(control(win, "push button", "割引率/消費税 設定"))


def settings_screen():
    win = window(SETTINGS, 503)
    gone(REGISTER)
    everything = list(walk(win))
    nameless = [n.get_role_name() for n in everything if not n.get_name().strip()]
    check(not nameless, "controls without a name: %s" % nameless)

    labels = ("固定割引率１:", "固定割引率２:", "固定割引率３:", "消費税率")
    fields = [control(win, "text", name) for name in labels]
    check([text(f) for f in fields] == ["10", "20", "30", "5"],
          "the fields show %s" % [text(f) for f in fields])
    check(not any(enabled(f) for f in fields), "the fields are closed as the screen appears")
    back = control(win, "push button", "戻る(C)")
    save = control(win, "push button", "変更確定")
    cancel = control(win, "push button", "キャンセル")
    check(not enabled(back) and enabled(save) and enabled(cancel), "the edited state")
    focus_is(win, "push button", "Enter")

    # Alt+C presses 戻る, which is disabled now; Esc presses キャンセル, focus staying put.
    key("alt+c")
    key("Escape")
    until(lambda: enabled(back) and not enabled(save) and not enabled(cancel), "the settled state")
    check(top_level("frame", SETTINGS) is not None, "Alt+C left while 戻る was disabled")
    focus_is(win, "push button", "Enter")

    # 編集 opens field 2 with "0"; the keypad makes it 25; 変更確定 saves.
    click(control(win, "push button", "編集 固定割引率２:"))
    until(lambda: enabled(fields[1]) and focused(fields[1]), "field 2 open and focused")
    text_becomes(fields[1], "0")
    for digit in "25":
        click(control(win, "push button", digit))
    text_becomes(fields[1], "25")
    click(save)
    until(lambda: enabled(back) and not enabled(fields[1]), "the save to settle the screen")
    key("alt+c")


def register_again():
    win = window(REGISTER, 503)
    gone(SETTINGS)
    # The presets follow the saved rates; the sale in progress came back.
    control(win, "push button", "25")
    text_becomes(control(win, "text", "販売金額"), "7")
    return win


def keypad_sale(win, digits, total):
    """Keys an amount on the keypad from a cleared sales field and registers it."""
    sales = control(win, "text", "販売金額")
    click(control(win, "push button", "C"))
    text_becomes(sales, "0")
    for digit in digits:
        click(control(win, "push button", digit))
    text_becomes(sales, digits)
    click(control(win, "push button", "売上"))
    text_becomes(control(win, "text", "合計金額"), total)


def label_names(win):
    return [n.get_name() for n in walk(win) if n.get_role_name() == "label" and showing(n)]


def heard(win, name):
    """Waits until a shown label of the window is named `name`, as a screen reader reads it."""
    until(lambda: name in label_names(win),
          'a label heard as "%s" (the labels: %s)' % (name, label_names(win)))


def record_window(reg):
    """After a sale of 1,150 the record window's figures, change and notices are heard."""
    keypad_sale(reg, "1150", "1150")
    # The total reads whole however a screen reader asks for it: all of it, or the word, the
    # sentence or the line at an offset, the end (where a cursor stands after typing) included.
    # Qt 6.4's own line edit never answered the word or sentence at the end.
    total = control(reg, "text", "合計金額")
    check(Atspi.Text.get_text(total, 0, -1) == "1150",
          'the total read to the end is "%s"' % Atspi.Text.get_text(total, 0, -1))
    boundaries = (Atspi.TextBoundaryType.WORD_START, Atspi.TextBoundaryType.SENTENCE_START,
                  Atspi.TextBoundaryType.LINE_START)
    for offset in (0, 2, 4):
        for boundary in boundaries:
            piece = Atspi.Text.get_text_at_offset(total, offset, boundary)
            check((piece.content, piece.start_offset, piece.end_offset) == ("1150", 0, 4),
                  "the total at %d by %s: %s" % (offset, boundary.value_nick,
                                                (piece.content, piece.start_offset,
                                                 piece.end_offset)))
    key("F2")
    win = until(lambda: top_level("frame", "売上記録"), 'the window "売上記録" as a frame')
    until(lambda: x_window("売上記録"), 'the X window "売上記録"')
    check(has_icon("売上記録"), "the record window has no icon")
    # The crashed run sold 2,000; this one 809 (then cleared) and 1,150.
    for name in ("合計金額 1,150", "売上件数 3 件", "売上合計 3,959", "税率指定なし 3,959",
                 "前回は正常に終了していません。最後の合計金額: 2,000",
                 "設定の消費税率 5% は、いまの消費税率ではありません（標準税率 10%・軽減税率 8%）。"):
        heard(win, name)
    tendered = control(win, "text", "お預かり")
    click(tendered)
    typed("2000")
    text_becomes(tendered, "2000")
    heard(win, "お釣り 850 円")
    check(any(n.startswith("バージョン zeko ") for n in label_names(win)), "no version is heard")
    days = [n for n in walk(win) if n.get_role_name() == "combo box"]
    check(len(days) == 1 and "日付" in days[0].get_description(),
          "the day picker: %s" % [(n.get_name(), n.get_description()) for n in days])
    key("Escape")
    gone("売上記録")
    # No window manager hands the focus back: a click does, for the register's Alt+C.
    click(control(reg, "text", "販売金額"))
    focus_is(reg, "text", "販売金額")


def crashed_run():
    """A run that sells 2,000 and is killed: the next run's record window offers its total."""
    global program
    program = subprocess.Popen([zeko], env=env)
    until(application, "the first zeko on the accessibility bus", seconds=60)
    keypad_sale(window(REGISTER, 503), "2000", "2000")
    program.kill()
    program.wait(timeout=20)


program = None
ratio = 1.0  # X server pixels per pixel on the bus, set by window()
def registry_ready():
    """True once the accessibility registry answers: an application started before it would
    not be registered, and a screen reader would never see it."""
    Atspi.get_desktop(0).get_child_count()
    return True


bus = subprocess.Popen([launcher, "--launch-immediately"])
try:
    until(registry_ready, "the accessibility registry", seconds=60)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               QT_SCALE_FACTOR=str(scale))
    env.pop("QT_QPA_PLATFORM", None)
    crashed_run()
    program = subprocess.Popen([zeko], env=env)
    # Generous: under a sanitizer on a loaded machine the start-up takes its time.
    until(application, "zeko on the accessibility bus", seconds=60)
    register_screen()
    settings_screen()
    record_window(register_again())
    key("alt+c")
    status = program.wait(timeout=20)
    check(status == 0, "zeko exited with %d" % status)
    print("ok at scale %d" % scale)
except (Failure, subprocess.TimeoutExpired) as failure:
    print("FAIL at scale %d: %s" % (scale, failure), file=sys.stderr)
    sys.exit(1)
finally:
    if program is not None and program.poll() is None:
        program.kill()
    bus.terminate()
