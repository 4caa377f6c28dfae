// Publishing over the PowerPoint stand-in: StartPublish loaded by file name
// from an installation tree that holds the build's real libraries and the
// real converter, the Publish dialog answered by a script, and the
// conversion run watched from outside (the converter's command line, its
// process, the bars and the messages).
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include "publish/tests/PublishFixture.h"

namespace {

using publishtest::Bytes;
using publishtest::FindConverter;
using publishtest::kMessageText;
using publishtest::kSample;
using publishtest::PublishDriver;
using publishtest::PublishTest;
using publishtest::ShowsConverting;

// Deciphers with OpenSSL's Blowfish (legacy provider), ECB, a 20-byte key.
std::string OpenSslDecipher(const std::string& hex, const std::string& key) {
  // Function-local statics load the providers once per process and keep them loaded. Once a
  // provider is loaded by hand, OpenSSL no longer brings in the default one by itself, so it is
  // loaded here beside the legacy provider, which holds Blowfish.
  static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
  if (!legacy || !base) return "no legacy provider";
  std::string in;
  // Two hex digits make one byte: "0aff" gives 10 at i = 0 and 255 at i = 2. The bound i + 1 <
  // size() drops an odd digit at the end and ends the loop at once on empty text.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) in.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
  EVP_CIPHER* bf = EVP_CIPHER_fetch(nullptr, "BF-ECB", "provider=legacy");
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // Decryption may write up to a block more than it has read, so the buffer gets spare room beyond
  // the input. The spare bytes are cut off again on return.
  std::string out(in.size() + 16, '\0');
  int n1 = 0, n2 = 0;
  // The order matters. The cipher is set first without a key, then the key length, then the key,
  // because Blowfish otherwise takes 16 bytes and would leave out the last four of a 20-byte key.
  // Padding is turned off since the text is filled with blanks, not with PKCS bytes; input that is
  // not whole 8-byte blocks then makes the final step fail. The first failing call ends the chain.
  bool ok = bf && ctx && EVP_DecryptInit_ex(ctx, bf, nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_set_key_length(ctx, int(key.size())) == 1 &&
            EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                               nullptr) == 1 &&
            EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n1,
                              reinterpret_cast<const unsigned char*>(in.data()), int(in.size())) == 1 &&
            EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n1, &n2) == 1;
  // Reached on success and failure alike. Both calls accept null, so a failed fetch or a failed
  // context needs no branch of its own.
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(bf);
  // n1 and n2 are the bytes written by the update and by the final step. A failure comes back as
  // ordinary text, so the caller's comparison fails and prints the reason.
  return ok ? out.substr(0, size_t(n1 + n2)) : "openssl failed";
}

}  // namespace

namespace {

using ui::UiStep;

std::u16string W(const fs::path& p) { return Utf8ToWide(p.string()); }

// Gives the text of the first property with this name. A property that does not exist and one
// whose value has no text form both give an empty string, so an empty result does not tell the two
// apart.
std::u16string CustomProperty(pp::Presentation& deck, const std::u16string& name) {
  for (const auto& p : deck.CustomProperties())
    if (p.name == name) return p.value.ToText().value_or(u"");
  return u"";
}

// The status is kept per user, with the full path of the presentation as the name of the registry
// value. Callers compare what follows the first '|', which is the published folder.
std::u16string PublishStatus(const fs::path& presentation) {
  return ReadRegistryText(HKEY_CURRENT_USER, u"Software\\Vandrelite\\Fenwright\\PublishStatus",
                          W(presentation));
}

// The padded parameter text the converter must have been given.
std::string ExpectedParameters(const fs::path& input, const fs::path& workdir, const std::string& variant) {
  std::string text;
  // Turns slashes into backslashes inside a path. This is done to each path before the fields are
  // joined, so that the '/' characters put in afterwards can be told apart as field separators.
  auto bs = [](std::string s) {
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  };
  // With input /w/Lesson.ppt, workdir /w/workdir, configuration folder /c and variant 5 the text
  // is \w\Lesson.ppt/\w\workdir/\c\/0/0/0/5> and has 37 characters. The configuration folder gets
  // a closing backslash; the workdir does not.
  text = bs(input.string()) + "/" + bs(workdir.string()) + "/" + bs(WideToUtf8(ConverterConfigFolder())) +
         "\\/0/0/0/" + variant + ">";
  // Fills up to whole 8-byte cipher blocks: 37 characters get 3 blanks and become 40. A text that
  // already fits gets a full block more, since 40 % 8 is 0 and 8 blanks are added, so at least one
  // blank follows the '>'.
  return text + std::string(8 - text.size() % 8, ' ');
}

}  // namespace

