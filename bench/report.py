#!/usr/bin/env python3
"""Turns the results of tools/bench into the README's section "Performance".

    report.py RESULTS_DIR [--readme README.md]

Prints the section (markdown). With --readme, the section replaces the one of
that name in the README (up to the next heading of its level), or is appended
at the end when there is none.
"""
import datetime
import json
import os
import re
import statistics
import sys

SECTION = "## Performance"


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def run_name(b):
    """The name without the suffix of a benchmark that times itself."""
    return b["run_name"].removesuffix("/manual_time")


def numbers_medians(path):
    """run name -> (median real time in ms, its benchmark entry)."""
    out = {}
    for b in load(path)["benchmarks"]:
        if b.get("aggregate_name") == "median" and not b.get("error_occurred"):
            assert b["time_unit"] == "ms", b["name"]
            out[run_name(b)] = b["real_time"]
    return out


def errors_of(path):
    """run names that ended with an error (e.g. a baseline that disagreed)."""
    return {run_name(b): b.get("error_message", "") for b in load(path)["benchmarks"] if b.get("error_occurred")}


def ms(v):
    return "–" if v is None else (f"{v:.3g}" if v < 10 else f"{v:.0f}")


def times(r):
    return f"{r:.2f}×" if r < 10 else f"{r:.0f}×"


def grouped(n):
    return f"{n:,}".replace(",", " ")


def decade(n):
    e = len(str(n)) - 1
    return f"10^{e}" if n == 10**e else grouped(n)


class Table:
    def __init__(self):
        self.rows = []
        self.missed = []

    def add(self, work, ours, baseline, ratio_text, target, met):
        self.rows.append((work, ours, baseline, ratio_text, target, "met" if met else "**missed**"))
        if not met:
            self.missed.append(work)

    def markdown(self):
        lines = ["| work | ours | baseline in the same run | ratio | target | |", "|---|---|---|---|---|---|"]
        lines += ["| " + " | ".join(r) + " |" for r in self.rows]
        return "\n".join(lines)


