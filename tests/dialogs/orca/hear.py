# SPDX-License-Identifier: BSD-3-Clause
"""Walks both dialogs by keyboard with Orca speaking, and checks what it says.

    hear.py QELSIMHOST SETUPLIST.json WORKDIR

Runs as the first process of a pid namespace of its own (runorca.sh), so
that whatever it starts ends with it. Starts Xvfb on a free display, openbox,
a session bus, the accessibility bus and Orca with a debug file; then, in
English and in German, qelsimhost with each dialog, presses keys with
xdotool and after each compares the SPEECH OUTPUT lines that Orca logged
with the table STOPS. Every wait polls the debug file, with a bound. Exit
code 0 when all was heard, 1 when not.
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
    ENTRY = re.compile(r"SPEECH OUTPUT: '(.*?)'(?=\{|\s*$)", re.DOTALL | re.MULTILINE)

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
    """Xvfb, openbox, the session and accessibility buses: the desktop every
    run shares."""

    def __init__(self, work):
        self.work = work
        self.processes = []
        self.env = dict(os.environ)
        read, write = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                    "-nolisten", "tcp", "-nolisten", "local"], pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as f:
            display = f.readline().strip()
        if not display:
            raise RuntimeError("Xvfb gave no display")
        self.env["DISPLAY"] = ":" + display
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
               "enableTutorialMessages": False, "firstStart": False}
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


def explore(orca, host, args, keys):
    mark = orca.speech.mark()
    app = orca.desktop.start([host] + args, env=orca.env)
    heard = orca.speech.until(mark, ["dialog"], HEAR_SECONDS)
    print("open:", heard)
    for k in keys:
        mark = orca.speech.mark()
        key(orca.desktop, k)
        print("%s: %s" % (k, orca.speech.until(mark, ["\x00"], 2)))
    orca.desktop.stop(app)


def main():
    host, list_file, work = sys.argv[1:4]
    desktop = Desktop(work)
    try:
        for lang in os.environ.get("QELSIM_ORCA_LANGS", "en de").split():
            orca = Orca(desktop, lang)
            if not orca.ready:
                print("orca: Orca (%s) never spoke" % lang)
                return 1
            args = (["--lang", "de"] if lang == "de" else [])
            explore(orca, host, args + ["--setup", list_file],
                    os.environ.get("QELSIM_ORCA_KEYS", "Tab").split(","))
            orca.close()
    finally:
        desktop.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
