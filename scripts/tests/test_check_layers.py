"""The layering check passes on the project, and on a small tree of its own
it fails on each kind of include and rule that runs against the layers."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-layers.py")

RULES = """\
floor platform folders
lib/a:
lib/b: lib/a
floor model folders
model: lib/b
floor features exports
feat1: model
feat2: model feat1/Api.h
floor tests folders
*/tests: everything
"""

FILES = [
    "lib/a/A.h", "lib/b/B.h", "model/Model.h", "model/deep/Deep.cpp", "feat1/Api.h", "feat1/Other.h",
    "feat1/Feat1.cpp", "feat2/Feat2.cpp", "feat2/Internal.h", "lib/a/tests/Support.h", "feat1/tests/Test.cpp",
]


def run(*args):
    return subprocess.run([sys.executable, CHECK, *args], capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.write("cmake/layers.txt", RULES)
        for f in FILES:
            self.write(f, "#pragma once\n")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write(self, path, text):
        full = os.path.join(self.tmp, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def append(self, path, line):
        with open(os.path.join(self.tmp, path), "a", encoding="utf-8") as f:
            f.write(line + "\n")

    def test_project_tree_passes(self):
        r = run(ROOT)
        self.assertEqual(r.returncode, 0, r.stdout)

    def test_the_small_tree_passes(self):
        r = run(self.tmp)
        self.assertEqual(r.returncode, 0, r.stdout)

    def test_includes_along_the_arrows_pass_and_others_fail(self):
        cases = [
            # file, include, what the check says (None: it passes)
            ("feat1/Feat1.cpp", "lib/a/A.h", None),          # down, through model and lib/b
            ("model/deep/Deep.cpp", "lib/b/B.h", None),      # a subfolder keeps its folder's line
            ("feat2/Feat2.cpp", "feat1/Api.h", None),        # a header of exports, named
            ("feat1/tests/Test.cpp", "feat2/Internal.h", None),
            ("feat1/tests/Test.cpp", "lib/a/tests/Support.h", None),
            ("lib/a/A.h", "lib/b/B.h", "lib/a (lib/a, floor platform) may not include lib/b"),
            ("model/Model.h", "feat1/Api.h", "may not include feat1 (floor features)"),
            ("feat2/Feat2.cpp", "feat1/Other.h", "may not include feat1"),
            ("feat1/Feat1.cpp", "feat2/Internal.h", "may not include feat2"),
            ("lib/b/B.h", "lib/a/tests/Support.h", "may not include */tests"),
        ]
        for path, include, why in cases:
            with self.subTest(path=path, include=include):
                self.tearDown()
                self.setUp()
                self.append(path, '#include "%s"' % include)
                r = run(self.tmp)
                if why is None:
                    self.assertEqual(r.returncode, 0, r.stdout)
                else:
                    self.assertEqual(r.returncode, 1, r.stdout)
                    self.assertIn('%s: #include "%s"' % (path, include), r.stdout)
                    self.assertIn(why, r.stdout)

    def test_folders_that_no_line_names_fail(self):
        self.write("stray/Stray.cpp", '#include "lib/a/A.h"\n')
        r = run(self.tmp)
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertIn("stray/: a folder of sources that no line", r.stdout)
        shutil.rmtree(os.path.join(self.tmp, "stray"))
        self.write("stray/Stray.h", "#pragma once\n")
        self.append("feat1/Feat1.cpp", '#include "stray/Stray.h"')
        r = run(self.tmp)
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertIn("stray/ belongs to no line", r.stdout)

    def test_rules_that_do_not_hold_together_are_refused(self):
        cases = [
            ("model: lib/b", "model: feat1", "may not name feat1 of the floor above"),
            ("feat2: model feat1/Api.h", "feat2: feat1", "reaches feat1 of its own floor features only through"),
            ("lib/a:", "lib/a: lib/b", "cycle"),
            ("feat1: model", "feat1: model nowhere", "names nowhere, which has no line"),
            ("feat2: model feat1/Api.h", "feat2: model feat1/Gone.h", "no file of the tree"),
        ]
        for old, new, why in cases:
            with self.subTest(rule=new):
                self.write("cmake/layers.txt", RULES.replace(old, new))
                for args in ([self.tmp], ["--build-folder", os.path.join(self.tmp, "out"), self.tmp]):
                    r = run(*args)
                    self.assertEqual(r.returncode, 1, r.stdout)
                    self.assertIn(why, r.stdout)

    def test_the_build_folder_of_a_line_holds_what_it_may_include(self):
        out = os.path.join(self.tmp, "build", "layers")
        r = run("--build-folder", out, self.tmp)
        self.assertEqual(r.returncode, 0, r.stdout)
        feat2 = os.path.join(out, "feat2")
        for seen in ("feat2/Internal.h", "feat1/Api.h", "model/Model.h", "lib/a/A.h", "lib/b/B.h"):
            self.assertTrue(os.path.isfile(os.path.join(feat2, seen)), seen)
        for unseen in ("feat1/Other.h", "feat1/Feat1.cpp"):
            self.assertFalse(os.path.exists(os.path.join(feat2, unseen)), unseen)
        self.assertFalse(os.path.exists(os.path.join(out, "lib_a", "lib", "b")))
        self.assertTrue(os.path.isfile(os.path.join(out, "any_tests", "feat2", "Internal.h")))
        with open(os.path.join(out, "layers.cmake"), encoding="utf-8") as f:
            cmake = f.read()
        self.assertIn('set(FW_LAYER_OF_model_deep "model")', cmake)
        self.assertIn('set(FW_LAYER_OF_feat1_tests "any_tests")', cmake)
        self.assertIn('set(FW_LAYER_ARROWS_lib_b "lib/a")', cmake)
        # A folder in no line stops the build's configuration.
        self.write("stray/Stray.cpp", "\n")
        r = run("--build-folder", out, self.tmp)
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertIn("stray", r.stdout)


if __name__ == "__main__":
    unittest.main()
