#!/usr/bin/python3
"""A published issue in headless Chromium: a starter issue (`ombrel new`) published with
`ombrel publish` from the web build's engine, its site served with the isolation headers
(scripts/web/serve). The page carries the issue's title, the cover appears, and a click on
the cover's first menu row opens that page, equal to `ombrel shot` of the published data.
Prints the published site's size. Drives Chromium as tests/web/web_test.py does.

usage: published_test.py --site WEB_SITE --ombrel OMBREL --work DIR
"""
import argparse
import pathlib
import subprocess
import sys

import web_test as web


class PublishedCase(web.Case):
    def menu_rows(self):
        rows = subprocess.run([str(self.options.ombrel), "menu", "--data", str(self.options.data)], check=True,
                              capture_output=True, text=True).stdout
        return [tuple(map(int, line.split())) for line in rows.splitlines()]

    def case_published(self):
        source = self.work / "starter"
        out = self.work / "published"
        subprocess.run([str(self.options.ombrel), "new", str(source)], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([str(self.options.ombrel), "publish", "--web", str(self.options.engine), str(source), str(out)],
                       check=True, stdout=subprocess.DEVNULL)
        site = out / "site"
        self.options.data = out / "linux" / "data"
        total = sum(f.stat().st_size for f in site.iterdir() if f.is_file())
        print(f"figure: the published starter's site holds {total / 1e6:.2f} MB in {len(list(site.iterdir()))} files")
        browser = self.open(site)
        web.check(browser.driver.title == "My issue #1", f"the page's title is the issue's: {browser.driver.title!r}")
        if not web.check(self.wait_cover(), "the program's first frame within 60 s"):
            print("\n".join(browser.read_console()))
            return
        first = self.menu_rows()[0][2]
        self.open_page(first, "published")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", type=pathlib.Path, required=True, dest="engine")
    parser.add_argument("--ombrel", type=pathlib.Path, required=True)
    parser.add_argument("--work", type=pathlib.Path, required=True)
    options = parser.parse_args()
    options.case = "published"
    options.work.mkdir(parents=True, exist_ok=True)
    PublishedCase(options).run()
    sys.exit(1 if web.failures else 0)


if __name__ == "__main__":
    main()
