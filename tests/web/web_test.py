#!/usr/bin/python3
"""The web edition in headless Chromium against a local server, driven as a hand would
(each press held for a moment). One case a run:
  page       the page loads and the cover appears; a click on a menu row opens the page,
             whose canvas equals `ombrel shot` of it; one wheel notch equals the -32 shot,
             a 60-pixel drag the -92 one; Page Down held scrolls and the page comes to
             rest; Escape and the right button lead back to the cover; Escape there keeps
             the run (no closing screen, no "BYE !"); the page's figures (load to
             cover, frame time, main-thread idle share)
  sound      the samples handed to Web Audio equal Tremor's own decode of the first
             track from its start, then of the second after "eof" (a data package with
             two short tracks, ?buffer= from the address)
  scale      a tab with room for it shows the screen at scale 2 by pixel repetition, and a
             click on the enlarged menu opens the page; ?width=800&height=600 in the
             address gives an 800 x 600 screen, and ?motion=0 a still cover
  present    the still cover through each present at scale 2 (the 2D context on the
             page's thread and in its worker, WebGL with a GL in software taken as well):
             each canvas equals `ombrel shot`, the tab shows it enlarged by pixel
             repetition; Alt+F4 ends the run and the closing screen is drawn on each; as
             it comes, WebGL on a graphics processor, else the worker
  isolation  served without the isolation headers, the page says so and runs nothing
  missing    a data package without page 2's picture and without the pages' text (as a
             data folder made before the text was): that layer is left out, as on the
             desktop, and the run goes on; there is no text layer and the address stays
             as it was; a site without one of its files says which
  frame      the frame paths' unit tests compiled for the browser pass there
  gamepad    a scripted gamepad in the standard layout (navigator.getGamepads replaced
             before the load), each button held as a hand holds it: the right shoulder
             opens the first row's page, equal to `ombrel shot` of it, the left shoulder
             steps back to it from the next; B goes back to the cover, the left shoulder
             there opens the last row's page, A the first row's from the cover; the stick
             held down scrolls and the page comes to rest; Start leads back, and there
             the run goes on
  reader     with the pages' text (data/text.json): the accessibility tree has the
             canvas as a labelled picture, the page's headings and text and the menu's
             buttons; Tab to a button and Enter (or Space) opens its page, announces it
             and moves the text layer there; Escape on the cover keeps the run; axe-core
             finds nothing of moderate impact or above on the cover and on a page
  links      #intro opens the introduction; the address follows the reader at rest
             (#intro:-32 after a wheel notch); #sound:-96 opens the sound page there and
             a reload comes back to it; a new address in the tab opens its page
  offline    once the service worker has the site, a reload with the network off (and
             the server gone) shows the cover, cross-origin isolated
  touch      a phone (390 x 844, 3 device pixels a CSS pixel, touch): the page's text at
             14 CSS px or more across the screen below a strip of the canvas; a tap on a
             menu row opens its page and starts the music; a finger's drag moves the page
             as the mouse's does; turned sideways, the canvas at scale 3 without the text
Chromium and its driver are Debian's, driven by Debian's python3-selenium.
"""
import argparse
import base64
import io
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.mouse_button import MouseButton
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.keys import Keys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SERVE = ROOT / "scripts" / "web" / "serve"
# axe-core, installed by scripts/web/deps.sh (npm ci in tests/web)
AXE = ROOT / "tests" / "web" / "node_modules" / "axe-core" / "axe.min.js"
# written by scripts/web/deps.sh where the npm registry cannot be reached, with npm's reason
UNREACHABLE = ROOT / "tests" / "web" / "node_modules" / ".registry-unreachable"
HOLD = 0.15  # seconds a button or key is held, as by a hand
COVER_PAGE = 5
WRAP_PAGE = 2  # the first page over the wrapping background, which stands still
INTRO_PAGE = 3  # the introduction, the menu's first row
WINDOW = (1000, 700)  # the browser window: the 640 x 300 screen shows at scale 1
LARGE_WINDOW = (1400, 900)  # room for the screen at scale 2, not 3

# The standard layout's indices (the Gamepad API's "Standard Gamepad").
PAD_A, PAD_B, PAD_LEFT_SHOULDER, PAD_RIGHT_SHOULDER, PAD_START = 0, 1, 4, 5, 9
PAD_STICK_Y = 1
# A gamepad the test holds: the page's navigator.getGamepads answers it alone.
SCRIPTED_PAD = """(() => {
  const pad = {id: 'scripted pad', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
               buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
  globalThis.testPad = pad;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {value: () => [pad], configurable: true});
})();"""
# The scripted gamepad shown to the page, as the browser shows a real one once it is used.
CONNECT_PAD = """const event = new Event('gamepadconnected');
Object.defineProperty(event, 'gamepad', {value: testPad});
dispatchEvent(event);"""

# The page's WebGL as a browser without it (getContext gives no WebGL context), or as a
# browser with WebGL on a graphics processor (a GL in software taken as well, and its
# renderer not named).
NO_WEBGL = """(() => {
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, options) {
    return kind === 'webgl2' ? null : get.call(this, kind, options);
  };
})();"""
ANY_WEBGL = """(() => {
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, options) {
    return get.call(this, kind, kind === 'webgl2' ? {...options, failIfMajorPerformanceCaveat: false} : options);
  };
  const extension = WebGL2RenderingContext.prototype.getExtension;
  WebGL2RenderingContext.prototype.getExtension = function (name) {
    return name === 'WEBGL_debug_renderer_info' ? null : extension.call(this, name);
  };
})();"""

