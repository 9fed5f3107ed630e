#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs /usr/bin/orca with its debug log written out line by line: Orca
buffers the file, and a killed Orca would lose the end of it."""
import runpy
import sys

from orca import debug

_println = debug.println


def println(*args, **kwargs):
    _println(*args, **kwargs)
    if debug.debugFile:
        debug.debugFile.flush()


debug.println = println
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
