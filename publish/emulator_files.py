#!/usr/bin/env python3
"""Lays the Flash player emulator's self-hosted files into the lesson
player's folder: its loader script, the one build of its core that current
browsers run (the one with the WebAssembly extensions; the vanilla build is
left out), its licences under names of their own (the player's files lie
flat in a course), and the core's WebAssembly only as a script file
"<name>.js" that hands the bytes, packed with gzip, to the player, which
takes them from there whether the course is served or opened from disk.

    emulator_files.py RUFFLE-PACKAGE-FOLDER LESSONPLAYER-FOLDER STAMP

Standard library only.
"""

import base64
import glob
import gzip
import os
import re
import shutil
import sys


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def chosen_build(loader):
    """The core script and WebAssembly file names of the build the loader
    takes when the browser has every WebAssembly extension."""
    with open(loader, encoding="utf-8", errors="replace") as f:
        text = f.read()
    # "...=await(n?a.e(655).then(()=>a(655)):a.e(482)...)...n?new URL(a(797),a.b):new URL(a(124),a.b)"
    pick = re.search(r"\?\s*\w+\.e\((\d+)\)\.then\(\(\)=>\w+\(\1\)\)\s*:\s*\w+\.e\(\d+\)", text)
    wasm = re.search(r"\?\s*new URL\(\w+\((\d+)\),\w+\.b\)\s*:\s*new URL\(", text)
    if not pick or not wasm:
        sys.exit("emulator_files: cannot tell the emulator's builds apart in %s" % loader)
    chunk = re.search(r"\b%s:\"([0-9a-f]+)\"" % pick.group(1), text)
    module = re.search(r"\b%s\(\w+,\w+,\w+\)\{\w+\.exports=\w+\.p\+\"([^\"]+\.wasm)\"" % wasm.group(1), text)
    if not chunk or not module:
        sys.exit("emulator_files: cannot find the emulator's core files in %s" % loader)
    return "core.ruffle.%s.js" % chunk.group(1), module.group(1)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, target, stamp = sys.argv[1:]
    if not os.path.isfile(os.path.join(source, "ruffle.js")):
        sys.exit("emulator_files: no ruffle.js in %s" % source)
    core, wasm = chosen_build(os.path.join(source, "ruffle.js"))
    for name in (core, wasm):
        if not os.path.isfile(os.path.join(source, name)):
            sys.exit("emulator_files: no %s in %s" % (name, source))
    os.makedirs(target, exist_ok=True)
    for old in glob.glob(os.path.join(target, "core.ruffle.*.js")) + glob.glob(os.path.join(target, "*.wasm*")):
        if os.path.basename(old) not in (core, wasm + ".js"):
            os.remove(old)
    for name in ("ruffle.js", core):
        write_if_changed(os.path.join(target, name), open(os.path.join(source, name), "rb").read())
    for licence in ("LICENSE_APACHE", "LICENSE_MIT"):
        if os.path.isfile(os.path.join(source, licence)):
            shutil.copyfile(os.path.join(source, licence), os.path.join(target, "ruffle-%s.txt" % licence))
    with open(os.path.join(source, wasm), "rb") as f:
        packed = base64.b64encode(gzip.compress(f.read(), compresslevel=9, mtime=0))
    write_if_changed(os.path.join(target, wasm + ".js"),
                     b'fwFile("' + wasm.encode() + b'", "' + packed + b'", "gzip");\n')
    with open(stamp, "w") as f:
        f.write("\n".join(sorted(os.listdir(target))) + "\n")


if __name__ == "__main__":
    main()
