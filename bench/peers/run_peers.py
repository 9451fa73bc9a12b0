#!/usr/bin/python3
"""proclist against the programs a user would pick instead: lxtask (GTK),
qps (Qt), htop (terminal) and `ps -e -o comm,pid,rss,nlwp,time`.

    bench/peers/run_peers.py --program build/bench/proclist \
        --sleepers build/bench/bench/bench_sleepers --results DIR [--quick]

At the machine's own processes and with 2,000 and 10,000 extra sleeping
processes, it measures:

- start-up: exec to the first full frame. For a window: the last paint of
  its client area before the window has stayed still for a quiet spell (at
  least 1 s, and at least half as long as the start took so far), read from the
  X server's damage reports, with the programs' own refresh timers set far
  out. For htop: exec to the first screen whose function-key footer is
  written to its terminal (a pty of fixed size; curses writes the screen top
  to bottom). For ps: exec to exit, its output read through a pipe. Several
  rounds, the programs in random order in each; the median is taken.
- CPU per refresh: utime + stime over 100 refreshes, as the scheduler counts
  them (/proc/PID/task/*/schedstat: nanoseconds; /proc/PID/stat when a
  thread came or went). proclist: clicks on its refresh button, each waiting
  for the list's repaint. lxtask, qps, htop: their shortest refresh
  interval, counting refreshes by the repaints of the list (or the screens
  htop writes), from the third on. ps: one run is one refresh (rusage).
  The X server's CPU per refresh is its own utime + stime over the same
  refreshes (each window program has an X server of its own for this part).
- VmRSS, VmHWM and RssAnon (the private memory) after start (at the end of
  the start-up measurement) and after the 100 refreshes, and the peak of
  RssAnon sampled after each refresh; for ps, the peak of one run
  (ru_maxrss), as it ends too soon for its RssAnon to be read.

lxtask refreshes once a second at most, so it goes through its refreshes by
itself while the others take turns, ten chunks each in random order, each
program stopped (SIGSTOP) while not its turn; a chunk runs from the start of
one refresh to the start of the tenth after it. Every wait has a deadline;
every process started is ended at the end, on error and on SIGINT, SIGTERM
and SIGHUP, and dies with this script.
Results: DIR/peers.json; the table: bench/peers/report_peers.py DIR.
"""
import argparse
import ctypes
import fcntl
import json
import os
import pathlib
import random
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

from Xlib import X
from Xlib import display as xdisplay
from Xlib import error as xerror
from Xlib.ext import damage, xtest

PROGRAMS = ("proclist", "lxtask", "qps", "htop", "ps")
WINDOWED = ("proclist", "lxtask", "qps")
PS_ARGV = ["ps", "-e", "-o", "comm,pid,rss,nlwp,time"]
SCALES = (0, 2000, 10000)
# Start-up rounds per scale: fewer where one start of lxtask takes seconds.
START_ROUNDS = {0: 5, 2000: 5, 10000: 3}

# The shortest refresh interval each peer offers, in seconds: lxtask's
# setting is whole seconds, with 1 the least; qps's is milliseconds, given
# the same 0.1 s as htop's least (-d 1, in tenths).
FAST_INTERVAL = {"lxtask": 1.0, "qps": 0.1, "htop": 0.1}
# Timers set this far out during start-up, so no refresh paints into it.
SLOW_INTERVAL_SECONDS = 600

SCREEN = "1280x800"
TERMINAL = (40, 120)  # rows, columns of htop's pty

QUIET_SECONDS = 1.0
START_TIMEOUT = 90.0
REFRESH_TIMEOUT = 60.0  # for any one refresh
# How long proclist must neither paint nor run for a click's refresh to be over.
CLICK_SETTLE_SECONDS = 0.05
# Smaller paints than this part of the client area (a blinking text cursor)
# do not count as drawing the window.
MIN_PAINT_FRACTION = 0.01
# Paints closer together than this are one repaint.
BURST_SECONDS = 0.01
SKIPPED_REFRESHES = 2  # timer-driven: the first paints belong to the start

PR_SET_PDEATHSIG = 1
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
LIBC = ctypes.CDLL(None, use_errno=True)


class BenchError(Exception):
    pass


