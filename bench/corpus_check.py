#!/usr/bin/env python3
"""Measures veskor-convert --html5 and the text browsers on the comparison corpus.

For each page of bench/corpus_pages.txt and each converter, the figures of docs/performance.md:
the words found against a reference extraction, script and style text let through, <pre> lines
that lost their leading blanks, lines of only blanks, runs of two blank lines, bullets without
text, ordered items without a number, link targets missing with --links, table rows split over
lines without a width, lines over the width with one, and the speed of each converter, all in
one run.

Usage: bench/corpus_check.py [--install] [--convert PATH] [--pages FILE] [--width N]
                             [--only TEXT] [--details]
  --install   first installs the documentation packages and the peers (w3m, lynx, pandoc)
              through scripts/deps.sh
  --convert   the veskor-convert to measure (default: build/bench-rel/bin/veskor-convert)
  --only      run only the converters whose name holds TEXT, and no speed runs
  --details   print, page by page, the lines and items behind each fault
"""

import argparse
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata
from collections import defaultdict
from urllib.parse import urljoin

RUNS = 5
# Lines or items shown for each fault of a page with --details.
DETAILS = 12
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PACKAGES = [
    "python3-doc", "rust-doc", "postgresql-doc", "git-doc", "debian-handbook",
    "debian-reference-fr", "debian-reference-ja", "debian-reference-zh-cn", "apache2-doc",
    "libxslt1-dev", "w3m", "lynx", "pandoc",
]

# A word is a run of letters and digits; a CJK character is a word by itself, since those
# scripts put no blanks between words and every converter may break lines between them.
CJK = (r"\u3040-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uac00-\ud7af"
       r"\uff66-\uff9f")
WORD = re.compile(r"[" + CJK + r"]|[^\W" + CJK + r"]+")
BULLET_ALONE = re.compile(r"^\s*([*+\-\u2022\u00b7o#@]|\[\*\])\s*$")
NUMBERED = re.compile(r"^\s*\(?\d+[.)]\s+\S")


def decode(data, charset):
    """Text of bytes in charset; HTML reads ISO-8859-1 as Windows-1252."""
    if charset in ("iso-8859-1", "latin1", "windows-1252", "us-ascii"):
        return data.decode("cp1252", errors="replace")
    return data.decode("utf-8", errors="replace")


def page_charset(data):
    if data.startswith(b"\xef\xbb\xbf"):
        return "utf-8"
    found = re.search(rb"charset\s*=\s*[\"']?([A-Za-z0-9_\-]+)", data[:1024])
    return found.group(1).decode().lower() if found else "utf-8"


