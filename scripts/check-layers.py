#!/usr/bin/env python3
"""Checks the includes of the whole tree against the floors and arrows of
cmake/layers.txt, and lays out the include folders the build gives each
source folder.

Usage:
  check-layers.py [PROJECT-ROOT]
      Checks every #include "..." of every .h, .c, .cc and .cpp file of the
      tree. Prints one line per include that runs against the layers (and
      per folder of sources that belongs to no line of the file) and exits
      1; exits 0 when all hold.
  check-layers.py --build-folder FOLDER [PROJECT-ROOT]
      For the build (CMake runs it as it configures): makes FOLDER/<line>/,
      one folder per line of the file, holding links to just the folders
      and headers that line's files may include, and writes
      FOLDER/layers.cmake, which names each source folder's line and each
      line's arrows. Fails on a file that does not hold together (an arrow
      up, a cycle, an unknown folder) and on a folder of sources in no line;
      the includes themselves are left to the check and the compiler.

The rules: a file belongs to the deepest folder above it that has a line
(or that a line's pattern matches). It may include its own folder's files
and what the arrows of its line name, and what those may include in turn.
An arrow points down, or along its own floor where the floor says
"folders"; on a floor that says "exports" it reaches another folder of the
floor only through a header named by its path.
"""
import fnmatch
import os
import re
import shutil
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCES = (".h", ".c", ".cc", ".cpp")
RULES = os.path.join("cmake", "layers.txt")
SKIP = {".git", "node_modules", "__pycache__"}


class LayerError(Exception):
    pass


class Line:
    def __init__(self, pattern, floor, arrows, where):
        self.pattern = pattern
        self.floor = floor
        self.arrows = arrows
        self.where = where

    @property
    def is_pattern(self):
        return "*" in self.pattern

    def matches(self, folder):
        if self.is_pattern:
            return fnmatch.fnmatchcase(folder, self.pattern)
        return folder == self.pattern

    @property
    def ident(self):
        return self.pattern.replace("*", "any").replace("/", "_")


class Layers:
    def __init__(self, root):
        self.root = root
        self.floors = []  # (name, mode)
        self.lines = []
        self._closure = {}
        self._read(os.path.join(root, RULES))
        self._validate()

    def _read(self, path):
        with open(path, encoding="utf-8") as f:
            raws = f.readlines()
        for number, raw in enumerate(raws, 1):
            text = raw.split("#", 1)[0].strip()
            if not text:
                continue
            where = "%s:%d" % (RULES, number)
            words = text.split()
            if words[0] == "floor":
                if len(words) != 3 or words[2] not in ("folders", "exports"):
                    raise LayerError("%s: a floor is \"floor <name> folders|exports\"" % where)
                self.floors.append((words[1], words[2]))
                continue
            if not self.floors:
                raise LayerError("%s: a line before the first floor" % where)
            if not words[0].endswith(":"):
                raise LayerError("%s: a line is \"<folder>: <folder or header> ...\"" % where)
            pattern = words[0][:-1]
            if any(l.pattern == pattern for l in self.lines):
                raise LayerError("%s: %s has a line already" % (where, pattern))
            self.lines.append(Line(pattern, len(self.floors) - 1, words[1:], where))

    def line_named(self, name):
        for l in self.lines:
            if l.pattern == name:
                return l
        return None

    def line_of(self, folder):
        """The line of a folder: that of the deepest folder above it (itself
        included) that has one; an exact line before a pattern."""
        parts = folder.split("/") if folder else []
        for depth in range(len(parts), 0, -1):
            f = "/".join(parts[:depth])
            exact = self.line_named(f)
            if exact:
                return exact
            for l in self.lines:
                if l.is_pattern and l.matches(f):
                    return l
        return None

    def _target(self, line, arrow):
        """The line an arrow reaches, and the header when it names one."""
        if arrow.endswith(SOURCES):
            folder = os.path.dirname(arrow)
            if not os.path.isfile(os.path.join(self.root, arrow)):
                raise LayerError("%s: %s names %s, which is no file of the tree" % (line.where, line.pattern, arrow))
            target = self.line_of(folder)
            if target is None:
                raise LayerError("%s: %s names %s, whose folder has no line" % (line.where, line.pattern, arrow))
            return target, arrow
        target = self.line_named(arrow)
        if target is None:
            raise LayerError("%s: %s names %s, which has no line" % (line.where, line.pattern, arrow))
        return target, None

    def _validate(self):
        for line in self.lines:
            for arrow in line.arrows:
                if arrow == "everything":
                    continue
                target, header = self._target(line, arrow)
                if target.floor > line.floor:
                    raise LayerError("%s: %s (floor %s) may not name %s of the floor above, %s" % (
                        line.where, line.pattern, self.floors[line.floor][0], arrow, self.floors[target.floor][0]))
                if target.floor == line.floor and target is not line and header is None \
                        and self.floors[line.floor][1] == "exports":
                    raise LayerError("%s: %s reaches %s of its own floor %s only through a header of its exports" % (
                        line.where, line.pattern, arrow, self.floors[line.floor][0]))
        for line in self.lines:
            self.closure(line)

    def closure(self, line, trail=()):
        """What the line's files may include: lines, and headers by path."""
        if line.pattern in self._closure:
            return self._closure[line.pattern]
        if line.pattern in trail:
            raise LayerError("%s: the arrows form a cycle through %s" % (RULES, " -> ".join(trail + (line.pattern,))))
        lines, headers = {line.pattern}, set()
        for arrow in line.arrows:
            if arrow == "everything":
                for other in self.lines:
                    if other.floor <= line.floor:
                        lines.add(other.pattern)
                continue
            target, header = self._target(line, arrow)
            if header:
                headers.add(header)
            elif target is not line:
                l2, h2 = self.closure(target, trail + (line.pattern,))
                lines |= l2
                headers |= h2
        self._closure[line.pattern] = (lines, headers)
        return lines, headers

    def may_include(self, line, target_line, target):
        lines, headers = self.closure(line)
        return target_line.pattern in lines or target in headers


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root).replace(os.sep, "/")
        dirnames[:] = sorted(d for d in dirnames
                             if d not in SKIP and not d.startswith(".") and not (rel == "." and d.startswith("build")))
        for f in sorted(filenames):
            if f.endswith(SOURCES):
                yield (f if rel == "." else rel + "/" + f)


