/*
 * Drives the open and save dialogs through scripted picker answers and checks the strings they
 * return. Answers are queued first and used up in order, one for each dialog or message box, and
 * ExpectScriptUsedUp proves that none was left over. Cancelled and refused choices both come back
 * as an empty string.
 */
#include "shared/FilePickers.h"

#include <fstream>

#include "shared/XMessageBox.h"
#include "shared/tests/UiTestSupport.h"

using namespace platform::ui;
using uitest::UiTest;

namespace {

class FilePickersTest : public UiTest {
protected:
  // Makes a real file below the test's home folder and returns its UTF-16 path. The open dialog
  // needs this, as it turns down files that do not exist.
  std::u16string MakeFile(const std::string& name) {
    std::string dir = home_ + "/files";
    platform::fs::MakeFolders(dir);
    std::ofstream(dir + "/" + name) << "x";
    return FromUtf8(dir + "/" + name);
  }
};

TEST_F(FilePickersTest, OpenDialogResultsInThePlatformsForm) {
  std::u16string a = MakeFile("a.jpg"), b = MakeFile("b.swf");
  std::u16string folder = FromUtf8(home_ + "/files");
  Script().Then(UiStep::ChooseFiles({a})).Then(UiStep::ChooseFiles({a, b})).Then(UiStep::CancelPicker());
  EXPECT_EQ(OpenFileDialogWithFilter(u"Select Logo File", u"", u"", u"Logo Files (*.jpg;*.swf)",
                                     u"*.jpg;*.swf", false, nullptr),
            a);
  std::u16string several = OpenFileDialog(u"Select", u"", u"", u"All\0*.*\0\0", true, nullptr);
  // Several files come back as the folder followed by the bare names, each part ended by a zero.
  // SplitFileDialogResult joins the folder to each name again.
  std::u16string expected = folder + u'\0' + u"a.jpg" + u'\0' + u"b.swf" + u'\0';
  EXPECT_EQ(several, expected);
  EXPECT_EQ(SplitFileDialogResult(several), (std::vector<std::u16string>{a, b}));
  EXPECT_EQ(OpenFileDialog(u"Select", u"", u"", u"", true, nullptr), u"");  // cancelled
  ExpectScriptUsedUp();
}

TEST_F(FilePickersTest, OpenDialogRefusesMissingFilesAndSaveDialogTakesNewNames) {
  platform::fs::MakeFolders(home_);
  std::u16string folder = FromUtf8(home_);
  Script().Then(UiStep::ChooseFiles({folder + u"/missing.ppt"})).Then(UiStep::ChooseFiles({u"new.ppt"}));
  EXPECT_EQ(OpenFileDialog(u"Open", u"", u"", u"", false, nullptr), u"");
  // The bare name is joined to the starting folder, and the file need not exist yet.
  EXPECT_EQ(SaveFileDialog(u"Save As", folder, u"", u"", nullptr), folder + u"/new.ppt");
  ExpectScriptUsedUp();
}

TEST_F(FilePickersTest, TooManyNamesShowTheLimitWarning) {
  std::vector<std::u16string> names;
  // Each name is over 110 characters long, so 3000 of them make more than 330,000.
  for (int i = 0; i < 3000; ++i)
    names.push_back(u"/pictures/" + std::u16string(100, u'p') + FromUtf8(std::to_string(i)));
  // The second step answers the warning box that follows the picker, found by its caption.
  Script().Then(UiStep::ChooseFiles(names)).Then(UiStep::Click(kIdOk).For(u"Vandrelite Fenwright"));
  EXPECT_EQ(ShowFileDialog(0, u"Import", u"", u"", u"", kOfnAllowMultiSelect | kOfnExplorer, nullptr), u"");
  ASSERT_EQ(Script().snapshots.size(), 1u);
  EXPECT_EQ(Script().snapshots[0].texts.at(kIdXmbText),
            u"You cannot select more than 1024 files at a time.  Please try again and select fewer files.");
  EXPECT_EQ(Script().snapshots[0].texts.count(kIdXmbIcon), 1u);
  ExpectScriptUsedUp();
}

TEST_F(FilePickersTest, EightBitFormsConvertBothWays) {
  std::u16string cafe = MakeFile("caf\xC3\xA9.jpg");  // UTF-8 name on disk
  Script().Then(UiStep::ChooseFiles({cafe}));
  // The length is given because the filter contains zeros: 6 + 1 + 5 + 2 makes 14, and the
  // literal's own terminator is the fifteenth.
  std::string result = OpenFileDialog("Select", "", "", std::string("Images\0*.jpg\0\0", 15), false, nullptr);
  // The last eight bytes hold the whole name only if the accented letter takes one byte; in UTF-8
  // the name would take nine.
  EXPECT_EQ(result.substr(result.size() - 8), "caf\xE9.jpg");  // Windows-1252
  ExpectScriptUsedUp();
}

}  // namespace
