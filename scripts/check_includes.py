#!/usr/bin/env python3
"""Checks the include graph of the source tree against the order of the libraries.

  engine/simd -> engine/io -> engine/legacy -> engine/html5 -> engine/pipeline -> textmodel
  -> settingsfile -> desktop -> widgets -> ui/dialogs -> ui/mainwindow -> app,  cli -> engine

A file may include headers of its own library and of the libraries below it, never above;
"engine/version.h", made at build time, may be included by all. The engine, the text model,
the settings file, cli and the fuzz targets include no Qt; the byte helpers that the fuzz
targets share with the tests include neither Qt nor GoogleTest. Tests in tests/<library>/ may
include what <library> may, the test headers of the libraries below it, and tests/support; those
of widgets and above, the picture generator. The picture generator may include the version
header. Prints each offending file:line and exits 1 when there is one.

Usage: scripts/check_includes.py [ROOT]      check the tree at ROOT (default: this repository)
       scripts/check_includes.py --self-test  plant bad includes in a scratch tree and check them
"""

import os
import re
import sys
import tempfile

LAYERS = ["engine/simd", "engine/io", "engine/legacy", "engine/html5", "engine/pipeline",
          "textmodel", "settingsfile", "desktop", "widgets", "ui/dialogs", "ui/mainwindow", "app"]
