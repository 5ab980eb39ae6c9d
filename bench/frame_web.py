#!/usr/bin/python3
"""The web edition's main thread a frame beside the native frame, in one run.

Opens each site given (the web build's site folder; a second one, for instance a build
of an older tree, is measured alternately with it) in headless Chromium on the cover at
each screen size, and times every pass of the program's main loop with performance.now()
around the page's animation-frame callbacks: the frame, the present onto the canvas and
the input pump, all that the pass does on the page's thread. Between the rounds the
native frame benchmark (bench/app, the fast path on one thread, as the browser draws)
runs the same sizes with the shipped water pictures. Prints per site and size the median
ms a frame, the 10th to 90th percentile of the frames, the range of the rounds' medians,
the ratio of the median to the native CPU a frame, and the ms the page's thread was busy
a frame by the browser's own count (the passes and the browser's work between them, as
showing the canvas; a present that hands the canvas to a worker leaves that thread).
The program keeps the screen when a frame would repeat the last one (at rest on the cover
at 60 frames a second, three passes in four), so the median pass is one that draws
nothing and the slowest quarter are the drawn ones: set the 90th percentile beside the
native frame, and the mean pass (the program's own work on the page's thread) and the
busy time (that and the browser's), means over all passes, beside the native program's
CPU a presented frame (scripts/bench-idle.sh), which leaves out the X server's work.
Beside them the page's whole process a pass, every thread (the frame's drawing threads,
the present's worker, the browser's own): what the edition costs the machine.
Chromium runs with --disable-gpu unless --chromium gives other switches.

usage: bench/frame_web.py --site build-web/site [--site before=OTHER] --native build/bench/app/app_bench
       [--rounds N] [--seconds S] [--chromium "SWITCHES"]
Chromium and its driver are Debian's, driven by Debian's python3-selenium.
"""
import argparse
import contextlib
import json
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

ROOT = pathlib.Path(__file__).resolve().parents[1]
SERVE = ROOT / "scripts" / "web" / "serve"
SIZES = [(640, 300), (1920, 1080)]
WINDOW = (2000, 1300)  # room for the largest screen at scale 1

# Every animation-frame callback of the page timed, once the program's first frame is on
# the canvas; the times wait in window.benchFrames.
TIMER = """(() => {
  window.benchFrames = [];
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = callback => request(time => {
    const start = performance.now();
    callback(time);
    const end = performance.now();
    if (performance.getEntriesByName('wellnote: first frame').length)
      window.benchFrames.push(end - start);
  });
})();"""


class Server:
    def __init__(self, site):
        self.process = subprocess.Popen([str(SERVE), "--port", "0", str(site)], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        port = re.search(r"(?:127\.0\.0\.1:|port )(\d+)", self.process.stdout.readline())
        if not port:
            self.stop()
            raise RuntimeError(f"the server of {site} did not start")
        self.url = f"http://127.0.0.1:{port.group(1)}/"

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


@contextlib.contextmanager
def cover_browser(url, work, switches):
    """Headless Chromium on `url` with the pass timer and the `switches` beside the fixed
    ones, once the program's first frame is on the canvas and a second has passed to
    settle; yields its driver."""
    profile = tempfile.mkdtemp(prefix="chromium-", dir=work)
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ["--headless", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                     f"--window-size={WINDOW[0]},{WINDOW[1]}", "--force-device-scale-factor=1", *switches]:
        options.add_argument(argument)
    if os.getuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": TIMER})
        driver.get(url)
        deadline = time.monotonic() + 60
        while not driver.execute_script("return performance.getEntriesByName('wellnote: first frame').length"):
            if time.monotonic() > deadline:
                raise RuntimeError(f"no first frame at {url}")
            time.sleep(0.2)
        time.sleep(1)
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def browser_frames(url, seconds, work, switches):
    """Main-loop passes in ms over `seconds` on the cover; the ms the page's thread was
    busy a pass by the browser's own count (Performance.getMetrics TaskDuration): the
    passes and all the browser does on that thread between them, as showing the canvas;
    and the ms of processor time a pass of the page's whole process, every thread of it
    (the drawing threads and the present's worker too), from the system's count."""
    with cover_browser(url, work, switches) as driver:
        driver.execute_cdp_cmd("Performance.enable", {})
        renderers = renderer_pids(driver.service.process.pid)
        driver.execute_script("window.benchFrames = [];")
        before = busy_seconds(driver)
        cpu_before = cpu_seconds(renderers)
        time.sleep(seconds)
        busy = busy_seconds(driver) - before
        cpu = cpu_seconds(renderers) - cpu_before
        passes = driver.execute_script("return window.benchFrames;")
        return passes, 1000 * busy / max(1, len(passes)), 1000 * cpu / max(1, len(passes))


def renderer_pids(root):
    """The processes below `root` that render pages (Chromium's --type=renderer)."""
    children = {}
    for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
        with contextlib.suppress(OSError):
            fields = stat.read_text().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(stat.parent.name))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        todo += children.get(pid, [])
        with contextlib.suppress(OSError):
            if b"--type=renderer" in pathlib.Path(f"/proc/{pid}/cmdline").read_bytes():
                found.append(pid)
    return found