def now():
    return time.monotonic()


# ---------------------------------------------------------------- processes

def _die_with_driver(driver):
    def set_up():
        LIBC.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
        if os.getppid() != driver:  # the driver died before the line above
            os._exit(1)
    return set_up


class Processes:
    """Every process the run starts, each leading a process group of its own,
    so that ending it ends whatever it started too."""

    def __init__(self):
        self.live = []

    def start(self, argv, **options):
        process = subprocess.Popen(argv, start_new_session=True,
                                   preexec_fn=_die_with_driver(os.getpid()), **options)
        self.live.append(process)
        return process

    @staticmethod
    def _signal_group(process, number):
        try:
            os.killpg(process.pid, number)
        except (ProcessLookupError, PermissionError):
            pass

    def stop(self, process, grace=5.0):
        if process.poll() is None:
            self._signal_group(process, signal.SIGTERM)
            self._signal_group(process, signal.SIGCONT)  # a stopped process takes it then
            try:
                process.wait(grace)
            except subprocess.TimeoutExpired:
                pass
        # Whatever is left of the group, the leader included.
        self._signal_group(process, signal.SIGKILL)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            raise BenchError(f"process {process.pid} did not end") from None
        if process in self.live:
            self.live.remove(process)

    def stop_all(self):
        for process in reversed(list(self.live)):
            try:
                self.stop(process, grace=2.0)
            except BenchError as error:
                print(f"peers: {error}", file=sys.stderr)


def read_line(fd, seconds, what):
    deadline = now() + seconds
    data = b""
    while b"\n" not in data:
        left = deadline - now()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise BenchError(f"{what}: no answer within {seconds:.0f} s")
        chunk = os.read(fd, 4096)
        if not chunk:
            raise BenchError(f"{what}: ended without an answer")
        data += chunk
    return data.split(b"\n", 1)[0].decode()


def cpu_sample(pid):
    """(scheduler nanoseconds summed over the threads, their ids, utime +
    stime in nanoseconds from /proc/PID/stat)."""
    with open(f"/proc/{pid}/stat") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime (fields 14, 15)
    threads = sorted(os.listdir(f"/proc/{pid}/task"))
    scheduled = 0
    for thread in threads:
        try:
            with open(f"/proc/{pid}/task/{thread}/schedstat") as file:
                scheduled += int(file.read().split()[0])
        except FileNotFoundError:
            pass
    return scheduled, threads, ticks * 1_000_000_000 // CLOCK_TICKS


def cpu_between(before, after):
    """CPU nanoseconds from one sample to the next: the scheduler's sum
    while the same threads lived, utime + stime (10 ms ticks) otherwise."""
    if before[1] == after[1]:
        return after[0] - before[0]
    return after[2] - before[2]


def memory_kb(pid):
    """VmRSS, VmHWM and RssAnon: RssAnon is the private memory the program
    itself holds, apart from the pages of its files and shared libraries."""
    values = {}
    with open(f"/proc/{pid}/status") as file:
        for line in file:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM", "RssAnon"):
                values[key] = int(rest.split()[0])
    return values["VmRSS"], values["VmHWM"], values["RssAnon"]


def anon_kb(pid):
    return memory_kb(pid)[2]


def count_processes():
    return sum(1 for name in os.listdir("/proc") if name.isdigit())


# ---------------------------------------------------------------- X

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


def wait_io(sources, seconds):
    files = [source for source in sources if source is not None]
    if files:
        select.select(files, [], [], seconds)
    else:
        time.sleep(seconds)


# ---------------------------------------------------------------- programs

