#!/usr/bin/python3
"""proclist against the programs a user would pick instead: lxtask (GTK),
qps (Qt), htop (terminal) and `ps -e -o comm,pid,rss,nlwp,time`.

    bench/peers/run_peers.py --program build/bench/proclist \
        --sleepers build/bench/bench/bench_sleepers --results DIR [--quick]
        [--holder build/bench/bench/bench_foreign_holder [--only-clicks]]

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

- click to painted (with --holder): proclist's time from a click on its
  refresh button to the last paint of that refresh, 9 clicks at each scale,
  each beside one scan that opens and reads every process's stat and statm
  on one thread (in random order); then among 300 processes of another user
  whose exe text walks a chain of 40 symlinks and among 2,000 run 1,990
  directories deep, each against as many plain ones: 3 rounds, the
  populations in random order in each, 3 clicks among each after one
  untimed (bench/peers/clicks.py).

lxtask refreshes once a second at most, so it goes through its refreshes by
itself while the others take turns, ten chunks each in random order, each
program stopped (SIGSTOP) while not its turn; a chunk runs from the start of
one refresh to the start of the tenth after it. Every wait has a deadline;
every process started is ended at the end, on error and on SIGINT, SIGTERM
and SIGHUP, and dies with this script.
Results: DIR/peers.json; the table: bench/peers/report_peers.py DIR.
"""
import argparse
import json
import os
import pathlib
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from clicks import Holder, clicks_and_floor, foreign_phase
from measurements import refresh_phase, start_up_htop, start_up_ps, start_up_window
from peer_programs import FAST_INTERVAL, PROGRAMS, TERMINAL, WINDOWED, Setup
from processes import BenchError, Processes, count_processes, now, read_line
from x_session import SCREEN, XSession

SCALES = (0, 2000, 10000)
# Start-up rounds per scale: fewer where one start of lxtask takes seconds.
START_ROUNDS = {0: 5, 2000: 5, 10000: 3}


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


def measure_scale(setup, start_session, sessions, extra, plan, rng, log):
    rounds, count, ps_count, holder, clicks = plan
    sleepers = Sleepers(setup.processes, setup.sleepers, extra) if extra else None
    try:
        if sleepers and sleepers.cap != "-":
            log(f"started {sleepers.started} of {extra} extra processes (capped by {sleepers.cap})")
        processes = count_processes()
        result = {"extra": sleepers.started if sleepers else 0, "processes": processes}
        if holder:
            log(f"{processes} processes: {clicks} clicks to painted, beside as many floor scans")
            result["clicks"] = clicks_and_floor(setup, sessions["proclist"], holder, clicks, rng)
        if not count:
            return result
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
        return dict(result, rounds=rounds, start_up=start_ups, refresh=refreshes)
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
    parser.add_argument("--holder", type=pathlib.Path,
                        help="bench_foreign_holder: clicks to painted, beside floor scans and "
                        "among processes of another user")
    parser.add_argument("--only-clicks", action="store_true",
                        help="only the clicks to painted (needs --holder)")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--extra", type=int, action="append", choices=SCALES,
                        help="only this count of extra processes (may be repeated)")
    arguments = parser.parse_args()

    rounds, count, ps_count, scales = START_ROUNDS, 100, 20, SCALES
    if arguments.quick:
        rounds, count, ps_count, scales = {0: 2, 2000: 2, 10000: 2}, 30, 10, SCALES[:2]
    clicks, foreign_rounds, foreign_clicks = 9, 3, 3
    if arguments.quick:
        clicks, foreign_rounds = 5, 1
    if arguments.extra:
        scales = tuple(extra for extra in SCALES if extra in arguments.extra)
    if arguments.only_clicks:
        count = 0
        if arguments.holder is None:
            parser.error("--only-clicks needs --holder")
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
    holder = None
    try:
        own = count_processes()
        setup = Setup(processes, workdir, arguments.program.resolve(),
                      arguments.sleepers.resolve(), logs)
        start_session = XSession(processes, workdir, "start-up", setup.environment)
        for name in WINDOWED:
            sessions[name] = XSession(processes, workdir, name, setup.environment)
        if not arguments.only_clicks:
            setup.learn_qps_defaults(start_session)
        if arguments.holder:
            holder = Holder(processes, arguments.holder.resolve())
        report = {
            "date": time.strftime("%Y-%m-%d", time.gmtime()), "cpus": os.cpu_count(),
            "own_processes": own, "load": open("/proc/loadavg").read().split()[:3],
            "seed": seed, "refreshes": count, "ps_runs": ps_count, "clicks": clicks,
            "intervals": FAST_INTERVAL, "screen": SCREEN, "terminal": list(TERMINAL),
            "scales": [],
        }
        for extra in scales:
            plan = (rounds[extra], count, ps_count, holder, clicks)
            report["scales"].append(measure_scale(setup, start_session, sessions, extra, plan,
                                                  rng, log))
        if holder:
            log(f"processes of another user: {foreign_rounds} rounds of {foreign_clicks} clicks")
            report["foreign"] = foreign_phase(setup, sessions["proclist"], holder,
                                              foreign_rounds, foreign_clicks, rng, log)
        (results_dir / "peers.json").write_text(json.dumps(report, indent=1))
        log("done")
    except BenchError as error:
        log(f"FAILED: {error}")
        return 1
    except KeyboardInterrupt as stop:
        log(f"stopped ({stop})")
        return 130
    finally:
        if holder:
            holder.end()
        for session in list(sessions.values()) + [start_session]:
            if session is not None:
                session.close()
        processes.stop_all()
        shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
