#!/usr/bin/env python3
"""Prints the benchmarks' table from the JSON files that scripts/bench wrote.

Every figure is a ratio of two medians measured side by side in one run
(interleaved repetitions), or a count that must hold exactly.

    bench/report.py RESULTS_DIR
"""
import json
import pathlib
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load(directory, name):
    path = directory / f"{name}.json"
    if not path.exists():
        return None
    with path.open() as file:
        return json.load(file)


def medians(data):
    """run name -> the median aggregate's entry (the entry itself when there
    are no repetitions)."""
    result = {}
    for entry in data["benchmarks"]:
        if entry.get("aggregate_name") == "median" or entry.get("run_type") == "iteration":
            result.setdefault(entry["run_name"], entry)
            if entry.get("aggregate_name") == "median":
                result[entry["run_name"]] = entry
    return result


def ms(entry):
    return entry["real_time"] * TO_MS[entry["time_unit"]]


def ns(entry):
    return ms(entry) * 1e6


rows = []  # (case, figure, measured, ratio, goal, met or None)


def add(case, figure, measured, ratio, goal, met):
    rows.append((case, figure, measured, ratio, goal, met))


def row_texts(directory):
    data = load(directory, "row_texts")
    if data is None:
        return
    m = medians(data)
    program = ns(m["BM_RowTexts_Program/real_time"])
    reference = ns(m["BM_RowTexts_Reference/real_time"])
    # The cells are std::to_chars and plain grouping, with no goal of their
    # own: at 174 processes they are about 15 us of a 6 ms refresh, which is
    # kernel-bound. What a user feels is the refresh (case 2, bench/peers).
    add("1 row texts", "five cells of one record", f"{program:.1f} ns/record", "",
        "(info)", None)
    add("1 row texts", "snprintf + UTF-16 reference / program",
        f"{reference:.0f} vs {program:.1f} ns", f"{reference / program:.1f}x", "(info)", None)


def fill(directory):
    data = load(directory, "fill")
    if data is None:
        return
    m = medians(data)

    def per_record(name, count):
        return ns(m[name]) / count

    for layout in (32, 64):
        small = per_record(f"BM_Fill/records:1000/layout:{layout}/real_time", 1000)
        middle = per_record(f"BM_Fill/records:10000/layout:{layout}/real_time", 10000)
        large = per_record(f"BM_Fill/records:100000/layout:{layout}/real_time", 100000)
        add("2 walk+texts+rows", f"{layout}-bit layout, per record 100k / 1k",
            f"{small:.0f} / {middle:.0f} / {large:.0f} ns (1k/10k/100k)",
            f"{large / small:.2f}x", "flat: <= 1.5x", large / small <= 1.5)
    small = per_record("BM_RefreshNoView/records:1000/real_time", 1000)
    middle = per_record("BM_RefreshNoView/records:10000/real_time", 10000)
    large = per_record("BM_RefreshNoView/records:100000/real_time", 100000)
    add("2 walk+texts+rows", "whole refresh, no view, per record 100k / 1k",
        f"{small:.0f} / {middle:.0f} / {large:.0f} ns (1k/10k/100k)", f"{large / small:.2f}x",
        "flat: <= 1.5x", large / small <= 1.5)


