#!/usr/bin/python3
"""The web edition's page switch on the main thread, for one site or several alternately.

Opens each site (the web build's site folder; another, for instance a build of an older
tree, is measured alternately with it) in headless Chromium at one screen size, and once
the cover is drawn switches from the cover to each page of text.json and back, again and
again, through the program's web_open export: the call decodes the page's pictures and
presents the loading screen, all on the page's thread. Each switch is timed with
performance.now() around the call, and the program's main-loop passes (bench/frame_web.py's
timer) are collected for the 0.4 s after it. Prints per site and page the median ms of the
call and its lowest and highest, the median of the longest pass after each switch, and the
median pass on the cover beside them.

usage: bench/switch_web.py --site build-web/site [--site before=OTHER] [--rounds N] [--switches N]
Chromium and its driver are Debian's, driven by Debian's python3-selenium.
"""
import argparse
import pathlib
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from frame_web import Server, cover_browser  # noqa: E402

SETTLE_S = 0.4  # after a switch: the passes collected, and the time the page stays

# The pages in text.json's order (the cover first), as [number, name].
PAGES = """return JSON.parse(new TextDecoder().decode(Module.FS.readFile('/data/text.json')))
  .pages.map(page => [page.page, page.name]);"""
# One switch: the call's ms; the passes are collected from here on.
SWITCH = """const start = performance.now();
Module._web_open(arguments[0], 0);
const took = performance.now() - start;
window.benchFrames = [];
return took;"""


def browser_switches(url, switches, work):
    """{page name: [(call ms, longest pass after it)]} and the passes on the cover."""
    with cover_browser(url, work) as driver:
        pages = driver.execute_script(PAGES)
        cover, others = pages[0], pages[1:]
        results = {name: [] for _, name in others}
        cover_passes = []
        for index in range(switches):
            number, name = others[index % len(others)]
            took = driver.execute_script(SWITCH, number)
            time.sleep(SETTLE_S)
            passes = driver.execute_script("return window.benchFrames;")
            results[name].append((took, max(passes, default=0)))
            driver.execute_script(SWITCH, cover[0])
            time.sleep(SETTLE_S)
            cover_passes += driver.execute_script("return window.benchFrames;")[1:]
        return results, cover_passes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", action="append", required=True,
                        help="a site folder, or LABEL=FOLDER; several are measured alternately")
    parser.add_argument("--width", type=int, default=1920)
    parser.add_argument("--height", type=int, default=1080)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--switches", type=int, default=20, help="switches a round, spread over the pages")
    options = parser.parse_args()
    sites = [tuple(s.split("=", 1)) if "=" in s else ("site", s) for s in options.site]
    work = pathlib.Path(tempfile.mkdtemp(prefix="switch-web-"))
    calls = {label: {} for label, _ in sites}
    longest = {label: {} for label, _ in sites}
    cover = {label: [] for label, _ in sites}
    servers = {label: Server(pathlib.Path(folder)) for label, folder in sites}
    try:
        for _ in range(options.rounds):
            for label, _ in sites:
                url = f"{servers[label].url}?width={options.width}&height={options.height}"
                results, passes = browser_switches(url, options.switches, work)
                cover[label] += passes
                for name, switches in results.items():
                    calls[label].setdefault(name, []).extend(took for took, _ in switches)
                    longest[label].setdefault(name, []).extend(pass_ms for _, pass_ms in switches)
    finally:
        for server in servers.values():
            server.stop()
        shutil.rmtree(work, ignore_errors=True)
    print(f"page switches at {options.width}x{options.height}, {options.rounds} rounds of {options.switches}: ms of the "
          f"web_open call (decode and loading screen), the longest main-loop pass in the {SETTLE_S} s after it")
    print(f"{'site':<10} {'page':<10} {'switches':>8} {'call':>7} {'lowest - highest':>18} {'longest pass':>12} {'cover pass':>10}")
    for label, _ in sites:
        cover_ms = statistics.median(cover[label]) if cover[label] else 0
        for name, times in calls[label].items():
            print(f"{label:<10} {name:<10} {len(times):>8} {statistics.median(times):7.2f} {min(times):8.2f} - {max(times):7.2f}"
                  f" {statistics.median(longest[label][name]):12.2f} {cover_ms:10.2f}")


if __name__ == "__main__":
    main()
