#!/usr/bin/env python3
"""Lays the Flash player emulator's self-hosted files into the lesson
player's folder: its scripts and WebAssembly as they are, its licences under
names of their own (the player's files lie flat in a course), and for each
WebAssembly file a script file "<name>.js" that hands the same bytes to the
player, which takes them from there when a course is opened from disk.

    emulator_files.py RUFFLE-PACKAGE-FOLDER LESSONPLAYER-FOLDER STAMP

Standard library only.
"""

import base64
import glob
import os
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


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, target, stamp = sys.argv[1:]
    if not os.path.isfile(os.path.join(source, "ruffle.js")):
        sys.exit("emulator_files: no ruffle.js in %s" % source)
    os.makedirs(target, exist_ok=True)
    for old in glob.glob(os.path.join(target, "core.ruffle.*.js")) + glob.glob(os.path.join(target, "*.wasm*")):
        os.remove(old)
    names = ["ruffle.js"] + [os.path.basename(p) for p in glob.glob(os.path.join(source, "core.ruffle.*.js"))]
    for name in names:
        shutil.copyfile(os.path.join(source, name), os.path.join(target, name))
    for licence in ("LICENSE_APACHE", "LICENSE_MIT"):
        if os.path.isfile(os.path.join(source, licence)):
            shutil.copyfile(os.path.join(source, licence), os.path.join(target, "ruffle-%s.txt" % licence))
    for path in glob.glob(os.path.join(source, "*.wasm")):
        name = os.path.basename(path)
        shutil.copyfile(path, os.path.join(target, name))
        with open(path, "rb") as f:
            data = base64.b64encode(f.read())
        write_if_changed(os.path.join(target, name + ".js"),
                         b'fwFile("' + name.encode() + b'", "' + data + b'");\n')
    with open(stamp, "w") as f:
        f.write("\n".join(sorted(os.listdir(target))) + "\n")


if __name__ == "__main__":
    main()