TEST_F(PublishTest, AScriptedPublishConvertsTheCopyIntoWorkdirAndStoresTheSettings) {
  // xmllint checks further down that the statistics file is well-formed XML.
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  MakeInstall();
  auto deck = OpenAuthorDeck(kSample);
  const fs::path published = dir_ / "published";
  // The dialog reads its location from the stored settings when it opens, so the setting has to be
  // written before Publish().
  WriteAddInSetting(u"DefaultFolder", W(published));
  PublishDriver& d = Driver();
  // The script answers the Publish dialog, named "133", one step after another. The title is typed
  // with blanks around it to show the trimming: "  My Course " must be stored as "My Course" and
  // give the output folder that name. Skin 2 is the one later read back as "Ocean".
  d.Then(u"133", UiStep::Type(kIdcTitle, u"  My Course "))
      .Then(u"133", UiStep::Select(kIdcSkin, 2))
      .Then(u"133", UiStep::Click(kIdcMaximized))
      .Then(u"133", UiStep::Click(kIdcPublishOk));
  // Taken before the run, because publishing with a changed title saves the presentation: the
  // author's file must differ afterwards.
  const std::string before = Bytes(author_);

  ASSERT_EQ(Publish(), 1);
  EXPECT_TRUE(d.errors.empty()) << WideToUtf8(d.errors.empty() ? u"" : d.errors[0]);
  EXPECT_TRUE(d.messages.empty()) << WideToUtf8(d.messages.empty() ? u"" : d.messages[0]);
  // Steps left in the list would mean that the dialog closed before the script was through, so
  // that some of the choices checked below were not made.
  EXPECT_TRUE(d.steps.empty());

  // The settings of the dialog.
  EXPECT_EQ(ReadAddInSetting(u"Skin"), u"Ocean");
  // Follows from the click on Maximized; the same choice must show up as "maximized" in the
  // course's presentation.xml.
  EXPECT_EQ(ReadAddInSetting(u"NormalMode"), u"false");
  EXPECT_EQ(ReadAddInSetting(u"DefaultFolder"), W(published));
  EXPECT_EQ(ReadAddInSetting(u"LMS_CourseTitle"), u"My Course") << "trimmed";
  EXPECT_EQ(ReadAddInSetting(u"PlayerLabelTheme"), u"English");
  EXPECT_EQ(ReadAddInSetting(u"SaveAsZIP"), u"false");
  EXPECT_FALSE(ReadAddInSetting(u"PPTVersion").empty());
  // The new title is the course name of the presentation, saved.
  EXPECT_EQ(CustomProperty(*deck, u"_QVCNAME_"), u"My Course");
  EXPECT_TRUE(deck->saved);
  EXPECT_NE(Bytes(author_), before);

  // The converter ran on the copy and wrote into workdir, which the
  // assembly emptied into the published folder.
  const fs::path workdir = dir_ / "work/workdir";
  const fs::path out = published / "My Course";
  EXPECT_FALSE(fs::exists(workdir));
  EXPECT_TRUE(fs::exists(dir_ / "work/Lesson.ppt"));
  EXPECT_EQ(FindConverter(), -1) << "no converter is left running";
  const fs::path files = out / "Presentation_Files";
  const std::string presentation = Bytes(files / "presentation.xml");
  // The placeholder for the window mode must have been filled in. The next check shows with what,
  // so that a placeholder merely removed would not pass.
  EXPECT_EQ(presentation.find("%windowMode%"), std::string::npos);
  EXPECT_NE(presentation.find("maximized"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(files / "fonts"));
  EXPECT_EQ(Bytes(files / "look.css"), "ocean") << "a skin file replaces the player's";
  const std::string application = Bytes(files / "application.xml");
  EXPECT_NE(application.find("<customizations labelTheme=\"English\">\r\n"), std::string::npos)
      << application;
  EXPECT_NE(application.find("<togglemode visible=\"true\""), std::string::npos)
      << "the layout is not locked";
  EXPECT_EQ(Bytes(out / "start.html"), Bytes(FW_CONVERTER_DIR "/start.html"));
  EXPECT_TRUE(fs::exists(out / "Statistics.xsl"));
  const std::string statistics = Bytes(out / "Statistics.xml");
  // The author's name stands in a CDATA section and the line ends with CR and LF, so the search
  // text holds both.
  EXPECT_NE(statistics.find("<authorName><![CDATA[Ann Author]]></authorName>\r\n"), std::string::npos);
  EXPECT_NE(statistics.find("<contentSize>"), std::string::npos);
  EXPECT_EQ(std::system(("xmllint --noout '" + (out / "Statistics.xml").string() + "'").c_str()), 0);
  EXPECT_FALSE(fs::exists(files / "imsmanifest.xml")) << "no SCORM manifest without LMS packaging";

  // Its command line: the program, the hex text and the key; the text names
  // the copy, workdir and the configuration folder, padded with blanks.
  ASSERT_EQ(d.converterArgs.size(), 3u);
  EXPECT_EQ(d.converterArgs[0], (dir_ / "install/pptconversion/QvSwfMaker").string());
  const std::string& hex = d.converterArgs[1];
  const std::string& key = d.converterArgs[2];
  EXPECT_EQ(key.size(), 20u);
  const std::string expected = ExpectedParameters(dir_ / "work/Lesson.ppt", workdir, "5");
  // The text is deciphered twice, by the project's own routine and by OpenSSL. The second proves
  // that the cipher is standard Blowfish: a mistake shared by the project's enciphering and
  // deciphering would cancel out in the first.
  EXPECT_EQ(BlowfishDecipherHex(hex, key), expected);
  EXPECT_EQ(OpenSslDecipher(hex, key), expected);
  // Two hex digits per byte, with nothing put before or after the enciphered text.
  EXPECT_EQ(hex.size(), 2 * expected.size());

  // The bars ended at 100; the dialog waited with Close and View.
  ASSERT_TRUE(d.conversion);
  EXPECT_EQ(d.conversion->overall, 100);
  EXPECT_EQ(d.conversion->step, 100);
  EXPECT_EQ(d.conversion->cancelText, u"Close");
  EXPECT_TRUE(d.conversion->viewEnabled);
  EXPECT_TRUE(fs::exists(out / "start.html")) << "Close after success keeps the output";
  const std::u16string status = PublishStatus(author_);
  // What follows the first '|' is the folder that can be viewed. Without a '|', npos + 1 wraps to
  // 0 and the whole status is compared.
  EXPECT_EQ(status.substr(status.find(u'|') + 1), W(published / "My Course"));
}

TEST_F(PublishTest, ACorpusDeckPublishes) {
  FW_NEED_CORPUS();
  const fs::path deckPath = fw_test::CorpusFolder() / "38256.ppt";
  ASSERT_TRUE(fs::exists(deckPath)) << "the corpus lacks " << deckPath;
  MakeInstall();
  // The deck is opened under another name, with a blank in it. As no title is typed, that name
  // becomes the course title and the output folder, and it also has to come through the
  // converter's parameter text whole.
  OpenAuthorDeck(deckPath, "Corpus Deck.ppt");
  WriteAddInSetting(u"DefaultFolder", W(dir_ / "published"));
  PublishDriver& d = Driver();
  d.Then(u"133", UiStep::Click(kIdcPublishOk));
  ASSERT_EQ(Publish(), 1);
  EXPECT_TRUE(d.messages.empty()) << WideToUtf8(d.messages.empty() ? u"" : d.messages[0]);
  EXPECT_TRUE(fs::exists(dir_ / "published/Corpus Deck/Presentation_Files/presentation.xml"));
  ASSERT_TRUE(d.conversion);
  EXPECT_EQ(d.conversion->overall, 100);
  ASSERT_EQ(d.converterArgs.size(), 3u);
  // The deciphered text must name the copy in the work folder, not the author's file and not the
  // corpus.
  EXPECT_EQ(OpenSslDecipher(d.converterArgs[1], d.converterArgs[2]),
            ExpectedParameters(dir_ / "work/Corpus Deck.ppt", dir_ / "work/workdir", "5"));
}

// A deck of one picture shown whole and cropped three ways: in the course
// each cropped copy shows only its crop. Points in the slide's pixels:
// inside a crop the picture's white and the feather's pink; where the
// whole picture would spill past its frame, the frame's blue.
TEST_F(PublishTest, CroppedPicturesShowOnlyTheirCropInTheCourse) {
  FW_NEED_CORPUS();
  const fs::path player = fs::path(FW_TEST_TREE) / "Fenwright/lessonplayer";
  FW_NEED_TOOL(fw_test::Installed("chromium") && fs::exists(player / "ruffle.js"),
               "needs Chromium and the player emulator in " << player);
  const fs::path deckPath = fw_test::CorpusFolder() / "54541_cropped_bitmap2.ppt";
  ASSERT_TRUE(fs::exists(deckPath)) << "the corpus lacks " << deckPath;
  // The third argument is set here and in the other tests that play the course in a browser; the
  // second puts the converter into the installation.
  MakeInstall(false, true, true);
  OpenAuthorDeck(deckPath, "Cropped.ppt");
  WriteAddInSetting(u"DefaultFolder", W(dir_ / "published"));
  PublishDriver& d = Driver();
  d.Then(u"133", UiStep::Click(kIdcPublishOk));
  ASSERT_EQ(Publish(), 1);
  const fs::path out = dir_ / "published/Cropped";
  const std::string slide = Bytes(out / "Presentation_Files/slide_1.xml");
  // Looks for the crop in the slide's XML before a browser is started. If the crop is lost during
  // publishing, the test stops here and shows the XML instead of reporting a wrong colour later.
  ASSERT_NE(slide.find("cropY=\"63.0"), std::string::npos) << slide;
  // The literals around FW_SOURCE_DIR are joined at compile time, and the paths are quoted for the
  // shell. A point is given as slide, x, y and expected colour, as in slide 1 at 136,560 with
  // fefefe. Standard output goes to play.txt first and the error output is then joined to it, so
  // both are there for the failure message.
  const std::string command =
      "python3 '" FW_SOURCE_DIR "/scripts/checks.d/course_play.py' '" + out.string() +
      "' --slides 1 --screenshots '" + (dir_ / "shots").string() +
      "' --point 1:136,560,fefefe,24 --point 1:221,332,a6199f,48"   // inside crops
      " --point 1:221,472,3333cc,40 --point 1:559,146,3333cc,40 > '" +  // outside them
      (dir_ / "play.txt").string() + "' 2>&1";
  // The result is 0 when the shell ran and the script ended with exit code 0; otherwise the test
  // prints what the script wrote.
  EXPECT_EQ(std::system(command.c_str()), 0) << Bytes(dir_ / "play.txt");
}

// The runs that fail use a stand-in converter, which ends (or waits) at a
// fixed point of its output whatever the machine's speed.
TEST_F(PublishTest, AFailedOrCancelledRunSaysSoAndRemovesOnlyACancelledOutput) {
  // The two lines are in the form of the converter's progress output, a start and a count of 3
  // shapes. The doubled backslash leaves the \n for the shell's printf to turn into a line end. A
  // run that gets this far has begun but has finished nothing.
  const std::string startLine = "printf ':wstart:converter:start:wend:\\n:wstart:converter:numofshapes:3:wend:\\n'\n";
  struct Case {
    const char* name;
    // False leaves the converter out of the installation, so that starting it is what fails.
    bool withConverter;
    std::string converter;  // the stand-in's script; empty: the real one
    // True adds a click on Cancel in the conversion dialog to the script.
    bool cancel;
    std::u16string message;
    // Whether the output folder is still there afterwards: a failure keeps it, a cancel by the
    // user removes it.
    bool outputKept;
  } cases[] = {
      {"killed after its first lines", true, startLine + "kill -KILL $$\n", false, u"Conversion error!", true},
      {"missing converter", false, "", false, u"Error starting conversion!", true},
      {"cancelled mid-run", true, startLine + "while :; do sleep 1; done\n", true, u"Conversion aborted!", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is renewed by hand so that no folder, setting or message of one case reaches the
    // next. The calls still pair up, because gtest makes the first SetUp() and the last TearDown()
    // itself: three cases give four of both.
    TearDown();
    SetUp();
    MakeInstall(false, c.withConverter, false, c.converter);
    OpenAuthorDeck(kSample);
    WriteAddInSetting(u"DefaultFolder", W(dir_ / "published"));
    PublishDriver& d = Driver();
    d.Then(u"133", UiStep::Click(kIdcPublishOk));
    // The click carries a condition, so that the cancel falls into a conversion under way and not
    // before it has begun. The scripted converter loops without end, which leaves the cancel as
    // the way out.
    if (c.cancel) d.Then(u"130", UiStep::Click(kIdcConversionCancel), ShowsConverting);
    // A run stopped by an error that escapes the dialogs gives 0 and says
    // why in a message.
    ASSERT_EQ(Publish(), 1) << WideToUtf8(d.messages.empty() ? u"no message" : d.messages.back());
    // Publish() gives 1 here just as after a good run, so the return value does not tell success
    // from failure. The one message does, and exactly one is allowed: a cancel must not report a
    // conversion error as well.
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0], c.message);
    EXPECT_EQ(fs::exists(dir_ / "published/Lesson"), c.outputKept);
    // Holds for the cancelled case too, where the script would run on for ever: the cancel has to
    // end the process, not just close the dialog.
    EXPECT_EQ(FindConverter(), -1);
    ASSERT_TRUE(d.conversion);
    // A run that did not finish must not look finished: the bar stays below 100, View stays
    // disabled and no status is recorded for the presentation.
    EXPECT_LT(d.conversion->overall, 100);
    EXPECT_FALSE(d.conversion->viewEnabled);
    EXPECT_TRUE(PublishStatus(author_).empty());
  }
}

