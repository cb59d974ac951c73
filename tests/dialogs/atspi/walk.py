# SPDX-License-Identifier: BSD-3-Clause
"""Reads both dialogs through the AT-SPI bus, as a screen reader does.

    walk.py QELSIMHOST SETUPLIST.json

Runs inside a session bus and an X server (runatspi.sh sets both up). Starts
the accessibility bus, then qelsimhost with each dialog: the setup dialog on
each of its pages (switched by the mode buttons' own actions) and the
advanced job setup dialog, without a catalogue and in German. On each it
checks that every focusable object has a name, that no two share one, and
that Tab, pressed as a user presses it, goes round in reading order and
reaches every field. Prints what it saw; exit code 0 when all holds, 1 when
not, 77 when the tools are missing.
"""

import json
import os
import subprocess
import sys
import tempfile
import time
import warnings

# Atspi 2.46 marks get_action_name deprecated without a replacement in its
# Python bindings.
warnings.filterwarnings("ignore", category=DeprecationWarning)

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    print("atspi: cannot read the accessibility bus: %s (Debian packages "
          "python3-gi, gir1.2-atspi-2.0)" % error)
    sys.exit(77)

# Waits are bounded: long enough for a loaded machine, short enough that a
# broken bus fails the test instead of hanging it.
APPEAR_SECONDS = 30
SETTLE_SECONDS = 10
TAB_SECONDS = 5
TAB_KEYSYM = 0xFF09
SPACE_KEYSYM = 0x20
MAX_TABS = 60

S = Atspi.StateType


def wait_for(what, condition, seconds):
    """Polls `condition` until it gives a true value or `seconds` pass."""
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.05)


def states(obj):
    return obj.get_state_set()


def children(obj):
    count = obj.get_child_count()
    return [c for c in (obj.get_child_at_index(i) for i in range(count)) if c]


def descendants(obj):
    for child in children(obj):
        yield child
        yield from descendants(child)


def shown_descendants(obj):
    """The objects a user can see: showing, below showing parents; not the
    entries of a combo box's closed list."""
    for child in children(obj):
        if not states(child).contains(S.SHOWING):
            continue
        yield child
        if child.get_role() != Atspi.Role.COMBO_BOX:
            yield from shown_descendants(child)


def extents(obj):
    rect = obj.get_extents(Atspi.CoordType.SCREEN)
    return (rect.x, rect.y, rect.width, rect.height)


def spoken_name(obj):
    """The object's name; a combo box's name is its current entry, and a
    screen reader says the label that labels it."""
    if obj.get_role() == Atspi.Role.COMBO_BOX:
        for relation in obj.get_relation_set():
            if relation.get_relation_type() != Atspi.RelationType.LABELLED_BY:
                continue
            for i in range(relation.get_n_targets()):
                target = relation.get_target(i)
                if target.get_role() == Atspi.Role.LABEL and target.get_name():
                    return target.get_name()
        return ""
    return obj.get_name() or ""


def describe(obj):
    return "%s %r" % (obj.get_role_name(), spoken_name(obj))


def reads_before(a, b):
    """Reading order: the row above first; within a row, the left one."""
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    if ay < by + bh and by < ay + ah:
        return ax < bx
    return ay + ah / 2 < by + bh / 2


def focused_in(dialog):
    """The innermost focused object below `dialog`."""
    found = None
    for obj in descendants(dialog):
        if states(obj).contains(S.FOCUSED):
            found = obj
    return found


class Host:
    """One qelsimhost with its dialog, read through the bus."""

    def __init__(self, program, args, label):
        self.label = label
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.process = subprocess.Popen([program] + args, env=env, stdout=subprocess.DEVNULL)
        self.app = wait_for("application", self.find_app, APPEAR_SECONDS)

    def find_app(self):
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            try:
                if app.get_name() == "qelsimhost" and app.get_process_id() == self.process.pid:
                    return app
            except GLib.Error:
                continue
        return None

    def dialog(self):
        for child in children(self.app):
            if child.get_role() == Atspi.Role.DIALOG and states(child).contains(S.SHOWING):
                return child
        return None

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def activate(dialog):
    """Clicks the dialog's margin, where no widget is: without a window
    manager that is what gives the window the keyboard."""
    x, y, _, _ = extents(dialog)
    Atspi.generate_mouse_event(x + 3, y + 3, "b1c")
    return wait_for("focus", lambda: focused_in(dialog), SETTLE_SECONDS)


