#!/usr/bin/env python3
"""Writes resources/demo.jsonl, the tour that `kivo demo` plays: a slow then a fast touchpad
scroll with momentum, wheel notches, typing with a held key, a double click, a right click, a
drag of about 300 points and a three-finger swipe each way. Run from the repository root.

The trace is of version 2: a version line first, key codes are evdev KEY_* codes."""
import json

# The evdev codes of the keys typed (linux/input-event-codes.h).
KEY = {"h": 35, "i": 23, "space": 57, "t": 20, "e": 18, "r": 19, "backspace": 14, "enter": 28,
       "d": 32}

events = []


def add(t, kind, **fields):
    events.append({"t": round(t, 3), "kind": kind, **fields})


def scroll(t, pixels, phase, momentum=0, lines=0, continuous=True):
    add(t, "scroll", lineDelta=lines, pixelDelta=pixels, continuous=continuous, phase=phase,
        momentumPhase=momentum)


FRAME = 0.016

# Slow touchpad scroll, 0.5 s to 2.1 s: 3 points a frame.
t = 0.5
for i in range(100):
    scroll(t, -3, 1 if i == 0 else 2)
    t += FRAME
scroll(t, 0, 4)

# Fast touchpad scroll, 2.6 s: 30 points a frame, then momentum that dies away.
t = 2.6
for i in range(40):
    scroll(t, -30, 1 if i == 0 else 2)
    t += FRAME
scroll(t, 0, 4)
for i in range(45):
    t += FRAME
    scroll(t, round(-28 * (0.93 ** i), 2), 0, 1 if i == 0 else 2)
t += FRAME
scroll(t, 0, 0, 3)

# Wheel notches, 4.6 s: one line each, a quarter second apart.
t = 4.6
for i in range(6):
    scroll(t, -10, 0, lines=-1, continuous=False)
    t += 0.25

# Typing, 6.3 s: "Hi there", a shift press, then backspace and enter.
t = 6.3
add(t, "specialKeyDown")
t += 0.12
for name in ["h", "i", "space", "t", "h", "e", "r", "e"]:
    add(t, "keyDown", keyCode=KEY[name], repeat=False)
    t += 0.14
add(t, "keyDown", keyCode=KEY["backspace"], repeat=False)
t += 0.3
add(t, "keyDown", keyCode=KEY["enter"], repeat=False)
# A held key: the press, then auto-repeat after half a second, 12 repeats.
t += 0.5
add(t, "keyDown", keyCode=KEY["d"], repeat=False)
t += 0.5
for i in range(12):
    add(t, "keyDown", keyCode=KEY["d"], repeat=True)
    t += 0.05

# Double click, 9.6 s.
t = 9.6
add(t, "leftMouseDown", clickState=1)
add(t + 0.08, "leftMouseUp")
add(t + 0.2, "leftMouseDown", clickState=2)
add(t + 0.28, "leftMouseUp")

# Right click, 10.4 s.
add(10.4, "rightMouseDown")

# Drag of about 300 points, 11.0 s to 12.0 s.
t = 11.0
add(t, "leftMouseDown", clickState=1)
t += 0.1
for i in range(60):
    add(t, "mouseDragged", dx=5, dy=1)
    t += FRAME
add(t + 0.05, "leftMouseUp")

# Three-finger swipe to the right, 12.8 s, then to the left, 13.8 s.
for start, x0, x1 in [(12.8, 0.30, 0.62), (13.8, 0.66, 0.34)]:
    frames = 30
    for i in range(frames + 1):
        x = x0 + (x1 - x0) * i / frames
        add(start + i * 0.01, "touch", count=3, x=round(x, 4), y=0.5)
    add(start + (frames + 1) * 0.01, "touch", count=0)

with open("resources/demo.jsonl", "w") as out:
    out.write(json.dumps({"version": 2}, separators=(",", ":")) + "\n")
    for event in events:
        out.write(json.dumps(event, separators=(",", ":")) + "\n")
