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
    # The private memory: what each program holds itself, apart from the
    # pages of its files and shared libraries. ps ends too soon to be read.
    put("RssAnon after start", "MB",
        {n: kb / 1024 for n in names if (kb := median(r["anon_kb"] for r in start_up[n]))})
    put("RssAnon after the refreshes", "MB",
        {n: refresh[n]["anon_kb"] / 1024 for n in names if refresh[n]["anon_kb"] is not None})
    put("RssAnon peak while refreshing", "MB",
        {n: refresh[n]["anon_peak_kb"] / 1024 for n in names
         if refresh[n]["anon_peak_kb"] is not None})
    return table


# How far the high-water mark may rise after the first refresh, with the
# process count steady: a few pages for the rows of processes that came or
# went among the machine's own.
HWM_GROWTH_ALLOWED_MB = 0.25


def goals(report):
    """(goal, measured, met) rows: each of proclist's goals against its
    peers, from the same run."""
    scales = {scale["extra"]: scale for scale in report["scales"] if "refresh" in scale}
    rows = []
    if not scales:
        return rows

    def start_up_ms(scale, name):
        return median(r["seconds"] for r in scale["start_up"][name]) * 1e3

    def with_x_server_ms(scale, name):
        refresh = scale["refresh"][name]
        return (refresh["cpu_ns_per_refresh"] + refresh.get("x_cpu_ns_per_refresh", 0)) / 1e6

    own = scales.get(0)
    if own:
        mine, theirs = start_up_ms(own, "proclist"), start_up_ms(own, "lxtask")
        rows.append(("start-up at most lxtask's (own processes)",
                     f"{mine:.0f} vs {theirs:.0f} ms", mine <= theirs))
        mine, theirs = with_x_server_ms(own, "proclist"), with_x_server_ms(own, "lxtask")
        rows.append(("CPU per refresh with the X server's at most lxtask's (own processes)",
                     f"{mine:.2f} vs {theirs:.2f} ms", mine <= theirs))
    large = scales.get(max(scales))
    if large and large["extra"]:
        label = f"+{large['extra']}"
        mine = large["refresh"]["proclist"]["hwm_kb"] / 1024
        theirs = large["refresh"]["lxtask"]["hwm_kb"] / 1024
        rows.append((f"VmHWM after the refreshes at most lxtask's ({label})",
                     f"{mine:.1f} vs {theirs:.1f} MB", mine <= theirs))
        # The private memory is what the program controls: VmHWM also holds
        # the pages of Qt's libraries and fonts, which lxtask's GTK 2 has
        # fewer of.
        mine = large["refresh"]["proclist"]["anon_peak_kb"] / 1024
        theirs = large["refresh"]["lxtask"]["anon_peak_kb"] / 1024
        rows.append((f"peak RssAnon while refreshing below lxtask's ({label})",
                     f"{mine:.2f} vs {theirs:.2f} MB", mine < theirs))
        cpu = {name: large["refresh"][name]["cpu_ns_per_refresh"] / 1e6
               for name in ("proclist",) + PEERS}
        fastest = min(PEERS, key=cpu.get)
        ratio = cpu[fastest] / cpu["proclist"]
        # For information: a scan spread over several CPUs spends a little
        # more CPU in all to answer sooner.
        rows.append((f"CPU per refresh against the fastest peer's ({label})",
                     f"{cpu['proclist']:.1f} vs {fastest} {cpu[fastest]:.1f} ms ({ratio:.2f}x)",
                     None))
    for extra, scale in sorted(scales.items()):
        if "refresh" not in scale:
            continue
        after_start = median(r["hwm_kb"] for r in scale["start_up"]["proclist"]) / 1024
        after = scale["refresh"]["proclist"]["hwm_kb"] / 1024
        label = f"+{extra}" if extra else "own processes"
        rows.append((f"VmHWM grows at most {HWM_GROWTH_ALLOWED_MB} MB after the first refresh "
                     f"({label})", f"{after_start:.1f} -> {after:.1f} MB",
                     after - after_start <= HWM_GROWTH_ALLOWED_MB))
    return rows


