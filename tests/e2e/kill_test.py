#!/usr/bin/env python3
"""Kills the real game at random moments of scripted play and checks what it leaves on disk.

Each cycle plays the current level of the first unfinished category through the automation
driver: the in-game menu's music and sound switches (preferences writes), a pause and a resume, a
bought letter and a bought answer (save writes), the level-complete popup and the next level. The
game is killed (SIGKILL) at a random moment of one command of that script, picked at random; half
of the picks go to the commands that wrote a file in earlier cycles, where a kill can land inside a
write.

What it should have left is known from a twin: the same build started on a copy of the same data
folder with the same seed and the same commands, not killed, whose files are read just before and
just after the killed command (and after each of its frames, when the command steps frames: a
command may write more than once). After the kill the save file and the preferences must parse and
equal one of the twin's states of that command (an interrupted write leaves the old file whole, a
finished one the new file). When the game starts again on the folder, no temporary file of
an interrupted write may survive its start-up.

Counted: kills; corrupt (a file that does not parse, or a damaged copy set aside); lost (a file that
parses but is neither state); leftover (temporary files found after a restart). Any of the last
three fails the run (exit code 1).

Usage: kill_test.py --binary build/lexipic --source . [--kills 50] [--jobs N] [--seed S]
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

TEMP_MARK = ".tmp-"
ROUND = [
    "tap Canvas/TopBar/MenuButton", "step 20",
    "tap Canvas/MenuPopup/Panel/Switches/Music", "step 2",
    "tap Canvas/MenuPopup/Panel/Switches/Sound", "step 2",
    "tap Canvas/MenuPopup/Panel/BackToGame", "step 20",
    "pause", "step 2", "resume", "step 2",
    "tap Canvas/Board/HintsButton", "step 20", "tap Canvas/HintsPopup/Panel/Reveal", "step 30",
    "tap Canvas/Board/HintsButton", "step 20", "tap Canvas/HintsPopup/Panel/Solve",
    "waitfor Canvas/WinPopup/Buttons/Continue 10", "step 30", "tap Canvas/WinPopup/Buttons/Continue",
]
START = ["waitfor Canvas/TopBar/Level/Text 10", "wait 1.5"]


def is_temporary(name):
    # The atomic write's temporary file: "." + target + ".tmp-<pid>-<n>" (engine/io/Files.h).
    return name.startswith(".") and TEMP_MARK in name


def temporaries(folder):
    found = []
    for dirpath, _, files in os.walk(folder):
        found += [os.path.join(dirpath, f) for f in files if is_temporary(f)]
    return found


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def parses(name, data):
    """Whether the file holds what the game reads: the save in the hex form, the preferences."""
    try:
        if name == "saves.json":
            record = json.loads(bytes.fromhex(data.decode("ascii")).decode("utf-8"))
            return isinstance(record, dict) and isinstance(record.get("coinsCount"), int)
        return isinstance(json.loads(data.decode("utf-8")), dict)
    except (ValueError, UnicodeDecodeError):
        return False


def snapshot(folder):
    return {name: read(os.path.join(folder, name)) for name in ("saves.json", "prefs.json")}


class Game:
    """The binary in automation mode on a data folder, driven one command at a time."""

    def __init__(self, binary, data, category):
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        self.proc = subprocess.Popen(
            [binary, "--headless", "--automation", "--seed", "7", "--size", "270x480", "--data-dir", data,
             "--category", category],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)

    def send(self, command):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()

    def answer(self):
        line = self.proc.stdout.readline()
        return json.loads(line) if line else None

    def run(self, command):
        self.send(command)
        return self.answer()

    def quit(self):
        try:
            self.run("quit")
        except (BrokenPipeError, ValueError):
            pass
        self.proc.wait(timeout=20)

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait(timeout=20)


def next_category(data, categories):
    """The first category (in the content's order) the save has not finished, or None."""
    saved = read(os.path.join(data, "saves.json"))
    levels = {}
    if saved and parses("saves.json", saved):
        record = json.loads(bytes.fromhex(saved.decode()).decode())
        levels = {r.get("directoryName"): r.get("currentLevel", 1) for r in record.get("levelsInfo", [])}
    for name, count in categories:
        if levels.get(name, 1) <= count:
            return name
    return None


def fresh_folder(data, binary, category):
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    # Coins enough for every hint the script buys, in the hex form of the save file.
    record = json.dumps({"coinsCount": 1000000, "ads": True, "levelsInfo": []}, indent=4)
    with open(os.path.join(data, "saves.json"), "w") as f:
        f.write(record.encode().hex().upper())
    # The first start settles the language preferences in writes of their own, before any command:
    # done once here, so that every killed run starts like a player's later starts.
    game = Game(binary, data, category)
    game.run(START[0])
    game.quit()


def copy_folder(source, target):
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(source, target, copy_function=shutil.copy2)  # modification times kept


class Lane:
    def __init__(self, args, categories, index, root):
        self.args, self.categories = args, categories
        self.rng = random.Random(args.seed * 1000 + index)
        self.data = os.path.join(root, f"lane{index}", "data")
        self.twin = os.path.join(root, f"lane{index}", "twin")
        self.counts = {"kills": 0, "corrupt": 0, "lost": 0, "leftover": 0, "during_a_write": 0, "kept_before": 0,
                       "kept_after": 0, "mid_write": 0}
        self.problems = []
        self.wrote = set()  # the script's commands seen writing a file
        fresh_folder(self.data, args.binary, categories[0][0])

    def cycle(self):
        category = next_category(self.data, self.categories)
        if category is None:
            fresh_folder(self.data, self.args.binary, self.categories[0][0])
            category = next_category(self.data, self.categories)
        script = START + ROUND + START + ROUND
        writers = sorted(self.wrote)
        k = self.rng.choice(writers) if writers and self.rng.random() < 0.5 else self.rng.randrange(len(script))

        # The twin: the states before and after command k, and how long it took.
        copy_folder(self.data, self.twin)
        twin = Game(self.args.binary, self.twin, category)
        for command in script[:k]:
            twin.run(command)
        before = snapshot(self.twin)
        states = [before]
        started = time.monotonic()
        if script[k].startswith("step "):
            for _ in range(int(script[k].split()[1])):
                twin.run("step 1")
                states.append(snapshot(self.twin))
        else:
            twin.run(script[k])
        took = time.monotonic() - started
        after = snapshot(self.twin)
        states.append(after)
        twin.quit()
        if after != before:
            self.wrote.add(k)

        # The real run, killed inside command k.
        game = Game(self.args.binary, self.data, category)
        for i, command in enumerate(script[:k]):
            game.run(command)
            if i == 0:
                self.check_restart()
        game.send(script[k])
        time.sleep(self.rng.uniform(0, took * 1.2))
        game.kill()
        self.counts["kills"] += 1
        self.counts["mid_write"] += bool(temporaries(self.data))
        self.check_kill(states, f"cycle {self.counts['kills']}, command {k} ({script[k]})")

    def check_restart(self):
        left = temporaries(self.data)
        if left:
            self.counts["leftover"] += len(left)
            self.problems.append("left after a restart: " + ", ".join(left))

    def check_kill(self, states, where):
        before, after = states[0], states[-1]
        now = snapshot(self.data)
        damaged = [f for f in os.listdir(self.data) if f.endswith((".damaged", ".damaged.1"))]
        if damaged:
            self.counts["corrupt"] += 1
            self.problems.append(f"{where}: set aside as damaged: {damaged}")
        wrote = False
        for name, data in now.items():
            wrote |= before[name] != after[name]
            if data is not None and not parses(name, data):
                self.counts["corrupt"] += 1
                self.problems.append(f"{where}: {name} does not parse")
            elif all(data != state[name] for state in states):
                self.counts["lost"] += 1
                self.problems.append(f"{where}: {name} is none of the states of the command")
        if wrote:
            self.counts["during_a_write"] += 1
            self.counts["kept_before" if now == before else "kept_after"] += 1

    def finish(self):
        # One last start on the folder: what the last kill left must go too.
        category = next_category(self.data, self.categories) or self.categories[0][0]
        game = Game(self.args.binary, self.data, category)
        game.run(START[0])
        self.check_restart()
        game.quit()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--source", required=True, help="the repository root (for the shipped content)")
    parser.add_argument("--kills", type=int, default=50)
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    with open(os.path.join(args.source, "assets", "StreamingAssets", "english.json"), encoding="utf-8") as f:
        content = json.load(f)
    ordered = sorted(content["tasksData"], key=lambda c: c["orderNumber"])
    categories = [(c["name"], len(c["Levels"])) for c in ordered if c["Levels"]]

    root = tempfile.mkdtemp(prefix="lexipic-kill-")
    lanes = [Lane(args, categories, i, root) for i in range(max(1, min(args.jobs, args.kills)))]
    shares = [args.kills // len(lanes) + (1 if i < args.kills % len(lanes) else 0) for i in range(len(lanes))]
    errors = []

    def work(lane, n):
        try:
            for _ in range(n):
                lane.cycle()
            lane.finish()
        except Exception as e:  # a harness fault is a failure, not a pass
            errors.append(f"{type(e).__name__}: {e}")

    threads = [threading.Thread(target=work, args=(lane, n)) for lane, n in zip(lanes, shares)]
    started = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    total = {k: sum(l.counts[k] for l in lanes) for k in lanes[0].counts}
    for lane in lanes:
        for p in lane.problems:
            print("problem:", p)
    for e in errors:
        print("error:", e)
    print(f"kills: {total['kills']}, corrupt: {total['corrupt']}, lost: {total['lost']}, leftover: {total['leftover']} "
          f"({total['during_a_write']} kills in a command that wrote: {total['kept_before']} left the state before, "
          f"{total['kept_after']} a state after it, {total['mid_write']} stopped a write half-way; "
          f"{time.monotonic() - started:.0f} s)")
    shutil.rmtree(root, ignore_errors=True)
    bad = errors or total["corrupt"] or total["lost"] or total["leftover"] or total["kills"] < args.kills
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