TEST_F(PublishTest, ANonInteractiveRunShowsNoDialogAndPublishesBesideThePresentation) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  MakeInstall();
  OpenAuthorDeck(kSample);
  // Without a dialog the output goes to author/output/Lesson.ppt. The folder is named after the
  // file with its extension, whereas the dialog's default title is "Lesson". Old content is put
  // there first to show that it is cleared.
  fs::create_directories(dir_ / "author/output/Lesson.ppt/old");
  std::ofstream(dir_ / "author/output/Lesson.ppt/old/file.txt") << "old";
  // Holds an ampersand and the sequence that ends a CDATA section, the two things that could break
  // the statistics file.
  authorName_ = u"A & B ]]> C";
  PublishDriver& d = Driver();
  // The second argument, 1, asks for the run without a dialog.
  ASSERT_EQ(Publish(u"", 1), 1);
  const fs::path statistics = dir_ / "author/output/Lesson.ppt/Statistics.xml";
  // The section is closed after the two brackets and reopened before the '>': "A & B ]]" + "]]>" +
  // "<![CDATA[" + "> C". A parser joins both sections to the author's text again.
  EXPECT_NE(Bytes(statistics).find("<authorName><![CDATA[A & B ]]]]><![CDATA[> C]]></authorName>"),
            std::string::npos)
      << "\"]]>\" is split over two sections";
  EXPECT_EQ(std::system(("xmllint --noout '" + statistics.string() + "'").c_str()), 0);
  EXPECT_EQ(std::count(d.asked.begin(), d.asked.end(), u"133"), 0) << "the Publish dialog was never shown";
  EXPECT_TRUE(d.messages.empty());
  EXPECT_TRUE(fs::is_directory(dir_ / "author/output/Lesson.ppt"));
  EXPECT_FALSE(fs::exists(dir_ / "author/output/Lesson.ppt/old")) << "emptied before the run";
  ASSERT_TRUE(d.conversion);
  EXPECT_EQ(d.conversion->overall, 100);
  EXPECT_EQ(d.conversion->cancelText, u"Continue") << "closed by its timer";
  EXPECT_FALSE(d.conversion->viewVisible);
  EXPECT_TRUE(ReadAddInSetting(u"DefaultFolder").empty()) << "the location is not stored";
  EXPECT_EQ(Bytes(dir_ / "opened.txt"), (dir_ / "author/output/Lesson.ppt/start.html").string() + "\n")
      << "the published course is opened for the user";
  // A run without the dialog leaves no publish status, although it succeeded.
  EXPECT_TRUE(PublishStatus(author_).empty());
}

