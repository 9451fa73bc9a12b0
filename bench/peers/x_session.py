"""An X server of the benchmark's own: Xvfb on a free display with openbox
on it, every paint on its screen recorded (DAMAGE) and clicks sent
(XTEST)."""
import os
import subprocess
import time

from Xlib import X
from Xlib import display as xdisplay
from Xlib import error as xerror
from Xlib.ext import damage, xtest

from processes import BenchError, now, read_line

SCREEN = "1280x800"


class XSession:
    """An Xvfb on a free display with openbox on it, and a connection that
    records every paint on the screen (DAMAGE on the root window) and can
    click (XTEST)."""

    def __init__(self, processes, workdir, name, environment):
        self.name = name
        reader, writer = os.pipe()
        log = open(workdir / f"{name}-xvfb.log", "w")
        self.xvfb = processes.start(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", f"{SCREEN}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(writer,), stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        os.close(writer)
        try:
            number = read_line(reader, 15, "Xvfb")
        finally:
            os.close(reader)
        self.environment = dict(environment, DISPLAY=f":{number}")
        self.display = xdisplay.Display(f":{number}")
        self.root = self.display.screen().root
        self.display.damage_query_version()
        self.damage = self.root.damage_create(damage.DamageReportDeltaRectangles)
        if not self.display.query_extension("XTEST").present:
            raise BenchError("the X server has no XTEST")
        self.atoms = {name: self.display.intern_atom(name)
                      for name in ("_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_SUPPORTING_WM_CHECK")}
        self.paints = []  # (time, x, y, width, height) on the root window
        self.openbox = processes.start(
            ["openbox", "--sm-disable"], env=self.environment, stdin=subprocess.DEVNULL,
            stdout=open(workdir / f"{name}-openbox.log", "w"), stderr=subprocess.STDOUT)
        deadline = now() + 15
        while self.root.get_full_property(self.atoms["_NET_SUPPORTING_WM_CHECK"],
                                          X.AnyPropertyType) is None:
            if now() > deadline or self.openbox.poll() is not None:
                raise BenchError("openbox did not start")
            time.sleep(0.05)
        self.pump()
        self.paints.clear()

    def fileno(self):
        return self.display.fileno()

    def pump(self):
        seen = False
        while self.display.pending_events():
            event = self.display.next_event()
            if event.type == self.display.extension_event.DamageNotify:
                area = event.area
                self.paints.append((now(), area.x, area.y, area.width, area.height))
                seen = True
        if seen:
            self.display.damage_subtract(self.damage)
            self.display.flush()

    def client_of(self, pid):
        """(x, y, width, height) of the mapped top-level window of process
        PID, in root coordinates, or None."""
        found = self.window_of(pid)
        return found[1] if found else None

    def window_of(self, pid):
        """(window id, (x, y, width, height) in root coordinates) of the
        mapped top-level window of process PID, or None."""
        try:
            clients = self.root.get_full_property(self.atoms["_NET_CLIENT_LIST"],
                                                  X.AnyPropertyType)
            for window_id in clients.value if clients else ():
                window = self.display.create_resource_object("window", window_id)
                owner = window.get_full_property(self.atoms["_NET_WM_PID"], X.AnyPropertyType)
                if owner is None or owner.value[0] != pid:
                    continue
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                geometry = window.get_geometry()
                origin = self.root.translate_coords(window, 0, 0)
                return window_id, (origin.x, origin.y, geometry.width, geometry.height)
        except xerror.XError:
            pass  # a window that went away while being looked at
        return None

    def click(self, x, y):
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.display, X.ButtonPress, 1)
        xtest.fake_input(self.display, X.ButtonRelease, 1)
        self.display.flush()

    def close(self):
        try:
            self.display.close()
        except (xerror.XError, OSError):
            pass


def painted_area(paint, client):
    _, x, y, width, height = paint
    cx, cy, cw, ch = client
    w = min(x + width, cx + cw) - max(x, cx)
    h = min(y + height, cy + ch) - max(y, cy)
    return w * h if w > 0 and h > 0 else 0