RANK = {name: i for i, name in enumerate(LAYERS)}
ENGINE = [name for name in LAYERS if name.startswith("engine/")]
NO_QT = ENGINE + ["textmodel", "settingsfile", "cli"]
VERSION = "engine/version.h"
SOURCE_DIRS = ["engine", "textmodel", "settingsfile", "desktop", "widgets", "ui", "app", "cli",
               "tests", "bench", "fuzz", "resources"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
QT = re.compile(r"^(Q[A-Za-z0-9_]+$|Qt[A-Za-z0-9_]*/|q[a-z0-9_]+\.h$)")
GTEST = re.compile(r"^(gtest|gmock)/")


def target_files(root, cmake_file, target, headers_var):
    """The file stems of a target whose sources a CMakeLists lists in add_library and in a
    set() of its headers."""
    with open(os.path.join(root, cmake_file), encoding="utf-8") as f:
        text = f.read()
    names = []
    for pattern in (r"set\(%s\s([^)]*)\)" % headers_var, r"add_library\(%s\s([^)]*)\)" % target):
        match = re.search(pattern, text)
        if match:
            names += [n for n in match.group(1).split() if re.match(r"^[\w.]+\.(h|cpp)$", n)]
    stems = {os.path.splitext(n)[0] for n in names}
    if not stems:
        raise SystemExit("check_includes: no sources of %s found in %s" % (target, cmake_file))
    return stems


def stem(path):
    return os.path.splitext(os.path.basename(path))[0]


def library_of(path):
    """The library whose folder holds path (a path from the root), or None."""
    for name in sorted(RANK, key=len, reverse=True):
        if path.startswith(name + "/"):
            return name
    return None


class Checker:
    def __init__(self, root):
        self.root = root
        self.test_bytes = target_files(root, "tests/support/CMakeLists.txt", "veskor_test_bytes",
                                       "test_bytes_headers")

    def component(self, path):
        """The library (or test folder, or tool) a file of the tree belongs to; None if none."""
        if path == VERSION:
            return "version"
        parts = path.split("/")
        if parts[0] in ("cli", "bench", "fuzz"):
            return parts[0]
        if parts[0] == "tests" and len(parts) >= 3:
            if parts[1] == "support":
                return "tests/bytes" if stem(path) in self.test_bytes else "tests/support"
            lib = library_of("/".join(parts[1:])) or parts[1]
            return "tests/" + lib
        if parts[:2] == ["resources", "generator"]:
            return "resources/generator"
        return library_of(path)

    @staticmethod
    def library_allows(lib, other):
        if other == "version":
            return True
        if lib == "cli":
            return other == "cli" or other in ENGINE
        return lib in RANK and other in RANK and RANK[other] <= RANK[lib]

    def allows(self, comp, inc_comp):
        if inc_comp is None or inc_comp == comp:
            return True
        if comp in RANK or comp == "cli":
            return self.library_allows(comp, inc_comp)
        if comp in ("tests/support", "tests/bytes"):
            return inc_comp in ENGINE or inc_comp in ("version", "tests/bytes") or (
                comp == "tests/support" and inc_comp == "tests/support")
        if comp.startswith("tests/"):
            lib = comp[len("tests/"):]
            if inc_comp in ("tests/support", "tests/bytes"):
                return True
            if inc_comp.startswith("tests/"):
                inc_comp = inc_comp[len("tests/"):]
            if inc_comp == "resources/generator":  # the pictures the widgets show
                return lib in RANK and RANK[lib] >= RANK["widgets"]
            return self.library_allows(lib, inc_comp)
        if comp == "bench":
            return inc_comp in ENGINE or inc_comp in ("version", "textmodel", "desktop", "widgets")
        if comp == "fuzz":
            return inc_comp in ENGINE or inc_comp in ("tests/bytes", "settingsfile")
        if comp == "resources/generator":  # the version the About box's band shows
            return inc_comp == "version"
        return False

    def include_component(self, name):
        return self.component(name) if "/" in name else None

    def check_file(self, path):
        comp = self.component(path)
        if comp is None:
            return []
        no_qt = comp in NO_QT or comp in ("fuzz", "tests/bytes", "tests/cli") or (
            comp.startswith("tests/") and comp[len("tests/"):] in NO_QT)
        no_gtest = comp in ("tests/bytes", "fuzz")
        faults = []
        with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                bracket, name = match.groups()
                where = "%s:%d: " % (path, number)
                if no_qt and QT.match(name):
                    faults.append(where + "%s includes Qt (<%s>)" % (comp, name))
                elif no_gtest and GTEST.match(name):
                    faults.append(where + "%s includes GoogleTest (<%s>)" % (comp, name))
                elif bracket == '"':
                    inc_comp = self.include_component(name)
                    if not self.allows(comp, inc_comp):
                        faults.append(where + '%s includes "%s" of %s, which is not below it'
                                      % (comp, name, inc_comp))
        return faults

    def run(self):
        faults = []
        for top in SOURCE_DIRS:
            for dirpath, dirnames, filenames in os.walk(os.path.join(self.root, top)):
                dirnames.sort()
                for name in sorted(filenames):
                    if name.endswith((".h", ".cpp")):
                        rel = os.path.relpath(os.path.join(dirpath, name), self.root)
                        faults += self.check_file(rel.replace(os.sep, "/"))
        return faults


def self_test():
    """Plants one fault of each kind beside allowed includes and expects exactly those."""
    files = {
        "tests/support/CMakeLists.txt": "set(test_bytes_headers bytes.h)\n"
                                        "add_library(veskor_test_bytes STATIC bytes.cpp)\n",
        "engine/io/a.cpp": '#include "engine/io/a.h"\n#include <string>\n#include <QString>\n',
        "engine/simd/s.cpp": '#include "engine/version.h"\n#include "engine/io/a.h"\n',
        "textmodel/t.cpp": '#include "engine/io/a.h"\n#include "widgets/textview.h"\n',
        "widgets/textview.cpp": '#include "textmodel/t.h"\n#include <QWidget>\n',
        "desktop/d.cpp": '#include "settingsfile/f.h"\n#include "ui/dialogs/o.h"\n',
        "ui/dialogs/o.cpp": '#include "widgets/textview.h"\n#include "ui/mainwindow/m.h"\n',
        "cli/m.cpp": '#include "engine/pipeline/p.h"\n#include "textmodel/t.h"\n',
        "tests/support/bytes.h": '#include "engine/io/a.h"\n#include <gtest/gtest.h>\n',
        "tests/widgets/c_test.cpp": '#include "tests/desktop/w.h"\n#include "tests/ui/dialogs/f.h"\n',
        "fuzz/f.cpp": '#include "tests/support/bytes.h"\n#include "tests/support/tempdir.h"\n',
    }
    expected = [
        "cli/m.cpp:2:",
        "desktop/d.cpp:2:",
        "engine/io/a.cpp:3:",
        "engine/simd/s.cpp:2:",
        "fuzz/f.cpp:2:",
        "tests/support/bytes.h:2:",
        "tests/widgets/c_test.cpp:2:",
        "textmodel/t.cpp:2:",
        "ui/dialogs/o.cpp:2:",
    ]
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        found = sorted(fault.split(" ")[0] for fault in Checker(root).run())
    if found != expected:
        print("check_includes self-test: expected faults at %s, found %s" % (expected, found),
              file=sys.stderr)
        return 1
    print("check_includes self-test: %d planted faults found" % len(expected))
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = Checker(os.path.abspath(root)).run()
    for fault in faults:
        print(fault)
    if faults:
        print("check_includes: %d include(s) against the library order" % len(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
