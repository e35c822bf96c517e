#!/usr/bin/env python3
"""Reads a program's accessibility tree over AT-SPI, as a screen reader does, and prints it as JSON.

Usage: atspi_tree.py PID [SECONDS]: waits up to SECONDS (30) for the program's application and a
web document in it, then prints {"documents": [names], "nodes": [{"role", "name", "description",
"states", "path"}]} for every node shown (or focusable) below its windows.
"""
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def walk(node, path, out, documents, depth=0):
    if node is None or depth > 200:
        return
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
        description = node.get_description() or ""
        states = node.get_state_set()
        kept = [s.value_nick for s in states.get_states()]
        count = node.get_child_count()
    except Exception:
        return
    if role == "document web":
        documents.append(name)
    if "showing" in kept or "focusable" in kept:
        out.append({"role": role, "name": name, "description": description, "states": kept, "path": path})
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        walk(child, path + [role], out, documents, depth + 1)


def main():
    pid = int(sys.argv[1])
    limit = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
    end = time.monotonic() + limit
    while True:
        app = application(pid)
        nodes, documents = [], []
        if app is not None:
            walk(app, [], nodes, documents)
        if documents or time.monotonic() > end:
            break
        time.sleep(0.2)
    print(json.dumps({"found": app is not None, "documents": documents, "nodes": nodes}))


if __name__ == "__main__":
    main()
