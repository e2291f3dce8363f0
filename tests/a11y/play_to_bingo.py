# SPDX-License-Identifier: GPL-3.0-or-later
"""A whole game played by keyboard alone, heard and read through the accessibility bus as a
screen reader hears and reads it. Run by run_a11y_test.sh on a private bus and display.

  play_to_bingo.py ANNOUNCEMENTS_OUT

Fills the data dialog's grid through the accessibility interface, answers until bingo, and
checks that every answer's result, the reach, the bingo and the return to the title screen
arrive as announcements while the focus stays in the answer box; reads every cell after each
answer; checks the names and roles of the controls and of the boxes on the way. Writes every
announcement it heard, one a line, to ANNOUNCEMENTS_OUT, for the check of what Orca said."""

import os
import re
import subprocess
import sys

from atspi_player import Failure, Player, check, pyatspi

# The word list: words then hints; a few rows have no hint.
WORDS = [
    ("りんご", "赤くて丸い果物"), ("みかん", "冬にこたつで食べる"), ("ぶどう", "房になる"),
    ("もも", ""), ("なし", "秋の果物"), ("すいか", "夏の大きな果物"), ("いちご", ""),
    ("バナナ", "黄色くて長い"), ("メロン", ""), ("さくらんぼ", "ふたつ並んで実る"),
    ("ねこ", "ニャーと鳴く"), ("いぬ", "ワンと鳴く"), ("うま", ""), ("うし", "モーと鳴く"),
    ("ぶた", ""), ("とり", "空を飛ぶ"), ("さる", ""), ("へび", "足がない"), ("くま", ""),
    ("しか", "角がある"), ("うさぎ", "耳が長い"), ("きつね", ""), ("たぬき", ""),
    ("ぞう", "鼻が長い"), ("きりん", "首が長い"),
]

IDLE_STATUS = "左のボタンを押すとＴａｎｇｏｍａｓｕが始まります。"
TITLE = "Tangomasu タイトル画面"
HIT = "ピンポーン。正解です。"
REACH = "リーチだよ。がんばって！"
BANNER = "おめでとう！"
GRID = (pyatspi.ROLE_TABLE, pyatspi.ROLE_TABLE_CELL)  # the grid, or its current cell
CELL_NAME = re.compile(r"^([1-5])行目 ([1-5])列目 (.*)$")
HIDDEN = "まだ隠れています"
FREE_WORD = "Tango Masu"  # the free centre's word: always answered already
LINES = ([[(r, c) for c in range(1, 6)] for r in range(1, 6)] +
         [[(r, c) for r in range(1, 6)] for c in range(1, 6)] +
         [[(i, i) for i in range(1, 6)], [(i, 6 - i) for i in range(1, 6)]])


def miss(word):
    return '   残念でした。 "%s"はないよ。' % word


def repeat(word):
    return '残念でした。 "%s"は２度目だよ。' % word


