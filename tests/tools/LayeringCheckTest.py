#!/usr/bin/env python3
"""The layering checker over the small trees in tests/tools/layering/, with the real chart."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

Here = Path(__file__).resolve().parent
Root = Here.parents[1]
Checker = Root / "tools" / "checks" / "layering.py"
Trees = Here / "layering"


def run_checker(tree, chart=None):
    command = [sys.executable, str(Checker), str(tree)]
    if chart is not None:
        command[2:2] = ["--chart", str(chart)]
    return subprocess.run(command, capture_output=True, text=True)


class LayeringCheckTest(unittest.TestCase):
    def test_trees(self):
        cases = [
            # Own library, the layers below, subfolders, the app over everything; angle,
            # folderless and other packages' includes are not ours to check.
            ("good", 0, []),
            ("upward", 1, ['src/foundation/X.cpp:3: foundation may not include "display/Surface.h" (display is not below it)']),
            ("sideways", 1, ['src/sound/SoundManager.cpp:3: sound may not include "display/device/Display.h" (display is not below it)']),
            ("platform", 1, ['src/platform/raster/Raster.cpp:2: platform_raster may not include "platform/d3d9/Device.h" (platform_d3d9 is not below it)']),
            ("uncharted", 1, [
                "src/extras/Extra.cpp: its folder is not in the layering chart",
                'src/foundation/Paths.cpp:2: "extras/Extra.h" is in a folder the layering chart does not know',
            ]),
        ]
        for tree, code, lines in cases:
            with self.subTest(tree=tree):
                result = run_checker(Trees / tree)
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                self.assertEqual(result.stdout.splitlines(), lines)

    def test_broken_charts_are_refused(self):
        cases = [
            ("base src/base\nfoundation src/foundation display\ndisplay src/display foundation\n",
             "foundation uses display, which is not charted above it"),
            ("base src/base\nbase src/other\n", "base is charted twice"),
            ("base src/base\nfoundation src/base base\n", "folder src/base is charted twice"),
            ("base\n", "a library needs a name and a folder"),
        ]
        for text, error in cases:
            with self.subTest(error=error), tempfile.TemporaryDirectory() as folder:
                chart = Path(folder) / "Layering.txt"
                chart.write_text(text)
                result = run_checker(Trees / "good", chart)
                self.assertEqual(result.returncode, 2)
                self.assertIn(error, result.stderr)


if __name__ == "__main__":
    unittest.main()
