#!/usr/bin/python3
"""Prints the include graph room by room and fails on an upward or an undeclared include.

A room is a folder of the layout (one file, where a folder holds two floors). A room includes
only rooms on lower floors. A source includes only headers of its own room and of rooms its
CMake target links, directly or through the targets it links. Test sources (unit tests, their
support headers, fuzzers) may also include the test rooms, as long as their target links them.

The targets come from CMake itself: which target compiles each source from the build tree's
compile_commands.json, and which target links which from `cmake --graphviz`.

Usage: check-include-graph.py SOURCE_DIR BUILD_DIR
BUILD_DIR is configured (again) from SOURCE_DIR; it must export compile commands.
"""
import json
import os
import re
import subprocess
import sys

# Rooms from the bottom up: a room includes only rooms on a floor below its own. Paths are
# folders of the source tree, or single files where a folder holds more than one floor.
FLOORS = [
    ["console/cp437"],
    # What programs include (console.h), what a device implements (device.h), and the screen.
    ["console"],
    # The PC's console; the terminal's capabilities, its dialects and their sequences.
    ["console/model", "console/terminal", "command_line"],
    ["content", "console/terminal/render", "console/terminal/input", "console/terminal/io"],
    ["console/terminal/link"],
    ["console/terminal/tty"],
    # The devices, over the model and what each needs.
    ["console/terminal/terminal_device.cpp", "console/headless", "console/web"],
    ["viewer", "siteapp"],
    ["tools"],
    ["tests"],
    ["bench", "fuzz"],
]

# The header-only (INTERFACE) libraries, which compile nothing, and the room each declares.
INTERFACE_ROOMS = {
    "console_interface": "console",
    "content_declarations": "content",
    "viewer_text_area": "viewer",
    "console_web_constants": "console/web",
    "terminal_models": "tests",
}

# What a test source may include whatever its own floor: the device for tests and the harness.
TEST_ROOMS = {"console/headless", "tests"}
TEST_NAME = re.compile(r"(_test\.cpp|_test\.h|test_support\.h|_fuzzer\.cpp)$")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
TARGET_DIR = re.compile(r"CMakeFiles/([^/]+)\.dir/")
DOT_NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)",\s*shape\s*=\s*(\w+)',
                      re.MULTILINE)
DOT_EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"', re.MULTILINE)

FLOOR_OF = {room: floor for floor, rooms in enumerate(FLOORS) for room in rooms}


def RoomOf(path):
    """The room of a path relative to the source tree: the longest table entry that is the
    path itself or a folder above it; None outside every room."""
    best = None
    for room in FLOOR_OF:
        if path == room or path.startswith(room + "/"):
            if best is None or len(room) > len(best):
                best = room
    return best


def IsTestSource(path):
    return TEST_NAME.search(path) is not None


def ConfigureWithGraph(source, build):
    dot = os.path.join(build, "include-graph", "targets.dot")
    os.makedirs(os.path.dirname(dot), exist_ok=True)
    subprocess.run(["cmake", "-S", source, "-B", build, "--graphviz=" + dot], check=True,
                   stdout=subprocess.DEVNULL)
    return dot


def ReadLinks(dot):
    """Each target and the targets it links directly, by name. The graph also draws what a target
    waits for (add_dependencies, $<TARGET_FILE:...>), always a program here (an "egg"), which
    it does not link."""
    with open(dot) as f:
        text = f.read()
    nodes = {node: (name, shape) for node, name, shape in DOT_NODE.findall(text)}
    links = {name: set() for name, _ in nodes.values()}
    for a, b in DOT_EDGE.findall(text):
        (depender, _), (dependee, shape) = nodes[a], nodes[b]
        if shape != "egg":
            links[depender].add(dependee)
    return links


def Closure(target, links):
    seen, todo = set(), [target]
    while todo:
        t = todo.pop()
        if t in seen:
            continue
        seen.add(t)
        todo.extend(links.get(t, ()))
    return seen