# Click to painted over one thread's reading of every stat and statm, at
# the largest scale.
CLICK_OVER_FLOOR_GOAL = 0.35
# Click to painted among processes of another user over that among as many
# plain ones.
FOREIGN_OVER_PLAIN_GOAL = 1.5
FOREIGN_WORDS = {"symlink_chain": "whose exe text walks a chain of 40 symlinks",
                 "deep_directory": "run 1,990 directories deep"}


def click_goals(report):
    """(goal, measured, met or None) rows of the clicks to painted."""
    rows = []
    scales = [scale for scale in report["scales"] if "clicks" in scale]
    largest = max((scale["extra"] for scale in scales), default=None)
    for scale in scales:
        click = median(scale["clicks"]["click_ms"])
        floor = median(scale["clicks"]["floor_ms"])
        extra = scale["extra"]
        label = f"+{extra}" if extra else "own processes"
        goal = extra == largest and extra >= 10000
        text = f"at most {CLICK_OVER_FLOOR_GOAL}x " if goal else ""
        rows.append((f"click to painted {text}against one thread's reading of every stat and "
                     f"statm ({scale['processes']}, {label})",
                     f"{click:.1f} vs {floor:.1f} ms ({click / floor:.2f}x)",
                     click / floor <= CLICK_OVER_FLOOR_GOAL if goal else None))
    for case in report.get("foreign", ()):
        foreign, plain = median(case["foreign_ms"]), median(case["plain_ms"])
        lookup = median(start["text_lookup_us"] for start in case["starts"])
        count = case["count"]
        rows.append((f"click to painted among {count} processes of another user "
                     f"{FOREIGN_WORDS.get(case['shape'], case['shape'])} at most "
                     f"{FOREIGN_OVER_PLAIN_GOAL}x that among {count} plain",
                     f"{foreign:.1f} vs {plain:.1f} ms ({foreign / plain:.2f}x; one lookup of "
                     f"the exe text {lookup / 1e3:.2f} ms)",
                     foreign / plain <= FOREIGN_OVER_PLAIN_GOAL))
    return rows


def number(value, unit):
    digits = 2 if value < 10 else 1 if value < 100 else 0
    return f"{value:.{digits}f} {unit}"


def main():
    directory = pathlib.Path(sys.argv[1])
    report = json.loads((directory / "peers.json").read_text())
    print(f"proclist against its peers, {report['date']}, {report['cpus']} CPUs, "
          f"{report['own_processes']} processes of the machine's own, load "
          f"{' '.join(report['load'])}\n")
    scales = [(scale, figures(scale)) for scale in report["scales"] if "refresh" in scale]
    headers = ("figure", "processes", "proclist") + tuple(f"{p} / proclist" for p in PEERS)
    rows = [headers]
    for figure in scales[0][1] if scales else ():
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
    for index, row in enumerate(rows if scales else ()):
        print("| " + " | ".join(cell.ljust(w) for cell, w in zip(row, widths)) + " |")
        if index == 0:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    goal_rows = goals(report) + click_goals(report)
    print("\nproclist's goals, from the same run:\n")
    width = max(len(goal) for goal, _, _ in goal_rows)
    for goal, measured, met in goal_rows:
        verdict = "(info)" if met is None else "met" if met else "MISSED"
        print(f"  {goal.ljust(width)}  {measured}  {verdict}")
    goal_rows = [row for row in goal_rows if row[2] is not None]
    missed = sum(1 for _, _, met in goal_rows if not met)
    print(f"  {len(goal_rows)} goals, {missed} missed")
    if not scales:
        return
    intervals = report["intervals"]
    print(f"\nrefresh intervals: lxtask {intervals['lxtask']:g} s, qps {intervals['qps']:g} s, "
          f"htop {intervals['htop']:g} s; proclist: {report['refreshes']} clicks; "
          f"ps: {report['ps_runs']} runs (one run is one refresh, its peak is ru_maxrss)")
    rounds = ", ".join(f"{scale['rounds']} at {scale['processes']}" for scale in report["scales"])
    print(f"start-up: median of the rounds ({rounds} processes); windows on a {report['screen']} "
          f"Xvfb with openbox; htop in a {report['terminal'][1]}x{report['terminal'][0]} pty")


if __name__ == "__main__":
    main()
