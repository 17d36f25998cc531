#!/usr/bin/python3
"""The e2e tests' AT-SPI client: reads the program's accessible tree, or follows its events, the way a screen
reader (Orca) sees them on the accessibility bus of DBUS_SESSION_BUS_ADDRESS.

  atspi-client.py tree APP      prints the tree of the application named APP as one JSON object
                                ({"role", "name", "children"}), or null when APP is not on the bus
  atspi-client.py listen APP    prints "ready", then one JSON object per event of APP ({"type", "role", "name",
                                "text"}) until stopped
"""
import json
import sys

import pyatspi
from gi.repository import GLib

MAX_DEPTH = 60
MAX_CHILDREN = 500


def node(acc, depth):
    out = {"role": acc.getRoleName(), "name": acc.name or "", "children": []}
    if depth < MAX_DEPTH:
        for i in range(min(acc.childCount, MAX_CHILDREN)):
            try:
                child = acc.getChildAtIndex(i)
                if child is not None:
                    out["children"].append(node(child, depth + 1))
            except GLib.Error:
                # A node that went away while we walked; the next read sees the new tree.
                continue
    return out


def names(acc, depth=0):
    try:
        own = [acc.name] if acc.name else []
        if depth < 6:
            for i in range(min(acc.childCount, 50)):
                child = acc.getChildAtIndex(i)
                if child is not None:
                    own.append(names(child, depth + 1))
        return " ".join(t for t in own if t)
    except GLib.Error:
        return ""


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def tree(name):
    app = application(name)
    print(json.dumps(node(app, 0) if app is not None else None))


def listen(name):
    def on_event(event):
        try:
            source = event.source
            if source is None or source.getApplication().name != name:
                return
            data = event.any_data
            # Inserted text and announcements carry a string; a child added carries the child, read by its names.
            text = data if isinstance(data, str) else names(data) if isinstance(data, pyatspi.Accessibility.Accessible) else ""
            print(json.dumps({"type": event.type, "role": source.getRoleName(), "name": source.name or "",
                              "text": text}), flush=True)
        except GLib.Error:
            pass

    pyatspi.Registry.registerEventListener(on_event, "object", "window", "focus")
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()


if __name__ == "__main__":
    command, app_name = sys.argv[1], sys.argv[2]
    {"tree": tree, "listen": listen}[command](app_name)
