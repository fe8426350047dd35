#!/usr/bin/env python3
"""Runs the Quenth benchmarks and prints one table.

Each benchmark is a program timed as a whole process: after a warm-up round,
several rounds of the program that does the work and of the program that only
builds its operands; the difference of their least times divided by the
number of operations is the time per operation. The same work is timed in
the reference loop (reference.cpp, the limit of the 40-byte cell layout) and
in the A+ interpreter, in the same rounds, so that a busy machine slows all
of them alike, and each run starts with the storage it needs just freed.
The first run of the work gets its result block fresh from the system and
pays its first touch; it is held to the reference loop's own first run,
which does the same (`reference NAME first`: the first operation writes into
a fresh block). The steady state, the time of two more runs of the work,
reuses the blocks of the first, and is held to the reference loop on a block
already touched.
"""
import os
import subprocess
import sys
import time

RUNS = 21

# A+ runs each operation this many times as often as Quenth: its sums take
# well under a millisecond, and ten of them drown in the noise of starting a
# process (the difference of the medians came out 0).
APLUS_FACTOR = 10


def checked(command, text, interpreter):
    """Runs a program once and stops the harness if it reports an error: a
    program that fails early would time as fast. Returns its peak resident
    kilobytes, or None. They are taken through GNU time when it is there: the
    rusage of a child of this process also counts the pages the forked copy of
    the harness had before it became the interpreter (some 14 MB)."""
    gnutime = "/usr/bin/time"
    measured = os.access(gnutime, os.X_OK)
    if measured:
        command = [gnutime, "-f", "peak %M", "-o", "/dev/stdout"] + command
    process = subprocess.run(command, input=text.encode(), capture_output=True)
    peak = None
    if measured:
        marker = process.stdout.rfind(b"peak ")
        peak = int(process.stdout[marker + 5:].split()[0])
        process.stdout = process.stdout[:marker]
    # Quenth reports errors on stderr; A+ writes them on stdout, marked
    # [error] (its stderr carries its banner).
    report = process.stderr if interpreter == "quenth" else process.stdout
    if process.returncode != 0 or (interpreter == "quenth" and report.strip()) or b"[error]" in report:
        sys.exit("benchmark program failed: %s\n%s\n%s" % (" ".join(command), text[:200],
                                                           report.decode(errors="replace")[:400]))
    return peak