TEST_F(PublishTest, APreconversionThatFailsOrIsCancelledEndsThePublishAndRemovesTheOutput) {
  MakeInstall(true);
  auto deck = OpenAuthorDeck(kSample);
  WriteAddInSetting(u"DefaultFolder", W(dir_ / "published"));
  // "-2" stands for a cancelled pre-conversion, which ends without a message, and "0" for a failed
  // one, which must say so.
  struct Case {
    const char* result;
    std::vector<std::u16string> messages;
  } cases[] = {{"-2", {}}, {"0", {u"There was an unexpected error during pre-conversion"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    // The last argument makes setenv replace the value left by the case before; with 0 the second
    // case would run with "-2" again.
    setenv("FW_TEST_PRECONVERT_RESULT", c.result, 1);
    PublishDriver& d = Driver();
    d.Then(u"133", UiStep::Click(kIdcPublishOk));
    // OK was pressed in the dialog, so the result is 1 even though nothing was published; 2 is the
    // result of leaving the dialog with Escape.
    EXPECT_EQ(Publish(), 1);
    EXPECT_EQ(d.messages, c.messages);
    EXPECT_FALSE(fs::exists(dir_ / "published/Lesson"));
    EXPECT_FALSE(d.conversion) << "no conversion ran";
    // The title is stored although the publish ended early: the dialog's settings are written when
    // OK is accepted, before pre-conversion decides about the rest.
    EXPECT_EQ(ReadAddInSetting(u"LMS_CourseTitle"), u"Lesson");
    EXPECT_TRUE(CustomProperty(*deck, u"_QVCNAME_").empty()) << "an unchanged title is not written back";
  }
}

namespace {
// Gives the text of the selected entry, or an empty string if the control is not a list or has no
// selection. The check against 0 comes first because an index below zero must not reach ItemAt().
std::u16string Selected(ui::Dialog& d, int id) {
  auto* list = d.Get<ui::ListControl>(id);
  return list && list->Selection() >= 0 ? list->ItemAt(list->Selection())->text : u"";
}
}  // namespace

TEST_F(PublishTest, TheDialogOpensWithTheStoredSettings) {
  MakeInstall(true);
  auto deck = OpenAuthorDeck(kSample);
  // The course name is put into the deck, not into the settings, and wins over the file name as
  // the dialog's title. The snowman has no place in the code page, while the accented letters do.
  deck->CustomProperties().push_back({u"_QVCNAME_", com::Variant::Text(u"Ünïcode ☃ course"), 4});
  const std::u16string shellFolders =
      u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  struct Case {
    // What is stored before the dialog opens. The location is taken from defaultFolder unless that
    // is blank or the word "empty" in whatever case; then from the user's personal folder in the
    // registry; and if that is blank too, from the documents folder. The rows with "EmPtY" and
    // "empty" show the second and the third choice.
    std::u16string skin, normalMode, defaultFolder, personal;
    // A stored skin name is matched by its beginning without regard to case: "ocean" selects
    // "Ocean" and "Brushed Steel B" selects "Brushed Steel Blue". "Brushed" alone also selects
    // "Brushed Steel Blue", while a name that matches nothing, such as "Gone", falls back to
    // "Brushed Steel".
    std::u16string selectedSkin;
    // True for a stored "", "TRUE" and "1". The values "false" and "yes" open the dialog with
    // Maximized checked instead.
    bool normal;
    std::u16string location;
  } cases[] = {
      {u"", u"", u"", u"/docs/personal", u"Brushed Steel", true, u"/docs/personal"},
      {u"Brushed Steel B", u"false", u"/out", u"", u"Brushed Steel Blue", false, u"/out"},
      {u"Gone", u"TRUE", u"EmPtY", u"/docs/p2", u"Brushed Steel", true, u"/docs/p2"},
      {u"ocean", u"yes", u"empty", u"", u"Ocean", false, W(dir_ / "documents")},
      {u"Brushed", u"1", u"/x", u"", u"Brushed Steel Blue", true, u"/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.skin + u"|" + c.normalMode + u"|" + c.defaultFolder));
    // The four values are written in each round, blank ones included, so that nothing stored by
    // the row before shows through.
    WriteAddInSetting(u"Skin", c.skin);
    WriteAddInSetting(u"NormalMode", c.normalMode);
    WriteAddInSetting(u"DefaultFolder", c.defaultFolder);
    WriteRegistryText(HKEY_CURRENT_USER, shellFolders, u"Personal", c.personal, REG_SZ);
    std::u16string skin, location, title;
    // Neither checked nor unchecked: if the dialog were not inspected, both comparisons below
    // would fail instead of passing by chance.
    int normal = -1, maximized = -1;
    PublishDriver& d = Driver();
    // The controls exist only while the dialog is open, so their state is copied out here and
    // compared after Publish() has returned. The variables captured by reference live until the
    // end of the round and so outlast the run.
    d.inspect = [&](ui::Dialog& dlg) {
      skin = Selected(dlg, kIdcSkin);
      location = dlg.GetItemText(kIdcLocation);
      title = dlg.GetItemText(kIdcTitle);
      normal = dlg.IsChecked(kIdcNormal);
      maximized = dlg.IsChecked(kIdcMaximized);
    };
    // Escape leaves the dialog without publishing, which gives the result 2.
    d.Then(u"133", UiStep::Escape());
    EXPECT_EQ(Publish(), 2);
    EXPECT_EQ(skin, c.selectedSkin);
    EXPECT_EQ(normal, c.normal ? 1 : 0);
    EXPECT_EQ(maximized, c.normal ? 0 : 1);
    EXPECT_EQ(location, c.location);
    EXPECT_EQ(title, u"Ünïcode _ course") << "what the code page lacks becomes \"_\"";
    EXPECT_EQ(ReadAddInSetting(u"Skin"), c.skin) << "a cancel stores nothing";
  }
}

TEST_F(PublishTest, ServerPublishingFixesTheLocationAndThePackaging) {
  MakeInstall(true);
  OpenAuthorDeck(kSample);
  // Stored as true on purpose: server publishing must show the box unchecked and still leave this
  // setting as it is.
  WriteAddInSetting(u"SaveAsZIP", u"true");
  WriteAddInSetting(u"DefaultFolder", u"/somewhere");
  PublishDriver& d = Driver();
  // The variables start with the opposite of what is expected, or with values no control would
  // give, so that an inspection that did not run fails the test.
  bool locationEnabled = true, lmsEnabled = true, zipEnabled = true;
  int lms = -1, zip = -1;
  std::u16string location = u"unset";
  d.inspect = [&](ui::Dialog& dlg) {
    locationEnabled = dlg.Find(kIdcLocation)->IsEnabled();
    lmsEnabled = dlg.Find(kIdcLms)->IsEnabled();
    zipEnabled = dlg.Find(kIdcZip)->IsEnabled();
    lms = dlg.IsChecked(kIdcLms);
    zip = dlg.IsChecked(kIdcZip);
    location = dlg.GetItemText(kIdcLocation);
  };
  d.Then(u"133", UiStep::Click(kIdcPublishOk));
  // Lets pre-conversion end as cancelled. The dialog and the stored settings are what is tested,
  // so no conversion has to run.
  setenv("FW_TEST_PRECONVERT_RESULT", "-2", 1);
  fs::create_directories(dir_ / "upload");
  // A folder as first argument switches to server publishing. Location, LMS and ZIP are then
  // disabled, LMS is checked, ZIP is not, and the location is left blank.
  EXPECT_EQ(Publish(W(dir_ / "upload")), 1);
  EXPECT_FALSE(locationEnabled || lmsEnabled || zipEnabled);
  EXPECT_EQ(lms, 1);
  EXPECT_EQ(zip, 0);
  EXPECT_EQ(location, u"");
  EXPECT_EQ(ReadAddInSetting(u"DefaultFolder"), u"/somewhere") << "the location-bound settings stay";
  EXPECT_EQ(ReadAddInSetting(u"SaveAsZIP"), u"true");
}

TEST_F(PublishTest, OkAsksBeforeMakingFoldersAndRefusesThePresentationsOwn) {
  MakeInstall(true);
  OpenAuthorDeck(kSample);
  setenv("FW_TEST_PRECONVERT_RESULT", "-2", 1);
  const fs::path fresh = dir_ / "new place";
  WriteAddInSetting(u"DefaultFolder", W(fresh));
  const std::string authorBytes = Bytes(author_);
  PublishDriver& d = Driver();
  // The title is joined to the location, so "author" in dir_ names the very folder that holds the
  // presentation. The title of three blanks is trimmed to nothing, which leads to the question
  // about using the file name instead.
  d.Then(u"133", UiStep::Click(kIdcPublishOk))
      .Then(u"XMessageBox", UiStep::Click(ui::kIdNo))  // not made: the dialog stays
      .Then(u"133", UiStep::Type(kIdcTitle, u"author"))
      .Then(u"133", UiStep::Type(kIdcLocation, W(dir_)))
      .Then(u"133", UiStep::Click(kIdcPublishOk))  // the presentation's own folder: refused
      .Then(u"133", UiStep::Type(kIdcTitle, u"   "))
      .Then(u"133", UiStep::Type(kIdcLocation, W(fresh)))
      .Then(u"133", UiStep::Click(kIdcPublishOk))
      .Then(u"XMessageBox", UiStep::Click(ui::kIdYes))   // make the folder
      .Then(u"XMessageBox", UiStep::Click(ui::kIdYes));  // use the file name as title
  EXPECT_EQ(Publish(), 1);
  EXPECT_TRUE(d.steps.empty());
  EXPECT_TRUE(d.errors.empty());
  // Two questions about the folder, one refusal and one question about the title. The refusal is a
  // plain message; the script has no step for it.
  ASSERT_EQ(d.messages.size(), 4u);
  EXPECT_EQ(d.messages[0], u"Output folder does not exist!\nDo you want to create the folder now?");
  EXPECT_NE(d.messages[1].find(u"is or holds the folder of the presentation"), std::u16string::npos);
  // The same question comes again, as the No given before did not make the folder.
  EXPECT_EQ(d.messages[2], d.messages[0]);
  EXPECT_EQ(d.messages[3],
            u"The Presentation title: \"\" contains some invalid filename characters.\n"
            u"Would you like to publish using \"Lesson\" instead?");
  EXPECT_TRUE(fs::is_directory(fresh));
  EXPECT_FALSE(fs::exists(fresh / "Lesson")) << "removed after the cancelled pre-conversion";
  EXPECT_EQ(ReadAddInSetting(u"LMS_CourseTitle"), u"Lesson");
  // The title was not typed as a new one but replaced by the file name, and the refused run
  // touched nothing: the author's file is the same byte for byte.
  EXPECT_EQ(Bytes(author_), authorBytes);
  EXPECT_TRUE(fs::exists(dir_ / "author/Lesson.ppt"));
}

TEST_F(PublishTest, AnExistingOutputIsEmptiedOnlyAfterYes) {
  MakeInstall(true);
  OpenAuthorDeck(kSample);
  const fs::path out = dir_ / "published/Lesson";
  fs::create_directories(out / "sub");
  std::ofstream(out / "sub/old.txt") << "old";
  fs::create_directories(dir_ / "elsewhere");
  std::ofstream(dir_ / "elsewhere/keep.txt") << "keep";
  // The old output holds a link to a folder outside it. Clearing must remove the link and leave
  // the folder it points to alone.
  fs::create_directory_symlink(dir_ / "elsewhere", out / "link");
  WriteAddInSetting(u"DefaultFolder", W(dir_ / "published"));
  PublishDriver& d = Driver();
  // After No the dialog stays open, and the second click has a condition that the old file still
  // exists. Had No cleared the folder, that step would remain in the script and the check for an
  // empty script would fail.
  d.Then(u"133", UiStep::Click(kIdcPublishOk))
      .Then(u"XMessageBox", UiStep::Click(ui::kIdNo))
      .Then(u"133", UiStep::Click(kIdcPublishOk),
            [&](ui::Dialog&) { return fs::exists(out / "sub/old.txt"); })
      .Then(u"XMessageBox", UiStep::Click(ui::kIdYes));
  EXPECT_EQ(Publish(), 1);
  EXPECT_TRUE(d.steps.empty()) << "No kept the old output while the dialog stayed";
  ASSERT_EQ(d.messages.size(), 2u);
  EXPECT_EQ(d.messages[0],
            u"Presentation already exists!\nDo you want to overwrite the existing presentation?");
  EXPECT_TRUE(fs::exists(out / "start.html"));
  EXPECT_FALSE(fs::exists(out / "sub")) << "emptied";
  EXPECT_FALSE(fs::exists(out / "link")) << "links removed as links";
  EXPECT_TRUE(fs::exists(dir_ / "elsewhere/keep.txt")) << "nothing followed through the link";
}

TEST_F(PublishTest, ACopyAskedForBesideThePresentationGoesToAPrivateFolder) {
  MakeInstall();
  OpenAuthorDeck(kSample);
  WriteAddInSetting(u"DefaultFolder", W(dir_ / "published"));
  const std::string before = Bytes(author_);
  PublishDriver& d = Driver();
  d.Then(u"133", UiStep::Click(kIdcPublishOk));
  // The fourth argument says where the copy is to go. Here it names the author's own file, which
  // the copy would overwrite, so the run has to choose another folder.
  ASSERT_EQ(Publish(u"", 0, u"", W(author_)), 1);
  EXPECT_TRUE(d.messages.empty()) << WideToUtf8(d.messages.empty() ? u"" : d.messages[0]);
  EXPECT_EQ(Bytes(author_), before);
  // The whole folder is listed rather than single names looked up, so an unexpected file of
  // whatever name is found.
  std::vector<std::string> authorFolder;
  for (const auto& e : fs::directory_iterator(dir_ / "author"))
    authorFolder.push_back(e.path().filename().string());
  EXPECT_EQ(authorFolder, std::vector<std::string>{"Lesson.ppt"})
      << "no copy and no workdir beside the author's file";
  ASSERT_EQ(d.converterArgs.size(), 3u);
  const std::string text = BlowfishDecipherHex(d.converterArgs[1], d.converterArgs[2]);
  // The '/' at the end is the field separator of the parameter text. Finding it straight after the
  // file name shows that this is the complete input path, ending with the copy in the private
  // folder.
  EXPECT_NE(text.find("Vandrelite_Fenwright\\Publish\\Lesson.ppt/"), std::string::npos) << text;
  ASSERT_TRUE(d.conversion);
  EXPECT_EQ(d.conversion->overall, 100);
}

TEST(FolderBrowserTest, OpensAtTheLastChoiceAndKeepsItOnCancel) {
  const fs::path dir = fs::path(FW_TEST_BINARY_DIR) / "browser";
  fs::remove_all(dir);
  fs::create_directories(dir / "first");
  fs::create_directories(dir / "start");
  // The last chosen folder is shared by the browsers and outlives them, so it is reset before the
  // first one is made.
  FolderBrowser::ResetForTesting();
  auto driver = std::make_unique<PublishDriver>();
  // The reference is taken before the pointer is moved. Moving a unique_ptr does not move the
  // object, so d still refers to the driver that the scope then holds.
  PublishDriver& d = *driver;
  ui::ScopedDriver scope(std::move(driver));
  // One answer for two browsers: the second one finds none left and counts as cancelled.
  d.folderAnswers = {W(dir / "first")};

  // An empty title is replaced by "Select Directory". The last argument asks to keep the last
  // choice over the given start folder; as there is no choice yet, this browser opens at "start".
  FolderBrowser a(nullptr, u"", W(dir / "start"), true);
  EXPECT_EQ(a.Title(), u"Select Directory");
  ASSERT_TRUE(a.Browse());
  EXPECT_EQ(a.GetFolder(), W(dir / "first"));
  // Given the same start folder as the first browser, but it opens at "first". Its own result
  // stays empty after the cancel, while the shared last folder keeps the earlier choice.
  FolderBrowser b(nullptr, u"Pick", W(dir / "start"), true);
  EXPECT_FALSE(b.Browse()) << "cancelled";
  EXPECT_EQ(b.GetFolder(), u"");
  EXPECT_EQ(FolderBrowser::LastFolder(), W(dir / "first"));
  ASSERT_EQ(d.folderStarts.size(), 2u);
  EXPECT_EQ(d.folderStarts[0], W(dir / "start"));
  EXPECT_EQ(d.folderStarts[1], W(dir / "first")) << "the keep flag keeps the last choice";
  // With false the given folder replaces the last choice.
  FolderBrowser::SetStartFolder(W(dir / "start"), false);
  EXPECT_EQ(FolderBrowser::LastFolder(), W(dir / "start"));
}

TEST(FolderHelpersTest, MissingFoldersFilesAndLinksAreNotCleared) {
  const fs::path dir = fs::path(FW_TEST_BINARY_DIR) / "helpers";
  fs::remove_all(dir);
  fs::create_directories(dir / "tree/a/b");
  fs::create_directories(dir / "outside");
  std::ofstream(dir / "tree/a/b/f.txt") << "x";
  std::ofstream(dir / "outside/keep.txt") << "k";
  std::ofstream(dir / "file.txt") << "f";
  // One link lies inside the tree to be cleared and the other is itself passed for clearing. The
  // first has to be removed as a link, the second refused; neither may cost the file outside.
  fs::create_directory_symlink(dir / "outside", dir / "tree/a/link");
  fs::create_directory_symlink(dir / "outside", dir / "linked");

  EXPECT_FALSE(DeleteFolderContents(W(dir / "missing")));
  EXPECT_FALSE(DeleteFolderContents(W(dir / "file.txt")));
  EXPECT_FALSE(DeleteFolderContents(W(dir / "linked"))) << "a link to a folder is not cleared through";
  EXPECT_TRUE(fs::exists(dir / "outside/keep.txt"));
  // Clearing takes the contents, subfolders included, and leaves the folder itself in place.
  EXPECT_TRUE(DeleteFolderContents(W(dir / "tree")));
  EXPECT_TRUE(fs::is_directory(dir / "tree"));
  EXPECT_TRUE(fs::is_empty(dir / "tree"));
  EXPECT_TRUE(fs::exists(dir / "outside/keep.txt"));

  EXPECT_TRUE(IsExistingFolder(W(dir / "tree")));
  EXPECT_FALSE(IsExistingFolder(W(dir / "file.txt")));
  EXPECT_FALSE(IsExistingFolder(W(dir / "missing")));
}

TEST_F(PublishTest, BrowseSetsTheLocationAndCancelGivesBackTheLabelThemeOfTheStart) {
  MakeInstall(true);
  OpenAuthorDeck(kSample);
  const fs::path themes = fs::path(WideToUtf8(GetCommonAppDataFolder())) / "label_themes";
  fs::create_directories(themes);
  std::ofstream(themes / "french.xml") << "<labelTheme themeName=\"Francais\"><windowModes/></labelTheme>";
  WriteAddInSetting(u"PlayerLabelTheme", u"Francais");
  fs::create_directories(dir_ / "chosen");
  std::u16string theme, location;
  PublishDriver& d = Driver();
  // Reads the theme the dialog opens with, before the script selects another. The location is read
  // later, in the condition of the last step, because it changes on the way.
  d.inspect = [&](ui::Dialog& dlg) { theme = Selected(dlg, kIdcLabelTheme); };
  d.folderAnswers = {W(dir_ / "chosen")};
  // Entry 0 is the theme that the second run stores as "English". The last step's condition is
  // used to read the location just before Escape; it returns true, so it does not hold the step
  // back.
  d.Then(u"133", UiStep::Select(kIdcLabelTheme, 0))
      .Then(u"133", UiStep::Click(kIdcBrowse))
      .Then(u"133", UiStep::Escape(), [&](ui::Dialog& dlg) {
        location = dlg.GetItemText(kIdcLocation);
        return true;
      });
  EXPECT_EQ(Publish(), 2);
  EXPECT_EQ(theme, u"Francais");
  EXPECT_EQ(location, W(dir_ / "chosen"));
  EXPECT_EQ(ReadAddInSetting(u"PlayerLabelTheme"), u"Francais")
      << "Cancel stores the theme of the start again";

  setenv("FW_TEST_PRECONVERT_RESULT", "-2", 1);
  PublishDriver& again = Driver();
  // The same choice as before but ended with OK, so that this time the selected theme stays
  // stored.
  again.Then(u"133", UiStep::Select(kIdcLabelTheme, 0)).Then(u"133", UiStep::Click(kIdcPublishOk));
  EXPECT_EQ(Publish(), 1);
  EXPECT_EQ(ReadAddInSetting(u"PlayerLabelTheme"), u"English") << "OK stores the selected theme";
}

TEST_F(PublishTest, ANonInteractiveRunIntoThePresentationsFolderIsRefusedAndShowsTheDialog) {
  MakeInstall(true);
  OpenAuthorDeck(kSample);
  PublishDriver& d = Driver();
  d.Then(u"133", UiStep::Escape());
  // The third argument gives the output location, here the presentation's own folder. The refusal
  // is followed by the dialog instead of ending the run, and the scripted Escape then gives 2.
  EXPECT_EQ(Publish(u"", 1, W(dir_ / "author")), 2);
  ASSERT_EQ(d.messages.size(), 1u);
  EXPECT_NE(d.messages[0].find(u"is or holds the folder of the presentation"), std::u16string::npos);
  EXPECT_EQ(std::count(d.asked.begin(), d.asked.end(), u"133"), 1) << "the dialog appears and waits";
  EXPECT_TRUE(fs::exists(author_));
}

TEST_F(PublishTest, ZipLeavesOnlyTheArchiveInTheOutputFolder) {
  FW_NEED_TOOL(fw_test::Installed("xmllint") && fw_test::Installed("unzip"), "needs xmllint and unzip");
  MakeInstall();
  OpenAuthorDeck(kSample);
  WriteAddInSetting(u"DefaultFolder", W(dir_ / "published"));
  PublishDriver& d = Driver();
  // The title has an ampersand, an equals sign and blanks. It has to serve unchanged as folder and
  // archive name, but escaped in the manifest.
  d.Then(u"133", UiStep::Type(kIdcTitle, u"Q&A = fun"))
      .Then(u"133", UiStep::Click(kIdcZip))
      .Then(u"133", UiStep::Click(kIdcLms))
      .Then(u"133", UiStep::Click(kIdcPublishOk));
  ASSERT_EQ(Publish(), 1);
  EXPECT_TRUE(d.messages.empty()) << WideToUtf8(d.messages.empty() ? u"" : d.messages[0]);
  std::vector<std::string> names;
  const fs::path out = dir_ / "published/Q&A = fun";
  for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
  // The equality demands exactly one entry, so the course files must be gone once they are packed.
  EXPECT_EQ(names, std::vector<std::string>{"Q&A = fun.zip"});
  EXPECT_FALSE(fs::exists(dir_ / "published/Q&A = fun.zip")) << "moved into the folder";
  const std::string zip = (out / "Q&A = fun.zip").string();
  EXPECT_EQ(std::system(("unzip -tqq '" + zip + "'").c_str()), 0);
  const fs::path listing = dir_ / "listing.txt";
  ASSERT_EQ(std::system(("unzip -Z1 '" + zip + "' > '" + listing.string() + "'").c_str()), 0);
  const std::string entries = Bytes(listing);
  for (const char* name :
       {"imsmanifest.xml\n", "Statistics.xml\n", "presentation.xml\n", "application.xml\n"})
    EXPECT_NE(entries.find(name), std::string::npos) << name << " at the archive's root:\n" << entries;
  EXPECT_EQ(entries.find("start.html"), std::string::npos) << "no start page in an archive";
  const fs::path manifest = dir_ / "imsmanifest.xml";
  // Naming the entry without a folder makes unzip look for it at the root of the archive;
  // elsewhere it would not be found and the command would fail.
  ASSERT_EQ(std::system(("unzip -p '" + zip + "' imsmanifest.xml > '" + manifest.string() + "'").c_str()), 0);
  EXPECT_NE(Bytes(manifest).find("<title>Q&amp;A = fun</title>"), std::string::npos) << Bytes(manifest);
  EXPECT_EQ(std::system(("xmllint --noout '" + manifest.string() + "'").c_str()), 0);
  ASSERT_TRUE(d.conversion);
  EXPECT_FALSE(d.conversion->viewEnabled) << "nothing to view in an archive";
  EXPECT_EQ(ReadAddInSetting(u"SaveAsZIP"), u"true");
  const std::u16string status = PublishStatus(author_);
  EXPECT_EQ(status.substr(status.find(u'|') + 1), u"") << "no folder to view";
}

TEST_F(PublishTest, ThePortalDataListsTheSlidesWithEncodedTitlesAndTheFirstSlidesThumbnails) {
  FW_NEED_TOOL(fw_test::Installed("xmllint") && fw_test::Installed("soffice"),
               "needs xmllint and LibreOffice");
  MakeInstall();
  auto deck = OpenAuthorDeck(kSample);
  const size_t slides = deck->Slides().size();
  // The second slide is looked at below to show that it has no thumbnails.
  ASSERT_GE(slides, 2u);
  // The name for the contents takes the place of the slide's title in the portal data. Its blanks
  // and ampersand make the percent-encoding visible.
  deck->Slides()[0]->GetTags().Set(u"_QVSLTOCNAME_", u"Intro & Goals");
  ASSERT_TRUE(deck->Save(nullptr) == 0);
  pp::SetOfficeProgramForTests("");
  WriteAddInSetting(u"DefaultFolder", W(dir_ / "published"));
  PublishDriver& d = Driver();
  d.Then(u"133", UiStep::Click(kIdcPublishOk));
  ASSERT_EQ(Publish(), 1);
  const fs::path files = dir_ / "published/Lesson/Presentation_Files";
  const std::string portal = Bytes(files / "vl_portal_data.xml");
  // rfind with position 0 tests for a beginning: the result is 0 if the text starts so and npos
  // otherwise, without a search through the rest.
  EXPECT_EQ(portal.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><presentation>\r\n  <slides>\r\n", 0),
            0u)
      << portal;
  // Encoding goes beyond what XML needs: the blank becomes %20, '&' becomes %26, and in the file
  // name '_' becomes %5F and '.' becomes %2E.
  EXPECT_NE(
      portal.find(
          "    <slide index=\"1\">\r\n      <title>Intro%20%26%20Goals</title>\r\n      <thumbnails>\r\n"
          "        <thumbnail type=\"small\" fileName=\"tn%5Fsmall%2Ejpg\" />\r\n"),
      std::string::npos)
      << portal;
  EXPECT_EQ(portal.find("<thumbnails>", portal.find("<slide index=\"2\">")), std::string::npos)
      << "thumbnails for the first slide only";
  // The list closes with an entry one past the last slide, so a deck of 2 slides ends with index
  // 3.
  const std::string end =
      "    <slide index=\"" + std::to_string(slides + 1) + "\" isEndOfPres=\"true\" />\r\n";
  EXPECT_NE(portal.find(end + "  </slides>\r\n</presentation>\r\n"), std::string::npos) << portal;
  EXPECT_EQ(std::system(("xmllint --noout '" + (files / "vl_portal_data.xml").string() + "'").c_str()), 0);
  // The largest width and height of each thumbnail. The picture is fitted inside and touches at
  // least one side: one twice as wide as high would be 200 by 100 in the 200 by 150 bound.
  struct Bound {
    const char* name;
    int w, h;
  } bounds[] = {{"tn_small.jpg", 67, 50}, {"tn_medium.jpg", 200, 150}, {"tn_large.jpg", 400, 300}};
  for (const Bound& b : bounds) {
    auto image = platform::imaging::LoadImageFile((files / b.name).string());
    ASSERT_TRUE(image) << b.name;
    EXPECT_LE(image->Width(), b.w);
    EXPECT_LE(image->Height(), b.h);
    EXPECT_TRUE(image->Width() == b.w || image->Height() == b.h) << b.name << " fills its bound";
  }
}

TEST_F(PublishTest, ThePublishedSampleShowsSlideOneAndNextShowsSlideTwoInABrowser) {
  const fs::path player = fs::path(FW_TEST_TREE) / "Fenwright/lessonplayer";
  FW_NEED_TOOL(
      fw_test::Installed("xmllint") && fw_test::Installed("chromium") && fs::exists(player / "ruffle.js"),
      "needs xmllint, Chromium and the player emulator in " << player);
  MakeInstall(false, true, true);
  auto deck = OpenAuthorDeck(kSample);
  // Without timings a course moves on by itself; here the learner does.
  for (auto& slide : deck->Slides()) slide->GetTags().Set(u"_QVSLAUTO_", u"0");
  ASSERT_TRUE(deck->Save(nullptr) == 0);
  WriteAddInSetting(u"DefaultFolder", W(dir_ / "published"));
  PublishDriver& d = Driver();
  d.Then(u"133", UiStep::Type(kIdcTitle, u"Sample Course"))
      .Then(u"133", UiStep::Click(kIdcLms))
      .Then(u"133", UiStep::Click(kIdcPublishOk));
  ASSERT_EQ(Publish(), 1);
  const fs::path out = dir_ / "published/Sample Course";
  const fs::path files = out / "Presentation_Files";
  ASSERT_TRUE(fs::exists(files / "index.html"));
  // A browser does not let a page opened from disk read XML files beside it, so the course carries
  // their contents in scripts as well.
  for (const char* name : {"presentation.xml.js", "application.xml.js", "slide_1.xml.js"})
    EXPECT_TRUE(fs::exists(files / name)) << name << " for a course opened from disk";
  EXPECT_EQ(std::system(("xmllint --noout '" + (files / "application.xml").string() + "'").c_str()), 0);
  EXPECT_NE(Bytes(files / "package.js").find("scorm12"), std::string::npos) << "the SCORM package's";

  // Slide 1: title (2..5 cm) and subtitle, nothing above or low down;
  // slide 2: its title higher up (from 1 cm), where slide 1 is clear, and
  // its bullets. From a loopback server, from disk, and in a frame of a
  // page with a SCORM API, to which it reports its start, the slides shown
  // and, on the last, completion; an interaction's failed result then
  // reaches the LMS with its score. It starts in the normal window mode and
  // its toggle maximizes it.
  const std::string command =
      "python3 '" FW_SOURCE_DIR "/scripts/checks.d/course_play.py' '" + out.string() +
      "' --lms --result failed,40 --window-mode normal --size 720x540 --screenshots '" + (dir_ / "shots").string() +
      "' --dark-box 1:57,57,663,142 --dark-box 1:57,198,663,369 --clear-box 1:0,0,720,50"
      " --clear-box 1:0,400,720,540 --dark-box 2:57,28,663,56 --dark-box 2:57,142,663,482 > '" +
      (dir_ / "play.txt").string() + "' 2>&1";
  // The boxes in the command follow the layout at 72 / 2.54, or about 28.35, pixels to the
  // centimetre: 2 cm is 57, 5 cm is 142, and slide 2's title begins at 1 cm, which is 28.
  EXPECT_EQ(std::system(command.c_str()), 0) << Bytes(dir_ / "play.txt");
}

// What a learner sees of a deck's slide show in the course: slide 1's red
// background fills the stage to its corners, its title reads once
// numbered on one line in the progress list, the arrow key moves on, and
// slide 2 (a timed transition after 2 s, no clicks) goes on to slide 3 by
// itself. From a loopback server and from disk.
TEST_F(PublishTest, ThePublishedCourseFillsTheStageNumbersTitlesOnceAndMovesOnByItself) {
  const fs::path player = fs::path(FW_TEST_TREE) / "Fenwright/lessonplayer";
  FW_NEED_TOOL(fw_test::Installed("chromium") && fs::exists(player / "ruffle.js"),
               "needs Chromium and the player emulator in " << player);
  MakeInstall(false, true, true);
  auto deck = OpenAuthorDeck(kSample);
  while (deck->Slides().size() < 3) deck->AddSlide(int32_t(deck->Slides().size()) + 1, 11);
  // Slides wait for the learner unless their timing says otherwise; slide 2
  // moves on after 2 s.
  for (auto& slide : deck->Slides()) slide->GetTags().Set(u"_QVSLAUTO_", u"0");
  auto first = deck->Slides()[0];
  // The slide must stop following the master first; otherwise the master's background would be
  // shown instead of the colour set next.
  first->followMasterBackground = false;
  first->backgroundColor = 0x0000FF;  // red, as Office gives colours (0x00BBGGRR)
  first->GetTags().Set(u"_QVSLTOCNAME_", u"Red Slide");
  // Comes after the loop that sets this tag to "0" on the slides, and overrides it for slide 2
  // alone. The next tag holds the 2 seconds.
  deck->Slides()[1]->GetTags().Set(u"_QVSLAUTO_", u"1");
  deck->Slides()[1]->GetTags().Set(u"_QVSLAUTOTR_", u"2");
  ASSERT_TRUE(deck->Save(nullptr) == 0);
  WriteAddInSetting(u"DefaultFolder", W(dir_ / "published"));
  PublishDriver& d = Driver();
  d.Then(u"133", UiStep::Type(kIdcTitle, u"Timed")).Then(u"133", UiStep::Click(kIdcPublishOk));
  ASSERT_EQ(Publish(), 1);
  const fs::path out = dir_ / "published/Timed";
  ASSERT_TRUE(fs::exists(out / "Presentation_Files/slide_2.xml"));
  // Has an effect only if the variable is set: the course is then copied to that folder, where it
  // can be looked at after the run.
  if (getenv("FW_KEEP_COURSE")) fs::copy(out, getenv("FW_KEEP_COURSE"), fs::copy_options::recursive);
  // The browser's colour is written as RRGGBB, so ff0000 is the same red as 0x0000FF in the deck.
  // "1. Red Slide" is the title from the tag with one number before it, and 2:2 names slide 2 and
  // its 2 seconds.
  const std::string command =
      "python3 '" FW_SOURCE_DIR "/scripts/checks.d/course_play.py' '" + out.string() +
      "' --size 800x600 --keys --screenshots '" + (dir_ / "shots").string() +
      "' --corners 1:ff0000,40 --progress-title '1. Red Slide' --advance 2:2 > '" +
      (dir_ / "play.txt").string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << Bytes(dir_ / "play.txt") << Bytes(out / "Presentation_Files/slide_2.xml");
}

// A narrated course speaks: slide 1's narration (a 6 s tone of 440 Hz) and
// the background audio (880 Hz, played on and on) sound, Mute Narration
// silences the narration alone, and slide 1 moves on to slide 2 after its
// narration. From a loopback server and from disk.
TEST_F(PublishTest, ThePublishedCourseSpeaksItsNarrationOverTheBackgroundAudio) {
  const fs::path player = fs::path(FW_TEST_TREE) / "Fenwright/lessonplayer";
  FW_NEED_TOOL(fw_test::Installed("chromium") && fw_test::Installed("sox") && fw_test::Installed("lame") &&
                   fs::exists(player / "ruffle.js"),
               "needs Chromium, sox, lame and the player emulator in " << player);
  MakeInstall(false, true, true);
  auto deck = OpenAuthorDeck(kSample);
  const fs::path assets = dir_ / "author/Lesson_assets";
  fs::create_directories(assets);
  // sox makes two sine tones of different pitch, so that the player's sound can be separated by
  // frequency into narration and background: 6 seconds of 440 Hz and 30 seconds of 880 Hz, both
  // mono with 16 bits.
  for (const auto& [name, seconds, hz] : {std::tuple{"n.wav", 6, 440}, std::tuple{"bg.wav", 30, 880}})
    ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -b 16 '" + (assets / name).string() + "' synth " +
                           std::to_string(seconds) + " sine " + std::to_string(hz) + " 2>/dev/null")
                              .c_str()),
              0);
  // The narration lies only where the author keeps it: pre-conversion
  // carries it beside the copy the converter reads. The background sound
  // is linked by bare name beside the copy.
  fs::create_directories(dir_ / "work");
  fs::copy_file(assets / "bg.wav", dir_ / "work" / "bg.wav");
  for (auto& slide : deck->Slides()) slide->GetTags().Set(u"_QVSLAUTO_", u"0");
  auto& first = deck->Slides()[0]->GetTags();
  first.Set(u"_QVSLNARR_", u"n.wav");
  first.Set(u"_QVSLAUTO_", u"1");
  first.Set(u"_QVSLAUTOTR_", u"1");  // the narration makes it 6 s
  // The controller writes the tags to the presentation itself, not to a slide, and so has to do it
  // before the deck is saved.
  PPTController controller(app_);
  controller.SetPresentationTag(7, u"1");        // background audio on
  controller.SetPresentationTag(8, u"bg.wav");   // its file in the assets folder
  controller.SetPresentationTag(9, u"100");      // at full volume
  controller.SetPresentationTag(11, u"255");     // on and on
  ASSERT_EQ(deck->Save(nullptr), 0);
  WriteAddInSetting(u"DefaultFolder", W(dir_ / "published"));
  PublishDriver& d = Driver();
  d.Then(u"133", UiStep::Type(kIdcTitle, u"Spoken")).Then(u"133", UiStep::Click(kIdcPublishOk));
  ASSERT_EQ(Publish(), 1);
  const fs::path out = dir_ / "published/Spoken";
  if (getenv("FW_KEEP_COURSE")) fs::copy(out, getenv("FW_KEEP_COURSE"), fs::copy_options::recursive);
  const std::string slide1 = Bytes(out / "Presentation_Files/slide_1.xml");
  const std::string course = Bytes(out / "Presentation_Files/presentation.xml");
  // The element is spelled "naration" in the course, so the search keeps that spelling. Both
  // checks make sure that the sounds are named in the course before the browser listens for them.
  ASSERT_NE(slide1.find("<naration"), std::string::npos) << slide1;
  ASSERT_NE(course.find("<track"), std::string::npos) << course;
  // The numbers are the pitch of the narration, the pitch of the background and the narration's
  // length in seconds, as the tones were made above.
  const std::string command = "python3 '" FW_SOURCE_DIR "/scripts/checks.d/course_play.py' '" + out.string() +
                              "' --narration 440,880,6 > '" + (dir_ / "play.txt").string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << Bytes(dir_ / "play.txt");
}

