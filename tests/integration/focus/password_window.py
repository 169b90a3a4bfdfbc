#!/usr/bin/env python3
"""A small GTK 3 window, as a user meets one, for the password-field tests: a plain entry and a
password entry (its text hidden, so GTK gives it the password-text role on the accessibility
bus).

  password_window.py CONTROL [APP_ID]

CONTROL is a FIFO the test writes commands to, one a line: "plain" or "password" moves the
keyboard focus to that entry, "fullscreen" / "unfullscreen" change the window's state, "quit"
ends it. The window prints "ready" once it is shown and "focus NAME" after each move; "typed
NAME TEXT" lines report what each entry holds whenever it changes (so the test sees where keys
went). APP_ID (optional) makes it a Gtk.Application with that id (its Wayland app_id and X11
_GTK_APPLICATION_ID).
"""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def build(window):
    window.set_title("Sign in")
    window.set_default_size(320, 120)
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
    plain = Gtk.Entry()
    plain.set_name("plain")
    password = Gtk.Entry()
    password.set_name("password")
    password.set_visibility(False)
    for entry in (plain, password):
        entry.connect("changed", lambda e: print("typed", e.get_name(), e.get_text(), flush=True))
        box.add(entry)
    window.add(box)
    window.show_all()
    entries = {"plain": plain, "password": password}

    control = os.open(sys.argv[1], os.O_RDWR | os.O_NONBLOCK)  # RDWR: never an end of file
    pending = [b""]

    def on_command(fd, _condition):
        pending[0] += os.read(fd, 4096)
        while b"\n" in pending[0]:
            line, pending[0] = pending[0].split(b"\n", 1)
            command = line.decode().strip()
            if command in entries:
                window.present()
                entries[command].grab_focus()
                print("focus", command, flush=True)
            elif command == "fullscreen":
                window.fullscreen()
            elif command == "unfullscreen":
                window.unfullscreen()
            elif command == "quit":
                Gtk.main_quit() if application is None else application.quit()
        return True

    GLib.io_add_watch(control, GLib.IO_IN, on_command)
    print("ready", flush=True)


application = None
if len(sys.argv) > 2:
    # The id names the window everywhere: GTK takes the Wayland app_id and the X11 WM_CLASS
    # from the program's name, _GTK_APPLICATION_ID from the application's id.
    GLib.set_prgname(sys.argv[2])
    application = Gtk.Application(application_id=sys.argv[2])
    application.connect("activate", lambda app: build(Gtk.ApplicationWindow(application=app)))
    sys.exit(application.run([sys.argv[0]]))
else:
    main_window = Gtk.Window()
    main_window.connect("destroy", Gtk.main_quit)
    build(main_window)
    Gtk.main()
