"""Click to painted: how long proclist's window takes from a click on its
refresh button until it shows that refresh, read from the X server's
damage reports and proclist's CPU time (XTEST clicks, as for CPU per
refresh: a refresh is over once the window has been painted and proclist
has then neither painted nor run for 50 ms). The time is that of the last
paint or the last CPU time counted, whichever is later: a refresh that
changes nothing in view paints nothing after the button's release, which
Qt paints before the click's handler runs, so the end of its work is when
the window shows its result.

Measured beside it, in the same run and interleaved with the clicks: what
one thread takes to open, read and close every process's stat and statm
(the holder's floor scan, bench/peers/hold_foreign.cpp), and the clicks
among processes of another user shaped to slow a viewer down against the
clicks among as many plain ones (bench/common/foreign_processes.h)."""
import subprocess

from measurements import CLICK_SETTLE_SECONDS, REFRESH_TIMEOUT, ProclistPeer, cpu_sample, wait_io
from processes import BenchError, now, read_line
from x_session import painted_area

# The foreign populations and their counts, each against as many plain ones.
FOREIGN_CASES = (("symlink_chain", 300), ("deep_directory", 2000))
# Starting 2,000 processes and their first refresh can take a while.
HOLDER_TIMEOUT = 120.0


class Holder:
    """bench_foreign_holder: the processes of another user, and the floor
    scans; it ends them all when its input closes."""

    def __init__(self, processes, program):
        self.processes = processes
        self.process = processes.start([str(program)], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE)

    def ask(self, command):
        self.process.stdin.write(f"{command}\n".encode())
        self.process.stdin.flush()
        answer = read_line(self.process.stdout.fileno(), HOLDER_TIMEOUT, "bench_foreign_holder")
        if answer.startswith("error"):
            raise BenchError(f"bench_foreign_holder: {command}: {answer}")
        return answer.split()

    def floor_ms(self):
        return float(self.ask("floor")[0])

    def start(self, shape, count):
        started, uid, text_bytes, lookup_us, cap = self.ask(f"start {shape} {count}")
        return {"started": int(started), "uid": int(uid), "exe_text_bytes": int(text_bytes),
                "text_lookup_us": float(lookup_us), "cap": cap}

    def end(self):
        self.process.stdin.close()
        try:
            self.process.wait(120)
        except subprocess.TimeoutExpired:
            pass
        self.processes.stop(self.process)


def drive(session, step):
    """Runs a generator step to its end, reading the X server between."""
    while True:
        wait_io([session], 0.005)
        session.pump()
        try:
            next(step)
        except StopIteration as done:
            return done.value


def start_proclist(setup, session):
    peer = ProclistPeer(setup, "proclist", session)
    drive(session, peer.start())
    return peer


def click_to_painted(setup, session, peer):
    """Milliseconds from one click until its refresh is shown."""
    client = peer.client
    x, y = client[0] + setup.button[0], client[1] + setup.button[1]
    session.pump()
    seen = len(session.paints)
    clicked = now()
    session.click(x, y)
    last_paint, last_cpu = None, (None, now())
    while True:
        wait_io([session], 0.002)
        session.pump()
        painted = [p[0] for p in session.paints[seen:] if painted_area(p, client) > 0]
        if painted:
            last_paint = painted[-1]
        cpu = cpu_sample(peer.process.pid)[0]
        if cpu != last_cpu[0]:
            last_cpu = (cpu, now())
        if (last_paint is not None and now() - last_paint >= CLICK_SETTLE_SECONDS
                and now() - last_cpu[1] >= CLICK_SETTLE_SECONDS):
            return (max(last_paint, last_cpu[1]) - clicked) * 1e3
        if now() - clicked > REFRESH_TIMEOUT:
            raise BenchError("proclist: a click on the refresh button painted nothing")


def clicks_and_floor(setup, session, holder, clicks, rng):
    """`clicks` clicks and as many floor scans, each pair in random order."""
    peer = start_proclist(setup, session)
    try:
        click_to_painted(setup, session, peer)  # the kept files of this table
        result = {"click_ms": [], "floor_ms": []}
        for _ in range(clicks):
            steps = ["click", "floor"]
            rng.shuffle(steps)
            for step in steps:
                if step == "click":
                    result["click_ms"].append(click_to_painted(setup, session, peer))
                else:
                    result["floor_ms"].append(holder.floor_ms())
        return result
    finally:
        setup.processes.stop(peer.process)


def foreign_phase(setup, session, holder, rounds, clicks, rng, log):
    """Each case's foreign and plain populations, `rounds` times each in
    random order, with `clicks` clicks among each after one untimed."""
    results = {f"{shape}:{count}": {"shape": shape, "count": count, "foreign_ms": [],
                                    "plain_ms": [], "starts": []}
               for shape, count in FOREIGN_CASES}
    peer = start_proclist(setup, session)
    try:
        for round_number in range(rounds):
            order = [(key, kind) for key in results for kind in ("foreign", "plain")]
            rng.shuffle(order)
            for key, kind in order:
                case = results[key]
                shape = case["shape"] if kind == "foreign" else "plain"
                started = holder.start(shape, case["count"])
                if started["started"] != case["count"]:
                    raise BenchError(f"started {started['started']} of {case['count']} {shape} "
                                     f"processes (capped by {started['cap']})")
                if kind == "foreign":
                    case["starts"].append(started)
                click_to_painted(setup, session, peer)
                case[f"{kind}_ms"] += [click_to_painted(setup, session, peer)
                                       for _ in range(clicks)]
            log(f"processes of another user: round {round_number + 1} of {rounds} done")
        holder.ask("end")
        return list(results.values())
    finally:
        setup.processes.stop(peer.process)
