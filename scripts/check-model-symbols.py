#!/usr/bin/env python3
"""Fails when a library that must link no exporter carries one.

Usage: check-model-symbols.py EXPORT-ARCHIVE LIBRARY.so...

EXPORT-ARCHIVE is the static library of the converter's export folders and
driver (converter_lib). Every LIBRARY.so (the converter's model QvModel.so,
the PowerPoint stand-in QvPowerPoint.so) must define, among the symbols it
exports (nm -D --defined-only), none that the archive defines as its own
(its functions and data, not the inline and template code it shares with
every user of a header, which is weak), and none of the export's names
(Export2SWF, Export2XML, XMLFenwright). Prints each
symbol that breaks this, by library, and exits 1; exits 0 when none does.
"""
import re
import subprocess
import sys

EXPORT_NAMES = re.compile(r"Export2SWF|Export2XML|XMLFenwright")


def defined(args, kinds):
    """The names nm lists with one of the kinds (symbol type letters)."""
    out = subprocess.run(["nm", "-C", "--defined-only", *args], capture_output=True, text=True, check=True).stdout
    symbols = set()
    for line in out.splitlines():
        parts = line.split(" ", 2)
        # "<address> <type> <name>"; an archive also lists "member.o:" lines.
        if len(parts) == 3 and len(parts[1]) == 1 and parts[1] in kinds:
            symbols.add(parts[2])
    return symbols


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[2])
        return 2
    exporters = defined([argv[0]], "TDBR")
    if not exporters:
        print("%s defines no symbol: not the export's archive" % argv[0])
        return 1
    problems = 0
    for library in argv[1:]:
        for symbol in sorted(defined(["-D", library], "TtWwVvDdBbRrUu")):
            if symbol in exporters or EXPORT_NAMES.search(symbol):
                print("%s: %s" % (library, symbol))
                problems += 1
    if problems:
        print("%d exporter symbol(s) in libraries that must link none" % problems)
        return 1
    print("no exporter symbol in %s" % ", ".join(argv[1:]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
