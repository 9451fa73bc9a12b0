#!/usr/bin/python3
"""The program's window as a screen reader meets it, through AT-SPI.

    atspi_probe.py tree PID              the accessible tree, one line per
                                         object: depth, role, name (of the
                                         list's cells only the first's role)
    atspi_probe.py press PID             presses the button by its action
    atspi_probe.py no-row PID TEXT       fails if a row's PID cell reads TEXT
    atspi_probe.py wait-row PID TEXT SECONDS
                                         waits until a row's PID cell reads
                                         TEXT, then prints the label's text
                                         and the row count

PID is the program's process; every wait is bounded, and a failure is a
message and exit code 1. Runs with Debian's python3 (python3-gi and the
AT-SPI bindings, gir1.2-atspi-2.0).
"""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TABLE_ROLES = ("tree", "table", "tree table")


def fail(message):
    sys.exit(f"atspi: {message}")


def application(pid, seconds=30):
    """The program's application object, once it has registered."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                return app
        time.sleep(0.1)
    fail(f"process {pid} did not show up on the accessibility bus within {seconds} s")


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def find(node, role):
    if node.get_role_name() == role:
        return node
    if node.get_role_name() in TABLE_ROLES:
        return None
    for child in children(node):
        found = find(child, role)
        if found is not None:
            return found
    return None


def print_tree(node, depth=0):
    print(f"{depth} {node.get_role_name()} {node.get_name()}")
    if node.get_role_name() in TABLE_ROLES:
        # The column headers, then what the first row's cells are: reading
        # every cell would take a call per cell.
        columns = node.get_table_iface().get_n_columns()
        for index in range(min(columns, node.get_child_count())):
            print_tree(node.get_child_at_index(index), depth + 1)
        if node.get_child_count() > columns:
            print(f"{depth + 1} {node.get_child_at_index(columns).get_role_name()} (cells)")
        return
    for child in children(node):
        print_tree(child, depth + 1)


def press(app):
    button = find(app, "push button")
    if button is None:
        fail("no push button")
    action = button.get_action_iface()
    names = [action.get_action_name(i) for i in range(action.get_n_actions())]
    if "Press" not in names:
        fail(f"the button offers {names}, not Press")
    action.do_action(names.index("Press"))


def rows_of(app):
    table = find(app, "tree") or find(app, "table")
    if table is None:
        fail("no list")
    return table.get_table_iface()


def has_row(rows, text):
    """Whether a row's PID cell reads TEXT; from the last row, where a new
    process usually is. A cell that is gone (a refresh is changing the rows
    meanwhile) reads as nothing."""
    for row in reversed(range(rows.get_n_rows())):
        cell = rows.get_accessible_at(row, 1)
        if cell is not None and cell.get_name() == text:
            return True
    return False


def wait_row(app, text, seconds):
    deadline = time.monotonic() + seconds
    while True:
        rows = rows_of(app)
        if has_row(rows, text):
            label = find(app, "label")
            print(f"{label.get_name() if label else ''}\t{rows.get_n_rows()}")
            return
        if time.monotonic() >= deadline:
            fail(f"no row with PID {text} within {seconds} s ({rows.get_n_rows()} rows)")
        time.sleep(0.1)


def main(arguments):
    if len(arguments) < 2:
        sys.exit(__doc__.strip())
    command, pid = arguments[0], int(arguments[1])
    app = application(pid)
    if command == "tree":
        print_tree(app)
    elif command == "press":
        press(app)
    elif command == "no-row" and len(arguments) == 3:
        if has_row(rows_of(app), arguments[2]):
            fail(f"a row with PID {arguments[2]} is there already")
    elif command == "wait-row" and len(arguments) == 4:
        wait_row(app, arguments[2], float(arguments[3]))
    else:
        sys.exit(__doc__.strip())


if __name__ == "__main__":
    import warnings

    # The bindings' accessors for actions are deprecated in favour of ones
    # that Debian 12's version does not have yet.
    warnings.simplefilter("ignore", DeprecationWarning)
    main(sys.argv[1:])
