#!/usr/bin/env python3
"""Prints what a screen reader finds in a running program, through the accessibility bus
(AT-SPI), one object per line: depth, role, name, and the name of its label when it has one.

Run it where the program already runs with the accessibility bridge on, inside the same
D-Bus session (scripts/a11y-check does all of that).
With an expectation file (lines "role<TAB>name"), exits with 1 when one of them is not found.
Usage: a11y-tree.py [seconds to wait for the program] [expectation file]"""

import re
import subprocess
import sys
import time

ITEM = re.compile(r"\('([^']*)', (?:objectpath )?'([^']*)'\)")


def gdbus(*args, address=None):
    where = ["--address", address] if address else ["--session"]
    return subprocess.run(["gdbus", "call", *where, *args], capture_output=True, text=True,
                          check=True).stdout.strip()


def accessible(address, bus, path, method, *args):
    return gdbus("--dest", bus, "--object-path", path, "--method", method, *args, address=address)


def text_of(reply):
    match = re.match(r"""^\(<?(?:'(.*)'|"(.*)")>?,\)$""", reply, re.S)
    if not match:
        return reply
    return match.group(1) if match.group(1) is not None else match.group(2)


def walk(address, bus, path, depth, lines):
    role = text_of(accessible(address, bus, path, "org.a11y.atspi.Accessible.GetRoleName"))
    name = text_of(accessible(address, bus, path, "org.freedesktop.DBus.Properties.Get",
                              "org.a11y.atspi.Accessible", "Name"))
    label = ""
    relations = accessible(address, bus, path, "org.a11y.atspi.Accessible.GetRelationSet")
    # Relation 2 is "labelled by": the label's own name is what is announced with the field.
    for kind, targets in re.findall(r"\((?:uint32 )?(\d+), \[([^\]]*)\]\)", relations):
        if kind == "2":
            for target_bus, target_path in ITEM.findall(targets):
                label = text_of(accessible(address, target_bus, target_path,
                                           "org.freedesktop.DBus.Properties.Get",
                                           "org.a11y.atspi.Accessible", "Name"))
    lines.append(f"{depth}\t{role}\t{name}\t{label}")
    children = accessible(address, bus, path, "org.a11y.atspi.Accessible.GetChildren")
    for child_bus, child_path in ITEM.findall(children):
        walk(address, child_bus, child_path, depth + 1, lines)


def main():
    wait = float(sys.argv[1]) if len(sys.argv) > 1 else 20
    address = text_of(gdbus("--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                            "--method", "org.a11y.Bus.GetAddress"))
    deadline = time.time() + wait
    while True:
        apps = ITEM.findall(accessible(address, "org.a11y.atspi.Registry",
                                       "/org/a11y/atspi/accessible/root",
                                       "org.a11y.atspi.Accessible.GetChildren"))
        if apps or time.time() > deadline:
            break
        time.sleep(0.5)
    if not apps:
        sys.exit("no program on the accessibility bus")
    # The program registers before its window is complete: let it settle.
    time.sleep(5)
    lines = []
    for bus, path in apps:
        walk(address, bus, path, 0, lines)
    print("\n".join(lines))
    if len(sys.argv) > 2:
        found = {tuple(line.split("\t")[1:3]) for line in lines}
        with open(sys.argv[2], encoding="utf-8") as expected:
            missing = [line.rstrip("\n") for line in expected
                       if line.strip() and not line.startswith("#")
                       and tuple(line.rstrip("\n").split("\t")[:2]) not in found]
        for line in missing:
            print("MISSING\t" + line)
        sys.exit(1 if missing else 0)


if __name__ == "__main__":
    main()
