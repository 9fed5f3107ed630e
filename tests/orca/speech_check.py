#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads what Orca sent to speech (its debug log) beside the keys the
scenario pressed (keys.log), writes transcript.txt and checks the quiz.

Orca queues each utterance behind the ones before and empties the queue
when it interrupts ("Interrupting presentation"); this replays that queue
with the time espeak-ng takes for each utterance at its default rate, so it
knows when each was heard, and whether at all.

Exit status 1 when a check fails. A check is a function of the run that
returns its failures; add one (say check_progress, for a scenario of
zelvaro-progress) to CHECKS.
"""
import re
import subprocess
import sys
from datetime import datetime

OUT = sys.argv[1]
# The game's feedback pause: the next question appears this long after an answer.
FEEDBACK_S = 1.0
LATEST_S = 1.5


def when(stamp):
    t = datetime.strptime(stamp, "%H:%M:%S.%f")
    return t.hour * 3600 + t.minute * 60 + t.second + t.microsecond / 1e6


def read_keys():
    marks = []
    for line in open(f"{OUT}/keys.log", encoding="utf-8"):
        stamp, text = line.rstrip("\n").split(" ", 1)
        marks.append((when(stamp), text))
    return marks


def read_speech():
    """(time, 'say', text) and (time, 'cut', '') from Orca's debug log. An
    utterance is logged as SPEECH OUTPUT: 'text' and its voice, {...}; a long
    one runs on over indented lines."""
    said = []
    whole = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*)' ?(?: voice=\w+)?\[?\{.*\}\]?$",
                       re.S)
    begins = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '")
    cut = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - DEFAULT: Interrupting presentation")
    pending = None
    for line in open(f"{OUT}/orca-debug.out", encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if pending is not None:
            if not line.startswith(" " * 18):
                pending = None
                continue
            pending += " " + line.strip()
            line = pending
        elif begins.match(line):
            pending = line
        m = whole.match(line)
        if m:
            pending = None
            said.append((when(m.group(1)), "say", m.group(2).strip()))
            continue
        m = cut.match(line)
        if m:
            said.append((when(m.group(1)), "cut", ""))
    return said


_durations = {}


def duration(text):
    """Seconds espeak-ng takes to say `text` (16-bit mono WAV on stdout)."""
    if text not in _durations:
        wav = subprocess.run(["espeak-ng", "--stdout", text], capture_output=True).stdout
        rate = int.from_bytes(wav[24:28], "little") or 22050
        _durations[text] = max(0, len(wav) - 44) / (2 * rate)
    return _durations[text]


def replay(events):
    """For each utterance: (sent, text, heard_from or None, heard_to)."""
    out, queue, busy_until, current = [], [], 0.0, None

    def run_until(t):
        nonlocal busy_until, current
        while queue and busy_until <= t:
            item = queue.pop(0)
            begin = max(busy_until, item["sent"])
            if begin > t:
                queue.insert(0, item)
                break
            item["from"], item["to"] = begin, begin + duration(item["text"])
            busy_until, current = item["to"], item

    for t, kind, text in events:
        run_until(t)
        if kind == "cut":
            if current is not None and current["to"] > t:
                current["to"] = t
            busy_until = min(busy_until, t)
            for item in queue:
                item["from"] = None
            queue.clear()
        else:
            item = {"sent": t, "text": text, "from": None, "to": None}
            out.append(item)
            queue.append(item)
    run_until(float("inf"))
    return out


def transcript(marks, events, heard):
    rows = [(t, "key", text) for t, text in marks] + list(events)
    rows.sort(key=lambda r: r[0])
    by_sent = {(h["sent"], h["text"]): h for h in heard}
    lines, last_key = [], rows[0][0]
    for t, kind, text in rows:
        if kind == "key":
            if text.startswith("STEP"):
                lines.append(f"\n== {text[5:]}")
            elif text.startswith("KEY"):
                last_key = t
                lines.append(f"   >> {text}")
            else:
                lines.append(f"   -- {text}")
            continue
        after = f"+{t - last_key:6.2f}s"
        if kind == "cut":
            lines.append(f"   {after}  [Orca stops speech]")
        else:
            h = by_sent[(t, text)]
            if h["from"] is None:
                fate = "never heard"
            else:
                fate = f"heard +{h['from'] - last_key:.2f}..+{h['to'] - last_key:.2f}s"
                if h["to"] - h["from"] < duration(text) - 0.01:
                    fate += " (cut)"
            lines.append(f'   {after}  "{text}"   [{fate}]')
    return "\n".join(lines) + "\n"


def check_quiz(marks, heard):
    failures = []
    steps = [(t, text[5:]) for t, text in marks if text.startswith("STEP")]
    keys = [t for t, text in marks if text.startswith("KEY")]

    def key_after(t):
        return next(k for k in keys if k >= t)

    # When each question appeared: at the key that started the quiz, then one
    # feedback pause after each answer.
    appeared = {}
    for t, step in steps:
        if step.startswith("level menu"):
            appeared[1] = key_after(t)
        m = re.match(r"question (\d+):", step)
        if m and int(m.group(1)) < 8:
            appeared[int(m.group(1)) + 1] = key_after(t) + FEEDBACK_S
    # What the child asked for (where am I) may read the question again.
    asked = [(t, next((t2 for t2, _ in steps if t2 > t), float("inf")))
             for t, step in steps if step.endswith("where am I")]
    unasked = [h for h in heard if not any(a <= h["sent"] < b for a, b in asked)]
    for number, shown in sorted(appeared.items()):
        readings = [h for h in unasked if re.search(rf"\bQuestion {number} of 50\b", h["text"])]
        if len(readings) != 1:
            failures.append(f"question {number} was sent to speech {len(readings)} times")
            continue
        h = readings[0]
        if h["from"] is None:
            failures.append(f"question {number} was never heard (cut before it began)")
        elif h["from"] - shown > LATEST_S:
            failures.append(f"question {number} was heard {h['from'] - shown:.2f} s after it "
                            f"appeared (at most {LATEST_S} s)")
    for asked in ("where am I", "T, the seconds left"):
        t = next((t for t, step in steps if step.endswith(asked)), None)
        if t is None:
            continue
        answer = next((t2 for t2, step in steps if t2 > t), float("inf"))
        told = [h for h in heard if t < h["sent"] < answer and re.search(r"\d+ seconds? left", h["text"])]
        if not told or told[0]["from"] is None:
            failures.append(f"{asked}: the seconds left were not said")
    menu = next(t for t, step in steps if step.startswith("home"))
    greetings = [h for h in heard if h["sent"] > menu and h["text"].startswith("Welcome, Aina!")]
    if not greetings or greetings[0]["from"] is None:
        failures.append("the level menu did not say \"Welcome, Aina!\"")
    results = next(t for t, step in steps if step.startswith("Escape"))
    scores = [h for h in heard if h["sent"] > results and re.search(r"Final score \d+", h["text"])]
    if not scores:
        failures.append("the results screen did not speak its score")
    elif all(h["from"] is None or h["to"] - h["from"] < duration(h["text"]) - 0.01
             for h in scores):
        failures.append("the score was sent to speech but cut short")
    return failures


def check_fields(marks, heard):
    """The first Tab of the home screen, from the Name field to Age, is spoken."""
    keys = [t for t, text in marks if text.startswith("KEY")]
    tabs = [t for t, text in marks if text == "KEY Tab"]
    if not tabs:
        return []
    first = tabs[0]
    after = next((t for t in keys if t > first), float("inf"))
    if any(first <= h["sent"] < after and "Age" in h["text"] for h in heard):
        return []
    return ["the first Tab, into the Age field, was not spoken"]


def check_progress(marks, heard):
    """With the focus on zelvaro-progress's sentences, a sentence is read
    whole ("Level 1 · Beginner: ...")."""
    start = next((t for t, text in marks if text.startswith("STEP progress")), None)
    if start is None:
        return ["zelvaro-progress was not tried"]
    sentence = re.compile(r"Level \d+ · \w+: ")
    said = [h for h in heard if h["sent"] > start and sentence.search(h["text"])]
    if not said:
        return ["no sentence of zelvaro-progress was sent to speech"]
    if all(h["from"] is None or h["to"] - h["from"] < duration(h["text"]) - 0.01 for h in said):
        return ["zelvaro-progress's sentences were sent to speech but not heard whole"]
    return []


CHECKS = {"quiz": check_quiz, "fields": check_fields, "progress": check_progress}


def main():
    marks = read_keys()
    events = read_speech()
    heard = replay(events)
    with open(f"{OUT}/transcript.txt", "w", encoding="utf-8") as f:
        f.write(transcript(marks, events, heard))
    failures = [f"{name}: {failure}" for name, check in CHECKS.items()
                for failure in check(marks, heard)]
    for failure in failures:
        print("FAIL", failure)
    if not failures:
        print("OK: every question heard once and in time, the score spoken, "
              "a progress sentence read")
    return 1 if failures else 0


sys.exit(main())