def Relative(path, source, build):
    """A compiled file as a path of the source tree; generated files count where their folder
    of the build tree mirrors one of the source tree."""
    path = os.path.realpath(path)
    for root in (build, source):
        if path.startswith(root + os.sep):
            return os.path.relpath(path, root)
    return None


def ReadCompiled(build, source):
    """Each compiled file (relative) with its target."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    compiled = []
    for e in entries:
        where = TARGET_DIR.search(e.get("output", "") or e.get("command", ""))
        path = Relative(os.path.join(e["directory"], e["file"]), source, build)
        if where and path:
            compiled.append((path, where.group(1)))
    return compiled


class Tree:
    """The project's own includes of each file, resolved in the source tree, then the build."""

    def __init__(self, source, build):
        self.roots = (source, build)
        self.cache = {}

    def Includes(self, path):
        if path not in self.cache:
            self.cache[path] = []
            for root in self.roots:
                full = os.path.join(root, path)
                if os.path.isfile(full):
                    with open(full, errors="replace") as f:
                        text = f.read()
                    self.cache[path] = [i for i in INCLUDE.findall(text) if self.Exists(i)]
                    break
        return self.cache[path]

    def Exists(self, path):
        return any(os.path.isfile(os.path.join(root, path)) for root in self.roots)


def Check(source, build, dot):
    source, build = os.path.realpath(source), os.path.realpath(build)
    links = ReadLinks(dot)
    compiled = ReadCompiled(build, source)
    tree = Tree(source, build)

    rooms_of_target = {target: {room} for target, room in INTERFACE_ROOMS.items()}
    for path, target in compiled:
        room = RoomOf(path)
        if room:
            rooms_of_target.setdefault(target, set()).add(room)

    edges = {}  # (from room, to room) -> the files
    upward, undeclared = set(), set()
    # A folder the table does not know would slip past every check.
    roomless = {path for path, _ in compiled if RoomOf(path) is None}
    for path, target in compiled:
        linked = set()
        for t in Closure(target, links):
            linked |= rooms_of_target.get(t, set())
        seen, todo = set(), [path]
        while todo:
            f = todo.pop()
            if f in seen:
                continue
            seen.add(f)
            for header in tree.Includes(f):
                todo.append(header)
                a, b = RoomOf(f), RoomOf(header)
                if b is None:
                    roomless.add(header)
                if a is None or b is None or a == b:
                    continue
                edges.setdefault((a, b), set()).add(f)
                test = IsTestSource(f) and b in TEST_ROOMS
                if FLOOR_OF[b] >= FLOOR_OF[a] and not test:
                    upward.add(f"{f} includes {header}: {a} is not above {b}")
                if b not in linked:
                    undeclared.add(f"{f} includes {header}, but {target} does not link {b}")
    return edges, sorted(upward), sorted(undeclared), sorted(roomless)


def PrintGraph(edges):
    print("include graph by room")
    print("(floor: room -> the rooms it includes, in how many files; tests: from tests only)")
    for floor in reversed(range(len(FLOORS))):
        for room in FLOORS[floor]:
            out = sorted(((b, files) for (a, b), files in edges.items() if a == room),
                         key=lambda e: (-FLOOR_OF[e[0]], e[0]))
            shown = ", ".join(
                f"{b} ({len(files)}{', tests' if all(map(IsTestSource, files)) else ''})"
                for b, files in out) or "-"
            print(f"  {floor:2} {room} -> {shown}")


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    source, build = argv[1], argv[2]
    dot = ConfigureWithGraph(source, build)
    edges, upward, undeclared, roomless = Check(source, build, dot)
    PrintGraph(edges)
    for line in upward:
        print("upward include: " + line)
    for line in undeclared:
        print("undeclared include: " + line)
    for path in roomless:
        print(f"no room: {path} (its folder belongs in the table of floors)")
    if upward or undeclared or roomless:
        print(f"include graph: {len(upward)} upward, {len(undeclared)} undeclared, "
              f"{len(roomless)} in no room")
        return 1
    print("include graph: every include goes down to a room its target links")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
