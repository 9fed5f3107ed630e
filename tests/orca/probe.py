#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the game's accessibility tree (queries only, no events), so the
scenario knows which key answers the question on show.

  probe.py answer   -> the key (1-4) of the right option
  probe.py focused  -> role|name of the focused object

PROBE_APP names another program to read (zelvaro-progress).
"""
import os
import re
import sys

import pyatspi


def nodes(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


APP = os.environ.get("PROBE_APP", "zelvaro")


def game():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == APP:
            return app
    sys.exit(f"{APP} is not on the accessibility bus")


WORDS = (("divided by", "//"), ("plus", "+"), ("minus", "-"), ("times", "*"))
all_nodes = list(nodes(game()))
if sys.argv[1] == "focused":
    for n in all_nodes:
        if n.getState().contains(pyatspi.STATE_FOCUSED):
            print(f"{n.getRoleName()}|{n.name}")
            break
elif sys.argv[1] == "answer":
    options, question = {}, None
    for n in all_nodes:
        m = re.fullmatch(r"([1-4]): (-?\d+)", n.name or "")
        if m and n.getRoleName() == "push button":
            options[int(m.group(1))] = int(m.group(2))
        m = re.match(r"Question \d+ of \d+: (.*) equals what\?", n.name or "")
        if m:
            question = m.group(1)
    sum_text = question
    for word, sign in WORDS:
        sum_text = sum_text.replace(word, sign)
    # Only digits, signs, brackets and spaces are left: nothing else is run.
    if not re.fullmatch(r"[\d+\-*/() ]+", sum_text):
        sys.exit(f"cannot read the question {question!r}")
    right = eval(sum_text, {"__builtins__": {}})
    print(next(k for k, v in options.items() if v == right))