def check(root):
    layers = Layers(root)
    problems = []
    homeless = set()
    for rel in source_files(root):
        folder = os.path.dirname(rel)
        mine = layers.line_of(folder)
        if mine is None:
            if folder not in homeless:
                homeless.add(folder)
                problems.append("%s/: a folder of sources that no line of %s names" % (folder or ".", RULES))
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for target in INCLUDE.findall(text):
            if "/" not in target or not os.path.isfile(os.path.join(root, target)):
                continue  # not a file of the tree: the compiler finds it or fails
            theirs = layers.line_of(os.path.dirname(target))
            if theirs is None:
                why = "%s/ belongs to no line of %s" % (os.path.dirname(target), RULES)
            elif layers.may_include(mine, theirs, target):
                continue
            else:
                why = "%s (%s, floor %s) may not include %s (floor %s)" % (
                    folder, mine.pattern, layers.floors[mine.floor][0], theirs.pattern,
                    layers.floors[theirs.floor][0])
            problems.append('%s: #include "%s": %s' % (rel, target, why))
    return problems


def link(target, name):
    os.makedirs(os.path.dirname(name), exist_ok=True)
    os.symlink(target, name)


def build_folder(root, out):
    """One include folder a line, and layers.cmake for the build."""
    layers = Layers(root)
    folders = sorted({os.path.dirname(r) for r in source_files(root)})
    homeless = [f for f in folders if layers.line_of(f) is None]
    if homeless:
        raise LayerError("folders of sources that no line of %s names: %s" % (RULES, ", ".join(homeless)))
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    cmake = ["# Written by scripts/check-layers.py from %s; do not edit." % RULES]
    for line in layers.lines:
        lines, headers = layers.closure(line)
        # Each line's folders (a pattern: every folder of the tree it
        # matches), the shallowest first so that one link covers the
        # folders below it.
        visible = []
        for l in lines:
            other = layers.line_named(l)
            if other.is_pattern:
                visible += [f for f in folders if other.matches(f)]
            else:
                visible.append(l)
        visible = sorted(set(visible), key=lambda f: (f.count("/"), f))
        linked = []
        base = os.path.join(out, line.ident)
        os.makedirs(base)
        for f in visible:
            if any(f == l or f.startswith(l + "/") for l in linked):
                continue
            if not os.path.isdir(os.path.join(root, f)):
                continue
            link(os.path.join(root, f), os.path.join(base, f))
            linked.append(f)
        for h in sorted(headers):
            if not any(h.startswith(l + "/") for l in linked):
                link(os.path.join(root, h), os.path.join(base, h))
        arrows = [a for a in line.arrows if a != "everything" and not a.endswith(SOURCES)]
        cmake.append('set(FW_LAYER_ARROWS_%s "%s")' % (line.ident, ";".join(arrows)))
        cmake.append('set(FW_LAYER_INCLUDE_%s "%s")' % (line.ident, base))
    for f in folders:
        cmake.append('set(FW_LAYER_OF_%s "%s")' % (f.replace("/", "_") or "_", layers.line_of(f).ident))
    cmake.append('set(FW_LAYER_FOLDERS "%s")' % ";".join(folders))
    with open(os.path.join(out, "layers.cmake"), "w", encoding="utf-8") as f:
        f.write("\n".join(cmake) + "\n")


def main(argv):
    out = None
    if len(argv) >= 2 and argv[0] == "--build-folder":
        out, argv = argv[1], argv[2:]
    root = os.path.abspath(argv[0] if argv else os.path.join(os.path.dirname(__file__), ".."))
    try:
        if out:
            build_folder(root, os.path.abspath(out))
            return 0
        problems = check(root)
    except LayerError as e:
        print(e)
        return 1
    for p in problems:
        print(p)
    if problems:
        print("%d include(s) run against the layers" % len(problems))
        return 1
    print("layers: every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
