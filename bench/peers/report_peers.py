#!/usr/bin/env python3
"""Prints the peer benchmark's table from the peers.json that
bench/peers/run_peers.py wrote: each peer's figure over proclist's, measured
in the same run (peer / proclist: above 1 means proclist takes less time or
memory).

    bench/peers/report_peers.py RESULTS_DIR
"""
import json
import pathlib
import statistics
import sys

PEERS = ("lxtask", "qps", "htop", "ps")


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def figures(scale):
    """figure name -> program -> (value, unit) for one scale."""
    start_up, refresh = scale["start_up"], scale["refresh"]
    names = ("proclist",) + PEERS
    table = {}

    def put(figure, unit, values):
        table[figure] = {name: (values.get(name), unit) for name in names}

    put("start-up to first full frame", "ms",
        {n: median(r["seconds"] for r in start_up[n]) * 1e3 for n in names})
    put("CPU per refresh", "ms", {n: refresh[n]["cpu_ns_per_refresh"] / 1e6 for n in names})
    put("X server CPU per refresh", "ms",
        {n: refresh[n]["x_cpu_ns_per_refresh"] / 1e6 for n in names
         if "x_cpu_ns_per_refresh" in refresh[n]})
    put("VmRSS after start", "MB",
        {n: kb / 1024 for n in names if (kb := median(r["rss_kb"] for r in start_up[n]))})
    put("VmHWM after start", "MB",
        {n: median(r["hwm_kb"] for r in start_up[n]) / 1024 for n in names})
    put("VmRSS after the refreshes", "MB",
        {n: refresh[n]["rss_kb"] / 1024 for n in names if refresh[n]["rss_kb"] is not None})
    put("VmHWM after the refreshes", "MB", {n: refresh[n]["hwm_kb"] / 1024 for n in names})
    return table


def number(value, unit):
    digits = 2 if value < 10 else 1 if value < 100 else 0
    return f"{value:.{digits}f} {unit}"


def main():
    directory = pathlib.Path(sys.argv[1])
    report = json.loads((directory / "peers.json").read_text())
    print(f"proclist against its peers, {report['date']}, {report['cpus']} CPUs, "
          f"{report['own_processes']} processes of the machine's own, load "
          f"{' '.join(report['load'])}\n")
    scales = [(scale, figures(scale)) for scale in report["scales"]]
    headers = ("figure", "processes", "proclist") + tuple(f"{p} / proclist" for p in PEERS)
    rows = [headers]
    for figure in scales[0][1]:
        label = figure.replace("the refreshes", f"{report['refreshes']} refreshes")
        for scale, table in scales:
            extra = scale["extra"]
            processes = f"{scale['processes']}" + (f" (+{extra})" if extra else " (own)")
            base, unit = table[figure]["proclist"]
            cells = [label, processes, number(base, unit)]
            for peer in PEERS:
                value, _ = table[figure][peer]
                cells.append("-" if value is None or not base else
                             f"{value / base:.2f}x ({number(value, unit)})")
            rows.append(tuple(cells))
    widths = [max(len(row[i]) for row in rows) for i in range(len(headers))]
    for index, row in enumerate(rows):
        print("| " + " | ".join(cell.ljust(w) for cell, w in zip(row, widths)) + " |")
        if index == 0:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    intervals = report["intervals"]
    print(f"\nrefresh intervals: lxtask {intervals['lxtask']:g} s, qps {intervals['qps']:g} s, "
          f"htop {intervals['htop']:g} s; proclist: {report['refreshes']} clicks; "
          f"ps: {report['ps_runs']} runs (one run is one refresh, its peak is ru_maxrss)")
    rounds = ", ".join(f"{scale['rounds']} at {scale['processes']}" for scale in report["scales"])
    print(f"start-up: median of the rounds ({rounds} processes); windows on a {report['screen']} "
          f"Xvfb with openbox; htop in a {report['terminal'][1]}x{report['terminal'][0]} pty")


if __name__ == "__main__":
    main()