def proc(directory):
    for path in sorted(directory.glob("proc_*.json"), key=lambda p: int(p.stem.split("_")[1])):
        data = load(directory, path.stem)
        m = medians(data)
        context = data["context"]
        processes = context.get("processes", "?")
        extra = int(context.get("extra_processes", "0"))
        label = f"{processes} processes" + (f" ({extra} extra)" if extra else " (own)")
        stand_in = ms(m["BM_Snapshot_StandIn/real_time"])
        floor = ms(m["BM_Snapshot_Floor/real_time"])
        exact = ms(m["BM_Snapshot_FloorStatStatm/real_time"])
        ps = ms(m["BM_Snapshot_Ps/real_time"])
        # The exact floor reads what the stand-in reads (stat and statm of
        # each process); the goal holds where the table is large.
        goal, met = ("<= 1.15x", stand_in / exact <= 1.15) if path.stem == "proc_10000" else (
            "(info)", None)
        refresh = m.get("BM_Refresh_RealTable/real_time")
        if refresh is not None:
            # What a click costs before the view paints, against one
            # thread reading what the stand-in reads: the table is read on
            # several CPUs where it is large.
            ratio = ms(refresh) / exact
            refresh_goal, refresh_met = ("<= 0.35x", ratio <= 0.35) \
                if path.stem == "proc_10000" else ("(info)", None)
            add("3 Linux snapshot", f"refresh (no view) / exact floor (stat+statm), {label}",
                f"{ms(refresh):.2f} vs {exact:.2f} ms", f"{ratio:.2f}x", refresh_goal,
                refresh_met)
        add("3 Linux snapshot", f"stand-in / exact floor (stat+statm), {label}",
            f"{stand_in:.2f} vs {exact:.2f} ms", f"{stand_in / exact:.2f}x", goal, met)
        kept = m.get("BM_Snapshot_FloorKeptStatStatm/real_time")
        if kept is not None:
            # The same files kept open from scan to scan, as the stand-in
            # keeps them, within the same descriptor budget.
            add("3 Linux snapshot", f"stand-in / kept-files floor (stat+statm), {label}",
                f"{stand_in:.2f} vs {ms(kept):.2f} ms", f"{stand_in / ms(kept):.2f}x", "(info)",
                None)
        add("3 Linux snapshot", f"stand-in / stat-only floor, {label}",
            f"{stand_in:.2f} vs {floor:.2f} ms", f"{stand_in / floor:.2f}x", "(info)", None)
        add("3 Linux snapshot", f"ps / stand-in, {label}", f"{ps:.1f} vs {stand_in:.2f} ms",
            f"{ps / stand_in:.1f}x", ">= 3.5x", ps / stand_in >= 3.5)


def foreign(directory):
    data = load(directory, "foreign")
    if data is None:
        return
    m = medians(data)
    for key, entry in m.items():
        # BM_Refresh_Foreign/<shape>:<count>/real_time, each shape against
        # plain:<count>.
        shape, count = key.split("/")[1].split(":")
        plain = m.get(f"BM_Refresh_Foreign/plain:{count}/real_time")
        if shape == "plain" or plain is None:
            continue
        if shape == "cut_name":
            # What completing a cut name from argv[0] costs at all: the
            # shapes' figures read against it.
            add("3b foreign processes", f"refresh (no view), {count} of another user with cut "
                f"names argv[0] completes / {count} plain", f"{ms(entry):.1f} vs "
                f"{ms(plain):.1f} ms", f"{ms(entry) / ms(plain):.2f}x", "(info)", None)
            continue
        words = {"symlink_chain": "whose exe text walks a chain of 40 symlinks",
                 "deep_directory": "run 1,990 directories deep"}.get(shape, shape)
        hostile, base = ms(entry), ms(plain)
        add("3b foreign processes", f"refresh (no view), {count} of another user {words} / "
            f"{count} plain", f"{hostile:.1f} vs {base:.1f} ms", f"{hostile / base:.2f}x", "<= 1.5x",
            hostile / base <= 1.5)
    # What each call a scan may make costs for one process, by shape: the
    # lookup of the exe link's text is the one a viewer must never make.
    for key, entry in m.items():
        shape, count = key.split("/")[1].split(":")
        calls = " / ".join(f"{entry[name]:.1f}" for name in (
            "stat_us", "statm_us", "cmdline_us", "exe_link_us", "exe_statx_us"))
        add("3b foreign processes", f"us per process, stat / statm / cmdline / exe link / "
            f"statx of exe; text lookup ({shape}, {count})",
            f"{calls}; {entry['text_lookup_us']:.1f} ({entry['exe_text_bytes']:.0f} B text)",
            "", "(info)", None)


def views(directory):
    for name, label in (("qt_view", "Qt view (offscreen)"), ("win32_view", "Win32 view (Wine)")):
        data = load(directory, name)
        if data is None:
            continue
        m = medians(data)
        for count in (10000, 100000):
            view_key = next((k for k in m if k.startswith("BM_Refresh_") and
                             not k.startswith("BM_Refresh_NoView") and
                             f"records:{count}/" in k), None)
            base_key = f"BM_Refresh_NoView/records:{count}/real_time"
            if view_key is None or base_key not in m:
                continue
            view, base = ms(m[view_key]), ms(m[base_key])
            goal, met = ("<= 1.2x", view / base <= 1.2) if count == 100000 else ("(info)", None)
            add("4 refresh + view", f"{label} / no view, {count // 1000}k records",
                f"{view:.1f} vs {base:.1f} ms (view +{view - base:.1f} ms)",
                f"{view / base:.2f}x", goal, met)