// The portal file over a course whose contents put slide 3 first, with a
// quiz, a survey and smart objects of other kinds.
TEST_F(PublishTest, ThePortalDataFollowsTheContentsOrderAndListsOnlyQuizzesAndSurveys) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  auto deck = app_->Add(true);
  const char16_t* titles[] = {u"Welcome", u"Rules", u"Summary"};
  for (int i = 0; i < 3; ++i) deck->AddSlide(i + 1, 11)->Shapes().front()->text = titles[i];  // ids 256..258
  PPTController controller(app_);
  controller.SetPresentationTag(1, u"1");
  controller.SetCustomProperty(MakeTopicNameTag(1), u"0-Only");
  // Takes the slide's number from 1, as in the titles above, while the list counts from 0.
  auto slide = [&](int i) { return deck->Slides()[size_t(i - 1)]; };
  // The last part is the slide's id and the middle one its place in the contents: 258, 256, 257
  // gives slide 3, then 1, then 2.
  slide(3)->GetTags().Set(u"_QVSLTOPIC_", u"1-1-258");
  slide(1)->GetTags().Set(u"_QVSLTOPIC_", u"1-2-256");
  slide(2)->GetTags().Set(u"_QVSLTOPIC_", u"1-3-257");
  slide(3)->GetTags().Set(u"_QVSLTOCNAME_", u"Intro & Goals");
  // Puts a control on a slide with the type and id tags of a smart object and returns it, so that
  // the quiz can be given further tags.
  auto smart = [&](int i, const char16_t* type, const char16_t* id) {
    auto shape = slide(i)->AddShape(pp::kOleControl, u"");
    shape->oleClass = u"QvSwfView";
    shape->movie = u"q.swf?testdata=1";
    shape->GetTags().Set(u"_QVSOTYPE_", type);
    shape->GetTags().Set(u"_QVSOUID_", id);
    return shape;
  };
  smart(1, u"text", u"t1");
  auto quiz = smart(1, u"Quiz", u"q1");
  quiz->GetTags().Set(u"_QVSONUMI_", u"5");
  quiz->GetTags().Set(u"_QVSOM_", u"70");
  quiz->GetTags().Set(u"_QVSOW_", u"2");
  smart(2, u"survey", u"say \"caf\u00e9\" & more");
  smart(3, u"poll", u"p1");

  ConversionInputs inputs;
  // The portal data is written straight from the controller's deck, without an installation, a
  // dialog on screen or a converter run.
  DConversionDialog dialog(inputs, &controller, nullptr);
  dialog.WritePortalData();
  const fs::path file = fs::path(WideToUtf8(GetWorkFolder())) / "LMS/vl_portal_data.xml";
  const std::string portal = Bytes(file);
  // The positions split the text into the three slides' parts, so that an object can be shown to
  // lie in the right one. If the third is found, the text is long enough for the searches below.
  const size_t first = portal.find("<slide index=\"1\">"), second = portal.find("<slide index=\"2\">"),
               third = portal.find("<slide index=\"3\">");
  ASSERT_NE(third, std::string::npos) << portal;
  EXPECT_NE(portal.find("<slide index=\"1\">\r\n      <title>Intro%20%26%20Goals</title>"), std::string::npos)
      << "slide 3 comes first in the contents:\n"
      << portal;
  EXPECT_NE(portal.find("<slide index=\"2\">\r\n      <title>Welcome</title>"), std::string::npos) << portal;
  EXPECT_NE(portal.find("<slide index=\"3\">\r\n      <title>Rules</title>"), std::string::npos) << portal;
  // Both searches find the same block, so none begins between slide entry 1 and entry 2. Entry 1
  // is the deck's slide 3, which holds the poll.
  EXPECT_EQ(portal.find("<smartObjects>", first), portal.find("<smartObjects>", second))
      << "a poll is no scored interaction: no block for slide 3";
  EXPECT_EQ(portal.find("id=\"t1\""), std::string::npos) << "a text object is not listed";
  // Stops before the value of "required"; the attributes after it are searched for from here on.
  const std::string quizLine = "        <smartObject id=\"q1\" type=\"Quiz\" required=\"";
  const size_t at = portal.find(quizLine);
  ASSERT_NE(at, std::string::npos) << portal;
  // The quiz is on the deck's slide 1, which is second in the contents, so its line must lie
  // between the second and the third entry.
  EXPECT_GT(at, second);
  EXPECT_LT(at, third);
  EXPECT_NE(portal.find("interactions=\"5\" masteryScore=\"70\" weight=\"2\" />\r\n", at), std::string::npos)
      << portal;
  EXPECT_NE(portal.find("id=\"say &quot;caf\xc3\xa9&quot; &amp; more\" type=\"survey\"", third),
            std::string::npos)
      << "a value is UTF-8 with its quotes and ampersand escaped:\n"
      << portal;
  EXPECT_NE(portal.find("    <slide index=\"4\" isEndOfPres=\"true\" />\r\n"), std::string::npos);
  EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0) << portal;
}