class Game:
    def __init__(self, player, main):
        self.p = player
        self.main = main
        self.attempts = 0
        self.reach = False
        self.heard = []

    def read_board(self):
        """Every cell as the tree has it: {(row, column): word or None while hidden}."""
        def read():
            cells = {}
            for node in self.p.find_all(lambda n: n.getRole() == pyatspi.ROLE_PANEL and
                                        CELL_NAME.match(n.name or ""), self.main):
                row, column, state = CELL_NAME.match(node.name).groups()
                cells[(int(row), int(column))] = None if state == HIDDEN else state
            return cells if len(cells) == 25 else None
        cells = self.p.wait_for("the 25 cells of the board", read)
        centre = cells[(3, 3)]
        check(centre == "フリー Tangomasu", "the free centre says %r" % centre)
        return cells

    def line_sums(self, cells):
        return [sum(1 for place in line if cells[place] is not None) for line in LINES]

    def answer(self, word):
        """Types the word into the answer box, presses Enter and checks what is heard."""
        box = self.p.wait_focus(pyatspi.ROLE_TEXT, "答え")
        before = self.read_board()
        heard_before = len(self.p.notifications)
        if word:
            self.p.set_text(box, word)
        self.p.key("Return")
        self.attempts += 1
        said = self.p.next_notification(heard_before)
        self.heard.append(said)

        cells = self.read_board()
        new = [place for place in cells if cells[place] != before[place]]
        sums = self.line_sums(cells)
        if new:
            check(len(new) == 1 and cells[new[0]] == word and before[new[0]] is None,
                  "after %r the board changed at %r" % (word, new))
            expected = [HIT]
            if 5 in sums:
                expected += [BANNER, "%d回目でビンゴです。おめでとう。" % self.attempts]
            elif 4 in sums and not self.reach:
                expected.append(REACH)
        elif word in before.values() or word == FREE_WORD:
            expected = [repeat(word)]
        else:
            expected = [miss(word)]
        check(said == " ".join(expected),
              "after %r the program said %r, not %r" % (word, said, " ".join(expected)))
        check(len(self.p.notifications) == heard_before + 1,
              "one answer, more than one announcement: %r" % self.p.notifications[heard_before:])

        if 5 in sums:
            check(self.p.find(pyatspi.ROLE_IMAGE, BANNER, self.main),
                  "the bingo banner has no text equivalent on screen")
            return True
        self.reach = self.reach or 4 in sums
        # The focus stayed in the answer box; the attempt label shows the new count.
        self.p.wait_focus(pyatspi.ROLE_TEXT, "答え", timeout=30)
        check(self.p.find(pyatspi.ROLE_LABEL, "%d回目" % self.attempts, self.main),
              "the attempt label does not read %d回目" % self.attempts)
        if self.reach:
            check(self.p.find(pyatspi.ROLE_LABEL, REACH, self.main), "the reach banner is not read")
        return False

    def hints(self):
        """Presses the hint button by keyboard; the hints of hidden cells are read out."""
        cells = self.read_board()
        hidden = {w for w, _ in WORDS if w not in cells.values()}
        hidden_hints = {h for w, h in WORDS if w in hidden and h}
        heard_before = len(self.p.notifications)
        self.p.key("Tab", "Tab", "Tab")
        self.p.wait_focus(pyatspi.ROLE_PUSH_BUTTON, "ﾋﾝﾄ")
        self.p.key("space")
        said = self.p.next_notification(heard_before)
        self.heard.append(said)
        parts = said.split(" ")
        check(parts[0] == "ヒント", "the hint list is announced as %r" % said)
        check(1 <= len(parts) - 1 <= 9 and set(parts[1:]) <= hidden_hints,
              "the hints heard, %r, are not hints of hidden cells" % parts[1:])
        memo = self.p.find(pyatspi.ROLE_TEXT, "ヒント", self.main)
        check(memo is not None, "the hint memo is not in the tree")
        # Each hint is a line of its own (a long one wraps on screen).
        lines = self.p.text_of(memo).split("\n")[:len(parts) - 1]
        check(lines == parts[1:], "the memo reads %r line by line, not %r" % (lines, parts[1:]))
        self.p.wait_focus(pyatspi.ROLE_TEXT, "答え", timeout=30)


def menu_command(p, menu_key, item, key):
    """Opens a menu by its Alt key and chooses an item by its letter. A key pressed while the
    window is still being activated can go astray: then the menu is opened again."""
    for _ in range(5):
        p.key(menu_key)
        try:
            p.wait_find(pyatspi.ROLE_MENU_ITEM, item, timeout=10)
            break
        except Failure:
            p.key("Escape")
    else:
        raise Failure("the menu with %r never opened" % item)
    p.key(key)