def main(argv):
    results = argv[1]
    readme = argv[argv.index("--readme") + 1] if "--readme" in argv else None
    num = numbers_medians(os.path.join(results, "numbers.json"))
    num_errors = errors_of(os.path.join(results, "numbers.json"))
    kreiraj = load(os.path.join(results, "kreiraj.json"))["rows"]
    radi = load(os.path.join(results, "radi.json"))["rows"]
    literal = load(os.path.join(results, "literal.json"))["row"]
    peak_doc = load(os.path.join(results, "peak.json"))
    with open(os.path.join(results, "start.jsonl"), encoding="utf-8") as f:
        starts = [json.loads(line) for line in f if line.strip()]

    t = Table()
    n7 = 10_000_000

    fill, mt, mem_new, mem_warm = (num.get(f"fill/{w}/{n7}") for w in ("CreateElements", "mt19937", "memset-new", "memset-warm"))
    if fill and mt:
        t.add("fill 10^7 elements", f"`CreateElements` {ms(fill)} ms",
              f"`std::mt19937` + `uniform_int_distribution<int>(0, 99)` into a `std::vector<int32_t>`, {ms(mt)} ms",
              f"{times(mt / fill)} faster", "≥ 3× faster", mt / fill >= 3)
    if fill and mem_new:
        t.add("", "", f"`memset` of the same bytes into new storage (as `CreateElements` must), {ms(mem_new)} ms",
              f"{times(fill / mem_new)} its time", "≤ 6×", fill / mem_new <= 6)
    if fill and mem_warm:
        t.add("", "", f"`memset` of the same bytes into storage already mapped, {ms(mem_warm)} ms",
              f"{times(fill / mem_warm)} its time", "≤ 6×", fill / mem_warm <= 6)

    lt, ts = num.get(f"list/ListText/{n7}"), num.get(f"list/to_string/{n7}")
    if lt and ts:
        t.add("list text of 10^7 elements", f"`ListText` {ms(lt)} ms",
              f'appending `"  " + std::to_string(v)` to a `std::string`, {ms(ts)} ms',
              f"{times(ts / lt)} faster", "≥ 4× faster", ts / lt >= 4)

    for row in kreiraj:
        if row["count"] in (1_000_000, n7) and "ratio" in row:
            t.add(f'"kreiraj" at {decade(row["count"])}, click to list drawn',
                  f'whole handler and redraw {ms(row["ours_ms"])} ms',
                  f'an `Fl_Input` of the same size given the same text (no copy) and redrawn, {ms(row["floor_ms"])} ms',
                  f'{times(row["ratio"])} its time', "≤ 1.5×", row["ratio"] <= 1.5)

    for row in kreiraj:
        if "fill_ratio" in row and row["count"] in (10**8, 536_870_911):
            t.add(f'"kreiraj" at {decade(row["count"])}, click to list drawn',
                  f'whole handler and redraw {ms(row["ours_ms"])} ms; the first click, into storage new to the '
                  f'process, {ms(row["first_ours_ms"])} ms (`Edit2` holds {grouped(row["held_bytes"])} bytes '
                  f'of its own, its draw read {row["drawn_bytes"]} of the list\'s {grouped(row["text_bytes"])})',
                  f'a fill of the array alone (`CreateElements`) at the same count, in turn with it: '
                  f'{ms(row["fill_ms"])} ms; the first, {ms(row["first_fill_ms"])} ms',
                  f'{times(row["fill_ratio"])} its time',
                  "≤ 1.5×" if row["count"] == 536_870_911 else "report", row["count"] != 536_870_911 or
                  row["fill_ratio"] <= 1.5)

    lit_ratio = literal["literal_ms"] / literal["ours_ms"]
    t.add(f'list built by the literal steps at {decade(literal["count"])}', f'our handler {ms(literal["ours_ms"])} ms',
          f'read `Edit2`, append, write back, per element, on the real control: {ms(literal["literal_ms"])} ms',
          f"the literal loop takes {times(lit_ratio)} our time", "report (quadratic)", True)

    plain = num.get(f"op/plain-sum64/{n7}")
    so = num.get(f"sort/SortDescending/{n7}")
    if so and plain:
        same = f"sort/SortDescending/{n7}" not in num_errors
        t.add("sort of 10^7 random 0..99", f"`SortDescending` {ms(so)} ms",
              f"one plain 64-bit summing pass over the same array, {ms(plain)} ms",
              f"{times(so / plain)} its time{'' if same else ', NOT SORTED'}", "≤ 3×", so / plain <= 3 and same)
    s32, std32 = num.get(f"sort32/SortDescending/{n7}"), num.get(f"sort32/std-sort-greater/{n7}")
    if s32 and std32:
        same = f"sort32/SortDescending/{n7}" not in num_errors
        t.add("sort of 10^7 arbitrary 32-bit values", f"`SortDescending` {ms(s32)} ms",
              f"`std::sort` with `std::greater` on a copy, {ms(std32)} ms",
              f"{times(s32 / std32)} its time{'' if same else ', NOT SORTED'}", "≤ 1×", s32 / std32 <= 1 and same)
    for row in radi:
        if row["count"] in (1_000_000, n7) and "item0_ratio" in row:
            t.add(f'"radi" item 0 at {decade(row["count"])}, click to sorted list drawn',
                  f'whole handler and redraw {ms(row["item0_ms"])} ms',
                  f'"kreiraj" at the same count, click to list drawn, in turn with it: {ms(row["item0_kreiraj_ms"])} ms',
                  f'{times(row["item0_ratio"])} its time{"" if row["item0_sorted"] else ", NOT SORTED"}', "≤ 1.2×",
                  row["item0_ratio"] <= 1.2 and row["item0_sorted"])
    for key, name in (("op1/SumDivisibleBy3AtEvenIndices", "operation 1"), ("op2/MaxAtEvenIndices", "operation 2"),
                      ("op3/MeanValue", "operation 3")):
        v = num.get(f"{key}/{n7}")
        if v and plain:
            t.add(f"{name} at 10^7", f"`{key.split('/')[1]}` {ms(v)} ms",
                  f"one plain 64-bit summing pass over the same array, {ms(plain)} ms",
                  f"{times(v / plain)} its time", "≤ 2×", v / plain <= 2)

    def start_median(who, key, runs=None):
        return statistics.median(s["run"][key] for s in (runs or starts) if s["who"] == who)

    if starts:
        runs = sum(1 for s in starts if s["who"] == "niz")
        d_niz, d_bare = start_median("niz", "drawn_ms"), start_median("bare", "drawn_ms")
        r_niz, r_bare = start_median("niz", "rss_kib"), start_median("bare", "rss_kib")
        t.add("start to first drawn window", f"`build/niz` {ms(d_niz)} ms",
              f"a bare FLTK window with the same ten widgets, {ms(d_bare)} ms (medians of {runs} starts each)",
              f"{times(d_niz / d_bare)} its time", "≤ 1.25×", d_niz / d_bare <= 1.25)
        bus_path = os.path.join(results, "start-bus.jsonl")
        if os.path.exists(bus_path):
            with open(bus_path, encoding="utf-8") as f:
                bus = [json.loads(line) for line in f if line.strip()]
            b_niz, b_bare = start_median("niz", "drawn_ms", bus), start_median("bare", "drawn_ms", bus)
            t.add("the same start with an accessibility bus", f"`build/niz` {ms(b_niz)} ms (the module loads after the "
                  "first drawing)", f"the same bare window on the same bus, {ms(b_bare)} ms",
                  f"{times(b_niz / b_bare)} its time", "≤ 1.25×", b_niz / b_bare <= 1.25)
        t.add("idle resident memory", f"`build/niz` {r_niz / 1024:.1f} MiB", f"the same bare window, {r_bare / 1024:.1f} MiB",
              f"{times(r_niz / r_bare)} its memory", "≤ 1.25×", r_niz / r_bare <= 1.25)

    text_path = os.path.join(results, "a11y-text.json")
    if os.path.exists(text_path):
        medians = {b["run_name"]: b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]
                   for b in load(text_path)["benchmarks"] if b.get("aggregate_name") == "median"}
        q, copy = medians.get("BM_TextQuery_Ours"), medians.get("BM_TextQuery_WholeCopy")
        if q and copy:
            t.add("a screen reader's read of 5 characters and the word at any offset of the 10^7 list (39 MB)",
                  f"{q * 1000:.3g} µs", f"one copy of the whole text, {ms(copy)} ms",
                  f"{times(copy / q)} faster", "well under 1 ms, no whole-text copy", q < 0.1)
        box = medians.get("BM_TextQuery_ListBox")
        if box and copy:
            t.add("the same read through the list box's model (a view of the 10^7 values, 1,000 keys typed into it)",
                  f"{box * 1000:.3g} µs", f"one copy of the whole text, {ms(copy)} ms",
                  f"{times(copy / box)} faster", "well under 1 ms, no whole-text copy", box < 0.1)

    orca_path = os.path.join(results, "orca.json")
    if os.path.exists(orca_path):
        orca = load(orca_path)
        gtk = next((r for r in orca["rows"] if r["who"] == "gtk"), None)
        work = "Tab into the list with Orca listening, key to its first words"
        if orca.get("error") or gtk is None or gtk["median_s"] is None:
            t.add(work, "not measured", "–", orca.get("error") or "no GTK baseline", "≤ 1×", False)
        for r in orca["rows"]:
            if r["who"] != "niz" or gtk is None or gtk["median_s"] is None:
                continue
            heard = r["heard"] == r["reps"] and r["median_s"] is not None
            ratio = r["median_s"] / gtk["median_s"] if heard else float("inf")
            t.add(f'Tab into the list at {decade(r["count"])} ({grouped(r["chars"])} characters) with Orca, key to '
                  'its first words',
                  f'{ms(r["median_s"] * 1000) if heard else "–"} ms, heard {r["heard"]} of {r["reps"]}',
                  f'a GTK 3 entry holding niz\'s list of {decade(gtk["count"])} ({grouped(gtk["chars"])} characters), '
                  f'{ms(gtk["median_s"] * 1000)} ms',
                  f"{times(ratio)} its time" if heard else "not heard", "≤ 1×", ratio <= 1)

    list_path = os.path.join(results, "list.json")
    if os.path.exists(list_path):
        lm = {}
        for b in load(list_path)["benchmarks"]:
            if b.get("aggregate_name") == "median" and not b.get("error_occurred"):
                name = re.sub(r"/iterations:\d+", "", run_name(b))
                lm[name] = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]
        for n in (n7, 536_870_911):
            fill_n, model_n = lm.get(f"model/CreateElements/{n}"), lm.get(f"model/CreateWithModel/{n}")
            if fill_n and model_n:
                t.add(f'list box model made by "kreiraj" at {decade(n)} (the drawn order kept, the list\'s index)',
                      f"`CreateDrawnElements` and `Edit2`'s model {ms(model_n)} ms",
                      f"`CreateElements` alone, {ms(fill_n)} ms", f"{times(model_n / fill_n)} its time",
                      "≤ 1.5× (the model ≤ 0.5× of it)", model_n / fill_n <= 1.5)
            warm, drawn = lm.get(f"model/RandomFill-warm/{n}"), lm.get(f"model/DrawnFill-warm/{n}")
            if warm and drawn:
                t.add("", f"the same fill with its record into storage already mapped, {ms(drawn)} ms",
                      f"`RandomFill` alone into the same storage, {ms(warm)} ms", f"{times(drawn / warm)} its time",
                      "report (what the record adds)", True)
        whole = lm.get(f"read/WholeText/{n7}")
        for n in (n7, 536_870_911):
            r = lm.get(f"read/Read100/{n}")
            if r and whole:
                t.add(f"a read of 100 bytes at a random offset of the list of {decade(n)}, through the box's model",
                      f"{r * 1000:.3g} µs", f"the list of 10^7 made whole, {ms(whole)} ms", f"{times(whole / r)} faster",
                      "no whole text: ≥ 1000× faster", whole / r >= 1000)
        small, large = lm.get("read/Read100/10000"), lm.get("read/Read100/536870911")
        if small and large:
            t.add("the same read at 536 870 911 elements", f"{large * 1000:.3g} µs",
                  f"at 10^4 elements, {small * 1000:.3g} µs", f"{times(large / small)} its time",
                  "independent of the length: ≤ 3×", large / small <= 3)
        k_list, k_empty = lm.get(f"key/IntoList/{n7}"), lm.get("key/IntoEmpty/0")
        if k_list and k_empty:
            t.add("a key typed into the middle of the list of 10^7 (edit and undo step)", f"{k_list * 1000:.3g} µs",
                  f"a key typed into an empty box, {k_empty * 1000:.3g} µs", f"{times(k_list / k_empty)} its time",
                  "≤ 1.5×", k_list / k_empty <= 1.5)
    list_key_path = os.path.join(results, "list-key.json")
    if os.path.exists(list_key_path):
        lk = load(list_key_path)["row"]
        k_list, k_form = lk["key_in_list_ms"], lk["key_in_empty_form_box_ms"]
        k_box, k_input = lk["key_in_empty_list_box_ms"], lk["key_in_empty_input_ms"]
        t.add(f"a key typed at the end of `Edit2`'s list after \"kreiraj\" at {grouped(lk['count'])}, to drawn"
              f"{'' if lk['typed'] else ', NOT TYPED'}",
              f"{k_list * 1000:.3g} µs (drawn: {lk['drawn_bytes']} bytes)",
              f"a key typed into `Edit3` made an empty list box, in the same window, {k_form * 1000:.3g} µs "
              f"(in a window of their own: an empty `Fl_Input` {k_input * 1000:.3g} µs, the list box empty "
              f"{k_box * 1000:.3g} µs)", f"{times(k_list / k_form)} its time", "≤ 1.5×",
              k_list / k_form <= 1.5 and lk["typed"])
    list_peak_path = os.path.join(results, "list-peak.json")
    if os.path.exists(list_peak_path):
        lp_doc = load(list_peak_path)
        lp = lp_doc["row"]
        ok = lp["created"] and lp["sorted"] and lp["lists_right"] and not lp_doc["errors"]
        hwm = lp["hwm_kib"] * 1024
        t.add(f'"kreiraj" at {lp["count"]} with both lists\' models, then all four operations (no window)',
              f"peak resident {hwm / 2**30:.2f} GiB (the views keep {lp['view_bytes'] / 2**20:.1f} MiB)",
              f"the array's {lp['array_bytes'] / 2**30:.2f} GiB",
              f"{times(hwm / lp['array_bytes'])} its bytes{'' if ok else ', LISTS WRONG'}", "≤ 1.1×",
              hwm / lp["array_bytes"] <= 1.1 and ok)

    ping_path = os.path.join(results, "ping.json")
    if os.path.exists(ping_path):
        ping = load(ping_path)["row"]
        side = "×".join(str(v) for v in ping["huge_size"])
        t.add("the window manager's ping after a resize to 40000 × 40000 (X keeps " + side + ")",
              f'answered after the drawing the resize causes {ms(ping["huge_ms"])} ms (the first ping, ahead of the '
              f'drawing, {ms(ping["huge_first_ms"])} ms; the slowest of {ping["reps"]} {ms(ping["huge_max_ms"])} ms)',
              f'the same after a resize to 696 × 480, in turn with it: {ms(ping["normal_ms"])} ms',
              f'{times(ping["ratio"])} its time', "≤ 0.5 s", ping["huge_max_ms"] <= 500)

    peak = peak_doc["row"]
    texts = peak["text_bytes"] + peak.get("sorted_text_bytes", 0)
    survived = peak["created"] and peak.get("sorted", False) and not peak_doc["errors"] and all(peak["results"])
    work = f'"kreiraj" at {peak["count"]}, then all four operations'
    if peak["array_bytes"] and peak["created"]:
        hwm = peak["hwm_kib"] * 1024
        t.add(work, f"peak resident {hwm / 2**30:.2f} GiB (the two lists, `Edit2`'s and `Edit3`'s, "
              f"{texts / 2**30:.2f} GiB of text, shown from views; the boxes hold {grouped(peak['held_bytes'])} bytes)",
              f"the array's {peak['array_bytes'] / 2**30:.2f} GiB",
              f"{times(hwm / peak['array_bytes'])} its bytes, {'survives' if survived else 'DID NOT SURVIVE'}",
              "≤ 1.1×, survives", hwm / peak["array_bytes"] <= 1.1 and survived)
    else:
        t.add(work, "not created", "–", "; ".join(peak_doc["errors"]) or "–", "≤ 1.1×, survives", False)

    # Growth from 10^3 to 10^8.
    counts = sorted(n for n in {r["count"] for r in kreiraj} | {r["count"] for r in radi} if n == 10 ** (len(str(n)) - 1))
    by_count = {r["count"]: r for r in kreiraj}
    radi_by = {r["count"]: r for r in radi}
    growth = [("\"kreiraj\", click to list drawn", [by_count.get(n, {}).get("ours_ms") for n in counts]),
              ("of which the handler", [by_count.get(n, {}).get("handler_ms") for n in counts]),
              ("the first click at that count (storage new to the process)",
               [by_count.get(n, {}).get("first_ours_ms") for n in counts]),
              ("its floor (the bare input drawing the same text)", [by_count.get(n, {}).get("floor_ms") for n in counts]),
              ("the fill of the array alone, in turn with it", [by_count.get(n, {}).get("fill_ms") for n in counts])]
    for item, name in ((0, "\"radi\" 0, the sort"), (1, "\"radi\" 1, sum"), (2, "\"radi\" 2, maximum"), (3, "\"radi\" 3, mean")):
        growth.append((name + ", click to result drawn", [radi_by.get(n, {}).get(f"item{item}_ms") for n in counts]))
    for key, name in (("fill/CreateElements", "`CreateElements` alone"), ("list/ListText", "`ListText` alone"),
                      ("sort/SortDescending", "`SortDescending` alone"),
                      ("op1/SumDivisibleBy3AtEvenIndices", "operation 1 alone"), ("op2/MaxAtEvenIndices", "operation 2 alone"),
                      ("op3/MeanValue", "operation 3 alone")):
        growth.append((name, [num.get(f"{key}/{n}") for n in counts]))
    paths = []
    for path in ("SSE2", "AVX2", "AVX-512"):
        f, l = num.get(f"fill/RandomFill-warm-{path}/{n7}"), num.get(f"list/ListText-{path}/{n7}")
        if f and l:
            paths.append(f"{path}: the fill into warm storage {ms(f)} ms, `ListText` {ms(l)} ms")
    vector_path = load(os.path.join(results, "numbers.json")).get("context", {}).get("vector_path", "?")

    cpu = "?"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            cpu = next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    today = datetime.datetime.now(datetime.timezone.utc).date().isoformat()
    reps = kreiraj[0]["reps"] if kreiraj else 0

    out = [SECTION, "",
           "Run every benchmark and print this section (several minutes, up to ~4.5 GiB of memory; run it",
           "alone; `--readme` also writes it here):", "", "    tools/bench", "",
           f"Latest figures: {today}, {os.cpu_count()} cores ({cpu}), Release build on the {vector_path}",
           "vector path (the widest this processor has), the window in a private Xvfb display. Each",
           f"ratio is against its baseline measured in the same run, the median of {reps} repetitions",
           "(the start: of the starts counted below); absolute times vary between runs on this",
           "machine, the ratios are the targets.", "",
           t.markdown(), ""]
    if t.missed:
        out += ["Missed in this run: " + "; ".join(w for w in t.missed if w) + ".", ""]
    out += ["The floor of \"kreiraj\" is FLTK's input showing the same list: it reads the whole text each",
            "time it is drawn. `Edit2` and `Edit3` are list boxes of the program's own that draw only what",
            "shows, from a view of the values, so that the click costs about the fill of the array. A first",
            "click at a new, larger count takes storage new to the process, which the system clears first;",
            "later clicks reuse the storage of the array they replace.", ""]
    if paths:
        out += ["The generator's fill and the list text at 10^7 on each vector path this processor runs",
                "(the same numbers and the same text on every path): " + "; ".join(paths) + ".", ""]
    out += ["How the cost grows with the count (milliseconds; medians; every step is linear in the count):", "",
            "| count | " + " | ".join(decade(n) for n in counts) + " |",
            "|---|" + "---|" * len(counts)]
    for name, values in growth:
        if any(v is not None for v in values):
            out.append(f"| {name} | " + " | ".join(ms(v) for v in values) + " |")
    text = "\n".join(out) + "\n"
    print(text, end="")

    if readme:
        with open(readme, encoding="utf-8") as f:
            old = f.read()
        at = old.find("\n" + SECTION + "\n")
        if at < 0:
            new = old.rstrip("\n") + "\n\n" + text
        else:
            # Only this section: whatever follows it under a heading of its own stays.
            end = old.find("\n## ", at + 1)
            new = old[: at + 1] + text + (old[end:] if end >= 0 else "")
        with open(readme, "w", encoding="utf-8") as f:
            f.write(new)


if __name__ == "__main__":
    main(sys.argv)