TEST_F(PublishTest, APodcastOfTheNarrationLiesBesideTheStartPage) {
  FW_NEED_TOOL(fw_test::Installed("sox") && fw_test::Installed("lame") && fw_test::Installed("ffprobe"),
               "needs sox, lame and ffprobe");
  MakeInstall();
  auto deck = OpenAuthorDeck(kSample);
  const fs::path assets = dir_ / "author/Lesson_assets";
  fs::create_directories(assets);
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -b 16 '" + (assets / "n.wav").string() +
                         "' synth 2.5 sine 440 2>/dev/null")
                            .c_str()),
            0);
  // Needed for the expected length: with the same 2.5-second narration on each slide, a deck of 2
  // slides must give 5 seconds.
  const size_t slides = deck->Slides().size();
  for (size_t i = 0; i < slides; ++i) {
    auto& tags = deck->Slides()[i]->GetTags();
    tags.Set(u"_QVSLNARR_", u"n.wav");
    tags.Set(u"_QVSLAUTO_", u"1");
    tags.Set(u"_QVSLAUTOTR_", u"1");  // shorter than the narration, which sets each slide's length
  }
  ASSERT_EQ(deck->Save(nullptr), 0);
  WriteAddInSetting(u"DefaultFolder", W(dir_ / "published"));
  PublishDriver& d = Driver();
  d.Then(u"133", UiStep::Type(kIdcTitle, u"Cast"))
      .Then(u"133", UiStep::Click(kIdcPodcast))
      .Then(u"133", UiStep::Click(kIdcPublishOk));
  ASSERT_EQ(Publish(), 1);
  EXPECT_TRUE(d.messages.empty()) << WideToUtf8(d.messages.empty() ? u"" : d.messages[0]);
  const fs::path out = dir_ / "published/Cast";
  EXPECT_TRUE(fs::exists(out / "start.html"));
  EXPECT_FALSE(fs::exists(out / "Presentation_Files/Cast.mp3")) << "moved beside the start page";
  ASSERT_TRUE(fs::exists(out / "Cast.mp3"));
  const fs::path probed = dir_ / "probed.txt";
  // The options make ffprobe print the bare number of seconds, without a name or section lines, so
  // that the file can be read as a number.
  ASSERT_EQ(
      std::system(("ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 '" +
                   (out / "Cast.mp3").string() + "' > '" + probed.string() + "'")
                      .c_str()),
      0);
  // Every slide speaks its 2.5 seconds, one after the other.
  EXPECT_NEAR(std::stod(Bytes(probed)), 2.5 * double(slides), 0.2);
  EXPECT_EQ(ReadAddInSetting(u"IsPodCastMP3"), u"true");
}

