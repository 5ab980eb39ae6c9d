#!/usr/bin/env python3
"""The built text edition and the pages' text of an issue, against its sources.

The edition is well-formed HTML5 (every element closed in order, one doctype, a language,
a title and one h1), holds one section a page with the page's name as its id, the cover
first and then the manifest's pages, each with its source's headings in order and one
picture a figure whose PNG decodes to the size the img gives; every link points at a page.
text.json parses as JSON in the shape the web edition reads: the pages in the same order
and every block's rows inside its picture, in order, without overlap.

usage: edition_test.py EDITION TEXT_JSON SOURCES
"""
import base64
import html.parser
import json
import re
import shlex
import struct
import sys
import zlib

VOID = {"meta", "img", "br", "hr", "link", "input", "source", "wbr"}
KINDS = {"heading", "paragraph", "item", "code", "caption", "figure", "line", "menu"}
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def manifest(sources):
    """The title and the pages' sources, the cover first and then the menu's order."""
    title, cover, pages = None, None, []
    with open(f"{sources}/issue.txt", encoding="utf-8") as f:
        for line in f:
            words = shlex.split(line, comments=True)
            if not words:
                continue
            if words[0] == "title":
                title = words[1]
            elif words[0] == "cover":
                cover = words[1]
            elif words[0] == "page":
                pages.append(words[1])
    return title, [cover] + pages


def source_outline(path):
    """The headings (level, text) and the number of figures of a page source."""
    headings, figures = [], 0
    with open(path, encoding="utf-8") as f:
        for line in f:
            text = line.strip()
            for level, mark in ((2, "## "), (1, "# ")):
                if text.startswith(mark):
                    headings.append((level, " ".join(text[len(mark):].split())))
                    break
            figures += text.startswith("@figure ")
    return headings, figures


def png_size(data):
    """(width, height) of a PNG whose chunks' CRCs hold and whose rows inflate whole."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "a figure without the PNG signature")
    at, header, idat, chunks = 8, None, b"", []
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        check(zlib.crc32(kind + body) == crc, f"a figure's {kind} chunk has a bad CRC")
        chunks.append(kind)
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    check(chunks[0] == b"IHDR" and chunks[-1] == b"IEND", "a figure's chunks are out of order")
    width, height, depth, colour = struct.unpack(">IIBB", header[:10])
    channels = {0: 1, 2: 3, 6: 4}[colour]
    try:
        rows = zlib.decompress(idat)
    except zlib.error as error:
        check(False, f"a figure's rows do not inflate: {error}")
        return width, height
    stride = 1 + width * channels
    check(depth == 8 and len(rows) == height * stride, "a figure's rows do not fill its size")
    check(all(rows[y * stride] <= 4 for y in range(height)), "a figure's row has an unknown filter")
    return width, height


class Edition(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.doctype, self.lang = [], 0, None
        self.sections = []          # [id, [(level, text)], [(width, height) as drawn, as given]]
        self.title, self.h1 = "", 0
        self.text, self.links, self.ids = None, [], set()

    def handle_decl(self, decl):
        self.doctype += decl.lower() == "doctype html"

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "html":
            self.lang = attrs.get("lang")
        elif tag == "section":
            self.sections.append([attrs.get("id"), [], []])
        elif re.fullmatch(r"h[1-6]", tag) or tag == "title":
            self.text = ""
        elif tag == "a":
            self.links.append(attrs.get("href", ""))
        elif tag == "img":
            src = attrs.get("src", "")
            check(src.startswith("data:image/png;base64,"), "a figure that is not a PNG data address")
            check(attrs.get("alt"), "a figure without its alt text")
            size = png_size(base64.b64decode(src.split(",", 1)[1], validate=True))
            given = (int(attrs.get("width", 0)), int(attrs.get("height", 0)))
            check(size == given, f"a figure of {size} given as {given}")
            self.sections[-1][2].append(size)
        if tag not in VOID:
            self.stack.append(tag)

    def handle_endtag(self, tag):
        check(self.stack and self.stack[-1] == tag, f"</{tag}> closes <{self.stack[-1] if self.stack else ''}>")
        if self.stack:
            self.stack.pop()
        if tag == "title":
            self.title = self.text
        elif tag == "h1":
            self.h1 += 1
        elif re.fullmatch(r"h[2-6]", tag):
            self.sections[-1][1].append((int(tag[1]) - 1, self.text))
        if tag == "title" or re.fullmatch(r"h[1-6]", tag):
            self.text = None

    def handle_data(self, data):
        if self.text is not None:
            self.text += data


def check_edition(path, title, names, sources_dir, sources, pages):
    edition = Edition()
    with open(path, encoding="utf-8") as f:
        edition.feed(f.read())
    edition.close()
    check(edition.doctype == 1, "not one <!DOCTYPE html>")
    check(edition.lang, "no language on <html>")
    check(not edition.stack, f"elements left open: {edition.stack}")
    check(edition.title == title, f"the title is {edition.title!r}")
    check(edition.h1 == 1, f"{edition.h1} h1 elements")
    check([s[0] for s in edition.sections] == names, f"sections {[s[0] for s in edition.sections]}")
    for (name, headings, figures), source in zip(edition.sections, sources):
        expected_headings, expected_figures = source_outline(f"{sources_dir}/pages/{source}")
        check(headings == expected_headings, f"{name}: headings {headings}, the source's {expected_headings}")
        check(len(figures) == expected_figures, f"{name}: {len(figures)} figures, the source has {expected_figures}")
        check(all(width == pages[name]["width"] for width, _ in figures), f"{name}: a figure not the page's width")
    for link in edition.links:
        check(link.startswith("#") and link[1:] in edition.ids, f"a link to {link!r}")


def check_text(path, title, names):
    with open(path, encoding="utf-8") as f:
        text = json.load(f)
    check(text["version"] == 1, "text.json's version")
    check(text["title"] == title, f"text.json's title {text['title']!r}")
    check([page["name"] for page in text["pages"]] == names, "text.json's pages are out of order")
    numbers = {page["page"] for page in text["pages"]}
    for page in text["pages"]:
        last = 0
        for block in page["blocks"]:
            where = f"{page['name']}: {block['kind']} {block['text'][:30]!r}"
            check(block["kind"] in KINDS, f"{where}: unknown kind")
            check(("level" in block) == (block["kind"] == "heading"), f"{where}: level")
            check(("target" in block) == (block["kind"] == "menu"), f"{where}: target")
            if block["kind"] == "menu":
                check(block["target"] in numbers, f"{where}: a target that is no page")
            check(last <= block["top"] <= block["bottom"] <= page["height"], f"{where}: rows")
            last = block["bottom"]
    return {page["name"]: page for page in text["pages"]}


if __name__ == "__main__":
    edition_path, text_path, sources_dir = sys.argv[1:4]
    title, sources = manifest(sources_dir)
    names = [source[:-len(".txt")] for source in sources]
    pages = check_text(text_path, title, names)
    check_edition(edition_path, title, names, sources_dir, sources, pages)
    for failure in failures:
        print("edition_test:", failure, file=sys.stderr)
    sys.exit(1 if failures else 0)
