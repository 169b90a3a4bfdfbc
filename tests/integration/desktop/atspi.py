#!/usr/bin/env python3
"""What a screen reader is told about an application's windows, through AT-SPI.

  atspi.py texts APP WINDOW       every name and text showing in the window titled WINDOW, one a
                                  line (what a hidden control holds is left out)
  atspi.py press APP WINDOW NAME [ACTION]
                                  performs the action ACTION (the first it offers when none is
                                  given) of the first control named NAME there that has actions
                                  (a switch's label carries its name too, and has none)
  atspi.py windows APP            the titles of APP's windows that are showing, one a line

APP is the application's AT-SPI name (kivo for Kivo). Exit status 1 when the application or the
window is not (yet) there, 2 when the control is not found.
"""
import sys

import pyatspi


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)
            if app.getChildAtIndex(i) is not None]


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return ""


def main(argv):
    app = application(argv[2])
    if app is None:
        return 1
    if argv[1] == "windows":
        for window in windows(app):
            if showing(window):
                print(window.name)
        return 0
    window = next((w for w in windows(app) if w.name == argv[3] and showing(w)), None)
    if window is None:
        return 1
    if argv[1] == "texts":
        for node in walk(window):
            if not showing(node):
                continue
            for value in dict.fromkeys([node.name, text_of(node)]):
                if value:
                    print(value.replace("\n", " "))
        return 0
    if argv[1] == "press":
        for node in walk(window):
            if node.name != argv[4]:
                continue
            try:
                action = node.queryAction()
            except NotImplementedError:
                continue
            names = [action.getName(i) for i in range(action.nActions)]
            wanted = argv[5] if len(argv) > 5 else (names[0] if names else None)
            if wanted in names:
                action.doAction(names.index(wanted))
                return 0
        return 2
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