def timed(command, text):
    """Wall seconds and peak resident kilobytes of one process run."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    process.stdin.write(text.encode())
    process.stdin.close()
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit("benchmark process failed: %s" % " ".join(command))
    return elapsed, usage.ru_maxrss


def interleaved(measures, runs=RUNS):
    """The least of several measurements taken in turn, one of each per round
    after a warm-up round: a neighbour that loads the machine for a while
    then slows them all alike, and the ratios between them hold. What
    disturbs a run here only ever adds to its time (a slower processor of the
    virtual machine, pages the host must map anew, which take up to 25 times
    as long as pages it still maps), and it comes in two modes, so that a
    median lands on either side from one run of the harness to the next; the
    least disturbed run of each program is its own cost. Each measure
    returns seconds, or seconds and peak resident kilobytes."""
    for measure in measures:
        measure()
    rounds = [[measure() for measure in measures] for _ in range(runs)]
    results = []
    for column in zip(*rounds):
        if isinstance(column[0], tuple):
            results.append((min(r[0] for r in column), max(r[1] for r in column)))
        else:
            results.append(min(column))
    return results


def warmed(reference, kilobytes, measure):
    """The measure, after the storage of kilobytes was taken and given back."""
    def run():
        subprocess.check_call([reference, "warm", kilobytes])
        return measure()
    return run


def repeat(text, count):
    return (text + "\n") * count


def quenth_programs():
    million = "1000000 INTERVAL"
    ints = f"{million} @a SET {million} @b SET\n"
    real = f"{million} 0.5 + @r SET\n"
    small = "10000 INTERVAL @c SET 10000 INTERVAL @d SET\n"
    ints7 = "10000000 INTERVAL @a SET 10000000 INTERVAL @b SET\n"
    pairs = "100000 INTERVAL MONADIC DUP CATENATE ; EACH @p SET\n"
    return {
        "B1": (ints, repeat("a b + DISCARD", 10), 10, 1000000),
        "B2": (real, repeat("r 1.5 * DISCARD", 10), 10, 1000000),
        "B3i": (ints, repeat("a SUM DISCARD", 10), 10, 1000000),
        "B3r": (real, repeat("r SUM DISCARD", 10), 10, 1000000),
        "B4": ("", repeat(f"{million} DISCARD", 10), 10, 1000000),
        "B5": (small, repeat("c d + DISCARD", 200), 200, 10000),
        "B7": (ints, repeat("a LARGEST DISCARD", 10), 10, 1000000),
        "CAT": (ints, repeat("a b , DISCARD", 10), 10, 2000000),
        # The same on vectors made by RESHAPE.
        "CATRESHAPE": ("(1 2 3) 1000000 RESHAPE @a SET (4 5) 1000000 RESHAPE @b SET\n", repeat("a b , DISCARD", 10),
                       10, 2000000),
        "COMPRESS": (ints + "a 2 RESIDUE @s SET\n", repeat("a s COMPRESS DISCARD", 10), 10, 1000000),
        # The same at 10^7: results of 400 and 800 MB, past the recycled blocks' bound.
        "CAT7": (ints7, repeat("a b , DISCARD", 10), 10, 20000000),
        "COMPRESS7": (ints7 + "a 2 RESIDUE @s SET\n", repeat("a s COMPRESS DISCARD", 10), 10, 10000000),
        "SIN": (real, repeat("r SIN DISCARD", 10), 10, 1000000),
        # B9: 10^5 passes of a small function; the time is per pass.
        "B9": ("", "0 100000 DYADIC ADD ; LOOP DISCARD\n", 100000, 1),
        # EACH: a small function run on each of 10^5 elements.
        "EACH": ("100000 INTERVAL @e SET\n", repeat("e MONADIC 1 ADD ; EACH DISCARD", 10), 10, 100000),
        # The same on each of 10^5 pairs, and the making of those pairs.
        "EACHPAIRS": (pairs, repeat("p MONADIC 1 ADD ; EACH DISCARD", 10), 10, 100000),
        "PAIRS": ("100000 INTERVAL @e SET\n", repeat("e MONADIC DUP CATENATE ; EACH DISCARD", 10), 10, 100000),
        # ADD of a number and 10^5 pairs a name holds, per number.
        "NAMEDPAIRS": (pairs, repeat("p 1 ADD DISCARD", 10), 10, 200000),
        # LARGEST of 10^6 complex numbers, ordered by their signed magnitudes,
        # and of 10^6 integers and reals in turn.
        "LARGESTC": (f"{million} 0i1 MULTIPLY 1 ADD @z SET\n", repeat("z LARGEST DISCARD", 10), 10, 1000000),
        "MIXED": (f"{million} (1 1.5) 1000000 RESHAPE MULTIPLY @m SET\n", repeat("m LARGEST DISCARD", 10), 10,
                  1000000),
    }


# The rows that the reference loop has no counterpart for.
UNREFERENCED = {"B9", "EACH", "EACHPAIRS", "PAIRS", "NAMEDPAIRS", "LARGESTC", "MIXED"}

# The rows whose A+ work takes long enough to be timed at Quenth's count:
# an each of 10^5 elements runs A+'s interpreter once per element, and its
# operations at 10^7 take a good part of a second each.
APLUS_FACTORS = {"EACH": 1, "EACHPAIRS": 1, "PAIRS": 1, "CAT7": 1, "COMPRESS7": 1}

# The rows at 10^7 take seconds a round: fewer rounds.
ROUNDS = {"CAT7": 9, "COMPRESS7": 9}


def progress(text):
    """A line on the harness's progress: the whole table takes minutes."""
    print(text, file=sys.stderr, flush=True)