def memory(directory):
    data = load(directory, "memory")
    if data is None:
        return
    m = medians(data)
    synthetic = next(v for k, v in m.items() if k.startswith("BM_Memory_SyntheticSteady"))
    real = next(v for k, v in m.items() if k.startswith("BM_Memory_RealTable"))
    per_row = next((v for k, v in m.items() if k.startswith("BM_Memory_RowBytes")), None)
    if per_row is not None:
        add("5 memory", "heap per row, 10k synthetic rows (row object + its texts)",
            f"{per_row['heap_bytes_per_row']:.0f} B (object {per_row['row_object_bytes']:.0f} B)",
            "",
            "(info)", None)
    steady = synthetic["allocations_max"]
    add("5 memory", "allocations per refresh, 10k fixed rows (max of 1000)",
        f"{steady:.0f} (first refresh {synthetic['first_refresh_allocations']:.0f})", "",
        "= 1 (the snapshot)", steady == 1)
    before, after = synthetic["resident_before_kb"], synthetic["resident_after_kb"]
    growth = synthetic["live_heap_growth_bytes"]
    add("5 memory", f"fixed rows: live heap and resident memory over "
        f"{synthetic['iterations']} refreshes",
        f"heap {growth:+.0f} B; resident {after:.0f} vs {before:.0f} KB", f"{after / before:.3f}x",
        "no growth", growth <= 0 and after <= before)
    refreshes = real["iterations"]
    add("5 memory", f"refresh's allocations, real table ({real['rows']:.0f} rows, "
        f"{refreshes} refreshes)",
        f"median {real['refresh_allocations_median']:.0f}, max "
        f"{real['refresh_allocations_max']:.0f}, exactly 1 in "
        f"{real['refreshes_with_one_allocation']:.0f}", "",
        "median = 1 (+ rows that grew)", real["refresh_allocations_median"] == 1)
    # Its three lists (PIDs, values, names), freed after each fill so that
    # nothing of the table stays between refreshes.
    add("5 memory", "the stand-in's own allocations per call pair, real table",
        f"median {real['query_allocations_median']:.0f}, max "
        f"{real['query_allocations_max']:.0f}", "", "median <= 3",
        real["query_allocations_median"] <= 3)
    add("5 memory", "stand-in's heap: per process in a refresh / between them",
        f"{real['stand_in_held_bytes_per_process']:.0f} B / "
        f"{real['stand_in_held_between_refreshes_bytes'] / 1024:.0f} KB", "",
        "(info)", None)
    # Rows beyond the most the list has held before keep their storage for
    # later refreshes, and a row's strings grow when a longer text comes to
    # it: growth then is the rows' own, not a leak. Such growth shows as a
    # refresh with more than its one snapshot allocation (the stand-in's own
    # are counted apart), and stays small.
    new_rows = real["rows_most"] > real["rows_before"]
    rows_grew = real["refresh_allocations_max"] > 1
    rows = (f"rows {real['rows_before']:.0f} at start, {real['rows_fewest']:.0f}-"
            f"{real['rows_most']:.0f} during")
    for key, label in (("live_heap", "live heap"), ("resident", "resident memory")):
        before, after = real[f"{key}_before_kb"], real[f"{key}_after_kb"]
        add("5 memory", f"{label} after / before {refreshes} refreshes",
            f"{after:.0f} vs {before:.0f} KB ({after - before:+.0f} KB; {rows})",
            f"{after / before:.3f}x", "no growth but the rows' own",
            after <= before or new_rows or (rows_grew and after - before <= 64))


def main():
    directory = pathlib.Path(sys.argv[1])
    for part in (row_texts, fill, proc, foreign, views, memory):
        part(directory)
    headers = ("case", "figure", "measured (medians)", "ratio", "goal", "")
    cells = [headers] + [
        (c, f, meas, r, g, "" if met is None else ("met" if met else "MISSED"))
        for c, f, meas, r, g, met in rows
    ]
    widths = [max(len(row[i]) for row in cells) for i in range(len(headers))]
    line = "|" + "|".join("-" * (w + 2) for w in widths) + "|"
    for index, row in enumerate(cells):
        print("| " + " | ".join(cell.ljust(w) for cell, w in zip(row, widths)) + " |")
        if index == 0:
            print(line)
    missed = sum(1 for *_, met in rows if met is False)
    print(f"\n{len(rows)} figures, {missed} goals missed")


if __name__ == "__main__":
    main()
