# SPDX-License-Identifier: BSD-3-Clause
"""Walks both dialogs by keyboard with Orca speaking, and checks what it says.

    hear.py QELSIMHOST SETUPLIST.json WORKDIR
    hear.py --plain ORCA_PLAINQT WORKDIR

Runs as the first process of a pid namespace of its own (runorca.sh), so
that whatever it starts ends with it. Starts Xvfb on a free display, openbox,
a session bus, the accessibility bus and Orca with a debug file; then, in
English and in German, qelsimhost with each dialog, presses keys with
xdotool and after each compares the SPEECH OUTPUT lines that Orca logged
with the table STOPS. Every wait polls the debug file, with a bound. Exit
code 0 when all was heard, 1 when not.

With --plain it walks the plain Qt window of plainqt/ in English instead and
prints what Orca said at each stop and what its debug file logged of the
description change: it shows what Qt gives, and fails only where Orca never
spoke.
"""

import json
import os
import re
import subprocess
import sys
import time

START_SECONDS = 40
HEAR_SECONDS = 15
QUIET_SECONDS = 0.6


def wait_for(condition, seconds, step=0.05):
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        time.sleep(step)


class Speech:
    """The SPEECH OUTPUT lines of Orca's debug file, read as they come."""

    # An utterance may span lines; its voice follows the closing quote.
    ENTRY = re.compile(r"SPEECH OUTPUT: '(.*?)'(?=\[?\{|\s*$)", re.DOTALL | re.MULTILINE)

    def __init__(self, path):
        self.path = path
        self.heard = []

    def read(self):
        try:
            with open(self.path, "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return
        text = data[:data.rfind(b"\n") + 1].decode("utf-8", "replace")
        self.heard = [" ".join(m.group(1).split()) for m in self.ENTRY.finditer(text)]

    def mark(self):
        self.read()
        return len(self.heard)

    def since(self, mark):
        self.read()
        return self.heard[mark:]

    def until(self, mark, phrases, seconds):
        """Waits until every phrase was heard since `mark`, then until Orca
        is quiet; returns what it said."""
        def done():
            text = " | ".join(self.since(mark))
            return all(p in text for p in phrases)
        wait_for(done, seconds)
        # What follows at once (a state, a position) belongs to the same stop.
        count = -1
        while count != len(self.since(mark)):
            count = len(self.since(mark))
            wait_for(lambda: len(self.since(mark)) != count, QUIET_SECONDS)
        return self.since(mark)


class Desktop:
    """On the X server of runorca.sh: openbox, the session and accessibility
    buses, which every run shares."""

    def __init__(self, work):
        self.work = work
        self.processes = []
        self.env = dict(os.environ)
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        self.start(["openbox"])
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.env["QT_QPA_PLATFORM"] = "xcb"

    def start(self, args, env=None, **kwargs):
        log = open(os.path.join(self.work, os.path.basename(args[0]) + ".log"), "ab")
        process = subprocess.Popen(args, env=env or getattr(self, "env", None),
                                   stdout=kwargs.pop("stdout", log), stderr=log, **kwargs)
        self.processes.append(process)
        return process

    def stop(self, process):
        process.kill()
        process.wait()
        self.processes.remove(process)

    def close(self):
        for process in reversed(self.processes):
            process.kill()
            process.wait()


def orca_prefs(work, lang):
    """Orca's preferences folder: mnemonics spoken, no key echo, the debug
    file written line by line."""
    prefs = os.path.join(work, "orca-" + lang)
    os.makedirs(prefs, exist_ok=True)
    general = {"enableMnemonicSpeaking": True, "enableKeyEcho": False,
               "enableEchoByCharacter": False, "enableEchoByWord": False,
               "enableTutorialMessages": False, "enableBraille": False,
               "firstStart": False}
    settings = {"general": general, "keybindings": {}, "pronunciations": {},
                "profiles": {"default": {"profile": ["Default", "default"]}}}
    with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
        json.dump(settings, f)
    with open(os.path.join(prefs, "orca-customizations.py"), "w") as f:
        f.write("import orca.debug\n"
                "if orca.debug.debugFile:\n"
                "    orca.debug.debugFile.reconfigure(line_buffering=True)\n")
    return prefs


def key(desktop, keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + keys.split(), env=desktop.env,
                   check=True)


class Orca:
    def __init__(self, desktop, lang):
        self.desktop = desktop
        self.lang = lang
        env = dict(desktop.env)
        if lang == "de":
            env.update(LANG="de_DE.UTF-8", LANGUAGE="de", LC_ALL="de_DE.UTF-8")
        self.env = env
        debug = os.path.join(desktop.work, "orca-%s.debug" % lang)
        self.speech = Speech(debug)
        self.process = desktop.start(["orca", "-u", orca_prefs(desktop.work, lang),
                                      "--debug-file", debug], env=env)
        self.ready = wait_for(lambda: self.speech.mark() > 0, START_SECONDS)

    def close(self):
        self.desktop.stop(self.process)


# What must be heard at each stop of a walk: the keys pressed (xdotool
# names, several for one stop; per language where the shortcuts differ),
# then per language the phrases Orca must say before the next stop, and the
# phrases it must say in no language. A stop of None keys is the dialog
# opening.
SETUP_WALK = [
    (None,
     {"en": ["Distributed settings", "Remote directory text", "/cluster/jonas/sim selected"],
      "de": ["Verteilte Einstellungen", "Entferntes Verzeichnis Text",
             "/cluster/jonas/sim ausgewählt"]},
     ["jonas/si "]),
    # Tab into a text field reads its text once, after the field's name.
    ("Tab",
     {"en": ["Default submit user text", "jonas selected", "Alt+u"],
      "de": ["Standardbenutzer für Jobs Text", "jonas ausgewählt", "Alt+b"]},
     ["jona ", "selected | Default submit user text",
      "ausgewählt | Standardbenutzer für Jobs Text"]),
    ("Tab",
     {"en": ["Default e-mail notification check box checked"],
      "de": ["E-Mail-Benachrichtigung Kontrollkästchen ausgewählt"]},
     []),
    ("Tab",
     {"en": ["E-mail address text", "jonas@example.org selected"],
      "de": ["E-Mail-Adresse Text", "jonas@example.org ausgewählt"]},
     ["example.or ", "selected | E-mail address text", "ausgewählt | E-Mail-Adresse Text"]),
    # Entering a row of radio buttons says its label.
    ("Tab",
     {"en": ["Submit.", "after advanced job setup", "selected radio button", "Alt+J"],
      "de": ["Übergabe.", "nach erweiterten Job-Einstellungen", "ausgewählt Radioknopf",
             "Alt+J"]},
     []),
    # The combo box says its current entry and its label's shortcut.
    ("Tab Tab Tab Tab",
     {"en": ["Default queue combo box", "long", "Alt+Q"],
      "de": ["Standard-Warteschlange Kombinationsfeld", "long", "Alt+G"]},
     ["down", "runter"]),
    ("Down", {"en": ["gpu"], "de": ["gpu"]}, []),
    ("Up", {"en": ["long"], "de": ["long"]}, []),
    # The mode row has a name of its own.
    ("Tab Tab Tab Tab Tab Tab",
     {"en": ["Simulation mode.", "distributed", "Alt+D"],
      "de": ["Simulationsmodus.", "verteilt", "Alt+V"]},
     []),
    # A change of page is heard.
    ("Left",
     {"en": ["Remote settings", "remote", "selected radio button"],
      "de": ["Entfernte Einstellungen", "entfernt", "ausgewählt Radioknopf"]},
     []),
    # A button checked by its shortcut is heard as checked.
    ({"en": "alt+d", "de": "alt+v"},
     {"en": ["Distributed settings", "distributed", "selected radio button"],
      "de": ["Verteilte Einstellungen", "verteilt", "ausgewählt Radioknopf"]},
     ["not selected", "nicht ausgewählt"]),
    ({"en": "alt+r", "de": "alt+e"},
     {"en": ["Remote settings", "remote", "selected radio button"],
      "de": ["Entfernte Einstellungen", "entfernt", "ausgewählt Radioknopf"]},
     ["not selected", "nicht ausgewählt"]),
    ("Tab Tab Tab Tab",
     {"en": ["Get host list push button"], "de": ["Rechnerliste abfragen Druckknopf"]},
     []),
    # A cluster request: the wait, then what the answer brought.
    ("space",
     {"en": ["Waiting for the cluster", "4 hosts"], "de": ["Warten auf den Cluster", "4 Rechner"]},
     []),
    ("Tab",
     {"en": ["Default remote host combo box", "calc02", "Alt+M"],
      "de": ["Entfernter Standardrechner Kombinationsfeld", "calc02", "Alt+D"]},
     []),
]

ADVANCED_WALK = [
    (None,
     {"en": ["Job name text", "Läufe_01 selected"], "de": ["Jobname Text", "Läufe_01 ausgewählt"]},
     ["Läufe_0 "]),
    ("Tab",
     {"en": ["Simulation type combo box", "Single Job", "Alt+T"],
      "de": ["Simulationsart Kombinationsfeld", "Einzeljob", "Alt+A"]},
     []),
    ("Tab Tab",
     {"en": ["Queue combo box", "long", "Alt+Q"],
      "de": ["Warteschlange Kombinationsfeld", "long", "Alt+W"]},
     []),
    ("Tab Tab Tab Tab",
     {"en": ["Start", "Now", "selected radio button"],
      "de": ["Beginn", "Sofort", "ausgewählt Radioknopf"]},
     []),
    ({"en": "alt+a", "de": "alt+z"},
     {"en": ["At time", "selected radio button"],
      "de": ["Zum Zeitpunkt", "ausgewählt Radioknopf"]},
     ["not selected", "nicht ausgewählt"]),
    ({"en": "alt+o", "de": "alt+s"},
     {"en": ["Now", "selected radio button"], "de": ["Sofort", "ausgewählt Radioknopf"]},
     ["not selected", "nicht ausgewählt"]),
    ("Tab",
     {"en": ["Expire", "Never", "selected radio button"],
      "de": ["Ablauf", "Nie", "ausgewählt Radioknopf"]},
     []),
]


# The plain Qt window: its first line edit has the focus on opening, Tab
# enters the second one, whose text Orca reads twice (Qt tells the selection
# before the focus), and the button changes
# its accessible description.
PLAIN_WALK = [
    (None, {"en": ["First name text", "ann."]}, []),
    ("Tab", {"en": ["jonas", "Second name text", "jona selected"]}, []),
    ("Tab", {"en": ["Describe push button"]}, []),
    ("space", {"en": ["The description changed"]}, []),
]


def plain(host, work):
    """Walks the plain Qt window with Orca speaking, prints what it said and
    what the debug file logged of the description change."""
    problems = []
    desktop = Desktop(work)
    try:
        orca = Orca(desktop, "en")
        if not orca.ready:
            print("orca: Orca (en) never spoke")
            return 1
        walk(orca, host, [], PLAIN_WALK, "plain Qt", problems)
        orca.close()
    finally:
        desktop.close()
    for problem in problems:
        print("orca: not heard: " + problem)
    with open(orca.speech.path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    logged = ("OBJECT EVENT: object:property-change:accessible-description",
              "in onDescriptionChanged", "self.presentMessage(", "SPEECH: bad content")
    event = False
    for number, line in enumerate(lines):
        if any(part in line for part in logged):
            print("orca: debug: " + line.strip())
            event = event or logged[0] in line
        # The description event's data, which Orca speaks: the next line
        # says what it is.
        if event and "ANY DATA:" in line and number + 1 < len(lines):
            print("orca: debug: ANY DATA: " + lines[number + 1].strip())
            event = False
    return 0


def walk(orca, host, args, stops, label, problems):
    """Opens qelsimhost with `args`, goes through `stops` and appends to
    `problems` what was not heard as it must be."""
    app = None
    try:
        for keys, wanted, unwanted in stops:
            phrases = wanted[orca.lang]
            mark = orca.speech.mark()
            if isinstance(keys, dict):
                keys = keys[orca.lang]
            if keys is None:
                app = orca.desktop.start([host] + args, env=orca.env)
            else:
                key(orca.desktop, keys)
            heard = orca.speech.until(mark, phrases, HEAR_SECONDS)
            text = " | ".join(heard)
            missing = [p for p in phrases if p not in text]
            wrong = [p for p in unwanted if p in text]
            stop = "%s, %s: %s" % (label, orca.lang, keys or "opening")
            print("orca: %s: %s" % (stop, text))
            if missing or wrong:
                problems.append("%s: heard %r; missing %r; must not hear %r"
                                % (stop, heard, missing, wrong))
                if app and app.poll() is not None:
                    problems.append("%s: qelsimhost ended" % stop)
                    return
    finally:
        if app:
            orca.desktop.stop(app)


def main():
    if sys.argv[1] == "--plain":
        return plain(sys.argv[2], sys.argv[3])
    host, list_file, work = sys.argv[1:4]
    here = os.path.dirname(os.path.abspath(__file__))
    scenario = os.path.join(here, "listen.json")
    problems = []
    desktop = Desktop(work)
    try:
        for lang in os.environ.get("QELSIM_ORCA_LANGS", "en de").split():
            orca = Orca(desktop, lang)
            if not orca.ready:
                print("orca: Orca (%s) never spoke" % lang)
                return 1
            lang_args = ["--lang", lang, "--cluster", "none"]
            walk(orca, host, lang_args + ["--setup", list_file, scenario], SETUP_WALK,
                 "setup dialog", problems)
            walk(orca, host, lang_args + ["--advanced", list_file], ADVANCED_WALK,
                 "advanced dialog", problems)
            orca.close()
    finally:
        desktop.close()
    for problem in problems:
        print("orca: FAIL: " + problem)
    print("orca: %s" % ("everything was heard" if not problems else "%d problems" % len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
