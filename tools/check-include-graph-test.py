#!/usr/bin/python3
"""The include graph check on a small tree (tools/include-graph-fixture/): it must name the
renderer's include of the tty above it and of the model it does not link, let a test include the
device for tests that it links, and pass the tree once those are mended."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check-include-graph.py")
FIXTURE = os.path.join(HERE, "include-graph-fixture")

RENDERER = "console/terminal/render/renderer.cpp"
BAD_INCLUDES = ('#include "console/model/colours.h"\n#include "console/terminal/tty/modes.h"\n',
                "")
BAD_USE = ("return kBlue + kRawMode;", "return 0;")
TEST_LINK = ("PRIVATE console_render console_headless", "PRIVATE console_render")
GADGETS = [("gadgets/gadget.cpp", None, "int Gadget() { return 0; }\n"),
           ("CMakeLists.txt", "add_library(console_model",
            "add_library(gadgets STATIC gadgets/gadget.cpp)\nadd_library(console_model")]

# Each case: the edits to the fixture (file, text, its replacement; no text: a new file), the
# exit code, and every violation line the check must print, no more.
CASES = [
    ("the fixture as it is", [], 1, {
        "upward include: console/terminal/render/renderer.cpp includes "
        "console/terminal/tty/modes.h: console/terminal/render is not above console/terminal/tty",
        "undeclared include: console/terminal/render/renderer.cpp includes "
        "console/model/colours.h, but console_render does not link console/model",
        "undeclared include: console/terminal/render/renderer.cpp includes "
        "console/terminal/tty/modes.h, but console_render does not link console/terminal/tty",
    }),
    ("the renderer's includes mended", [(RENDERER, ) + BAD_INCLUDES, (RENDERER, ) + BAD_USE], 0,
     set()),
    ("and the test no longer links the device it includes",
     [(RENDERER, ) + BAD_INCLUDES, (RENDERER, ) + BAD_USE, ("CMakeLists.txt", ) + TEST_LINK], 1, {
         "undeclared include: console/terminal/render/renderer_test.cpp includes "
         "console/headless/headless.h, but console_render_test does not link console/headless",
         "undeclared include: console/headless/headless.h includes console/model/colours.h, but "
         "console_render_test does not link console/model",
     }),
    ("a folder the table does not know",
     [(RENDERER, ) + BAD_INCLUDES, (RENDERER, ) + BAD_USE] + GADGETS, 1, {
         "no room: gadgets/gadget.cpp (its folder belongs in the table of floors)",
     }),
]


def Edit(tree, path, old, new):
    full = os.path.join(tree, path)
    if old is None:
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(new)
        return
    with open(full) as f:
        text = f.read()
    if old not in text:
        raise AssertionError(f"{path} has no {old!r}")
    with open(full, "w") as f:
        f.write(text.replace(old, new))


def Run(name, edits, want_code, want_lines):
    with tempfile.TemporaryDirectory() as scratch:
        tree = os.path.join(scratch, "tree")
        shutil.copytree(FIXTURE, tree)
        for edit in edits:
            Edit(tree, *edit)
        result = subprocess.run([sys.executable, CHECK, tree, os.path.join(scratch, "build")],
                                capture_output=True, text=True)
    said = {line for line in result.stdout.splitlines()
            if line.startswith(("upward include:", "undeclared include:", "no room:"))}
    problems = []
    if result.returncode != want_code:
        problems.append(f"exit code {result.returncode}, not {want_code}")
    for line in sorted(want_lines - said):
        problems.append("missing: " + line)
    for line in sorted(said - want_lines):
        problems.append("not wanted: " + line)
    if problems:
        print(f"FAIL {name}:\n  " + "\n  ".join(problems))
        print(result.stdout + result.stderr)
        return False
    print(f"ok   {name}")
    return True


def main():
    results = [Run(*case) for case in CASES]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