def output_text(data):
    """A converter's output: UTF-8 where it is, else Windows-1252; CR LF read as LF."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("cp1252", errors="replace")
    return text.replace("\r\n", "\n")


def columns(line):
    width = 0
    for c in line:
        if unicodedata.combining(c) or unicodedata.category(c) in ("Mn", "Me", "Cf"):
            continue
        width += 2 if unicodedata.east_asian_width(c) in ("W", "F") else 1
    return width


class Reference(html.parser.HTMLParser):
    """What a page holds: its visible words (script, style, template and head skipped), the
    text of its scripts and styles, its <pre> lines, ordered list items, links, table rows."""

    SKIP = {"script", "style", "template", "head"}
    BLOCKS = {"p", "div", "li", "tr", "td", "th", "br", "h1", "h2", "h3", "h4", "h5", "h6",
              "pre", "dt", "dd", "table", "ul", "ol", "dl", "blockquote", "section"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.skipping = []
        self.text = []
        self.script_text = []
        self.pre_depth = 0
        self.pre = []
        self.pre_blocks = []
        self.lists = []
        self.ordered_items = 0
        self.ordered_texts = []
        # Per ordered item, the numbers that begin its line from its own inward: an item whose
        # first content is an ordered list shares its line with that list's first item.
        self.ordered_numbers = []
        # The items begun whose text has not come yet: their ordered index or None, their depth.
        self.unwritten = []
        self.links = []
        self.rows = []
        self.row = None
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag in self.SKIP:
            self.skipping.append(tag)
            if tag in ("script", "style"):
                self.script_text.append("")
            return
        if tag in self.BLOCKS:
            self.text.append("\n")
        if tag == "pre":
            self.pre_depth += 1
            self.pre = []
        elif tag in ("ul", "ol"):
            self.lists.append(tag)
        elif tag == "li" and self.lists:
            # An item ends those begun at its depth or deeper; nested in one still without text,
            # it begins that one's line.
            depth = len(self.lists)
            self.unwritten = [u for u in self.unwritten if u[1] < depth]
            index = None
            if self.lists[-1] == "ol":
                self.ordered_items += 1
                self.ordered_texts.append("")
                self.ordered_numbers.append(1)
                index = len(self.ordered_texts) - 1
            self.unwritten.append((index, depth))
        elif tag == "a":
            href = dict(attrs).get("href")
            if href and not href.startswith("javascript:"):
                self.links.append(href)
        elif tag == "tr":
            self.row = []
        elif tag in ("td", "th") and self.row is not None:
            self.cell = []
            self.row.append(self.cell)

    def handle_endtag(self, tag):
        if self.skipping and tag == self.skipping[-1]:
            self.skipping.pop()
            return
        if tag == "pre" and self.pre_depth:
            self.pre_depth -= 1
            self.pre_blocks.append("".join(self.pre))
        elif tag in ("ul", "ol") and self.lists:
            self.lists.pop()
            self.unwritten = [u for u in self.unwritten if u[1] <= len(self.lists)]
        elif tag == "tr" and self.row is not None:
            self.rows.append(["".join(c) for c in self.row])
            self.row = None
        elif tag in ("td", "th"):
            self.cell = None
        if tag in self.BLOCKS:
            self.text.append("\n")

    def handle_data(self, data):
        if self.skipping:
            if self.skipping[-1] in ("script", "style"):
                self.script_text[-1] += data
            return
        self.text.append(data)
        if self.unwritten and data.strip():
            ordered = [index for index, _ in self.unwritten if index is not None]
            for at, index in enumerate(ordered):
                self.ordered_texts[index] = " ".join(data.split())[:60]
                self.ordered_numbers[index] = len(ordered) - at
            self.unwritten = []
        if self.pre_depth:
            self.pre.append(data)
        if self.cell is not None:
            self.cell.append(data)


def reference_of(path):
    data = open(path, "rb").read()
    parser = Reference()
    parser.feed(decode(data, page_charset(data)))
    parser.close()
    return parser


def words_found(ref_words, out_words):
    """How many of the reference's words the output has in order: the reference's length less
    the words that diff, comparing a word a line, finds deleted."""
    with tempfile.TemporaryDirectory() as work:
        ref_file = os.path.join(work, "ref")
        out_file = os.path.join(work, "out")
        for name, words in ((ref_file, ref_words), (out_file, out_words)):
            with open(name, "w", encoding="utf-8") as f:
                f.write("\n".join(words) + "\n")
        diff = subprocess.run(["diff", ref_file, out_file], stdout=subprocess.PIPE, check=False)
    deleted = sum(1 for line in diff.stdout.split(b"\n") if line.startswith(b"< "))
    return len(ref_words) - deleted


def pre_lines(ref):
    """The <pre> lines that start with blanks: their text and the columns of their blanks."""
    lines = []
    for block in ref.pre_blocks:
        for line in block.split("\n"):
            stripped = line.lstrip(" \t")
            if len(stripped) >= 3 and stripped != line:
                indent = len(line[: len(line) - len(stripped)].expandtabs(8))
                lines.append((stripped.rstrip(), indent))
    return lines


def holds_numbers(line, numbers, text):
    """Whether line begins with numbers item numbers and then the item's text."""
    found = re.match(r"\s*(?:\(?\d+[.)]\s+){%d}" % numbers, line)
    return bool(found) and line[found.end():].startswith(text.split()[0] if text else "")


def references_start(lines):
    """Index of the References heading --links writes after the page, else len(lines): its
    "1. target" lines are not the page's ordered items."""
    for i in range(len(lines) - 1, -1, -1):
        if lines[i].strip() == "References":
            return i
    return len(lines)


