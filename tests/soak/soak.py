#!/usr/bin/env python3
"""The soak: random user actions through `velmo ctl` on a device booted in a temporary root.

Each action is chosen from what the screen shows: a row, a switch, a slider, a segment,
a text field, a bar button, an alert action, the back button, row moves and deletes in the
editable lists, a preset import, a respring. The run is reproducible from its seed, which
is printed at the start. Afterwards it checks that no process of the device crashed, that
the Settings host's resident memory did not grow by more than a tenth after its warm-up,
and that every preference file of the root is a valid property list.

    tests/soak/soak.py [--actions N] [--seed S] [--velmo PATH] [--log] [--keep]

VELMO_SOAK_ACTIONS and VELMO_SOAK_SEED give the defaults of --actions and --seed. The exit
status is 0 when every check passed, 1 when one failed, 2 when the device could not boot.
"""

import argparse
import json
import os
import plistlib
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
PREFERENCES = Path("var/mobile/Library/Preferences")
BACKBOARDD_PID = Path("var/run/backboardd.pid")
SETTINGS_HOST = "velmo-settings"
CTL_PATIENCE = 60  # seconds; a ctl that takes longer counts as a hang
RESPRING_PATIENCE = 90
# A host that ends makes the launcher print this line, naming the host.
RESTART_LINE = re.compile(r"^velmo: (\S+) ended \((.*)\); restarting the user interface$")
BACK_LINE = "velmo: the user interface is back"
MEMORY_GROWTH_LIMIT = 1.10
# The first screens a host shows load their files and fill the allocator's pools, so its
# memory is measured only after a warm-up: a tenth of the run, and no fewer actions than
# it takes to have visited most screens.
SHORTEST_WARM_UP = 250
# Resprings stop this many warm-ups before the end, so the last Settings host has its
# warm-up and then at least as many measured actions, with room for the sampling interval.
RESPRING_FREE_TAIL = 2.5
MEMORY_SAMPLE_INTERVAL = 20  # actions


