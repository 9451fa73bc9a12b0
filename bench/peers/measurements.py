"""What the peer benchmark measures of each program: start-up to the first
full frame, CPU per refresh (its own and its X server's) and memory, as
run_peers.py describes them."""
import os
import select
import signal
import statistics
import time

from peer_programs import (FAST_INTERVAL, SLOW_INTERVAL_SECONDS, START_TIMEOUT, TERMINAL, ps_run,
                           run_through)
from processes import BenchError, now
from x_session import painted_area

QUIET_SECONDS = 1.0
REFRESH_TIMEOUT = 60.0  # for any one refresh
# How long proclist must neither paint nor run for a click's refresh to be over.
CLICK_SETTLE_SECONDS = 0.05
# Smaller paints than this part of the client area (a blinking text cursor)
# do not count as drawing the window.
MIN_PAINT_FRACTION = 0.01
# Paints closer together than this are one repaint.
BURST_SECONDS = 0.01
SKIPPED_REFRESHES = 2  # timer-driven: the first paints belong to the start
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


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


def wait_io(sources, seconds):
    files = [source for source in sources if source is not None]
    if files:
        select.select(files, [], [], seconds)
    else:
        time.sleep(seconds)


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