def activate_box(title):
    """Asks the window manager to activate the shown window of this title that belongs to
    another window (a box: the main window has the same title)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                           capture_output=True, text=True).stdout.split()
    for window in found:
        owner = subprocess.run(["xprop", "-id", window, "WM_TRANSIENT_FOR"],
                               capture_output=True, text=True).stdout
        if "window id" in owner:
            subprocess.run(["xdotool", "windowactivate", window])


def is_active(window):
    try:
        return window.getState().contains(pyatspi.STATE_ACTIVE)
    except Exception:  # the bus did not answer in time: ask again on the next round
        return False


def message_box(p, text, key):
    """A box that opens: its text is in the window that the screen reader is told of."""
    box = p.wait_for("a box saying %r" % text,
                     lambda: p.find(pyatspi.ROLE_LABEL, text) and p.find_all(
                         lambda n: n.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG) and
                         p.find(pyatspi.ROLE_LABEL, text, n)))
    # Its activation may reach the bus after its text does. A window manager kept busy may
    # leave it inactive (one busy loop per CPU beside the suite did, 1 run in 5): then it is
    # asked again, as a user would click the box.
    # The event may also be lost to a bus too slow to answer the listener's questions about
    # it, and an active box is not activated again: its state says so as well.
    for _ in range(6):
        try:
            p.wait_for("the box to be activated", lambda: any(
                t == "window:activate" and n == box[0].name
                for t, r, n, d in p.events) or is_active(box[0]), 10)
            break
        except Failure:
            activate_box(box[0].name)
    else:
        raise Failure("the box %r was never activated" % box[0].name)
    if "単語を25個" not in text:  # the screen reader joins after the first box
        p.wait_spoken(text)
    p.key(key)


def fill_grid(p, dialog):
    table = p.wait_find(pyatspi.ROLE_TABLE, None, dialog)
    # The headings and row numbers are what a screen reader reads with each cell.
    ti = table.queryTable()
    check([ti.getColumnHeader(c).name for c in range(ti.nColumns)] == ["単語", "ヒント"],
          "the column headings read %r" % [ti.getColumnHeader(c).name for c in range(ti.nColumns)])
    check(ti.getRowHeader(0).description == "番号", "the row numbers' heading is not read")
    check([ti.getRowHeader(r).name for r in (0, 39)] == ["1", "40"], "the row numbers are not read")
    p.wait_focus(GRID)
    for row, (word, hint) in enumerate(WORDS):
        for column, text in ((0, word), (1, hint)):
            if not text:
                continue
            if column == 1:
                p.key("Right")
            p.key("F2")
            editor = p.wait_focus(pyatspi.ROLE_TEXT)
            p.set_text(editor, text)
            p.key("Return")
            p.wait_focus(GRID)
            if column == 1:
                p.key("Left")
        p.key("Down")
    for row, (word, hint) in enumerate(WORDS):
        cells = [ti.getAccessibleAt(row, c).name for c in (0, 1)]
        check(cells == [word, hint], "row %d reads %r" % (row + 1, cells))
    # A screen reader finds the heading and the row number of the cell it is on through the
    # table (Qt 6.4 has no table cell interface on the bus).
    index = ti.getAccessibleAt(2, 0).getIndexInParent()
    row, column = ti.getRowAtIndex(index), ti.getColumnAtIndex(index)
    check((ti.getRowHeader(row).name, ti.getColumnHeader(column).name) == ("3", "単語"),
          "a cell is not read with its heading and row number")


def main():
    out = sys.argv[1]
    p = Player("Tangomasu")
    p.wait_for("the program on the bus", p.app, 30)
    main_window = p.wait_find(pyatspi.ROLE_FRAME, "Tangomasu", p.app(), timeout=30)
    # On a busy machine the window manager may leave the new window inactive: ask it again,
    # as a user would click the window.
    for _ in range(6):
        try:
            p.wait_for("the window to be active",
                       lambda: main_window.getState().contains(pyatspi.STATE_ACTIVE), 10)
            break
        except Failure:
            subprocess.run(["xdotool", "search", "--name", "^Tangomasu$", "windowactivate"])
    else:
        raise Failure("the window never became active")

    # Every control on the idle screen has a name and a role.
    for role, name in ((pyatspi.ROLE_PUSH_BUTTON, "パズルの開始"),
                       (pyatspi.ROLE_PUSH_BUTTON, "パズルの終了"),
                       (pyatspi.ROLE_LABEL, IDLE_STATUS), (pyatspi.ROLE_IMAGE, TITLE),
                       (pyatspi.ROLE_MENU_ITEM, "ﾌｧｲﾙ(F)"), (pyatspi.ROLE_MENU_ITEM, "ﾍﾙﾌﾟ(H)")):
        check(p.find(role, name, main_window), "no %s named %r" % (role, name))
    check(p.find(pyatspi.ROLE_STATUS_BAR, None, main_window), "no status bar")

    # The start command from the menu, by keyboard.
    menu_command(p, "alt+f", "パズルの開始(N)", "n")
    dialog = p.wait_find(pyatspi.ROLE_DIALOG, "NewFile1.tmd", p.app())
    for name, tip in (("OK", "表示されているデータでパズルをする"), ("ｷｬﾝｾﾙ", "パズルの中止"),
                      ("全消去", "データをすべて消去"), ("ﾁｪｯｸ", "単語のチェック"),
                      ("ファイルを開く", None), ("ファイルの保存", None),
                      ("Ver.2形式ファイルを開く", None)):
        button = p.find(pyatspi.ROLE_PUSH_BUTTON, name, dialog)
        check(button is not None and (tip is None or button.description == tip),
              "the dialog's button %r is not read as such" % name)

    # Too few words: the information box's text is read when it opens.
    p.wait_focus(GRID)
    p.key("Tab")
    p.wait_focus(pyatspi.ROLE_PUSH_BUTTON, "OK")
    p.key("Return")
    message_box(p, "単語を25個以上入力してください", "Return")
    p.wait_focus(pyatspi.ROLE_PUSH_BUTTON, "OK")
    p.key("shift+Tab")

    fill_grid(p, dialog)
    # A screen reader that joins now (A11Y_JOIN names a file for the hand-over) hears the rest
    # of the game without the flood of events that filling the grid makes.
    join = os.environ.get("A11Y_JOIN")
    if join:
        open(join + ".filled", "w").close()
        p.wait_for("the screen reader to join", lambda: os.path.exists(join + ".ready"), 120)
    p.key("Tab")
    p.wait_focus(pyatspi.ROLE_PUSH_BUTTON, "OK")
    p.key("Return")

    game = Game(p, main_window)
    p.wait_focus(pyatspi.ROLE_TEXT, "答え")
    board = game.read_board()
    check(all(board[place] is None for place in board if place != (3, 3)),
          "a new board shows a word: %r" % board)
    for role, name in ((pyatspi.ROLE_PUSH_BUTTON, "OK"), (pyatspi.ROLE_PUSH_BUTTON, "ｷｬﾝｾﾙ"),
                       (pyatspi.ROLE_PUSH_BUTTON, "ﾋﾝﾄ"), (pyatspi.ROLE_IMAGE, "背景")):
        check(p.find(role, name, main_window), "no %s named %r on the game screen" % (role, name))

    game.answer("ひこうき")
    game.answer("Tango Masu")
    game.answer("")
    game.hints()
    bingo = False
    answered_twice = False
    for word, _ in WORDS:
        bingo = game.answer(word)
        if bingo:
            break
        if not answered_twice and word in game.read_board().values():
            game.answer(word)
            answered_twice = True
    check(bingo, "every word answered and no bingo")

    # The press after the bingo returns to the title screen.
    heard_before = len(p.notifications)
    p.key("Return")
    said = p.next_notification(heard_before)
    game.heard.append(said)
    check(said == IDLE_STATUS + " " + TITLE, "the return to the title says %r" % said)
    p.wait_find(pyatspi.ROLE_IMAGE, TITLE, main_window)

    # The About box and the help window have names.
    menu_command(p, "alt+h", "ﾊﾞｰｼﾞｮﾝ情報(A)...", "a")
    about = p.wait_find(pyatspi.ROLE_DIALOG, "Tango Masuのバージョン情報", p.app())
    check(p.find(pyatspi.ROLE_LABEL, "Version 3.0.0.1", about), "the About box's version is not read")
    p.key("Return")
    p.wait_for("the About box to close",
               lambda: not p.find(pyatspi.ROLE_DIALOG, "Tango Masuのバージョン情報", p.app()))

    # The quit question is read when it opens; はい ends the program.
    menu_command(p, "alt+f", "終了(X)", "x")
    message_box(p, "Tangomasuを終了しますか", "Return")
    p.wait_for("the program to end", lambda: p.app() is None)

    with open(out, "w", encoding="utf-8") as f:
        for said in game.heard:
            f.write(said + "\n")
    print("heard %d announcements, the bingo at attempt %d" % (len(game.heard), game.attempts))


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        # What was on screen, for the reader of the log.
        try:
            Player("Tangomasu").dump(out=sys.stderr)
        except Exception:
            pass
        sys.exit(1)