# A browser whose canvas cannot be handed to a worker.
NO_OFFSCREEN = "delete HTMLCanvasElement.prototype.transferControlToOffscreen;"
# The present the program took: "webgl", "worker" (the 2D context in the page's worker) or
# "page" (the 2D context on the page's thread).
PRESENT = ("return Module.ombrelGl ? 'webgl' : Module.ombrelWorker && Module.ombrelWorker.given ? 'worker'"
           " : 'page';")

failures = 0


def check(ok, text):
    global failures
    print(("ok   " if ok else "FAIL ") + text, flush=True)
    if not ok:
        failures += 1
    return ok


def wait_for(seconds, probe, pause=0.1):
    """The first true value of probe() within the time, else None."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value or time.monotonic() > deadline:
            return value or None
        time.sleep(pause)


class Server:
    """A server of `site` on 127.0.0.1: scripts/web/serve with the isolation headers, or
    Python's plain one without them."""

    def __init__(self, site, isolated=True):
        if isolated:
            command = [str(SERVE), "--port", "0", str(site)]
        else:
            command = ["/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                       str(site)]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        port = re.search(r"(?:127\.0\.0\.1:|port )(\d+)", line)
        if not port:
            self.stop()
            raise RuntimeError(f"the server said {line!r}")
        self.url = f"http://127.0.0.1:{port.group(1)}/"

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class Browser:
    """Headless Chromium with a fresh profile; the console is kept line by line."""

    def __init__(self, work, window):
        self.profile = tempfile.mkdtemp(prefix="chromium-", dir=work)
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update", "--disable-sync",
                         f"--user-data-dir={self.profile}", f"--window-size={window[0]},{window[1]}",
                         "--force-device-scale-factor=1"]:
            options.add_argument(argument)
        if os.getuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.console = []

    def quit(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def before_load(self, script):
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})

    def read_console(self):
        """The console's messages so far, as texts."""
        for entry in self.driver.get_log("browser"):
            message = entry["message"]
            quoted = re.match(r"\S+ \d+:\d+ (\".*\")$", message, re.S)
            self.console.append(json.loads(quoted.group(1)) if quoted else message)
        return self.console

    def log_lines(self):
        """The program's log as the console shows it: (number, text) for each line."""
        lines = []
        for text in self.read_console():
            numbered = re.fullmatch(r"(\d+): (.*)", text, re.S) or re.fullmatch(r"(\d+):()", text)
            if numbered:
                lines.append((int(numbered.group(1)), numbered.group(2)))
        return lines

    def run(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def canvas_box(self):
        box = self.run("const r = document.getElementById('canvas').getBoundingClientRect();"
                       "return [r.left, r.top, r.width, r.height];")
        return [round(value) for value in box]

    def cdp(self, command, **parameters):
        return self.driver.execute_cdp_cmd(command, parameters)

    def canvas_pixels(self):
        """The canvas's own pixels (whatever its scale on the tab), as an RGB picture: read
        in an animation frame after the program's, where a WebGL canvas still holds the
        frame it drew (its drawing buffer is not kept once shown), as a 2D one does."""
        url = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "requestAnimationFrame(() => done(document.getElementById('canvas').toDataURL('image/png')));")
        return Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("RGB")

    def touch(self, points, hold=HOLD):
        """A finger down at the first CSS position, moved through the others, held a
        moment at each end, and lifted."""
        x, y = points[0]
        self.cdp("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        time.sleep(hold)
        for x, y in points[1:]:
            self.cdp("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x, "y": y}])
            time.sleep(0.03)
        if len(points) > 1:
            time.sleep(hold)
        self.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def canvas_shot(self):
        """What the tab shows where the canvas lies, as an RGB picture."""
        left, top, width, height = self.canvas_box()
        whole = Image.open(io.BytesIO(self.driver.get_screenshot_as_png())).convert("RGB")
        return whole.crop((left, top, left + width, top + height))

    def at(self, x, y):
        """The viewport position of the centre of screen pixel (x, y), at the canvas's scale."""
        left, top, width, _ = self.canvas_box()
        scale = width / self.run("return document.getElementById('canvas').width;")
        return left + (x + 0.5) * scale, top + (y + 0.5) * scale

    def press(self, x, y, button=MouseButton.LEFT):
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(*self.at(x, y))
        actions.pointer_action.pointer_down(button)
        actions.pointer_action.pause(HOLD)
        actions.pointer_action.pointer_up(button)
        actions.perform()

    def drag(self, x, y, to_y):
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(*self.at(x, y))
        actions.pointer_action.pointer_down(MouseButton.LEFT)
        actions.pointer_action.pause(0.3)
        actions.pointer_action.move_to_location(*self.at(x, to_y))
        actions.pointer_action.pause(0.3)
        actions.pointer_action.pointer_up(MouseButton.LEFT)
        actions.perform()

    def wheel(self, x, y, delta_y):
        ActionChains(self.driver).scroll_from_origin(ScrollOrigin.from_viewport(*map(int, self.at(x, y))), 0,
                                                     delta_y).perform()

    def key(self, key, hold=HOLD):
        ActionChains(self.driver).key_down(key).pause(hold).key_up(key).perform()

    def pad_button(self, index, hold=HOLD):
        """The scripted gamepad's button pressed, held and let go."""
        for pressed in (True, False):
            self.run("testPad.buttons[arguments[0]] = {pressed: arguments[1], touched: arguments[1],"
                     " value: arguments[1] ? 1 : 0}; testPad.timestamp = performance.now();", index, pressed)
            if pressed:
                time.sleep(hold)

    def pad_stick(self, value, hold):
        """The scripted gamepad's left stick held at value (-1 up, 1 down), then let go."""
        for position in (value, 0):
            self.run("testPad.axes[arguments[0]] = arguments[1]; testPad.timestamp = performance.now();",
                     PAD_STICK_Y, position)
            if position:
                time.sleep(hold)


def difference(a, b):
    """Pixels that differ between two pictures, or None when their sizes differ."""
    if a.size != b.size:
        return None
    bands = ImageChops.difference(a, b).split()
    mask = ImageChops.lighter(ImageChops.lighter(bands[0], bands[1]), bands[2]).point(lambda v: 255 if v else 0)
    return mask.histogram()[255]


def mean_difference(a, b):
    """The mean absolute difference of the two pictures' samples."""
    histogram = ImageChops.difference(a, b).convert("L").histogram()
    return sum(value * count for value, count in enumerate(histogram)) / (a.size[0] * a.size[1])


class Case:
    def __init__(self, options):
        self.options = options
        self.work = pathlib.Path(tempfile.mkdtemp(prefix=f"{options.case}-", dir=options.work))
        self.shots = {}
        self.server = None
        self.browser = None

    def site(self, variant=None):
        """The site folder to serve: the web build's, or its files with a variant's data package."""
        if not variant:
            return self.options.site
        site = self.work / "site"
        site.mkdir()
        for file in self.options.site.iterdir():
            source = variant / file.name if (variant / file.name).exists() else file
            (site / file.name).symlink_to(source)
        return site

    def open(self, site, isolated=True, query="", before_load=None, window=WINDOW, media=()):
        """The site in a new browser; `media` are the media features it emulates from the start."""
        self.server = Server(site, isolated)
        self.browser = Browser(self.work, window)
        if before_load:
            self.browser.before_load(before_load)
        if media:
            self.browser.cdp("Emulation.setEmulatedMedia", features=list(media))
        self.browser.driver.get(self.server.url + query)
        return self.browser

    def close(self):
        if self.browser:
            self.browser.quit()
        if self.server:
            self.server.stop()
        self.browser = None
        self.server = None

    def expected(self, page, scroll=0, data=None, motion=1):
        """The screen `ombrel shot` computes for page at scroll."""
        key = (page, scroll, data, motion)
        if key not in self.shots:
            out = self.work / f"expected-{page}-{scroll}-{motion}.ppm"
            subprocess.run([str(self.options.ombrel), "shot", "--data", str(data or self.options.data), "--page",
                            str(page), "--scroll", str(scroll), "--motion", str(motion), str(out)], check=True,
                           stdout=subprocess.DEVNULL)
            self.shots[key] = Image.open(out).convert("RGB")
        return self.shots[key]

    def wait_screen(self, expected, seconds, name):
        """Waits for the canvas to equal the picture; the last look is kept as name.png."""
        seen = None

        def equal():
            nonlocal seen
            seen = self.browser.canvas_shot()
            return difference(seen, expected) == 0

        ok = wait_for(seconds, equal, 0.3)
        seen.save(self.work / f"{name}.png")
        self.last_difference = difference(seen, expected)
        return ok

    def wait_still(self, seconds, name):
        """Waits until two looks half a second apart are equal: the page is at rest."""
        looks = [self.browser.canvas_shot()]

        def still():
            time.sleep(0.5)
            looks.append(self.browser.canvas_shot())
            return difference(looks[-2], looks[-1]) == 0

        ok = wait_for(seconds, still, 0)
        looks[-1].save(self.work / f"{name}.png")
        return looks[-1] if ok else None

    def first_frame_ms(self):
        return self.browser.run("const mark = performance.getEntriesByName('wellnote: first frame')[0];"
                                "return mark ? mark.startTime : null;")

    def wait_cover(self):
        """Waits for the program's first frame; the cover is then on the canvas."""
        return wait_for(60, self.first_frame_ms, 0.2) is not None

    def log_texts(self):
        return [text for _, text in self.browser.log_lines()]

    def run(self):
        try:
            getattr(self, "case_" + self.options.case)()
        finally:
            self.close()
        if failures:
            print(f"files kept in {self.work}")
        else:
            shutil.rmtree(self.work, ignore_errors=True)

    # The menu's rows from the top, (top, height, page it opens) each, from `ombrel menu`.
    def menu_rows(self):
        rows = subprocess.run([str(self.options.ombrel), "menu"], check=True, capture_output=True, text=True).stdout
        return [tuple(map(int, line.split())) for line in rows.splitlines()]

    # The row y in the middle of the menu row that opens `page`.
    def menu_y(self, page):
        for top, height, opens in self.menu_rows():
            if opens == page:
                return top + height // 2
        raise RuntimeError(f"no menu row opens page {page}")

    def open_page(self, page, label, data=None):
        self.browser.press(320, self.menu_y(page))
        check(self.wait_screen(self.expected(page, 0, data), 30, label),
              f"{label}: the page from the menu equals ombrel shot --page {page}"
              f" (differs in {self.last_difference} pixels otherwise)")

    def figures(self, seconds):
        """Frame time and main-thread idle share over `seconds` on the cover, from the
        browser's own counters (frames counted by an animation-frame callback)."""
        driver = self.browser.driver
        driver.execute_cdp_cmd("Performance.enable", {})
        self.browser.run("window.testFrames = 0; (function count() { ++window.testFrames;"
                         " requestAnimationFrame(count); })();")

        def metrics():
            values = {m["name"]: m["value"] for m in driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]}
            return values, self.browser.run("return window.testFrames;"), time.monotonic()

        before, frames_before, start = metrics()
        time.sleep(seconds)
        after, frames_after, end = metrics()
        frames = frames_after - frames_before
        task = after["TaskDuration"] - before["TaskDuration"]
        script = after["ScriptDuration"] - before["ScriptDuration"]
        print(f"figure: {frames} frames in {end - start:.1f} s; script {1000 * script / max(frames, 1):.2f} ms a "
              f"frame; main thread busy {100 * task / (end - start):.1f} %, idle {100 - 100 * task / (end - start):.1f} %")

    def case_page(self):
        site = self.options.site
        total = sum(f.stat().st_size for f in site.iterdir() if f.is_file())
        print(f"figure: the site holds {total / 1e6:.2f} MB in {len(list(site.iterdir()))} files")
        browser = self.open(site)
        check(browser.driver.title == "Wellnote #1 (2006)", f"the page's title is {browser.driver.title!r}")
        if not check(self.wait_cover(), "the program's first frame within 60 s"):
            print("\n".join(browser.read_console()))
            return
        print(f"figure: load to cover {self.first_frame_ms():.0f} ms")
        # The loading bar as it is while the data arrives: the canvas hidden takes no room.
        offset = browser.run("""const stage = document.getElementById('stage').getBoundingClientRect();
            const canvas = document.getElementById('canvas'); const loading = document.getElementById('loading');
            canvas.hidden = true; loading.hidden = false; const box = loading.getBoundingClientRect();
            canvas.hidden = false; loading.hidden = true;
            return [box.left + box.width / 2 - stage.left - stage.width / 2, box.top + box.height / 2 - stage.top - stage.height / 2];""")
        check(max(map(abs, offset)) < 1, f"the loading bar is centred in the stage (off by {offset} CSS px)")
        check(browser.canvas_box()[2:] == [640, 300], f"the canvas shows 640 x 300 at scale 1: {browser.canvas_box()}")
        # The cover's water moves, so it is compared with its still shot loosely: far
        # closer to it than to a black screen.
        cover = browser.canvas_shot()
        cover.save(self.work / "cover.png")
        still = self.expected(COVER_PAGE)
        black = Image.new("RGB", still.size)
        check(mean_difference(cover, still) < mean_difference(black, still) / 4,
              f"the cover appears (mean difference {mean_difference(cover, still):.1f} from its shot, "
              f"{mean_difference(black, still):.1f} for black)")
        note = browser.run("const note = document.getElementById('music-note');"
                           "return note.hidden ? '' : note.textContent;")
        check("click to start the music" in note.lower(), f"the page asks for a click to start the music: {note!r}")
        self.figures(5)

        self.open_page(WRAP_PAGE, "menu")
        check(wait_for(10, lambda: browser.run("return document.getElementById('music-note').hidden;")),
              "the note goes once the click has started the music")
        browser.wheel(320, 150, 100)
        check(self.wait_screen(self.expected(WRAP_PAGE, -32), 10, "wheel"),
              f"one wheel notch equals ombrel shot --scroll -32 (differs in {self.last_difference} pixels)")
        browser.drag(320, 200, 140)
        check(self.wait_screen(self.expected(WRAP_PAGE, -92), 10, "drag"),
              f"a 60-pixel drag up equals ombrel shot --scroll -92 (differs in {self.last_difference} pixels)")
        before = browser.canvas_shot()
        browser.key(Keys.PAGE_DOWN, 0.4)
        rest = self.wait_still(20, "keys")
        check(rest is not None and difference(before, rest) != 0, "Page Down held scrolls and the page comes to rest")

        browser.key(Keys.ESCAPE)
        check(wait_for(10, lambda: difference(browser.canvas_shot(), rest) != 0), "Escape on the page shows the cover")
        time.sleep(0.5)
        self.open_page(WRAP_PAGE, "escape")
        browser.press(320, 250, MouseButton.RIGHT)
        check(wait_for(10, lambda: difference(browser.canvas_shot(), self.expected(WRAP_PAGE)) != 0),
              "the right button on the page shows the cover")
        check(browser.run("return document.querySelectorAll('.box').length;") == 0, "no box is shown")
        time.sleep(0.5)
        self.open_page(WRAP_PAGE, "right-button")

        browser.key(Keys.ESCAPE)
        time.sleep(0.5)
        self.escape_keeps_run()
        lines = browser.log_lines()
        texts = [text for _, text in lines]
        check([number for number, _ in lines] == list(range(len(lines))), "the console's log lines are numbered 0, 1, 2 ...")
        check("MAIN: screenX = 640" in texts, "the log has MAIN: screenX = 640")

    def escape_keeps_run(self, key=None):
        """Escape (or `key`) on the cover, which ends the desktop's run: the tab's run
        goes on, the cover's water still moving and no closing screen."""
        browser = self.browser
        (key or (lambda: browser.key(Keys.ESCAPE)))()
        time.sleep(1)
        first = browser.canvas_pixels()
        time.sleep(0.5)
        check(not browser.run("return document.body.classList.contains('ended');") and "BYE !" not in self.log_texts()
              and difference(first, browser.canvas_pixels()) != 0,
              "Escape on the cover keeps the run: the water moves on, no closing screen, no BYE !")

    def case_sound(self):
        buffer_frames = 4096
        capture_seconds = 4
        browser = self.open(self.site(self.options.variant), query=f"?buffer={buffer_frames}",
                            before_load=f"globalThis.ombrelSoundCapture = {capture_seconds};")
        if not check(self.wait_cover(), "the program's first frame within 60 s"):
            return
        # A click on the cover's title starts the music and opens no page.
        browser.press(320, 30)
        captured = wait_for(capture_seconds + 20, lambda: browser.run(
            "const c = globalThis.ombrelSoundCaptured; if (!c) return null;"
            "let s = ''; const b = new Uint8Array(c.buffer); for (let i = 0; i < b.length; i += 8192)"
            " s += String.fromCharCode.apply(null, b.subarray(i, i + 8192)); return btoa(s);"), 0.5)
        if not check(captured is not None, f"the back end kept the first {capture_seconds} s it handed to Web Audio"):
            return
        raw = self.work / "capture.raw"
        raw.write_bytes(base64.b64decode(captured))
        tracks = self.options.tracks
        result = subprocess.run(["node", str(self.options.sound_check), str(tracks / "music1.ogg"),
                                 str(tracks / "music2.ogg"), str(raw), str(buffer_frames)],
                                capture_output=True, text=True, env={**os.environ, "NODE_PATH": "/usr/share/nodejs"})
        check(result.returncode == 0, "the samples are the first track's decode from its start, then the second's: "
              + (result.stdout + result.stderr).strip())
        check("eof" in self.log_texts(), "the log says eof when the first track ends")
        check(not any("underruns" in text for text in browser.read_console()),
              "the back end counted no half played before its refill")

    def case_scale(self):
        browser = self.open(self.options.site, window=LARGE_WINDOW)
        if not check(self.wait_cover(), "the program's first frame within 60 s"):
            return
        check(browser.canvas_box()[2:] == [1280, 600],
              f"a tab with room for it shows the screen at scale 2: {browser.canvas_box()}")
        browser.press(320, self.menu_y(WRAP_PAGE))
        shot = self.expected(WRAP_PAGE)
        enlarged = shot.resize((shot.width * 2, shot.height * 2), Image.NEAREST)
        check(self.wait_screen(enlarged, 30, "scale"), "the page opened by a click on its enlarged menu row is "
              f"ombrel shot enlarged by pixel repetition (differs in {self.last_difference} pixels otherwise)")
        self.close()
        browser = self.open(self.options.site, query="?width=800&height=600")
        if not check(self.wait_cover(), "the program's first frame within 60 s"):
            return
        texts = self.log_texts()
        check("MAIN: screenX = 800" in texts and "MAIN: screenY = 600" in texts,
              "?width=800&height=600 in the address gives an 800 x 600 screen")
        check(browser.run("const c = document.getElementById('canvas'); return [c.width, c.height];") == [800, 600],
              "on an 800 x 600 canvas")
        self.close()
        # A setting from the address holds when the browser states no reading preference:
        # the canvas comes to hold the still cover (once the present has started, which
        # on a loaded machine can be after the first frame) and keeps it.
        browser = self.open(self.options.site, query="?motion=0")
        if not check(self.wait_cover(), "the program's first frame within 60 s"):
            return
        still = self.expected(COVER_PAGE, motion=0)
        check(wait_for(10, lambda: difference(browser.canvas_pixels(), still) == 0),
              "?motion=0 in the address gives the cover as ombrel shot --motion 0 draws it")
        time.sleep(0.5)
        check(difference(still, browser.canvas_pixels()) == 0, "?motion=0 in the address stills the cover")

    def case_present(self):
        """The still cover (reduced motion) through each present, at scale 2: the 2D context
        on the page's thread, the 2D context in the page's worker, WebGL. Each canvas holds
        ombrel shot of it and the tab shows that enlarged by pixel repetition; the canvases
        are equal. Alt+F4 then ends the run, and the closing screen is drawn on the canvas
        also where WebGL or the worker held it. As it comes, the browser takes WebGL on a
        graphics processor, else the worker."""
        shot = self.expected(COVER_PAGE, motion=0)
        enlarged = shot.resize((shot.width * 2, shot.height * 2), Image.NEAREST)
        canvases = []
        for name, script in [("page", NO_WEBGL + NO_OFFSCREEN), ("worker", NO_WEBGL), ("webgl", ANY_WEBGL)]:
            browser = self.open(self.options.site, before_load=script, window=LARGE_WINDOW,
                                media=[{"name": "prefers-reduced-motion", "value": "reduce"}])
            if check(self.wait_cover(), f"{name}: the program's first frame within 60 s"):
                check(browser.run(PRESENT) == name, f"{name}: the screen goes through {browser.run(PRESENT)}")
                check(wait_for(10, lambda: difference(browser.canvas_pixels(), shot) == 0),
                      f"{name}: the canvas holds ombrel shot --motion 0 of the cover "
                      f"(differs in {difference(browser.canvas_pixels(), shot)} pixels otherwise)")
                canvases.append(browser.canvas_pixels())
                check(difference(browser.canvas_shot(), enlarged) == 0,
                      f"{name}: the tab shows it enlarged by pixel repetition "
                      f"(differs in {difference(browser.canvas_shot(), enlarged)} pixels otherwise)")
                ActionChains(browser.driver).key_down(Keys.ALT).key_down(Keys.F4).pause(HOLD).key_up(Keys.F4) \
                    .key_up(Keys.ALT).perform()
                check(wait_for(10, lambda: browser.run("return document.body.classList.contains('ended');")
                               and max(high for _, high in browser.canvas_pixels().getextrema()) > 0),
                      f"{name}: Alt+F4 ends the run and the closing screen is drawn")
            self.close()
        check(len(canvases) == 3 and all(difference(canvases[0], other) == 0 for other in canvases[1:]),
              "the three presents' canvases are equal")
        browser = self.open(self.options.site)
        if check(self.wait_cover(), "as it comes: the program's first frame within 60 s"):
            webgl, renderer = browser.run("const gl = document.createElement('canvas').getContext('webgl2');"
                                          "const named = gl && gl.getExtension('WEBGL_debug_renderer_info');"
                                          "return [Boolean(gl), named ? gl.getParameter(named.UNMASKED_RENDERER_WEBGL) : ''];")
            hardware = webgl and not re.search("SwiftShader|llvmpipe|softpipe|software", renderer, re.IGNORECASE)
            check(browser.run(PRESENT) == ("webgl" if hardware else "worker"),
                  f"as it comes, the screen goes through {browser.run(PRESENT)}"
                  f" ({f'WebGL on {renderer}' if webgl else 'no WebGL'})")

    def case_isolation(self):
        browser = self.open(self.options.site, isolated=False)
        message = wait_for(20, lambda: browser.run(
            "const m = document.getElementById('message'); return m.hidden ? '' : m.textContent;"))
        check(message is not None and "Cross-Origin-Embedder-Policy" in message,
              f"without the isolation headers the page says so: {message!r}")
        check(browser.run("return document.getElementById('canvas').hidden;"), "and shows no canvas")
        time.sleep(1)
        check(not browser.log_lines(), "and the program does not start")

    def case_missing(self):
        browser = self.open(self.site(self.options.variant))
        if not check(self.wait_cover(), "the program's first frame within 60 s"):
            return
        # The desktop leaves the missing page picture out: the same as a neutral page
        # picture (128 everywhere blends nothing), which `ombrel shot` can draw.
        neutral = self.work / "neutral-data"
        shutil.copytree(self.options.data, neutral)
        Image.new("L", (640, 300), 128).save(neutral / "02.jpg", quality=95)
        self.open_page(WRAP_PAGE, "missing", neutral)
        browser.wheel(320, 150, 100)
        time.sleep(1)
        check(difference(browser.canvas_shot(), self.expected(WRAP_PAGE, 0, neutral)) == 0,
              "without a page picture the wheel scrolls nothing")
        browser.key(Keys.ESCAPE)
        check(wait_for(10, lambda: difference(browser.canvas_pixels(), self.expected(WRAP_PAGE, 0, neutral)) != 0),
              "the run goes on: Escape shows the cover")
        check(browser.run("return location.hash;") == "" and browser.run("return document.getElementById('pages').hidden;")
              and browser.run("return document.getElementById('text').children.length;") == 1,
              "without the pages' text: no pages' buttons, only the title in the text layer, the address as it was")
        for name in ["data.data", "data.js", "wellnote.wasm", "wellnote.worker.js"]:
            self.close()
            site = self.work / f"without-{name}"
            site.mkdir()
            for file in self.options.site.iterdir():
                if file.name != name:
                    (site / file.name).symlink_to(file)
            browser = self.open(site)
            message = wait_for(20, lambda: browser.run(
                "const m = document.getElementById('message'); return m.hidden ? '' : m.textContent;"))
            check(message is not None and name in message, f"a site without {name} says so: {message!r}")

    def case_gamepad(self):
        browser = self.open(self.options.site, before_load=SCRIPTED_PAD)
        if not check(self.wait_cover(), "the program's first frame within 60 s"):
            return
        # A pad held before the page hears of it moves nothing.
        browser.pad_button(PAD_A)
        time.sleep(0.5)
        check(browser.run("return Module._web_page();") == COVER_PAGE, "a gamepad not yet shown to the page is not read")
        browser.run(CONNECT_PAD)
        pages = [page for _, _, page in self.menu_rows()]
        first, second, last = pages[0], pages[1], pages[-1]
        # Each press, and the page it shows (compared with its shot) or leaves for another.
        steps = [(PAD_RIGHT_SHOULDER, first, True, "the right shoulder on the cover opens the first row's page"),
                 (PAD_RIGHT_SHOULDER, first, False, f"the right shoulder again opens the next page, {second}"),
                 (PAD_LEFT_SHOULDER, first, True, "the left shoulder steps back"),
                 (PAD_B, first, False, "B goes back to the cover"),
                 (PAD_LEFT_SHOULDER, last, True, "the left shoulder on the cover opens the last row's page"),
                 (PAD_START, last, False, "Start on a page goes back to the cover"),
                 (PAD_A, first, True, "A on the cover opens the first row's page")]
        for button, page, shows, text in steps:
            browser.pad_button(button)
            if shows:
                check(self.wait_screen(self.expected(page), 30, f"pad-{button}-{page}"),
                      f"{text}, equal to ombrel shot --page {page} (differs in {self.last_difference} pixels otherwise)")
            else:
                check(wait_for(10, lambda: difference(browser.canvas_shot(), self.expected(page)) != 0), text)
                time.sleep(0.5)
        browser.pad_stick(1, 0.4)
        rest = self.wait_still(20, "stick")
        check(rest is not None and difference(rest, self.expected(first)) != 0,
              "the stick held down scrolls and the page comes to rest")
        browser.pad_button(PAD_START)
        time.sleep(0.5)
        self.escape_keeps_run(lambda: browser.pad_button(PAD_START))

    # The reader cases run on the presentation's own data, which holds the pages' text.
    def text_page(self, name):
        text = json.loads((self.options.data / "text.json").read_text())
        return next(page for page in text["pages"] if page["name"] == name)

    def wait_pixels(self, page, scroll, seconds, label):
        """Waits for the canvas's pixels to equal `ombrel shot` of page at scroll."""
        expected = self.expected(page, scroll)
        seen = wait_for(seconds, lambda: difference(self.browser.canvas_pixels(), expected) == 0, 0.3)
        return check(bool(seen), f"{label}: the canvas equals ombrel shot --page {page} --scroll {scroll} (differs in "
                                 f"{difference(self.browser.canvas_pixels(), expected)} pixels otherwise)")

    def tree(self):
        """The accessibility tree as Chromium gives it: (role, name, level) of each node
        that is not ignored."""
        nodes = self.browser.cdp("Accessibility.getFullAXTree")["nodes"]
        found = []
        for node in nodes:
            if node.get("ignored"):
                continue
            level = next((p["value"]["value"] for p in node.get("properties", []) if p["name"] == "level"), None)
            found.append((node.get("role", {}).get("value"), node.get("name", {}).get("value", ""), level))
        return found

    def audit(self, where):
        """axe-core in the page: no violation of moderate impact or above."""
        if not AXE.is_file() and UNREACHABLE.is_file():
            print(f"skip axe-core on {where}: scripts/web/deps.sh could not reach the npm registry "
                  f"({UNREACHABLE.read_text().strip()})", flush=True)
            return
        if not check(AXE.is_file(), f"axe-core is installed ({AXE}; scripts/web/deps.sh installs it)"):
            return
        browser = self.browser
        browser.run(AXE.read_text())
        violations = browser.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "axe.run(document, {resultTypes: ['violations']}).then(r => done(r.violations.map("
            "v => [v.id, v.impact, v.nodes.map(n => n.target.join(' '))])), e => done([['error', String(e), []]]));")
        serious = [v for v in violations if v[1] in ("moderate", "serious", "critical") or v[0] == "error"]
        check(not serious, f"axe-core on {where}: no violation of moderate impact or above: {serious}")

    def tab_to(self, label):
        """Tab held as a hand holds it until the focus is on the button `label`."""
        for _ in range(12):
            self.browser.key(Keys.TAB)
            if self.browser.run("const e = document.activeElement; return e.tagName + ':' + e.textContent;") \
                    == f"BUTTON:{label}":
                return True
        return False

    def case_reader(self):
        browser = self.open(self.site())
        if not check(self.wait_cover(), "the program's first frame within 60 s"):
            return
        intro = self.text_page("intro")
        heading = intro["blocks"][0]["text"]
        first_paragraph = next(b["text"] for b in intro["blocks"] if b["kind"] == "paragraph")
        cover = self.tree()
        check(("image", "Wellnote #1 (2006): cover", None) in cover, "the tree has the canvas as a picture named by "
              f"the issue and its page: {[n for n in cover if n[0] == 'image']}")
        buttons = [name for role, name, _ in cover if role == "button"]
        labels = [b["text"] for b in self.text_page("cover")["blocks"] if b["kind"] == "menu"]
        check(buttons == ["Wellnote #1 (2006)"] + labels, f"the tree has the cover and the menu rows as buttons: {buttons}")
        check([(name, level) for role, name, level in cover if role == "heading"] == [("Wellnote #1 (2006)", 1)],
              "the cover's text is headed by the issue's title, one level-one heading")
        check(any(role == "main" for role, _, _ in cover) and any(role == "navigation" for role, _, _ in cover),
              "the tree has the main landmark and the pages' navigation")
        self.audit("the cover")

        self.escape_keeps_run()
        # The browser's reduced motion reaches a program that has the reading switches.
        if browser.run("return typeof Module._web_reading === 'function';"):
            browser.cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
            time.sleep(0.5)
            first = browser.canvas_pixels()
            time.sleep(0.5)
            check(difference(first, browser.canvas_pixels()) == 0, "reduced motion stills the cover")
            browser.cdp("Emulation.setEmulatedMedia", features=[])
        else:
            print("skip reduced motion: this build has no web_reading")

        # Tab to a button and a key opens its page; the layer holds its text, in order.
        for key, name in [(Keys.ENTER, "intro"), (Keys.SPACE, "sound")]:
            page = self.text_page(name)
            if not check(self.tab_to(page["label"]), f"Tab reaches the button {page['label']}"):
                continue
            browser.key(key)
            self.wait_pixels(page["page"], 0, 30, f"{key == Keys.ENTER and 'Enter' or 'Space'} on {page['label']}")
            title = page["blocks"][0]["text"]
            check(wait_for(5, lambda: browser.run("return document.getElementById('announce').textContent;")
                           == f"Opened {title}"), f"the opening is announced: Opened {title}")
            check(browser.run("return document.activeElement.tagName + ':' + document.activeElement.textContent;")
                  == f"H1:{title}", "the focus moves to the page's heading")
            browser.key(Keys.ESCAPE)
            check(wait_for(10, lambda: difference(browser.canvas_pixels(), self.expected(page["page"])) != 0),
                  "Escape shows the cover")
            time.sleep(0.5)
        # The introduction again, from the nav, and its text in the tree.
        self.tab_to(intro["label"])
        browser.key(Keys.ENTER)
        self.wait_pixels(INTRO_PAGE, 0, 30, "the introduction again")
        tree = self.tree()
        headings = [(name, level) for role, name, level in tree if role == "heading"]
        expected = [(b["text"], min(max(b["level"], 1), 3)) for b in intro["blocks"] if b["kind"] == "heading"]
        check(headings == expected, f"the tree has the introduction's headings in order with their levels: {headings}")
        check(any(role == "StaticText" and name == first_paragraph for role, name, _ in tree),
              "the tree has the introduction's first paragraph")
        check(("image", f"Wellnote #1 (2006): {heading}", None) in tree, "the canvas's name follows the page")
        self.audit("the introduction")

    def case_links(self):
        browser = self.open(self.site(), query="#intro")
        if not check(self.wait_cover(), "the program's first frame within 60 s"):
            return
        self.wait_pixels(INTRO_PAGE, 0, 30, "#intro")
        browser.wheel(320, 150, 100)
        self.wait_pixels(INTRO_PAGE, -32, 10, "a wheel notch")
        check(wait_for(5, lambda: browser.run("return location.hash;") == "#intro:-32"),
              f"the address follows at rest: {browser.run('return location.hash;')}")
        browser.driver.get(self.server.url + "#sound:-96")
        check(self.wait_cover(), "the program's first frame after the link")
        self.wait_pixels(WRAP_PAGE, -96, 30, "#sound:-96")
        browser.driver.refresh()
        check(self.wait_cover(), "the program's first frame after the reload")
        self.wait_pixels(WRAP_PAGE, -96, 30, "the reload")
        check(browser.run("return location.hash;") == "#sound:-96", "the address is kept")
        browser.run("location.hash = '#about';")
        self.wait_pixels(self.text_page("about")["page"], 0, 30, "a new address in the tab")

    def case_offline(self):
        browser = self.open(self.options.site)
        if not check(self.wait_cover(), "the program's first frame within 60 s"):
            return
        controlled = wait_for(30, lambda: browser.run("return !!navigator.serviceWorker.controller;"), 0.5)
        if not check(bool(controlled), "the service worker takes control of the page"):
            return
        check(browser.run("return crossOriginIsolated;"), "under the service worker the page is cross-origin isolated")
        browser.cdp("Network.enable")
        browser.cdp("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                    uploadThroughput=-1)
        self.server.stop()
        browser.driver.refresh()
        if not check(self.wait_cover(), "with the network off, the reload reaches the program's first frame"):
            print("\n".join(browser.read_console()))
            return
        check(browser.run("return crossOriginIsolated;"), "cross-origin isolated without the network")
        still = self.expected(COVER_PAGE)
        cover = browser.canvas_pixels()
        check(mean_difference(cover, still) < mean_difference(Image.new("RGB", still.size), still) / 4,
              "the cover appears without the network")
        self.server = None

    def case_touch(self):
        self.server = Server(self.site())
        self.browser = browser = Browser(self.work, WINDOW)
        browser.cdp("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=3, mobile=True)
        browser.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        browser.driver.get(self.server.url)
        if not check(self.wait_cover(), "the program's first frame within 60 s"):
            return
        check(browser.run("return document.body.classList.contains('phone');"), "held upright: the phone layout")
        box = browser.canvas_box()
        check(box[2:] == [213, 100], f"a strip of the canvas at scale 1: {box}")

        def at(x, y):
            left, top, width, _ = browser.canvas_box()
            scale = width / 640
            return left + (x + 0.5) * scale, top + (y + 0.5) * scale

        check(not browser.run("return document.getElementById('music-note').hidden;"), "the page asks for the music")
        browser.touch([at(320, self.menu_y(INTRO_PAGE))])
        self.wait_pixels(INTRO_PAGE, 0, 30, "a tap on the first menu row")
        check(wait_for(10, lambda: browser.run("return document.getElementById('music-note').hidden;")),
              "the tap starts the music")
        intro = self.text_page("intro")
        # The layer follows the program's page at its next look.
        wait_for(2, lambda: browser.run("return document.querySelector('#text h1').textContent;")
                 == intro["blocks"][0]["text"])
        text = browser.run("""const t = document.getElementById('text'); const r = t.getBoundingClientRect();
            const p = t.querySelector('p'); return [t.querySelector('h1').textContent, r.width, innerWidth,
            parseFloat(getComputedStyle(p).fontSize), p.getBoundingClientRect().top >= document.getElementById('stage')
            .getBoundingClientRect().bottom];""")
        check(text[0] == intro["blocks"][0]["text"] and text[1] == text[2] and text[3] >= 14 and text[4],
              f"the introduction's text below the strip, across the screen, at 14 CSS px or more: {text}")
        browser.driver.save_screenshot(str(self.work / "phone.png"))
        # A drag of 20 CSS pixels is 60 screen pixels at 3 device pixels a CSS pixel.
        x, y = at(320, 200)
        browser.touch([(x, y - step) for step in range(0, 21, 2)])
        self.wait_pixels(INTRO_PAGE, -60, 10, "a finger's 60-pixel drag up")
        time.sleep(1)
        self.wait_pixels(INTRO_PAGE, -60, 1, "the page rests where the finger left it, as after the mouse's drag")
        browser.cdp("Emulation.setDeviceMetricsOverride", width=844, height=390, deviceScaleFactor=3, mobile=True)
        check(wait_for(5, lambda: not browser.run("return document.body.classList.contains('phone');")),
              "turned sideways: the canvas as on a wide screen")
        check(wait_for(5, lambda: browser.canvas_box()[2:] == [640, 300]), f"at scale 3: {browser.canvas_box()}")
        check(browser.run("return document.getElementById('text').getBoundingClientRect().width;") <= 1,
              "the text layer out of sight")

    def case_frame(self):
        browser = self.open(self.options.unit)
        ended = wait_for(240, lambda: next((t for t in browser.read_console() if "unit tests ended" in t), None), 1)
        console = browser.read_console()
        summary = [text for text in console if text.startswith("[  PASSED  ]") or text.startswith("[  FAILED  ]")]
        check(ended == "unit tests ended with status 0" and any(t.startswith("[  PASSED  ]") for t in summary),
              f"the frame paths' unit tests pass in the browser: {ended}; {summary}")
        if failures:
            print("\n".join(console))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["page", "sound", "scale", "isolation", "missing", "frame", "gamepad", "reader", "links",
                                           "offline", "touch", "present"])
    parser.add_argument("--site", type=pathlib.Path, required=True)
    parser.add_argument("--data", type=pathlib.Path, required=True)
    parser.add_argument("--ombrel", type=pathlib.Path, required=True)
    parser.add_argument("--work", type=pathlib.Path, required=True)
    parser.add_argument("--variant", type=pathlib.Path)
    parser.add_argument("--tracks", type=pathlib.Path)
    parser.add_argument("--sound-check", type=pathlib.Path)
    parser.add_argument("--unit", type=pathlib.Path)
    options = parser.parse_args()
    options.work.mkdir(parents=True, exist_ok=True)
    Case(options).run()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