class Setup:
    """Scratch home, configuration files and the session bus the programs
    run with; the ways to start each program."""

    def __init__(self, processes, workdir, program, sleepers, logs):
        self.processes = processes
        self.sleepers = sleepers
        self.workdir = workdir
        self.program = program
        self.logs = logs
        self.home = workdir / "home"
        runtime = workdir / "runtime"
        for folder in (self.home / ".config", self.home / ".cache", self.home / ".local/share"):
            folder.mkdir(parents=True, exist_ok=True)
        runtime.mkdir(mode=0o700)
        self.environment = {
            key: value for key, value in os.environ.items()
            if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TERM",
                           "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY")}
        self.environment.update(
            HOME=str(self.home), XDG_CONFIG_HOME=str(self.home / ".config"),
            XDG_CACHE_HOME=str(self.home / ".cache"),
            XDG_DATA_HOME=str(self.home / ".local/share"), XDG_RUNTIME_DIR=str(runtime),
            NO_AT_BRIDGE="1")
        # qps runs only with a session bus (it keeps to one instance through
        # it). This bus starts no services.
        bus = runtime / "bus"
        config = workdir / "bus.conf"
        config.write_text(
            '<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"'
            ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
            f"<busconfig><type>session</type><listen>unix:path={bus}</listen>"
            '<policy context="default"><allow send_destination="*" eavesdrop="true"/>'
            '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>\n')
        self.bus = processes.start(["dbus-daemon", "--nofork", f"--config-file={config}"],
                                   stdin=subprocess.DEVNULL, stdout=self.log("dbus"),
                                   stderr=subprocess.STDOUT)
        deadline = now() + 15
        while not bus.exists():
            if now() > deadline or self.bus.poll() is not None:
                raise BenchError("dbus-daemon did not start")
            time.sleep(0.02)
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={bus}"
        self.qps_defaults = None
        self.button = proclist_button(pathlib.Path(__file__).resolve().parents[2] /
                                      "res/TFORM1.form")

    def log(self, name):
        return open(self.logs / f"{name}.log", "a")

    def configure(self, name, interval):
        config = self.home / ".config"
        if name == "lxtask":
            # All processes, as the others show them.
            (config / "lxtask.conf").write_text(
                "[General]\nshow_user_tasks=1\nshow_root_tasks=1\nshow_other_tasks=1\n"
                "show_full_path=0\nshow_cached_as_free=1\nfull_view=1\n"
                f"win_width=540\nwin_height=400\nrefresh_interval={int(interval)}\n")
        elif name == "qps":
            (config / "qps").mkdir(exist_ok=True)
            text = re.sub(r"(?m)^interval=.*$", f"interval={int(interval * 1000)}",
                          self.qps_defaults)
            (config / "qps/qps.conf").write_text(text)
        elif name == "htop":
            shutil.rmtree(config / "htop", ignore_errors=True)

    def learn_qps_defaults(self, session):
        """qps ignores a settings file that lacks its own version entry: let
        it write its defaults once (it does when its window is closed)."""
        config = self.home / ".config/qps/qps.conf"
        process = self.start_window("qps", session)
        deadline = now() + 30
        while (found := session.window_of(process.pid)) is None:
            if now() > deadline or process.poll() is not None:
                raise BenchError("qps showed no window")
            time.sleep(0.05)
        subprocess.run(["wmctrl", "-i", "-c", hex(found[0])], env=session.environment,
                       timeout=10, check=True)
        try:
            process.wait(15)
        except subprocess.TimeoutExpired:
            raise BenchError("qps did not end when its window was closed") from None
        self.processes.stop(process)
        text = config.read_text()
        if not re.search(r"(?m)^interval=", text):
            raise BenchError("qps wrote no interval setting")
        self.qps_defaults = text

    def start_window(self, name, session):
        argv = [str(self.program)] if name == "proclist" else [name]
        return self.processes.start(argv, env=session.environment, stdin=subprocess.DEVNULL,
                                    stdout=self.log(name), stderr=subprocess.STDOUT)

    def start_htop(self, interval):
        master, slave = os.openpty()
        rows, columns = TERMINAL
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        environment = dict(self.environment, TERM="xterm-256color")
        try:
            process = self.processes.start(
                ["htop", "-d", str(max(1, round(interval * 10)))], env=environment,
                stdin=slave, stdout=slave, stderr=slave)
        finally:
            os.close(slave)
        os.set_blocking(master, False)
        return process, Terminal(master)

    def start_ps(self):
        return self.processes.start(PS_ARGV, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=self.log("ps"))