def cpu_seconds(pids):
    """User and system time of the processes, every thread of each."""
    ticks = 0
    for pid in pids:
        fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        ticks += int(fields[11]) + int(fields[12])
    return ticks / os.sysconf("SC_CLK_TCK")


def busy_seconds(driver):
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def native_cpu_ms(bench, repetitions):
    """The native frame benchmark's median CPU ms a frame for each size: the shipped
    pictures, the fast path, one thread."""
    sizes = "|".join(f"{w}x{h}" for w, h in SIZES)
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([str(bench), f"--benchmark_filter=^water/shipped/screen/fast/t1/({sizes})/",
                        f"--benchmark_repetitions={repetitions}", f"--benchmark_out={out.name}",
                        "--benchmark_out_format=json"], check=True, capture_output=True)
        runs = json.load(open(out.name))["benchmarks"]
    result = {}
    for size in SIZES:
        label = f"{size[0]}x{size[1]}"
        times = [r["cpu_time"] / 1e3 for r in runs if r.get("run_type") == "iteration" and f"/{label}/" in r["name"]]
        result[size] = statistics.median(times)
    return result


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", action="append", required=True,
                        help="a site folder, or LABEL=FOLDER; several are measured alternately")
    parser.add_argument("--native", type=pathlib.Path, required=True, help="the app_bench binary")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=4)
    parser.add_argument("--chromium", default="--disable-gpu",
                        help="Chromium's switches beyond the fixed ones, in one argument")
    options = parser.parse_args()
    sites = [tuple(s.split("=", 1)) if "=" in s else ("site", s) for s in options.site]
    work = pathlib.Path(tempfile.mkdtemp(prefix="frame-web-"))
    frames = {(label, size): [] for label, _ in sites for size in SIZES}
    medians = {key: [] for key in frames}
    busy = {key: [] for key in frames}
    process = {key: [] for key in frames}
    native = {size: [] for size in SIZES}
    servers = {label: Server(pathlib.Path(folder)) for label, folder in sites}
    try:
        for round_index in range(options.rounds):
            for size in SIZES:
                for label, _ in sites:
                    url = f"{servers[label].url}?width={size[0]}&height={size[1]}"
                    passes, busy_ms, process_ms = browser_frames(url, options.seconds, work,
                                                                 options.chromium.split())
                    frames[(label, size)] += passes
                    medians[(label, size)].append(statistics.median(passes))
                    busy[(label, size)].append(busy_ms)
                    process[(label, size)].append(process_ms)
            for size, ms in native_cpu_ms(options.native, 3).items():
                native[size].append(ms)
    finally:
        for server in servers.values():
            server.stop()
        shutil.rmtree(work, ignore_errors=True)
    print(f"main thread ms a frame on the cover, {options.rounds} rounds of {options.seconds:.0f} s; native: CPU ms "
          "a frame of the frame benchmark (shipped pictures, fast path, one thread), the median of its rounds")
    print("mean: the mean pass; busy: ms the page's thread was busy a pass, the browser's own work between the "
          "passes included; process: the page's process CPU ms a pass, all its threads (the median and range of the "
          "rounds)")
    print(f"{'site':<10} {'size':<10} {'frames':>6} {'median':>7} {'p10 - p90':>15} {'rounds':>15} {'native':>7}"
          f" {'x native':>8} {'mean':>6} {'busy':>6} {'busy rounds':>15} {'process':>7} {'process rounds':>15}")
    for (label, size), passes in frames.items():
        native_ms = statistics.median(native[size])
        rounds = medians[(label, size)]
        busy_rounds = busy[(label, size)]
        print(f"{label:<10} {size[0]}x{size[1]:<6} {len(passes):>6} {statistics.median(passes):7.2f}"
              f" {percentile(passes, 0.1):6.2f} - {percentile(passes, 0.9):6.2f}"
              f" {min(rounds):6.2f} - {max(rounds):6.2f} {native_ms:7.2f} {statistics.median(passes) / native_ms:8.2f}"
              f" {statistics.fmean(passes):6.2f} {statistics.median(busy_rounds):6.2f} {min(busy_rounds):6.2f} -"
              f" {max(busy_rounds):6.2f} {statistics.median(process[(label, size)]):7.2f}"
              f" {min(process[(label, size)]):6.2f} - {max(process[(label, size)]):6.2f}")


if __name__ == "__main__":
    main()