def aplus_programs():
    ints = "a := iota 1000000\nb := iota 1000000\n"
    real = "r := 0.5 + iota 1000000\n"
    small = "c := iota 10000\nd := iota 10000\n"
    ints7 = "a := iota 10000000\nb := iota 10000000\n"
    return {
        "B1": (ints, repeat("e := a + b", 10)),
        "B2": (real, repeat("e := r * 1.5", 10)),
        "B3i": (ints, repeat("e := +/ a", 10)),
        "B3r": (real, repeat("e := +/ r", 10)),
        "B4": ("", repeat("e := iota 1000000", 10)),
        "B5": (small, repeat("e := c + d", 200)),
        "B7": (ints, repeat("e := max/ a", 10)),
        "CAT": (ints, repeat("e := a, b", 10)),
        "CATRESHAPE": ("a := 1000000 rho 1 2 3\nb := 1000000 rho 4 5\n", repeat("e := a, b", 10)),
        "COMPRESS": (ints + "s := 2 | iota 1000000\n", repeat("e := s / a", 10)),
        "CAT7": (ints7, repeat("e := a, b", 10)),
        "COMPRESS7": (ints7 + "s := 2 | iota 10000000\n", repeat("e := s / a", 10)),
        "SIN": (real, repeat("e := 1 pi r", 10)),
        "B9": ("s := 0\n", "i := 0\nwhile (i < 100000) { s := s + i; i := i + 1 }\n"),
        "EACH": ("e := iota 100000\nf{x}: x + 1\n", repeat("r := f each e", 10)),
        "EACHPAIRS": ("g{x}: x, x\nf{x}: x + 1\np := g each iota 100000\n", repeat("r := f each p", 10)),
        "PAIRS": ("e := iota 100000\ng{x}: x, x\n", repeat("r := g each e", 10)),
        # A+ has no complex numbers (no LARGESTC row), and holds integers
        # and reals together as reals: the same numbers, the same answer.
        "MIXED": ("m := (iota 1000000) * 1000000 rho 1 1.5\n", repeat("e := max/ m", 10)),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    quenth = sys.argv[1]
    reference = os.path.join(here, "build", "reference")
    aplus = "a+"
    have_aplus = subprocess.call(["sh", "-c", "command -v a+ >/dev/null"]) == 0

    rows = []
    programs = quenth_programs()
    peers = aplus_programs()
    for number, (name, (build, work, operations, elements)) in enumerate(programs.items(), 1):
        progress("benchmark %d of %d: %s" % (number, len(programs) + 2, name))
        measured = checked([quenth, "-q"], build + work + ".\n", "quenth")
        # The steady state: two more runs of the work, each its own program
        # (a program holds 1,024 cells), reuse the blocks of the first.
        thrice = build + (work + ".\n") * 3
        peaks = [measured, checked([quenth, "-q"], thrice, "quenth")]
        def referenced(*mode):
            return 0.0 if name in UNREFERENCED else float(subprocess.check_output([reference, name, *mode]).decode())
        measures = [lambda: timed([quenth, "-q"], build + ".\n")[0],
                    lambda: timed([quenth, "-q"], build + work + ".\n"),
                    lambda: referenced(),
                    lambda: timed([quenth, "-q"], thrice)[0],
                    lambda: referenced("first")]
        factor = APLUS_FACTORS.get(name, APLUS_FACTOR)
        paired = have_aplus and name in peers
        if paired:
            a_build, a_work = peers[name]
            head = "$mode ascii\n"
            a_program = head + a_build + a_work * factor + "$off\n"
            peaks.append(checked([aplus], a_program, "aplus"))
            measures += [lambda: timed([aplus], head + a_build + "$off\n")[0],
                         lambda: timed([aplus], a_program)[0]]
        # Before each run, the storage the largest of these programs needs is
        # taken and given back: on a virtual machine a page the last process
        # gave back is far cheaper to take again than one the host must map
        # anew (from 2 to 65 ms for 40 MB here), and which of the two a run
        # gets would otherwise depend on what ran before it. So every run,
        # the interpreter's, the reference loop's and A+'s, starts alike.
        warmth = str(int(max(p or 0 for p in peaks) * 1.25))
        measures = [warmed(reference, warmth, measure) for measure in measures]
        results = interleaved(measures, ROUNDS.get(name, RUNS))
        base, (full, peak), limit, steady, firstlimit = results[:5]
        peak = measured or peak
        per_op = max(full - base, 0.0) / operations
        steady_per_op = max(steady - full, 0.0) / (2 * operations)
        aplus_per_op = None
        if paired:
            a_base, a_full = results[5:]
            aplus_per_op = max(a_full - a_base, 0.0) / (operations * factor)
        # A row without a reference loop (or with none measured) has no ratio to it.
        rows.append((name, per_op, per_op / elements * 1e9, per_op / firstlimit if firstlimit else None,
                     per_op / aplus_per_op if aplus_per_op else None, peak,
                     steady_per_op / limit if limit else None, per_op / limit if limit else None))

    progress("benchmark %d of %d: B6 start-up" % (len(programs) + 1, len(programs) + 2))
    measured = checked([quenth, "-q"], "", "quenth")
    starts = [lambda: timed([quenth, "-q"], "")]
    if have_aplus:
        starts.append(lambda: timed([aplus], "$off\n")[0])
    results = interleaved(starts)
    startup, peak = results[0]
    peak = measured or peak
    aplus_startup = results[1] if have_aplus else None

    print("| benchmark | time per operation | ns per element | vs reference loop's first run | vs A+ | peak RSS "
          "| steady state vs reference loop | first run vs reference loop on a touched block |")
    print("|---|---|---|---|---|---|---|---|")
    def ratio(value):
        return "-" if value is None else "%.2fx" % value
    for name, per_op, ns, vs_ref, vs_aplus, peak_kb, steady_ref, touched_ref in rows:
        print("| %s | %.3f ms | %.2f | %s | %s | %d MB | %s | %s |"
              % (name, per_op * 1e3, ns, ratio(vs_ref), ratio(vs_aplus), peak_kb // 1024, ratio(steady_ref),
                 ratio(touched_ref)))
    aplus_text = "%.2fx" % (startup / aplus_startup) if aplus_startup else "-"
    print("| B6 start-up | %.2f ms | - | - | %s | %d MB | - | - |" % (startup * 1e3, aplus_text, peak // 1024))
    progress("benchmark %d of %d: B8" % (len(programs) + 2, len(programs) + 2))
    front_end_rows(quenth, have_aplus)
    octonion_memory_row(quenth)


def front_end_rows(quenth, have_aplus):
    """Rows timed as whole processes: the work is the interpreter's own loop
    over many short programs, so nothing is subtracted. B8 is 2*10^6 scalar
    additions written as 5,000 programs of 400 words each; A+ runs the same
    additions as one interpreted loop."""
    programs = ("1" + " 1 +" * 400 + " DISCARD .\n") * 5000
    checked([quenth, "-q"], programs, "quenth")
    measures = [lambda: timed([quenth, "-q"], programs)[0]]
    if have_aplus:
        a_program = "$mode ascii\ns := 0\n(2000000) do s := s + 1\n$off\n"
        checked(["a+"], a_program, "aplus")
        measures.append(lambda: timed(["a+"], a_program)[0])
    results = interleaved(measures)
    aplus_text = "%.2fx" % (results[0] / results[1]) if have_aplus else "-"
    print("| B8: 2*10^6 scalar additions in 5,000 programs, whole process | %.3f s | - | - | %s | - | - | - |"
          % (results[0], aplus_text))


def octonion_memory_row(quenth):
    """OCTMEM: the bytes each element of a vector of 10^6 octonions holds,
    the peak resident size of the program that makes it less that of the
    program that makes only its INTERVAL (A+ has no octonions)."""
    made = "1000000 INTERVAL 1l1 ADD @o SET\n.\n"
    alone = "1000000 INTERVAL @o SET\n.\n"
    runs = [[checked([quenth, "-q"], text, "quenth") for _ in range(3)] for text in (made, alone)]
    peaks = [None if None in each else min(each) for each in runs]
    if None in peaks:
        print("| OCTMEM: bytes per element of 10^6 OCTONIONs | - | - | - | - | - | - | - |")
        return
    print("| OCTMEM: bytes per element of 10^6 OCTONIONs | - | %.1f bytes | - | - | %d MB | - | - |"
          % ((peaks[0] - peaks[1]) * 1024 / 1e6, peaks[0] // 1024))


if __name__ == "__main__":
    main()
