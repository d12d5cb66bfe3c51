#!/usr/bin/env python3
"""Checks veskor-convert --html5 against Python's own reading of HTML5 references, which shares
no code with it: every name of html.entities.html5 in a table row of its own, then random text
with references, each row compared with html.unescape and the layout's whitespace rule.

Usage: scripts/check_html5_refs.py PROGRAM [--seed N] [--lines N]
Exits 1 and shows the first differing lines when the outputs differ.
"""
import argparse
import html
import html.entities
import random
import subprocess
import sys

# html.unescape drops numeric references to control characters and noncharacters, which HTML
# keeps (as a parse error only): told to keep them too, it reads references as HTML does.
html._invalid_codepoints = frozenset()

TEXT = ("abcxyzABCXYZ0123456789", ";#xX&", " .,!?-'\"=/", "\u00e9\u00fc\u2014\u20ac\u4e2d\U0001f600")


def convert(program, lines):
    # A table row is one line of the output, whatever whitespace its references give.
    source = ("<table>" + "".join("<tr><td>" + line + "\n" for line in lines)).encode("utf-8")
    result = subprocess.run([program, "--html5", "--encoding", "utf-8", "-o", "-", "-"],
                            input=source, capture_output=True, check=False)
    if result.returncode != 0:
        sys.exit("veskor-convert failed: " + result.stderr.decode(errors="replace"))
    return result.stdout.decode("utf-8")


def random_numeric(rng):
    value = rng.choice([rng.randrange(0, 0x100), rng.randrange(0, 0x11000),
                        rng.randrange(0, 0x120000), rng.randrange(0xD7F0, 0xE010),
                        rng.choice([0, 0x1A, 0x80, 0x9F, 0x10FFFF, 0x110000, 10 ** 12])])
    zeros = "0" * rng.choice([0, 0, 0, 1, 5])
    semicolon = rng.choice([";", ";", ""])
    if rng.random() < 0.5:
        return "&#" + zeros + str(value) + semicolon
    return "&#" + rng.choice("xX") + zeros + format(value, rng.choice("xX")) + semicolon


def random_line(rng, names, index):
    parts = ["L%d " % index]
    for _ in range(rng.randrange(1, 12)):
        kind = rng.random()
        if kind < 0.35:
            name = rng.choice(names)
            cut = rng.random()
            if cut < 0.15:
                name = name[:rng.randrange(1, len(name) + 1)]
            elif cut < 0.25:
                name = name.rstrip(";") + rng.choice(["x", "1", "Q", ";"])
            parts.append("&" + name)
        elif kind < 0.55:
            parts.append(random_numeric(rng))
        else:
            pool = rng.choice(TEXT)
            parts.append("".join(rng.choice(pool) for _ in range(rng.randrange(1, 6))))
    return "".join(parts)


def unescape(line):
    """html.unescape, then the layout's rule: every run of whitespace one blank, none at the
    ends, and the control characters dropped."""
    text = html._charref.sub(html._replace_charref, line)
    kept = []
    for c in text:
        if c in " \t\n\f\r":
            kept.append(" ")
        elif ord(c) >= 0x20 and not 0x7F <= ord(c) < 0xA0:
            kept.append(c)
    return " ".join(part for part in "".join(kept).split(" ") if part)


def compare(title, program, lines):
    got = convert(program, lines)
    expected = "".join(unescape(line) + "\n" for line in lines)
    if got == expected:
        return True
    for number, line in enumerate(lines):
        want = unescape(line) + "\n"
        if not got.startswith(want):
            print("%s: line %d differs\n  source:   %r\n  expected: %r\n  got:      %r" %
                  (title, number + 1, line, want, got[:len(want) + 20]))
            return False
        got = got[len(want):]
    print("%s: output differs after the last line" % title)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--seed", type=int, default=20261222)
    parser.add_argument("--lines", type=int, default=20000)
    args = parser.parse_args()
    names = sorted(html.entities.html5)
    # A '|' ends each name: it is no letter, digit or ';', so it cannot lengthen one.
    ok = compare("every name", args.program, ["&" + name + "|" for name in names])
    rng = random.Random(args.seed)
    ok = compare("random text", args.program,
                 [random_line(rng, names, i) for i in range(args.lines)]) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
