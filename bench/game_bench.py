#!/usr/bin/env python3
"""The real game, windowed under Xvfb on software GL, pinned to two cores.

Cases: the main menu sitting idle, the pause panel of level 0 sitting idle, and each level driven by its autopilot, once with the
rasterizer's default threads and once with one (LP_NUM_THREADS=1). Each case reports the CPU
the game takes (in cores, over the settled part of the run), the frames it shows per second
(median and 5th percentile, from --frame-log), the longest frame after the settling time (the
loading and the countdown), the render scale drawn at the end (from the game's log) and its
peak RSS.

With --vs BASELINE the two binaries run in turn, case by case (A B A B ...), so a drift in the
shared machine's speed moves both; every figure is the median over --runs runs.

  bench/game_bench.py                       # build/release/stuntcar
  bench/game_bench.py --vs /tmp/old/stuntcar --runs 5

Needs Xvfb, taskset and a build. Reports only; never fails on a figure.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TICKS = os.sysconf("SC_CLK_TCK")


def start_xvfb(size):
    for n in range(91, 140):
        if os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", f"{size}x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return proc, f":{n}"
            if proc.poll() is not None:
                break
            time.sleep(0.1)
        proc.kill()
        proc.wait()
    sys.exit("game_bench: Xvfb did not start")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p / 100))]


def run_case(binary, case, args, display, cache):
    """One run; returns (cores, fps median, fps p5, peak MB, longest frame ms, final render scale)."""
    with tempfile.TemporaryDirectory(prefix="game_bench.") as tmp:
        log = os.path.join(tmp, "frames.txt")
        # A returning player: the consent form was answered on an earlier start.
        os.makedirs(os.path.join(tmp, "data"))
        with open(os.path.join(tmp, "data", "ad_consent.json"), "w") as f:
            f.write('{"accepted": true}\n')
        cmd = ["taskset", "-c", args.cpus, binary, "--data-dir", os.path.join(tmp, "data"), "--log-level", "info",
               "--seconds", str(case["seconds"]), "--frame-log", log] + case["args"]
        env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", SDL_VIDEODRIVER="x11",
                   XDG_CACHE_HOME=cache, **case["env"])
        proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # CPU over the settled part: from `settle` seconds in to one second before the end.
        time.sleep(args.settle)
        t0, c0 = time.monotonic(), cpu_seconds(proc.pid)
        time.sleep(max(case["seconds"] - args.settle - 1.0, 1.0))
        t1, c1 = time.monotonic(), cpu_seconds(proc.pid)
        _, status, usage = os.wait4(proc.pid, 0)
        if status != 0 and not case.get("cut"):
            print(f"game_bench: {' '.join(cmd)} exited with status {status}", file=sys.stderr)
        fps = []
        longest = 0.0
        shown = 0.0
        with open(log) as f:
            for line in f:
                ms = float(line)
                shown += ms / 1000.0
                if shown >= args.settle and ms > 0:
                    fps.append(1000.0 / ms)
                    longest = max(longest, ms)
        if not fps:
            fps = [0.0]
        scale = 0.0
        with open(os.path.join(tmp, "data", "stuntcar.log"), errors="replace") as f:
            for line in f:
                if "] render scale " in line:
                    scale = float(line.split("] render scale ")[1].split()[0].rstrip(":,"))
        return ((c1 - c0) / (t1 - t0), statistics.median(fps), percentile(fps, 5), usage.ru_maxrss / 1024.0, longest,
                scale)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=os.path.join(TOP, "build/release/stuntcar"))
    ap.add_argument("--vs", help="a second binary, run in turn with the first")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--cpus", default="0,1", help="the cores to pin to (taskset -c)")
    ap.add_argument("--size", default="1280x720", help="the X screen's size")
    ap.add_argument("--menu-seconds", type=float, default=16)
    ap.add_argument("--mission-seconds", type=float, default=22)
    ap.add_argument("--settle", type=float, default=7, help="seconds left out at the start of each run")
    ap.add_argument("--levels", type=int, help="how many levels (default: every file in content/levels)")
    ap.add_argument("--only", help="run only the cases whose name contains this")
    args = ap.parse_args()

    levels = args.levels
    if levels is None:
        levels = len([f for f in os.listdir(os.path.join(TOP, "content/levels")) if f.endswith(".json")])
    # The scripts outlast the run, which --seconds cuts short (exit status 1). A bare X server has
    # no window manager to give the window the focus, and a mission away from it starts paused.
    scripts = tempfile.mkdtemp(prefix="game_bench.scripts.")
    pause_script = os.path.join(scripts, "pause.txt")
    with open(pause_script, "w") as f:
        f.write("window focus-gained\nwait-until visible PauseButton timeout 60\ntap PauseButton\nwait-real 600\n")
    focus_script = os.path.join(scripts, "focus.txt")
    with open(focus_script, "w") as f:
        f.write("window focus-gained\nwait-real 600\n")
    cases = [{"name": "menu idle", "seconds": args.menu_seconds, "args": [], "env": {}},
             {"name": "pause idle", "seconds": args.menu_seconds, "args": ["--mission", "0", "--script", pause_script],
              "env": {}, "cut": True}]
    for n in range(levels):
        mission = ["--mission", str(n), "--autopilot", "--script", focus_script]
        cases.append({"name": f"level {n}", "seconds": args.mission_seconds, "args": mission, "env": {}, "cut": True})
        cases.append({"name": f"level {n}, 1 thread", "seconds": args.mission_seconds, "args": mission,
                      "env": {"LP_NUM_THREADS": "1"}, "cut": True})
    if args.only:
        cases = [c for c in cases if args.only in c["name"]]

    binaries = [("A", args.binary)] + ([("B", args.vs)] if args.vs else [])
    xvfb, display = start_xvfb(args.size)
    caches = {}
    try:
        warm = argparse.Namespace(**{**vars(args), "settle": 2})
        for label, binary in binaries:
            # A warm cache folder of its own per binary, filled by one short unmeasured start of each
            # scene, so every measured run is a second start (as a player's would be): the sounds are
            # made and the driver's compiled shaders are on disk. A cold shader cache costs a first
            # run several MB of peak RSS while the shader compiler works.
            caches[label] = tempfile.mkdtemp(prefix=f"game_bench.cache{label}.")
            warmed = set()
            for c in [{"args": []}] + cases:
                if tuple(c["args"]) not in warmed:
                    warmed.add(tuple(c["args"]))
                    run_case(binary, {**c, "seconds": 6, "env": {}}, warm, display, caches[label])
        results = {(c["name"], label): [] for c in cases for label, _ in binaries}
        for r in range(args.runs):
            for c in cases:
                for label, binary in binaries:
                    results[(c["name"], label)].append(run_case(binary, c, args, display, caches[label]))
                    print(f"run {r + 1}/{args.runs} {c['name']} {label}: "
                          "{:.2f} cores, {:.1f} fps, p5 {:.1f}, {:.0f} MB, longest {:.0f} ms, scale {:.2f}".format(
                              *results[(c['name'], label)][-1]),
                          file=sys.stderr, flush=True)
    finally:
        xvfb.kill()
        xvfb.wait()
        for path in list(caches.values()) + [scripts]:
            subprocess.run(["rm", "-rf", path])

    print("| case | binary | CPU (cores) | fps median | fps p5 | peak RSS (MB) | longest frame (ms) | scale |")
    print("|---|---|---|---|---|---|---|---|")
    for c in cases:
        for label, _ in binaries:
            rows = results[(c["name"], label)]
            med = [statistics.median(col) for col in zip(*rows)]
            print(f"| {c['name']} | {label} | {med[0]:.2f} | {med[1]:.1f} | {med[2]:.1f} | {med[3]:.0f} | {med[4]:.0f} |"
                  f" {med[5]:.2f} |")


if __name__ == "__main__":
    main()
