#!/usr/bin/env python3
"""Checks every quoted include under src/ against the layering chart.

A file belongs to the library whose folder holds it; it may include its own library and
any library the chart puts below it. Prints one line per fault, naming file and line, and
exits 1 when there is any; exits 2 when the chart itself cannot be read.

usage: layering.py [--chart FILE] [ROOT]   (ROOT holds src/; both default to this tree)
"""

import argparse
import re
import sys
from pathlib import Path

SourceSuffixes = {".h", ".hpp", ".c", ".cpp", ".inc"}
IncludeLine = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class ChartError(Exception):
    pass


class Chart:
    """The libraries in chart order, each with its folder and everything it may use."""

    def __init__(self, path):
        self.folders = {}  # library -> folder parts, e.g. ("src", "platform", "d3d9")
        self.allowed = {}  # library -> set of libraries it may use, itself included
        for number, line in enumerate(Path(path).read_text().splitlines(), 1):
            fields = line.split("#", 1)[0].split()
            if fields:
                self._add(path, number, fields)

    def _add(self, path, number, fields):
        if len(fields) < 2:
            raise ChartError(f"{path}:{number}: a library needs a name and a folder")
        name, folder, uses = fields[0], tuple(fields[1].split("/")), fields[2:]
        if name in self.folders:
            raise ChartError(f"{path}:{number}: {name} is charted twice")
        if folder in self.folders.values():
            raise ChartError(f"{path}:{number}: folder {fields[1]} is charted twice")
        allowed = {name}
        for used in uses:
            if used not in self.allowed:
                raise ChartError(f"{path}:{number}: {name} uses {used}, which is not charted above it")
            allowed |= self.allowed[used]
        self.folders[name] = folder
        self.allowed[name] = allowed

    def library_of(self, parts):
        """The library whose folder is the longest prefix of parts, or None."""
        best, best_length = None, 0
        for name, folder in self.folders.items():
            if len(folder) > best_length and tuple(parts[: len(folder)]) == folder:
                best, best_length = name, len(folder)
        return best


def faults_in_file(chart, root, path):
    relative = path.relative_to(root)
    library = chart.library_of(relative.parts)
    if library is None:
        yield f"{relative.as_posix()}: its folder is not in the layering chart"
        return
    lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
    for number, line in enumerate(lines, 1):
        match = IncludeLine.match(line)
        if not match or "/" not in match.group(1):
            continue
        target = match.group(1)
        parts = ("src",) + tuple(target.split("/"))
        used = chart.library_of(parts)
        if used is None:
            # A quoted path outside src/ is some other package's header; a folder of src/
            # that the chart does not know is ours and must be charted.
            if (root / "src" / parts[1]).is_dir():
                yield f'{relative.as_posix()}:{number}: "{target}" is in a folder the layering chart does not know'
            continue
        if used not in chart.allowed[library]:
            yield f'{relative.as_posix()}:{number}: {library} may not include "{target}" ({used} is not below it)'


def faults(chart, root):
    sources = sorted(p for p in (root / "src").rglob("*") if p.is_file() and p.suffix in SourceSuffixes)
    for path in sources:
        yield from faults_in_file(chart, root, path)


def main():
    here = Path(__file__).resolve().parents[2]
    parser = argparse.ArgumentParser(description="Checks the includes under src/ against the layering chart.")
    parser.add_argument("--chart", default=here / "cmake" / "Layering.txt", type=Path)
    parser.add_argument("root", nargs="?", default=here, type=Path)
    arguments = parser.parse_args()
    try:
        chart = Chart(arguments.chart)
    except (ChartError, OSError) as error:
        print(error, file=sys.stderr)
        return 2
    if not (arguments.root / "src").is_dir():
        print(f"{arguments.root}: no src/ folder", file=sys.stderr)
        return 2
    found = list(faults(chart, arguments.root))
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