def warm_up(actions):
    return max(actions // 10, SHORTEST_WARM_UP)


# What a person might type: plain words, other scripts, markup, very long text, and
# characters a property list cannot carry.
TEXTS = [
    "", "a", "Meeting", "verification code", "验证码", "微信", "<b>&amp;</b>", "party 🎉",
    "x" * 300, "tab\there", "line\nbreak", "'; --", "%s%n%d", "\x01control", " leading space",
]
APP_IDENTIFIERS = [
    "com.example.wechat", "com.example.qq", "com.example.mail", "com.example.messages",
    "com.example.telegram", "com.example.nosuchapp",
]


@dataclass
class Action:
    words: list          # the ctl command's words
    respring: bool = False  # the action asks for a respring

    def __str__(self):
        return "ctl " + " ".join(word if word.isprintable() and word and " " not in word else repr(word)
                                 for word in self.words)


@dataclass
class Finding:
    index: int
    action: str
    what: str


class Device:
    """`velmo run --root R --port 0` in a temporary folder, driven with `velmo ctl`."""

    def __init__(self, velmo, folder):
        self.velmo = str(velmo)
        self.root = Path(folder) / "device"
        self.errors_path = Path(folder) / "launcher.stderr"
        self.errors = open(self.errors_path, "w+")
        self.launcher = None

    def boot(self, patience=90):
        self.launcher = subprocess.Popen(
            [self.velmo, "run", "--root", str(self.root), "--port", "0"],
            stdout=subprocess.PIPE, stderr=self.errors, text=True)
        deadline = time.monotonic() + patience
        while time.monotonic() < deadline and self.launcher.poll() is None:
            ready, _, _ = select.select([self.launcher.stdout], [], [], 1)
            if ready and self.launcher.stdout.readline().startswith("http://127.0.0.1:"):
                return True
        return False

    def ctl(self, *words, patience=CTL_PATIENCE):
        """The exit status (None when it hung) and output of `velmo ctl WORDS...`."""
        try:
            done = subprocess.run([self.velmo, "ctl", "--root", str(self.root), *words],
                                  capture_output=True, text=True, timeout=patience)
        except subprocess.TimeoutExpired:
            return None, ""
        return done.returncode, done.stdout + done.stderr

    def screen(self):
        status, output = self.ctl("screen")
        if status != 0:
            return None
        try:
            return json.loads(output)
        except ValueError:
            return None

    def launcher_lines(self):
        with open(self.errors_path, errors="replace") as errors:
            return errors.read().splitlines()

    def restarts(self):
        """The hosts whose end restarted the user interface, in order."""
        return [match.group(1) + " (" + match.group(2) + ")"
                for match in map(RESTART_LINE.match, self.launcher_lines()) if match]

    def is_back(self):
        lines = self.launcher_lines()
        return sum(line == BACK_LINE for line in lines) >= sum(bool(RESTART_LINE.match(line)) for line in lines)

    def host_pid(self, name):
        """The launcher's child that runs name, from the kernel's list of its children."""
        pid = self.launcher.pid
        try:
            children = Path(f"/proc/{pid}/task/{pid}/children").read_text().split()
        except OSError:
            return None
        for child in children:
            try:
                program = Path(f"/proc/{child}/cmdline").read_bytes().split(b"\0")[0]
            except OSError:
                continue
            if os.path.basename(program.decode(errors="replace")) == name:
                return int(child)
        return None

    @staticmethod
    def resident_kib(pid):
        try:
            for line in Path(f"/proc/{pid}/status").read_text().splitlines():
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        except OSError:
            pass
        return None

    def backboardd_pid(self):
        try:
            return (self.root / BACKBOARDD_PID).read_text().strip()
        except OSError:
            return None

    def wait_until_back(self, old_backboardd):
        """After a respring: a new backboardd, the launcher's word, and a screen."""
        deadline = time.monotonic() + RESPRING_PATIENCE
        while time.monotonic() < deadline and self.launcher.poll() is None:
            if self.backboardd_pid() not in (None, old_backboardd) and self.is_back() and self.screen():
                return True
            time.sleep(0.1)
        return False

    def stop(self):
        self.errors.close()
        if self.launcher and self.launcher.poll() is None:
            self.launcher.send_signal(signal.SIGINT)
            try:
                return self.launcher.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.launcher.kill()
                return self.launcher.wait()
        return self.launcher.returncode if self.launcher else None


def buttons_in(node):
    """The enabled buttons with a title anywhere inside a view's description."""
    if isinstance(node, list):
        for child in node:
            yield from buttons_in(child)
    elif isinstance(node, dict):
        if node.get("type") == "button" and node.get("title") and node.get("enabled", True):
            yield node
        for child in node.values():
            yield from buttons_in(child)


class ScreenActions:
    """The actions a person could take on a screen description, by what covers it first."""

    def __init__(self, rng, allow_respring):
        self.rng = rng
        self.allow_respring = allow_respring
        self.actions = []  # (weight, Action)

    def choose(self, screen):
        self.actions = []
        layers = screen.get("layers") or []
        top = max(layers, key=lambda layer: layer.get("layer", 0)) if layers else None
        if top is None:
            self.add_controller(screen.get("screen") or {})
            self.add_device_actions(screen)
        else:
            self.add_layer(top)
        if not self.actions:
            return None
        weights, actions = zip(*self.actions)
        return self.rng.choices(actions, weights=weights)[0]

    def add(self, weight, *words, respring=False):
        self.actions.append((weight, Action(list(words), respring)))

    def text(self):
        return self.rng.choice(TEXTS)

    def add_layer(self, layer):
        kind = layer.get("kind")
        if kind in ("alert", "action-sheet"):
            for field_ in layer.get("fields") or []:
                self.add_field(field_, "")
            for action in layer.get("actions") or []:
                title = action.get("title") or ""
                if not title or not action.get("enabled", True):
                    continue
                if title == "Respring":
                    if self.allow_respring:
                        self.add(3, "tap", title, respring=True)
                else:
                    self.add(3, "tap", title)
        elif kind == "share":
            self.add(1, "tap", "Close")
        elif kind == "picker":
            self.add(1, "tap", "Cancel")
        elif kind == "dialog":
            for title in layer.get("buttons") or []:
                if title.get("title"):
                    self.add(1, "tap", title["title"])
        else:
            self.add_controller(layer)

    def add_controller(self, controller):
        bar = controller.get("bar") or {}
        if bar.get("back"):
            self.add(4, "back")
        for side in ("left", "right"):
            item = bar.get(side)
            if item and item.get("title") and item.get("enabled", True):
                if item["title"] == "Respring":
                    if self.allow_respring:
                        self.add(1, "tap", "Respring")
                else:
                    self.add(3, "tap", item["title"])
        # A button in the title view confirms a screen's work (an import): a person's goal there.
        for button in buttons_in(bar.get("titleView")):
            self.add(6, "tap", button["title"])
        if bar.get("search"):
            self.add_search(bar["search"])
        self.walk(controller.get("content"), "")

    def add_device_actions(self, screen):
        self.add(0.05, "appearance", self.rng.choice(["light", "dark"]))
        # The root pane takes a preset while it is on screen; elsewhere it is ignored.
        on_root = ((screen.get("screen") or {}).get("bar") or {}).get("right") or {}
        self.add(1.5 if on_root.get("title") == "Respring" else 0.1, "preset", "")

    def add_search(self, search):
        self.add(1, "search", self.rng.choice(["", "Q", "微", "mail", "zz"]))
        if search.get("cancel"):
            self.add(1, "tap", "Cancel")

    def add_field(self, field_, owner):
        label = owner or field_.get("placeholder") or ""
        if field_.get("focused"):
            self.add(3, "type", self.text())
        elif label and field_.get("enabled", True):
            self.add(2, "set", label, self.text())

    def walk(self, node, owner):
        if isinstance(node, list):
            for child in node:
                self.walk(child, owner)
            return
        if not isinstance(node, dict):
            return
        kind = node.get("type")
        if kind == "table":
            self.add_table(node)
            return
        if kind == "switch" and owner and node.get("enabled", True):
            self.add(4, "set", owner, self.rng.choice(["on", "off"]))
        elif kind == "slider" and owner and node.get("enabled", True):
            low, high = node.get("min", 0.0), node.get("max", 1.0)
            value = self.rng.uniform(low, high) if self.rng.random() < 0.9 else self.rng.uniform(low - 10, high + 10)
            self.add(3, "set", owner, f"{value:.3f}")
        elif kind == "segment" and owner and node.get("enabled", True):
            segments = node.get("segments") or []
            choice = self.rng.choice(segments) if segments and self.rng.random() < 0.9 else str(len(segments))
            self.add(3, "set", owner, choice)
        elif kind == "field":
            self.add_field(node, owner)
        elif kind == "search":
            self.add_search(node)
        elif kind == "button" and node.get("enabled", True) and (node.get("title") or owner):
            self.add(2, "tap", node.get("title") or owner)
        for child in node.values():
            if isinstance(child, (dict, list)):
                self.walk(child, owner)

    def add_table(self, table):
        cells = table.get("cells") or []
        row_counts = [section.get("rowCount", 0) for section in table.get("sections") or []]
        for cell in cells:
            title = (cell.get("text") or {}).get("text") or ""
            if cell.get("selectable") and title:
                self.add(3, "tap", title)
            place = f"{cell.get('section')}.{cell.get('row')}"
            editing = cell.get("editing") or {}
            if editing.get("style") == "delete":
                self.add(0.4, "delete", place)
            if editing.get("reorder") and row_counts:
                self.add(0.6, "move", place, self.destination(cell.get("section"), row_counts))
            for key in ("accessoryView", "content", "image"):
                self.walk(cell.get(key), title)
        for key in ("header", "footer"):
            self.walk(table.get(key), "")

    def destination(self, section, row_counts):
        """Any place of the table: within its section, at the end of another, now and then
        past the end."""
        to = self.rng.randrange(len(row_counts))
        rows = row_counts[to] + (0 if to == section else 1)
        row = self.rng.randrange(max(rows, 1)) if self.rng.random() < 0.95 else rows + 3
        return f"{to}.{row}"


class MemoryWatch:
    """The Settings host's resident memory within one host lifetime: a baseline once the
    lifetime has seen the warm-up's number of actions, and the latest sample."""

    def __init__(self, warm_up):
        self.warm_up = warm_up
        self.judged = []  # (pid, actions after the baseline, baseline KiB, last KiB)
        self.start(None, 0)

    def start(self, pid, index):
        self.pid, self.born = pid, index
        self.baseline = self.baseline_at = self.last = self.last_at = None

    def sample(self, pid, kib, index):
        if pid != self.pid:
            self.close()
            self.start(pid, index)
        if kib is None:
            return
        self.last, self.last_at = kib, index
        if self.baseline is None and index - self.born >= self.warm_up:
            self.baseline, self.baseline_at = kib, index

    def close(self):
        """Ends the lifetime; it is judged when it ran a warm-up's length past its baseline."""
        if self.baseline is not None and self.last_at - self.baseline_at >= self.warm_up:
            self.judged.append((self.pid, self.last_at - self.baseline_at, self.baseline, self.last))


def preference_problems(root):
    problems = []
    folder = root / PREFERENCES
    for path in sorted(folder.iterdir()) if folder.is_dir() else []:
        if path.name.endswith(".unreadable"):
            problems.append(f"{path.name} exists: a preference file was unreadable at some point")
        elif path.suffix == ".plist":
            try:
                with open(path, "rb") as file:
                    if not isinstance(plistlib.load(file), dict):
                        problems.append(f"{path.name}: the root is not a dictionary")
            except Exception as error:  # plistlib raises several kinds on bad input.
                problems.append(f"{path.name}: {type(error).__name__}: {error}")
    return problems


def write_preset(rng, path):
    """A dictionary of the main file's shape, now and then with values of the wrong type."""
    def rule():
        items = [{"keyword": rng.choice(TEXTS[1:8]), "type": rng.randint(0, 2)} for _ in range(rng.randint(0, 3))]
        return {"sectionID": rng.choice(APP_IDENTIFIERS), "items": items}
    preset = {"Enabled": [rule() for _ in range(rng.randint(0, 4))],
              "Disabled": [rule() for _ in range(rng.randint(0, 2))]}
    if rng.random() < 0.2:
        preset[rng.choice(["Enabled", "Disabled"])] = rng.choice(["not a list", 7, [1, "x", {"sectionID": 3}]])
    with open(path, "wb") as file:
        plistlib.dump(preset, file)


class Soak:
    def __init__(self, device, actions, seed, preset_path, log):
        self.device = device
        self.log = log
        self.count = actions
        self.rng = random.Random(seed)
        self.preset_path = preset_path
        self.memory = MemoryWatch(warm_up(actions))
        self.findings = []
        self.failed_inputs = 0
        self.resprings = 0
        self.requested_restarts = 0
        self.restarts_seen = 0
        self.respring_end = actions - RESPRING_FREE_TAIL * self.memory.warm_up

    def run(self):
        previous = (0, "boot")  # the last action's number and command
        for index in range(self.count):
            screen = self.device.screen()
            if screen is None:
                # A host that ended after the last action explains a missing screen.
                if not self.check_restarts(*previous):
                    self.findings.append(Finding(*previous, "the display gave no screen description after it"))
                if not self.recover(*previous):
                    return
                continue
            chooser = ScreenActions(self.rng, allow_respring=index < self.respring_end)
            action = chooser.choose(screen) or Action(["back"])
            self.perform(index, action)
            previous = (index, str(action))
            self.check_restarts(*previous)
            if self.device.launcher.poll() is not None:
                self.findings.append(Finding(*previous, "the launcher ended"))
                return
            if index % MEMORY_SAMPLE_INTERVAL == 0 or index == self.count - 1:
                self.sample_memory(index)
        self.memory.close()

    def perform(self, index, action):
        if action.words[0] == "preset":
            write_preset(self.rng, self.preset_path)
            action.words[1] = str(self.preset_path)
        old_backboardd = self.device.backboardd_pid()
        status, output = self.device.ctl(*action.words)
        if self.log:
            print(f"{index}: {action} -> {status} {output.strip()[:120]}", flush=True)
        if status is None:
            self.findings.append(Finding(index, str(action), f"ctl hung for more than {CTL_PATIENCE} s"))
        elif status != 0 and not action.respring:
            # The screen can change between its description and the input (a row moved, an
            # alert came up); a refused input is what a person's missed tap would be.
            self.failed_inputs += 1
        if action.respring:
            self.resprings += 1
            self.requested_restarts += 1
            if not self.device.wait_until_back(old_backboardd):
                self.findings.append(Finding(index, str(action), "the screen did not come back after the respring"))

    def check_restarts(self, index, action):
        """Judges the restarts since the last check; true when there were any."""
        restarts = self.device.restarts()[self.restarts_seen:]
        self.restarts_seen += len(restarts)
        for restart in restarts:
            if restart.startswith("backboardd ") and self.requested_restarts > 0:
                self.requested_restarts -= 1
                continue
            self.findings.append(Finding(index, action, f"unrequested restart: {restart}"))
            self.device.wait_until_back(None)
        return bool(restarts)

    def recover(self, index, action):
        deadline = time.monotonic() + RESPRING_PATIENCE
        while time.monotonic() < deadline and self.device.launcher.poll() is None:
            if self.device.screen():
                return True
            time.sleep(0.5)
        self.findings.append(Finding(index, action, "the display did not come back"))
        return False

    def sample_memory(self, index):
        pid = self.device.host_pid(SETTINGS_HOST)
        kib = self.device.resident_kib(pid) if pid else None
        if self.log:
            print(f"{index}: {SETTINGS_HOST} {pid} VmRSS {kib} KiB", flush=True)
        self.memory.sample(pid, kib, index)

    def final_checks(self):
        for name in (SETTINGS_HOST, "velmo-springboard", "backboardd"):
            if self.device.host_pid(name) is None:
                self.findings.append(Finding(self.count, "end", f"{name} is not running"))
        for pid, actions, baseline, last in self.memory.judged:
            if last > baseline * MEMORY_GROWTH_LIMIT:
                self.findings.append(Finding(self.count, "end", f"{SETTINGS_HOST} {pid} grew from {baseline} KiB "
                                             f"to {last} KiB over {actions} actions after its warm-up"))
        if not self.memory.judged and self.respring_end >= 0:
            self.findings.append(Finding(self.count, "end", "no Settings host lived long enough to judge its memory"))
        for problem in preference_problems(self.device.root):
            self.findings.append(Finding(self.count, "end", problem))


def default_velmo():
    return REPO / "build" / "default" / "bin" / "velmo"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--actions", type=int, default=int(os.environ.get("VELMO_SOAK_ACTIONS", 10000)))
    parser.add_argument("--seed", type=int, default=int(os.environ.get("VELMO_SOAK_SEED", random.randrange(2**31))))
    parser.add_argument("--velmo", type=Path, default=default_velmo(), help="the launcher to boot")
    parser.add_argument("--log", action="store_true", help="print each action and its outcome")
    parser.add_argument("--keep", action="store_true", help="keep the temporary root afterwards")
    arguments = parser.parse_args()
    print(f"soak: seed {arguments.seed}, {arguments.actions} actions "
          f"(repeat with --seed {arguments.seed} --actions {arguments.actions})", flush=True)
    if not arguments.velmo.is_file():
        print(f"soak: {arguments.velmo} is not built", file=sys.stderr)
        return 2

    folder = tempfile.mkdtemp(prefix="velmo-soak-")
    device = Device(arguments.velmo, folder)
    started = time.monotonic()
    try:
        if not device.boot():
            print("soak: the device did not boot:\n" + "\n".join(device.launcher_lines()), file=sys.stderr)
            return 2
        soak = Soak(device, arguments.actions, arguments.seed, Path(folder) / "preset.plist", arguments.log)
        soak.run()
        soak.final_checks()
    finally:
        stop_status = device.stop()
        if arguments.keep:
            print(f"soak: the root is kept in {folder}")
        else:
            shutil.rmtree(folder, ignore_errors=True)

    elapsed = time.monotonic() - started
    for pid, actions, baseline, last in soak.memory.judged:
        print(f"soak: {SETTINGS_HOST} {pid}: {baseline} KiB after its warm-up, {last} KiB {actions} actions later "
              f"({(last / baseline - 1) * 100:+.1f}%)")
    if not soak.memory.judged:
        print(f"soak: memory not judged: no {SETTINGS_HOST} ran two warm-ups of {soak.memory.warm_up} actions")
    print(f"soak: {arguments.actions} actions in {elapsed:.0f} s, {soak.resprings} resprings, "
          f"{soak.failed_inputs} refused inputs, launcher exit status {stop_status}")
    for finding in soak.findings:
        print(f"soak: FINDING at action {finding.index} (seed {arguments.seed}): {finding.action}: {finding.what}")
    if stop_status != 0:
        print("soak: FINDING: the launcher did not stop cleanly")
    return 0 if not soak.findings and stop_status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
