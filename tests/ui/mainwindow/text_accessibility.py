#!/usr/bin/python3
"""Reads a text pane of the running program through AT-SPI, as a screen reader does.

Usage: text_accessibility.py PID NAME (text|caret|selection)
Prints the pane's whole text, its caret offset, or its selection as "START END TEXT"."""
import sys

import pyatspi


def pane(pid, name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            found = pyatspi.findDescendant(
                app, lambda a: a is not None and a.name == name and a.getRole() ==
                pyatspi.ROLE_TEXT)
            if found is not None:
                return found
    sys.exit(f"no text object named {name!r} in process {pid}")


def main():
    pid, name, what = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    text = pane(pid, name).queryText()
    if what == "text":
        sys.stdout.write(text.getText(0, text.characterCount))
    elif what == "caret":
        print(text.caretOffset)
    elif what == "selection":
        if text.getNSelections() == 0:
            print("none")
        else:
            start, end = text.getSelection(0)
            print(start, end, text.getText(start, end))
    else:
        sys.exit(f"unknown request {what!r}")


main()