def measure(ref, text, width, links_run, page):
    """The page's figures, and for --details the lines or items behind the faults."""
    lines = text.split("\n")
    page_end = references_start(lines) if links_run and ref.links else len(lines)
    figures = defaultdict(int)
    examples = defaultdict(list)
    ref_words = WORD.findall("".join(ref.text))
    out_words = WORD.findall(text)
    figures["words"] = len(ref_words)
    figures["found"] = words_found(ref_words, out_words)
    visible = "".join(ref.text)
    for script in ref.script_text:
        for line in script.split("\n"):
            line = line.strip()
            if len(line) >= 12 and line in text and line not in visible:
                figures["script lines"] += 1
    # The widest indent each text has in the output.
    indents = {}
    for line in lines:
        stripped = line.lstrip(" \t")
        indent = len(line[: len(line) - len(stripped)].expandtabs(8))
        key = stripped.rstrip()
        indents[key] = max(indents.get(key, -1), indent)
    pre_texts = set()
    for stripped, indent in pre_lines(ref):
        pre_texts.add(stripped)
        if stripped in indents and indents[stripped] < indent:
            figures["pre lines lost blanks"] += 1
    for block in ref.pre_blocks:
        pre_texts.update(line.strip() for line in block.split("\n"))
    # Texts the page itself gives as a block of their own, such as a term "*" in re's table of
    # special characters: a line of one of them is that text, not a marker.
    own_blocks = {chunk.strip() for chunk in visible.split("\n")}
    blank_run = 0
    for at, line in enumerate(lines):
        if line and not line.strip():
            figures["blank-only lines"] += 1
        if not line.strip():
            blank_run += 1
            if blank_run == 2:
                figures["double blank lines"] += 1
        else:
            blank_run = 0
        if BULLET_ALONE.match(line) and line.strip() not in own_blocks:
            figures["bullets alone"] += 1
            examples["bullets alone"].append(f"line {at + 1}: {line!r}")
        if at < page_end and NUMBERED.match(line):
            figures["numbered lines"] += 1
        if width and columns(line.rstrip()) > width:
            content = line.strip()
            if content not in pre_texts and (" " in content or "\t" in content):
                figures["lines over width"] += 1
                examples["lines over width"].append(f"line {at + 1}: {line!r}")
    # The numbers of items that share a line with their first nested item, beyond the one
    # numbered line counted.
    numbered = [line for line in lines[:page_end] if NUMBERED.match(line)]
    unshared = set()
    for index, numbers in enumerate(ref.ordered_numbers):
        if numbers > 1:
            if any(holds_numbers(line, numbers, ref.ordered_texts[index]) for line in numbered):
                figures["shared numbers"] += 1
            else:
                unshared.add(index)
    figures["ordered items"] = ref.ordered_items
    figures["items without number"] = max(
        0, ref.ordered_items - figures["numbered lines"] - figures["shared numbers"])
    if figures["items without number"]:
        joined = " ".join(numbered)
        examples["items without number"] = [
            repr(item) for index, item in enumerate(ref.ordered_texts)
            if not item or index in unshared or " ".join(item.split()[:3]) not in joined]
    if links_run:
        base = "file://localhost" + page
        for href in ref.links:
            if href not in text and urljoin(base, href) not in text:
                figures["links missing"] += 1
                examples["links missing"].append(href)
        figures["links"] = len(ref.links)
    if not width:
        split = rows_split(ref.rows, lines)
        figures["rows split"] = len(split)
        examples["rows split"] = [f"{first} ... {last}" for first, last in split]
        figures["rows"] = sum(1 for r in ref.rows if sum(1 for c in r if WORD.search(c)) >= 2)
    return figures, examples


def rows_split(rows, lines):
    """Rows of two or more cells with words whose first and last words are on no one line."""
    by_word = defaultdict(set)
    for i, line in enumerate(lines):
        for w in set(WORD.findall(line)):
            by_word[w].add(i)
    split = []
    for row in rows:
        cells = [WORD.findall(c) for c in row]
        cells = [c for c in cells if c]
        if len(cells) < 2:
            continue
        first, last = cells[0][0], cells[-1][-1]
        if not by_word.get(first, set()) & by_word.get(last, set()):
            split.append((first, last))
    return split


def converters(convert, width):
    w = str(width)
    return [
        ("veskor --html5", [convert, "-q", "--html5", "-o", "-"], 0, False),
        ("veskor --html5 --links", [convert, "-q", "--html5", "--links", "-o", "-"], 0, True),
        ("veskor --html5 --width " + w,
         [convert, "-q", "--html5", "--width", w, "-o", "-"], width, False),
        ("veskor (default rules)", [convert, "-q", "-o", "-"], 0, False),
        ("w3m -dump", ["w3m", "-dump", "-T", "text/html", "-O", "UTF-8", "-cols", w], width, False),
        ("lynx -dump", ["lynx", "-dump", "-force_html", "-display_charset=utf-8", "-width=" + w],
         width, True),
        ("pandoc -t plain", ["pandoc", "-f", "html", "-t", "plain", "--columns=" + w], width,
         False),
    ]


def run(command, page):
    start = time.perf_counter()
    # lynx and w3m take the page's name; veskor-convert and pandoc too.
    result = subprocess.run(command + [page], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            check=False, env=dict(os.environ, LANG="C.UTF-8", HOME=tempfile.gettempdir()))
    return result.stdout, time.perf_counter() - start


def best_of(runs, command):
    """Seconds of the fastest of runs runs of command, so that cold caches do not count."""
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(command, check=False, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        seconds = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"{command[0]} failed with status {done.returncode} in a run over all pages")
        best = seconds if best is None else min(best, seconds)
    return best