def check_view(dialog, label, problems):
    """The checks on what `dialog` shows now; appends what fails."""
    focusable = [o for o in shown_descendants(dialog) if states(o).contains(S.FOCUSABLE)]
    names = {}
    unnamed = []
    for obj in focusable:
        name = spoken_name(obj).strip()
        if not name:
            unnamed.append(obj)
        elif name in names:
            problems.append("%s: %s and %s share the name %r"
                            % (label, names[name].get_role_name(), obj.get_role_name(), name))
        else:
            names[name] = obj
    for obj in unnamed:
        problems.append("%s: %s at %s has no name" % (label, obj.get_role_name(), extents(obj)))

    # Tab round the window, from wherever the focus is.
    start = focused_in(dialog)
    if not start:
        problems.append("%s: nothing has the focus" % label)
        return
    visited = [start]
    at = start
    for _ in range(MAX_TABS):
        before = at
        Atspi.generate_keyboard_event(TAB_KEYSYM, None, Atspi.KeySynthType.SYM)
        at = wait_for("tab", lambda: (lambda f: f if f and f != before else None)(focused_in(dialog)),
                      TAB_SECONDS)
        if not at:
            problems.append("%s: Tab from %s moved the focus nowhere" % (label, describe(before)))
            return
        if at == start:
            break
        visited.append(at)
    else:
        problems.append("%s: Tab never came back to %s" % (label, describe(start)))

    places = [extents(o) for o in visited]
    first = 0
    for i, place in enumerate(places):
        if reads_before(place, places[first]):
            first = i
    visited = visited[first:] + visited[:first]
    places = places[first:] + places[:first]
    order = ["%s %s" % (describe(o), p) for o, p in zip(visited, places)]
    for i in range(1, len(visited)):
        if not reads_before(places[i - 1], places[i]):
            problems.append("%s: Tab goes from %s to %s, against the reading order:\n    %s"
                            % (label, describe(visited[i - 1]), describe(visited[i]),
                               "\n    ".join(order)))
            break

    # Every field that takes input is reached; of a row of radio buttons,
    # the checked one.
    for obj in focusable:
        st = states(obj)
        if not st.contains(S.SENSITIVE) or obj in visited:
            continue
        if obj.get_role() == Atspi.Role.RADIO_BUTTON and not st.contains(S.CHECKED):
            continue
        problems.append("%s: Tab never reaches %s" % (label, describe(obj)))
    print("atspi: %s: %d focusable, %d unnamed, Tab visits %d: %s"
          % (label, len(focusable), len(unnamed), len(visited),
             ", ".join(describe(o) for o in visited)))


def settled(dialog):
    """Whether the dialog shows the same focusable objects and focus twice
    in a row, the page switch and its focus move being queued events."""
    def seen():
        shown = [describe(o) for o in shown_descendants(dialog)
                 if states(o).contains(S.FOCUSABLE)]
        focus = focused_in(dialog)
        return shown, focus and describe(focus)
    first = seen()
    time.sleep(0.1)
    return first == seen()


def mode_buttons(dialog):
    """The three mode buttons, in the panel at the top of the setup dialog."""
    for panel in children(dialog):
        radios = [c for c in children(panel) if c.get_role() == Atspi.Role.RADIO_BUTTON]
        if len(radios) == 3:
            return radios
    return []


def press(button):
    """Presses `button` as a keyboard user does: focus on it (its SetFocus
    action), then Space. (Its Toggle action would check it without a click,
    and the page follows clicks only.)"""
    for i in range(Atspi.Action.get_n_actions(button)):
        if Atspi.Action.get_action_name(button, i) == "SetFocus":
            Atspi.Action.do_action(button, i)
    if not wait_for("focus", lambda: states(button).contains(S.FOCUSED), SETTLE_SECONDS):
        return False
    Atspi.generate_keyboard_event(SPACE_KEYSYM, None, Atspi.KeySynthType.SYM)
    return True


def walk_setup(program, list_file, lang_args, suffix, problems):
    host = Host(program, lang_args + ["--setup", list_file], "setup")
    try:
        if not host.app:
            problems.append("setup%s: qelsimhost never appeared on the bus" % suffix)
            return False
        dialog = wait_for("dialog", host.dialog, SETTLE_SECONDS)
        if not dialog or not activate(dialog):
            problems.append("setup%s: the dialog never took the focus" % suffix)
            return
        buttons = mode_buttons(dialog)
        if len(buttons) != 3:
            problems.append("setup%s: no row of three mode buttons" % suffix)
            return
        for button, page in zip(buttons, ("local page", "remote page", "distributed page")):
            if not press(button):
                problems.append("%s%s: its mode button took no focus" % (page, suffix))
                continue
            if not wait_for("checked", lambda: states(button).contains(S.CHECKED), SETTLE_SECONDS):
                problems.append("%s%s: its mode button did not take" % (page, suffix))
                continue
            if not wait_for("page", lambda: settled(dialog), SETTLE_SECONDS):
                problems.append("%s%s: the page never settled" % (page, suffix))
                continue
            check_view(dialog, page + suffix, problems)
    finally:
        host.close()


def walk_one(program, args, label, problems):
    host = Host(program, args, label)
    try:
        if not host.app:
            problems.append("%s: qelsimhost never appeared on the bus" % label)
            return False
        dialog = wait_for("dialog", host.dialog, SETTLE_SECONDS)
        if not dialog or not activate(dialog):
            problems.append("%s: the dialog never took the focus" % label)
            return
        check_view(dialog, label, problems)
    finally:
        host.close()


def main():
    program, list_file = sys.argv[1], sys.argv[2]
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    problems = []
    try:
        if not wait_for("bus", lambda: Atspi.get_desktop(0) is not None, SETTLE_SECONDS):
            print("atspi: the accessibility registry did not start")
            return 1
        with open(list_file, encoding="utf-8") as f:
            setup = json.load(f)
        daemon_list = [4] + setup[1:]
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            json.dump(daemon_list, f)
            daemon_file = f.name
        try:
            for lang_args, suffix in (([], ""), (["--lang", "de"], ", de")):
                # A host that never reaches the bus will not in the next run
                # either: one wait for it is enough.
                if (walk_setup(program, list_file, lang_args, suffix, problems) is False
                        or walk_one(program, lang_args + ["--setup", daemon_file],
                                    "daemon host page" + suffix, problems) is False
                        or walk_one(program, lang_args + ["--advanced", list_file],
                                    "advanced dialog" + suffix, problems) is False):
                    break
        finally:
            os.unlink(daemon_file)
    finally:
        launcher.terminate()
        launcher.wait()
    for problem in problems:
        print("atspi: FAIL: " + problem)
    print("atspi: %s" % ("every view passed" if not problems else "%d problems" % len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