def proclist_button(form):
    """Centre of the refresh button in the window's client area, from the
    form description (the button inside its panel)."""
    text = form.read_text()

    def block(name):
        match = re.search(rf"(?m)^\s*{name}: \w+ {{", text)
        if match is None:
            raise BenchError(f"{form}: no {name}")
        values = {}
        depth = 0
        for line in text[match.end():].splitlines():
            depth += line.count("{") - line.count("}")
            if depth < 0:
                break
            found = re.match(r"\s*(Left|Top|Width|Height) = (-?\d+)\s*$", line)
            if depth == 0 and found:
                values[found.group(1)] = int(found.group(2))
        return values

    panel, button = block("Panel1"), block("Button1")
    return (panel["Left"] + button["Left"] + button["Width"] // 2,
            panel["Top"] + button["Top"] + button["Height"] // 2)


class Terminal:
    """htop's pty: every chunk written to it, with the time it came."""

    def __init__(self, master):
        self.master = master
        self.chunks = []  # (time, bytes)

    def fileno(self):
        return self.master

    def pump(self):
        while True:
            try:
                data = os.read(self.master, 65536)
            except BlockingIOError:
                return
            except OSError:  # the program ended: the other side is closed
                return
            if not data:
                return
            self.chunks.append((now(), data))

    def close(self):
        os.close(self.master)


def ps_run(setup, wait):
    """One run of ps to its exit, its output read through a pipe: a
    generator that waits up to `wait` seconds at a time for the output and
    yields between waits; returns (seconds, CPU nanoseconds, peak kB)."""
    start = now()
    process = setup.start_ps()
    fd = process.stdout.fileno()
    while not (select.select([fd], [], [], wait)[0] and not os.read(fd, 65536)):
        if now() - start > START_TIMEOUT:
            setup.processes.stop(process)
            raise BenchError(f"ps did not finish within {START_TIMEOUT:.0f} s")
        yield
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = now() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    process.stdout.close()
    setup.processes.live.remove(process)
    if process.returncode != 0:
        raise BenchError(f"ps failed ({process.returncode})")
    return elapsed, round((usage.ru_utime + usage.ru_stime) * 1e9), usage.ru_maxrss


def run_through(steps):
    while True:
        try:
            next(steps)
        except StopIteration as done:
            return done.value


# ---------------------------------------------------------------- start-up

def start_up_window(setup, session, name):
    setup.configure(name, SLOW_INTERVAL_SECONDS)
    session.pump()
    session.paints.clear()
    start = now()
    process = setup.start_window(name, session)
    try:
        client = None
        last = None
        while True:
            wait_io([session], 0.01)
            session.pump()
            if process.poll() is not None:
                raise BenchError(f"{name} ended during its start ({process.returncode})")
            if now() - start > START_TIMEOUT:
                raise BenchError(f"{name}: no still window within {START_TIMEOUT:.0f} s")
            if client is None:
                client = session.client_of(process.pid)
                if client is None:
                    continue
            least = MIN_PAINT_FRACTION * client[2] * client[3]
            drawn = [paint[0] for paint in session.paints if painted_area(paint, client) >= least]
            if drawn:
                last = drawn[-1]
                if now() - last >= max(QUIET_SECONDS, (last - start) / 2):
                    # Judged by where the window is now, in case the window
                    # manager moved it after it was first seen.
                    placed = session.client_of(process.pid)
                    if placed == client:
                        break
                    client = placed
        rss, hwm, anon = memory_kb(process.pid)
        return {"seconds": last - start, "rss_kb": rss, "hwm_kb": hwm, "anon_kb": anon,
                "window": list(client[2:])}
    finally:
        setup.processes.stop(process)


def start_up_htop(setup):
    setup.configure("htop", SLOW_INTERVAL_SECONDS)
    start = now()
    process, terminal = setup.start_htop(SLOW_INTERVAL_SECONDS)
    try:
        tail = b""
        seen = 0
        footer = None
        while True:
            wait_io([terminal], 0.01)
            terminal.pump()
            # The footer's last label, which may come split over chunks.
            for written, data in terminal.chunks[seen:] if footer is None else ():
                tail = tail[-3:] + data
                if b"Quit" in tail:
                    footer = written
                    break
            seen = len(terminal.chunks)
            if process.poll() is not None:
                raise BenchError(f"htop ended during its start ({process.returncode})")
            if now() - start > START_TIMEOUT:
                raise BenchError(f"htop: no full screen within {START_TIMEOUT:.0f} s")
            if footer is not None:
                last = terminal.chunks[-1][0]
                if now() - last >= max(QUIET_SECONDS, (footer - start) / 2):
                    break
        rss, hwm, anon = memory_kb(process.pid)
        return {"seconds": footer - start, "rss_kb": rss, "hwm_kb": hwm, "anon_kb": anon,
                "terminal": list(TERMINAL)}
    finally:
        setup.processes.stop(process)
        terminal.close()


def start_up_ps(setup):
    seconds, _, peak = run_through(ps_run(setup, 1.0))
    return {"seconds": seconds, "rss_kb": None, "hwm_kb": peak, "anon_kb": None}


# ---------------------------------------------------------------- refreshes
#
# lxtask refreshes once a second at most, so its refreshes alone take 100 s
# or more: it goes through them by itself, while the others take turns in
# chunks of a tenth of their refreshes, in random order, each program
# stopped (SIGSTOP) while another has its turn. So at most two programs work
# at any moment, one of them lxtask, which sleeps most of each second. Each
# step is a generator that yields whenever it waits; the loop in
# refresh_phase reads the X servers and the pty, then resumes the steps.

class Peer:
    """One program's refreshes: its CPU (and its X server's) summed over the
    spans measured, and how many refreshes those spans held."""

    def __init__(self, setup, name, session=None):
        self.setup, self.name, self.session = setup, name, session
        self.process = None
        self.cpu_ns = self.x_cpu_ns = self.refreshes = 0
        self.span = None
        self.spans_seconds = 0.0
        self.anon_peak_kb = 0

    @property
    def xvfb(self):
        return self.session.xvfb if self.session else None

    def sample_anon(self):
        """After each refresh: the peak of the private memory while
        refreshing (VmHWM holds only the peak of the whole)."""
        self.anon_peak_kb = max(self.anon_peak_kb, anon_kb(self.process.pid))

    def begin_span(self):
        self.span = (now(), cpu_sample(self.process.pid),
                     cpu_sample(self.xvfb.pid) if self.xvfb else None)

    def end_span(self, refreshes):
        began, before, x_before = self.span
        self.cpu_ns += cpu_between(before, cpu_sample(self.process.pid))
        if self.xvfb:
            self.x_cpu_ns += cpu_between(x_before, cpu_sample(self.xvfb.pid))
        self.refreshes += refreshes
        self.spans_seconds += now() - began
        self.span = None

    def start(self):
        yield from ()

    def pause(self):
        pass

    def resume(self):
        pass

    def result(self):
        rss, hwm, anon = memory_kb(self.process.pid)
        result = {"refreshes": self.refreshes, "seconds": self.spans_seconds,
                  "cpu_ns_per_refresh": self.cpu_ns / self.refreshes, "rss_kb": rss,
                  "hwm_kb": hwm, "anon_kb": anon, "anon_peak_kb": max(self.anon_peak_kb, anon)}
        if self.xvfb:
            result["x_cpu_ns_per_refresh"] = self.x_cpu_ns / self.refreshes
        self.setup.processes.stop(self.process)
        return result


def wait_for_window(session, process, name, deadline):
    while (client := session.client_of(process.pid)) is None:
        if process.poll() is not None:
            raise BenchError(f"{name} ended during its start ({process.returncode})")
        if now() > deadline:
            raise BenchError(f"{name}: no window within {START_TIMEOUT:.0f} s")
        yield
    return client


def settled_window(session, process, name):
    """The window's place once it is mapped and has kept it for 0.5 s."""
    start = now()
    client = yield from wait_for_window(session, process, name, start + START_TIMEOUT)
    settled = now()
    while now() - settled < 0.5:
        yield
        if (moved := session.client_of(process.pid)) != client:
            client, settled = moved, now()
        if now() - start > START_TIMEOUT:
            raise BenchError(f"{name}: the window did not settle")
    return client


def pause_for(seconds):
    until = now() + seconds
    while now() < until:
        yield


class ProclistPeer(Peer):
    """A refresh is a click on the refresh button, complete when the list
    has been repainted; the program sleeps between clicks."""

    def start(self):
        session = self.session
        session.pump()
        session.paints.clear()
        self.process = self.setup.start_window("proclist", session)
        began = now()
        self.client = client = yield from settled_window(session, self.process, "proclist")
        least = MIN_PAINT_FRACTION * client[2] * client[3]
        while True:  # still for a while: the start is over
            drawn = [p[0] for p in session.paints if painted_area(p, client) >= least]
            if drawn and now() - drawn[-1] >= QUIET_SECONDS:
                break
            if now() - began > START_TIMEOUT:
                raise BenchError("proclist: no still window")
            yield

    def chunk(self, count):
        session, client = self.session, self.client
        x, y = client[0] + self.setup.button[0], client[1] + self.setup.button[1]
        self.begin_span()
        for _ in range(count):
            clicked = now()
            seen = len(session.paints)
            session.click(x, y)
            # A refresh repaints only the cells that changed, perhaps none
            # but the button: it is over once the window has been painted
            # and then neither paints nor runs for a settling spell.
            last_paint, last_cpu = None, (None, now())
            while True:
                painted = [p[0] for p in session.paints[seen:] if painted_area(p, client) > 0]
                if painted:
                    last_paint = painted[-1]
                cpu = cpu_sample(self.process.pid)[0]
                if cpu != last_cpu[0]:
                    last_cpu = (cpu, now())
                if (last_paint is not None and now() - last_paint >= CLICK_SETTLE_SECONDS
                        and now() - last_cpu[1] >= CLICK_SETTLE_SECONDS):
                    break
                if now() - clicked > REFRESH_TIMEOUT:
                    raise BenchError("proclist: a click on the refresh button painted nothing")
                yield
            self.sample_anon()
        self.end_span(count)


class TimerPeer(Peer):
    """A program that refreshes on a timer: a refresh starts with a burst of
    paints in its window or, for htop, with output, at least half an
    interval after the one before."""

    def __init__(self, setup, name, session=None):
        super().__init__(setup, name, session)
        self.interval = FAST_INTERVAL[name]
        self.terminal = None
        self.last_mark = None
        self.periods = []

    def start(self):
        self.setup.configure(self.name, self.interval)
        if self.session is None:
            self.process, self.terminal = self.setup.start_htop(self.interval)
            seen = 0

            def new_marks():
                nonlocal seen
                chunks = self.terminal.chunks[seen:]
                seen += len(chunks)
                return [t for t, _ in chunks]
        else:
            session = self.session
            session.pump()
            session.paints.clear()
            self.process = self.setup.start_window(self.name, session)
            client = yield from settled_window(session, self.process, self.name)
            seen = 0
            burst = None  # [first paint's time, last paint's time, area painted]

            def new_marks():
                # A repaint may come as several rectangles (rows, say): the
                # paints of one burst count together. A refresh may repaint
                # only the cells that changed, so any burst in the window is
                # a mark; refreshes_start counts those at least half an
                # interval apart.
                nonlocal seen, burst
                marks = []
                paints = session.paints[seen:]
                seen += len(paints)
                for paint in paints:
                    area = painted_area(paint, client)
                    if not area:
                        continue
                    if burst is not None and paint[0] - burst[1] > BURST_SECONDS:
                        marks.append(burst[0])
                        burst = None
                    if burst is None:
                        burst = [paint[0], paint[0], 0]
                    burst[1] = paint[0]
                    burst[2] += area
                if burst is not None and now() - burst[1] > BURST_SECONDS:
                    marks.append(burst[0])
                    burst = None
                return marks
        self.new_marks = new_marks
        yield from self.refreshes_start(SKIPPED_REFRESHES)

    def refreshes_start(self, count, sample=False):
        """Waits until `count` more refreshes have started; returns their
        start times. With `sample`, the private memory is sampled at each:
        a refresh's repaint follows its scan, so each sample comes after the
        refresh before it, and while the repaint runs."""
        starts = []
        deadline = now() + REFRESH_TIMEOUT
        while True:
            for mark in self.new_marks():
                if self.last_mark is None or mark - self.last_mark >= self.interval / 2:
                    starts.append(mark)
                    if sample:
                        self.sample_anon()
                    deadline = now() + REFRESH_TIMEOUT
                self.last_mark = mark
                if len(starts) == count:
                    return starts
            if self.process.poll() is not None:
                raise BenchError(f"{self.name} ended ({self.process.returncode})")
            if now() > deadline:
                raise BenchError(f"{self.name}: no refresh within {REFRESH_TIMEOUT:.0f} s")
            yield

    def chunk(self, count):
        """From the start of one refresh to the start of the count-th after
        it: whole refreshes, however the program was stopped before."""
        self.resume()
        first = yield from self.refreshes_start(1)
        self.begin_span()
        starts = yield from self.refreshes_start(count, sample=True)
        self.end_span(count)
        starts = first + starts
        self.periods += [(b - a) * 1e3 for a, b in zip(starts, starts[1:])]
        # Let the paint in progress end, so no part of it comes after the
        # program is resumed, as if a refresh had started then.
        yield from pause_for(min(self.interval / 4, 0.02))
        self.pause()

    def pause(self):
        os.kill(self.process.pid, signal.SIGSTOP)

    def resume(self):
        os.kill(self.process.pid, signal.SIGCONT)

    def result(self):
        self.resume()
        # A period of about two could be a refresh that painted too little
        # to be seen: their number is kept with the figures.
        between = sorted(self.periods)
        middle = statistics.median(between)
        result = dict(super().result(),
                      period_ms=[round(between[0], 1), round(middle, 1), round(between[-1], 1)],
                      periods_over_1_5x_median=sum(1 for p in between if p > 1.5 * middle))
        if self.terminal:
            self.terminal.close()
            self.terminal = None
        return result


class PsPeer(Peer):
    """One run of ps is one refresh: its rusage gives the CPU and the peak."""

    def __init__(self, setup):
        super().__init__(setup, "ps")
        self.peak = 0

    def chunk(self, count):
        began = now()
        for _ in range(count):
            _, used, peak = yield from ps_run(self.setup, 0)
            self.cpu_ns += used
            self.peak = max(self.peak, peak)
        self.refreshes += count
        self.spans_seconds += now() - began

    def result(self):
        return {"refreshes": self.refreshes, "seconds": self.spans_seconds,
                "cpu_ns_per_refresh": self.cpu_ns / self.refreshes, "rss_kb": None,
                "hwm_kb": self.peak, "anon_kb": None, "anon_peak_kb": None}


def refresh_phase(setup, sessions, count, ps_count, rng, results):
    rounds = 10
    lxtask = TimerPeer(setup, "lxtask", sessions["lxtask"])
    turns = [ProclistPeer(setup, "proclist", sessions["proclist"]),
             TimerPeer(setup, "qps", sessions["qps"]), TimerPeer(setup, "htop"), PsPeer(setup)]
    per_turn = {peer.name: max(1, (ps_count if peer.name == "ps" else count) // rounds)
                for peer in turns}

    def alone():
        yield from lxtask.start()
        lxtask.pause()
        yield from lxtask.chunk(count)
        results["lxtask"] = lxtask.result()

    def taking_turns():
        for peer in turns:
            yield from peer.start()
            peer.pause()
        for _ in range(rounds):
            order = list(turns)
            rng.shuffle(order)
            for peer in order:
                yield from peer.chunk(per_turn[peer.name])
        for peer in turns:
            results[peer.name] = peer.result()

    steps = [alone(), taking_turns()]
    peers = [lxtask] + turns
    try:
        while steps:
            sources = list(sessions.values()) + [p.terminal for p in peers
                                                 if getattr(p, "terminal", None)]
            wait_io(sources, 0.005)
            for source in sources:
                source.pump()
            for step in list(steps):
                try:
                    next(step)
                except StopIteration:
                    steps.remove(step)
    finally:
        for peer in peers:
            if peer.process is not None and peer.process.poll() is None:
                peer.resume()
                setup.processes.stop(peer.process)
            if getattr(peer, "terminal", None):
                peer.terminal.close()
                peer.terminal = None


# ---------------------------------------------------------------- the run

class Sleepers:
    def __init__(self, processes, program, extra):
        self.processes = processes
        self.process = processes.start([str(program), str(extra)], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE)
        started, total, cap = read_line(self.process.stdout.fileno(), 300,
                                        "bench_sleepers").split()
        self.started, self.cap = int(started), cap

    def end(self):
        self.process.stdin.close()  # it ends them all and exits
        try:
            self.process.wait(120)
        except subprocess.TimeoutExpired:
            pass
        self.processes.stop(self.process)


def measure_scale(setup, start_session, sessions, extra, rounds, count, ps_count, rng, log):
    sleepers = Sleepers(setup.processes, setup.sleepers, extra) if extra else None
    try:
        if sleepers and sleepers.cap != "-":
            log(f"started {sleepers.started} of {extra} extra processes (capped by {sleepers.cap})")
        processes = count_processes()
        log(f"{processes} processes ({sleepers.started if sleepers else 0} extra): start-up, "
            f"{rounds} rounds")
        start_ups = {name: [] for name in PROGRAMS}
        for _ in range(rounds):
            order = list(PROGRAMS)
            rng.shuffle(order)
            for name in order:
                if name in WINDOWED:
                    start_ups[name].append(start_up_window(setup, start_session, name))
                elif name == "htop":
                    start_ups[name].append(start_up_htop(setup))
                else:
                    start_ups[name].append(start_up_ps(setup))
        log(f"{count_processes()} processes: {count} refreshes each")
        refreshes = {}
        refresh_phase(setup, sessions, count, ps_count, rng, refreshes)
        return {"extra": sleepers.started if sleepers else 0, "processes": processes,
                "rounds": rounds, "start_up": start_ups, "refresh": refreshes}
    finally:
        if sleepers:
            sleepers.end()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True, type=pathlib.Path)
    parser.add_argument("--sleepers", required=True, type=pathlib.Path)
    parser.add_argument("--results", required=True, type=pathlib.Path)
    parser.add_argument("--quick", action="store_true",
                        help="2 start-up rounds, 30 refreshes, own processes and +2,000 only")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--extra", type=int, action="append", choices=SCALES,
                        help="only this count of extra processes (may be repeated)")
    arguments = parser.parse_args()

    rounds, count, ps_count, scales = START_ROUNDS, 100, 20, SCALES
    if arguments.quick:
        rounds, count, ps_count, scales = {0: 2, 2000: 2, 10000: 2}, 30, 10, SCALES[:2]
    if arguments.extra:
        scales = tuple(extra for extra in SCALES if extra in arguments.extra)
    seed = arguments.seed if arguments.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    results_dir = arguments.results
    logs = results_dir / "logs"
    shutil.rmtree(results_dir, ignore_errors=True)
    logs.mkdir(parents=True)

    began = now()

    def log(text):
        print(f"peers: {now() - began:5.0f} s: {text}", file=sys.stderr, flush=True)

    def end_on_signal(number, _frame):
        raise KeyboardInterrupt(f"signal {number}")

    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, end_on_signal)

    processes = Processes()
    workdir = pathlib.Path(tempfile.mkdtemp(prefix="proclist-peers-"))
    sessions = {}
    start_session = None
    try:
        own = count_processes()
        setup = Setup(processes, workdir, arguments.program.resolve(),
                      arguments.sleepers.resolve(), logs)
        start_session = XSession(processes, workdir, "start-up", setup.environment)
        for name in WINDOWED:
            sessions[name] = XSession(processes, workdir, name, setup.environment)
        setup.learn_qps_defaults(start_session)
        report = {
            "date": time.strftime("%Y-%m-%d", time.gmtime()), "cpus": os.cpu_count(),
            "own_processes": own, "load": open("/proc/loadavg").read().split()[:3],
            "seed": seed, "refreshes": count, "ps_runs": ps_count,
            "intervals": FAST_INTERVAL, "screen": SCREEN, "terminal": list(TERMINAL),
            "scales": [],
        }
        for extra in scales:
            report["scales"].append(measure_scale(setup, start_session, sessions, extra,
                                                  rounds[extra], count, ps_count, rng, log))
        (results_dir / "peers.json").write_text(json.dumps(report, indent=1))
        log("done")
    except BenchError as error:
        log(f"FAILED: {error}")
        return 1
    except KeyboardInterrupt as stop:
        log(f"stopped ({stop})")
        return 130
    finally:
        for session in list(sessions.values()) + [start_session]:
            if session is not None:
                session.close()
        processes.stop_all()
        shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
