#!/usr/bin/env python3
"""Fails when an include runs against the project's layers.

Usage: check-layers.py [PROJECT-ROOT]

Two rules are checked over every .h and .cpp file:
- platform/ includes nothing of the project but platform/; the stand-in
  powerpoint/ includes only itself, platform/, formats/ and the reader
  converter/reader/; formats/ includes only formats/ and platform/; shared/
  includes only shared/ and platform/; nothing else is included by them.
- Inside converter/, a file of a folder includes only its own folder and
  the folders its DEPS list in converter/CMakeLists.txt names (and what
  those may include in turn), and of formats/ only the formats whose
  library (formats_<format>) the LIBS list of one of those folders names.
  Files directly under converter/ and in its tests/, fuzz/ and devtools/
  folders belong to the driver ("."). The folder of an included header is
  found the same way, so a test support header counts as part of the
  folder whose tests it serves.

Prints one line per offending include and exits 1; exits 0 when all hold.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
FOLDER = re.compile(r"^[ \t]*converter_folder\([ \t]*([^\s)]+)([^)]*)\)", re.M)
DRIVER_SUBFOLDERS = {"tests", "fuzz", "devtools"}


def listed(words, keyword):
    """The words after the keyword, up to the next keyword."""
    out = []
    if keyword in words:
        for w in words[words.index(keyword) + 1:]:
            if w.isupper():  # the next keyword (EXCLUDE ...)
                break
            out.append(w)
    return out


def read_folders(root):
    """Folder name -> set of folders named in its DEPS list, and folder name
    -> set of libraries named in its LIBS list."""
    text = open(os.path.join(root, "converter", "CMakeLists.txt"), encoding="utf-8").read()
    folders = {}
    libs = {}
    for name, rest in FOLDER.findall(text):
        words = rest.split()
        folders[name] = set(listed(words, "DEPS"))
        libs[name] = set(listed(words, "LIBS"))
    return folders, libs


def closure(folders):
    """Folder -> every folder it may include, itself among them."""
    allowed = {}

    def visit(name, trail):
        if name in allowed:
            return allowed[name]
        if name in trail:
            raise SystemExit("converter/CMakeLists.txt: the folders' DEPS form a cycle through " + name)
        result = {name}
        for d in folders.get(name, ()):
            if d not in folders:
                raise SystemExit("converter/CMakeLists.txt: %s names an unknown folder %s" % (name, d))
            result |= visit(d, trail | {name})
        allowed[name] = result
        return result

    for name in folders:
        visit(name, frozenset())
    return allowed


def converter_folder(path, folders):
    """The converter folder of a path below converter/ ("." for the driver)."""
    parts = path.split("/")[1:]
    if len(parts) > 1 and parts[0] in folders and parts[0] != ".":
        return parts[0]
    if len(parts) == 1 or parts[0] in DRIVER_SUBFOLDERS:
        return "."
    return None  # a folder the build does not know


def top_rule(path, target):
    """An error text when a platform/, formats/ or shared/ file includes
    upward."""
    top = path.split("/")[0]
    want = target.split("/")[0]
    if top == "powerpoint" and not (want in ("powerpoint", "platform", "formats") or target.startswith("converter/reader/")):
        return "powerpoint/ includes only powerpoint/, platform/, formats/ and converter/reader/"
    if top == "platform" and want != "platform":
        return "platform/ includes only platform/"
    if top == "formats" and want not in ("formats", "platform"):
        return "formats/ includes only formats/ and platform/"
    if path.startswith("shared/tests/") and want == "powerpoint":
        return None  # the controller's tests drive the stand-in
    if top == "shared" and want not in ("shared", "platform"):
        return "shared/ includes only shared/ and platform/"
    return None


def formats_rule(mine, target, allowed, libs):
    """An error text when a converter folder includes a format whose library
    none of the folders it may include links."""
    parts = target.split("/")
    if len(parts) < 3:
        return None
    lib = "formats_" + parts[1]
    if any(lib in libs.get(f, ()) for f in allowed[mine]):
        return None
    return "converter folder %s may not include formats/%s (no folder of its DEPS links %s)" % (mine, parts[1], lib)


def check(root):
    folders, libs = read_folders(root)
    allowed = closure(folders)
    problems = []
    for top in ("platform", "formats", "shared", "converter", "powerpoint"):
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for f in sorted(filenames):
                if not f.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, f)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                text = open(full, encoding="utf-8", errors="replace").read()
                for target in INCLUDE.findall(text):
                    if "/" not in target:
                        continue
                    why = top_rule(rel, target)
                    if why is None and top == "converter" and target.startswith("formats/"):
                        mine = converter_folder(rel, folders)
                        if mine is not None:
                            why = formats_rule(mine, target, allowed, libs)
                    if why is None and top == "converter" and target.startswith("converter/"):
                        mine = converter_folder(rel, folders)
                        theirs = converter_folder(target, folders)
                        if mine is None:
                            why = "converter/%s is not a folder of converter/CMakeLists.txt" % rel.split("/")[1]
                        elif theirs is None:
                            why = "%s is in no folder of converter/CMakeLists.txt" % target
                        elif theirs not in allowed[mine]:
                            why = "converter folder %s may not include %s (see its DEPS)" % (mine, theirs)
                    if why:
                        problems.append('%s: #include "%s": %s' % (rel, target, why))
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    if problems:
        print("%d include(s) run against the layers" % len(problems))
        return 1
    print("layers: every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