def one_run_speeds(convert, pages, width, total_bytes):
    """MB/s of one process over all the pages, free of the start of a process a page: the
    default rules, --html5 with and without a width, and w3m, which dumps every page it is
    given. The pages are copied under names of their own first, since several share a name and
    veskor-convert refuses to write two sources into one output."""
    with tempfile.TemporaryDirectory() as work:
        sources = []
        for i, page in enumerate(pages):
            sources.append(os.path.join(work, f"{i:02d}-{os.path.basename(page)}"))
            shutil.copyfile(page, sources[-1])
        out = os.path.join(work, "out")
        runs = [
            ("veskor (default rules)", [convert, "-q", "-f", "-j", "1", "-d", out]),
            ("veskor --html5", [convert, "-q", "-f", "-j", "1", "-d", out, "--html5"]),
            (f"veskor --html5 --width {width}",
             [convert, "-q", "-f", "-j", "1", "-d", out, "--html5", "--width", str(width)]),
            ("w3m -dump", ["w3m", "-dump", "-T", "text/html", "-O", "UTF-8", "-cols", str(width)]),
        ]
        return [(label, total_bytes / 1e6 / best_of(RUNS, command + sources))
                for label, command in runs]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--install", action="store_true")
    parser.add_argument("--convert", default=os.path.join(ROOT, "build/bench-rel/bin/veskor-convert"))
    parser.add_argument("--pages", default=os.path.join(ROOT, "bench/corpus_pages.txt"))
    parser.add_argument("--width", type=int, default=80)
    parser.add_argument("--only", help="run only the converters whose name holds this text")
    parser.add_argument("--details", action="store_true",
                        help="print, page by page, the lines and items behind each fault")
    args = parser.parse_args()
    if args.install:
        subprocess.run([os.path.join(ROOT, "scripts/deps.sh")] + PACKAGES, check=True)
    pages = [line.strip() for line in open(args.pages, encoding="utf-8")
             if line.strip() and not line.startswith("#")]
    missing = [p for p in pages if not os.path.exists(p)]
    if missing:
        sys.exit("missing pages (run with --install): " + ", ".join(missing[:3]))
    total_bytes = sum(os.path.getsize(p) for p in pages)
    refs = {p: reference_of(p) for p in pages}
    table = {}
    for name, command, width, links_run in converters(args.convert, args.width):
        if args.only and args.only not in name:
            continue
        totals = defaultdict(int)
        seconds = 0.0
        pages_with = defaultdict(int)
        for page in pages:
            out, took = run(command, page)
            seconds += took
            figures, examples = measure(refs[page], output_text(out), width, links_run, page)
            if args.details:
                print_details(name, page, examples)
            for key, value in figures.items():
                totals[key] += value
                pages_with[key] += 1 if value else 0
        totals["MB/s"] = total_bytes / 1e6 / seconds
        table[name] = (totals, pages_with)
    report(table, pages, total_bytes, args)
    if args.only:
        return
    speeds = one_run_speeds(args.convert, pages, args.width, total_bytes)
    w3m = speeds[-1][1]
    for label, speed in speeds:
        print(f"- one process over all pages (best of {RUNS}), {label}: {speed:.1f} MB/s, "
              f"{speed / w3m:.1f} times w3m")


def print_details(name, page, examples):
    for figure, items in examples.items():
        if items:
            print(f"{name}: {page}: {figure}: {len(items)}")
            for item in items[:DETAILS]:
                print(f"    {item}")


def report(table, pages, total_bytes, args):
    print(f"{len(pages)} pages, {total_bytes / 1e6:.1f} MB; width {args.width} where one is set\n")
    rows = [
        ("words found in order (recall)",
         lambda t, p: f"{t['found'] / t['words']:.4f}" if t["words"] else "-"),
        ("script or style lines let through", lambda t, p: f"{t['script lines']} on {p['script lines']}"),
        ("pre lines that lost leading blanks",
         lambda t, p: f"{t['pre lines lost blanks']} on {p['pre lines lost blanks']}"),
        ("lines of only blanks", lambda t, p: str(t["blank-only lines"])),
        ("runs of two blank lines", lambda t, p: str(t["double blank lines"])),
        ("bullets without text", lambda t, p: str(t["bullets alone"])),
        ("ordered items without number",
         lambda t, p: f"{t['items without number']} of {t['ordered items']}"),
        ("link targets missing (--links runs)",
         lambda t, p: f"{t['links missing']} of {t['links']}" if t["links"] else "-"),
        ("table rows split (no width)",
         lambda t, p: f"{t['rows split']} of {t['rows']}" if "rows" in t else "-"),
        (f"lines over {args.width} columns (width runs)",
         lambda t, p: str(t["lines over width"]) if "rows" not in t else "-"),
        ("MB/s, a process a page", lambda t, p: f"{t['MB/s']:.1f}"),
    ]
    names = list(table)
    print("| figure | " + " | ".join(names) + " |")
    print("| --- |" + " --- |" * len(names))
    for label, cell in rows:
        print(f"| {label} | " + " | ".join(cell(*table[n]) for n in names) + " |")
    print()


if __name__ == "__main__":
    main()
