"""The programs measured: proclist and its peers, how each is configured
(a scratch home, a session bus of its own, each peer's refresh interval)
and started (a window on an X session, htop in a pty of fixed size, ps
through a pipe)."""
import fcntl
import os
import pathlib
import re
import select
import shutil
import struct
import subprocess
import termios
import time

from processes import BenchError, now

PROGRAMS = ("proclist", "lxtask", "qps", "htop", "ps")
WINDOWED = ("proclist", "lxtask", "qps")
PS_ARGV = ["ps", "-e", "-o", "comm,pid,rss,nlwp,time"]

# The shortest refresh interval each peer offers, in seconds: lxtask's
# setting is whole seconds, with 1 the least; qps's is milliseconds, given
# the same 0.1 s as htop's least (-d 1, in tenths).
FAST_INTERVAL = {"lxtask": 1.0, "qps": 0.1, "htop": 0.1}
# Timers set this far out during start-up, so no refresh paints into it.
SLOW_INTERVAL_SECONDS = 600
TERMINAL = (40, 120)  # rows, columns of htop's pty
# How long a program may take to start (ps: to finish).
START_TIMEOUT = 90.0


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