TEST_F(PublishTest, TextFromTheAuthorKeepsEveryXmlFileOfTheCourseWellFormedUtf8AndTheLogStaysOutside) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  MakeInstall();
  auto deck = OpenAuthorDeck(kSample);
  // A control character and markup in a course property of the deck; its
  // title, author and comments with accents, Chinese, markup and control
  // characters, as the core hands the author and the comments on.
  PPTController controller(app_);
  ASSERT_TRUE(controller.SetPresentationTagByName(u"_QVCREQSCORE_", u"75\x01<"));
  // Joins accents, Chinese, a control character, the CDATA end and markup in one value, so that
  // escaping, splitting and encoding have to work together.
  authorName_ = u"Ann Auth\u00f6r \u4e2d\x01]]> <b>";
  comments_ = u"Re\u00e7u \u8bfe\u7a0b\t<i>&amp;</i>\x02\x1f\r\n]]>&#1; \"end\"";
  for (pp::DocumentProperty& p : deck->BuiltInProperties()) {
    if (p.name == u"Title") p.value = com::Variant::Text(u"T\u00eftle \u6807\u9898 <t>\x03");
    if (p.name == u"Author") p.value = com::Variant::Text(authorName_);
    if (p.name == u"Comments") p.value = com::Variant::Text(comments_);
  }
  ASSERT_EQ(deck->Save(nullptr), 0);
  const fs::path published = dir_ / "published";
  WriteAddInSetting(u"DefaultFolder", W(published));
  // Makes the course an LMS package, which adds imsmanifest.xml to the files that are checked.
  WriteAddInSetting(u"IsLMSCompliant", u"true");
  PublishDriver& d = Driver();
  d.Then(u"133", UiStep::Type(kIdcTitle, u"Caf\u00e9 & Co"))
      .Then(u"133", UiStep::Click(kIdcPublishOk));
  ASSERT_EQ(Publish(), 1);
  const fs::path out = published / "Caf\u00e9 & Co";
  const fs::path files = out / "Presentation_Files";
  ASSERT_TRUE(fs::is_directory(files));

  int checked = 0;
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    if (e.path().extension() != ".xml") continue;
    ++checked;
    // The folder name holds blanks and an ampersand, so the path is quoted for the shell.
    EXPECT_EQ(std::system(("xmllint --noout " + fw_test::ShellQuote(e.path().string())).c_str()), 0)
        << e.path();
  }
  // Guards the loop above: with no XML files found it would check nothing and still pass.
  EXPECT_GE(checked, 4);
  const std::string statistics = Bytes(out / "Statistics.xml");
  EXPECT_NE(statistics.find("<authorName><![CDATA[Ann Auth\xc3\xb6r \xe4\xb8\xad]]]]><![CDATA[> <b>]]></authorName>"),
            std::string::npos)
      << statistics;
  // Of the characters below the blank, XML 1.0 allows tab, CR and LF. So the tab and the line end
  // stay while \x02 and \x1f are dropped. "&amp;" and "&#1;" stay as typed, because nothing is
  // decoded inside CDATA.
  EXPECT_NE(statistics.find("<description><![CDATA[Re\xc3\xa7u \xe8\xaf\xbe\xe7\xa8\x8b\t<i>&amp;</i>\r\n]]]]><![CDATA[>&#1; "
                            "\"end\"]]></description>"),
            std::string::npos)
      << statistics;
  // The property reached the course as text, without its control character.
  const std::string presentation = Bytes(files / "presentation.xml");
  // "75\x01<" loses its control character and has '<' escaped, which gives "75&lt;".
  EXPECT_NE(presentation.find("75&lt;"), std::string::npos) << presentation.substr(0, 2000);
  const std::string manifest = Bytes(files / "imsmanifest.xml");
  EXPECT_NE(manifest.find("Caf\xc3\xa9 &amp; Co"), std::string::npos) << "UTF-8 and escaped";

  // The conversion log names the author's folders: it lies beside the course.
  for (const auto& e : fs::recursive_directory_iterator(out))
    EXPECT_NE(e.path().filename(), "convertLog.html") << e.path();
  EXPECT_TRUE(fs::exists(published / "Caf\u00e9 & Co_convertLog.html"));
}
