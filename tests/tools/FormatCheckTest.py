#!/usr/bin/env python3
"""The house-style check over small trees made here: a git checkout, a copied tree, a machine without git."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

Here = Path(__file__).resolve().parent
Root = Here.parents[1]

Good = "int Twice(int value) { return value * 2; }\n"
Bad = "int  Twice( int value ) { return value*2; }\n"


def make_tree(folder, files):
    """A tree holding the check, the house style and the given files (path: text)."""
    tree = Path(folder) / "tree"
    (tree / "tools" / "checks").mkdir(parents=True)
    shutil.copy2(Root / "tools" / "checks" / "format", tree / "tools" / "checks" / "format")
    shutil.copy2(Root / ".clang-format", tree / ".clang-format")
    for name, text in files.items():
        path = tree / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return tree


def run_check(tree, path=None):
    environment = dict(os.environ)
    if path is not None:
        environment["PATH"] = path
    return subprocess.run([str(tree / "tools" / "checks" / "format")], capture_output=True, text=True,
                          env=environment, cwd="/")


def git(tree, *arguments):
    subprocess.run(["git", "-C", str(tree), "-c", "user.name=t", "-c", "user.email=t@t", *arguments],
                   check=True, capture_output=True)


def path_without_git(folder):
    """A PATH of links to the commands the check runs, git left out."""
    bin_folder = Path(folder) / "bin"
    bin_folder.mkdir()
    for command in ("bash", "dirname", "clang-format", "find", "sort", "xargs", "pwd"):
        found = shutil.which(command)
        if found:
            (bin_folder / command).symlink_to(found)
    return str(bin_folder)


class FormatCheckTest(unittest.TestCase):
    def test_a_tree_that_is_no_checkout_is_listed_from_its_folders(self):
        cases = [
            # Sources of every folder and extension are read; build folders and caches are not.
            ({"src/A.cpp": Good, "tests/B.h": Good, "tools/C.inc": Good, "build/test/Gen.cpp": Bad,
              "build-plain/Gen.h": Bad, "src/.cache/Index.cpp": Bad, "data/Notes.txt": Bad}, 0, []),
            ({"src/A.cpp": Good, "bench/Deep/Bad.cpp": Bad}, 1, ["bench/Deep/Bad.cpp"]),
            ({"fuzz/Bad.h": Bad, "tests/Bad.inc": Bad}, 1, ["fuzz/Bad.h", "tests/Bad.inc"]),
        ]
        for files, code, named in cases:
            for git_installed in (True, False):
                with self.subTest(files=sorted(files), git=git_installed), tempfile.TemporaryDirectory() as folder:
                    tree = make_tree(folder, files)
                    path = None if git_installed else path_without_git(folder)
                    result = run_check(tree, path)
                    self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                    for name in named:
                        self.assertIn(name + ":", result.stdout + result.stderr)

    @unittest.skipUnless(shutil.which("git"), "git is not installed")
    def test_a_checkout_checks_its_tracked_sources_only(self):
        with tempfile.TemporaryDirectory() as folder:
            tree = make_tree(folder, {"src/A.cpp": Good, "src/Untracked.cpp": Bad})
            git(tree, "init", "-q")
            git(tree, "add", "src/A.cpp", ".clang-format", "tools")
            result = run_check(tree)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            git(tree, "add", "src/Untracked.cpp")
            result = run_check(tree)
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            self.assertIn("src/Untracked.cpp:", result.stdout + result.stderr)

    @unittest.skipUnless(shutil.which("git"), "git is not installed")
    def test_a_tree_copied_into_another_checkout_is_listed_from_its_folders(self):
        with tempfile.TemporaryDirectory() as folder:
            tree = make_tree(folder, {"src/Bad.cpp": Bad})
            git(Path(folder), "init", "-q")
            result = run_check(tree)
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            self.assertIn("src/Bad.cpp:", result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
