"""The layering check passes on the project and fails on a wrong include."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-layers.py")


def run(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        for top in ("converter", "shared", "platform", "formats", "powerpoint"):
            shutil.copytree(os.path.join(ROOT, top), os.path.join(self.tmp, top),
                            ignore=shutil.ignore_patterns("data", "corpus"))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def append(self, path, line):
        with open(os.path.join(self.tmp, path), "a", encoding="utf-8") as f:
            f.write("\n" + line + "\n")

    def test_project_tree_passes(self):
        r = run(self.tmp)
        self.assertEqual(r.returncode, 0, r.stdout)

    def test_includes_against_the_arrows_fail(self):
        cases = [
            ("converter/reader/Presentation.h", '#include "converter/swf/SwfMovie.h"', "reader may not include swf"),
            ("converter/swf/SwfMovie.cpp", '#include "converter/reader/List.h"', "swf may not include reader"),
            ("converter/geometry/Path.cpp", '#include "converter/media/Sound.h"', "geometry may not include media"),
            ("converter/media/Sound.cpp", '#include "converter/export/PresentationModel.h"',
             "media may not include export"),
            ("converter/base/LogText.cpp", '#include "converter/Converter.h"', "base may not include ."),
            ("shared/Encoding.h", '#include "converter/base/LogText.h"', "shared/ includes only"),
            ("platform/fs/Fs.h", '#include "shared/Encoding.h"', "platform/ includes only"),
            ("platform/fs/Fs.h", '#include "converter/reader/Storage.h"', "platform/ includes only"),
            ("powerpoint/Open.cpp", '#include "converter/swf/SwfMovie.h"', "powerpoint/ includes only"),
            ("powerpoint/Open.cpp", '#include "shared/Encoding.h"', "powerpoint/ includes only"),
            ("platform/fs/Fs.h", '#include "formats/ppt/File.h"', "platform/ includes only"),
            ("shared/Encoding.h", '#include "formats/ppt/File.h"', "shared/ includes only"),
            ("formats/ppt/File.cpp", '#include "converter/reader/Storage.h"', "formats/ includes only"),
            ("formats/ppt/File.cpp", '#include "shared/Encoding.h"', "formats/ includes only"),
            ("converter/swf/SwfMovie.cpp", '#include "formats/ppt/RecordTree.h"',
             "swf may not include formats/ppt"),
        ]
        for path, line, why in cases:
            with self.subTest(path=path):
                self.tearDown()
                self.setUp()
                self.append(path, line)
                r = run(self.tmp)
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertIn(why, r.stdout)
                self.assertIn(path, r.stdout)

    def test_a_cycle_in_the_folders_is_refused(self):
        cm = os.path.join(self.tmp, "converter", "CMakeLists.txt")
        text = open(cm, encoding="utf-8").read()
        text = text.replace("converter_folder(swf)", "converter_folder(swf DEPS geometry)")
        open(cm, "w", encoding="utf-8").write(text)
        r = run(self.tmp)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("cycle", r.stdout + r.stderr)


if __name__ == "__main__":
    unittest.main()
