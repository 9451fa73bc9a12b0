"""Every process the peer benchmark starts: each leads a process group of
its own and dies with the driver; the clock and the error every step
raises."""
import ctypes
import os
import select
import signal
import subprocess
import sys
import time

PR_SET_PDEATHSIG = 1
LIBC = ctypes.CDLL(None, use_errno=True)


class BenchError(Exception):
    pass


def now():
    return time.monotonic()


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


def count_processes():
    return sum(1 for name in os.listdir("/proc") if name.isdigit())
