/*
 * Checks how a converter's settings are put together from built-in defaults, an XML configuration
 * file and the command-line fields. A test hands a field list to InitializeConverter and reads the
 * result through the getters. The number of fields matters: with one or two the default file is
 * read, a third names the configuration folder, and with more than seven the fields are passed
 * over. The default path rule and the environment are shared by the whole process, so the tests
 * that change them put them back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "converter/Converter.h"
#include "converter/base/tests/TestFiles.h"
#include "shared/FileUtil.h"
#include "shared/TextConversion.h"

namespace {

// The initial values are the converter's own defaults, so a case sets only what its file or fields
// change.
struct Expect {
  int mode = 2, textType = 2, outputType = 1, soundQuality = 0, secondSound = 5, fileSize = 1;
  int jpgQuality = 70, scalingType = 2;
  bool vectorToRaster = false, jpgAllowDownsize = false, lossless = false;
  std::string presentation, output;
};

struct Case {
  const char* name;
  const char* file;                 // content of pptconversion_config.xml, null: no file
  std::vector<std::string> fields;  // "$cfg" stands for the case's config folder
  Expect expect;
  bool loadMessage = false;  // "Could not load ..." on standard output
};

std::string Xml(const std::string& body) { return "<?xml version=\"1.0\"?>\n<xml>" + body + "</xml>"; }

class ConfigurationTest : public ::testing::Test {
protected:
  // The rule is static: one left in place would send later tests to a folder of this one.
  void TearDown() override { Configuration::SetDefaultPathRule(nullptr); }
};

TEST_F(ConfigurationTest, PrecedenceOfDefaultsFileAndCommandLine) {
  // Every value given here differs from its default, so one that is not read shows up. The 7 for
  // JPGAllowDownsize counts as true.
  const std::string all =
      Xml("<mode>batch</mode><textType>static</textType><outputType>test</outputType>"
          "<soundQuality>5</soundQuality><JPGQuality>85</JPGQuality><scalingType>1</scalingType>"
          "<VectorToRaster>1</VectorToRaster><JPGAllowDownsize>7</JPGAllowDownsize>"
          "<fileSize>2</fileSize><presentation>/p/доклад.ppt</presentation><output>/o\\вывод</output>");
  // Values that are not accepted leave the default: sound quality 3, scaling type 3 and the empty
  // text type. "85dpi" is read up to its first letter as 85, and of two fileSize elements the
  // first wins.
  const std::string odd =
      Xml("<mode>Normal</mode><soundQuality>3</soundQuality><JPGQuality>85dpi</JPGQuality>"
          "<scalingType>3</scalingType><textType/><fileSize>2</fileSize><fileSize>1</fileSize>"
          "<VectorToRaster>0</VectorToRaster>");
  const std::string lettersOnly = Xml("<JPGQuality>high</JPGQuality>");
  // In order: presentation, output, configuration folder, one that alters none of the values
  // checked here, lossless flag, sound quality, second sound value. Quality 3 is taken from a
  // field although the same number in the file is refused.
  const std::vector<std::string> seven = {"/in/a.ppt", "/out", "$cfg", "99", "0", "3", "7"};
  Expect allValues;
  allValues.mode = 1;
  allValues.textType = 1;
  allValues.outputType = 2;
  allValues.soundQuality = 5;
  allValues.jpgQuality = 85;
  allValues.scalingType = 1;
  allValues.vectorToRaster = true;
  allValues.jpgAllowDownsize = true;
  allValues.fileSize = 2;
  // The file's paths override fields 1 and 2, the reverse of the sound fields, which win over the
  // file.
  allValues.presentation = "/p/доклад.ppt";  // paths of the file stay UTF-8, with native separators
  allValues.output = "/o/вывод";
  Expect allWithSeven = allValues;
  allWithSeven.soundQuality = 3;  // field 6 wins over the file
  allWithSeven.secondSound = 7;
  Expect oddValues;
  oddValues.jpgQuality = 85;
  oddValues.fileSize = 2;
  oddValues.presentation = "/in/a.ppt";
  oddValues.output = "/out";
  // Serves the cases whose file is absent, broken or has another root: the fields still apply, but
  // nothing is taken from the file, not even the complete mode element of the broken one.
  Expect missing;
  missing.presentation = "/in/a.ppt";
  missing.output = "/out";
  missing.soundQuality = 3;
  missing.secondSound = 7;
  Expect lossless;
  lossless.lossless = true;
  lossless.presentation = "/in/a.ppt";
  lossless.output = "/out";
  Expect letters;
  // Text without digits reads as 0, and that 0 replaces the default 70.
  letters.jpgQuality = 0;
  letters.presentation = "/in/a.ppt";
  letters.output = "/out";

  const Case cases[] = {
      {"every setting from the file", all.c_str(), {"/in/a.ppt", "/out", "$cfg"}, allValues},
      {"sound fields after the file", all.c_str(), seven, allWithSeven},
      {"unknown texts leave the defaults", odd.c_str(), {"/in/a.ppt", "/out", "$cfg"}, oddValues},
      {"no file", nullptr, seven, missing, true},
      {"damaged file", "<xml><mode>batch</mode><textType>static", seven, missing, true},
      {"root is not xml", "<settings><mode>batch</mode></settings>", seven, missing},
      {"lossless flag from field 5", nullptr, {"/in/a.ppt", "/out", "$cfg", "4", "1"}, lossless, true},
      {"letters only", lettersOnly.c_str(), {"/in/a.ppt", "/out", "$cfg", "4", "2"}, letters},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = Scratch("cfg" + std::to_string(n++)) + "/";
    // A file left by an earlier run would spoil the case that needs none.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (c.file) WriteAll(folder + "pptconversion_config.xml", c.file);
    std::vector<std::string> fields = c.fields;
    for (std::string& f : fields)
      if (f == "$cfg") f = folder;
    Converter converter;
    testing::internal::CaptureStdout();
    InitializeConverter(converter, fields);
    std::string out = testing::internal::GetCapturedStdout();
    const Expect& e = c.expect;
    // The path is reported whether or not the file could be loaded.
    EXPECT_EQ(converter.GetConfigurationFile(), folder + "pptconversion_config.xml");
    EXPECT_EQ(converter.GetMode(), e.mode);
    EXPECT_EQ(converter.GetTextType(), e.textType);
    EXPECT_EQ(converter.GetOutputType(), e.outputType);
    EXPECT_EQ(converter.GetSoundQuality(), e.soundQuality);
    EXPECT_EQ(converter.GetSecondSoundValue(), e.secondSound);
    EXPECT_EQ(converter.GetFileSize(), e.fileSize);
    EXPECT_EQ(converter.GetJPGQuality(), e.jpgQuality);
    EXPECT_EQ(converter.GetScalingType(), e.scalingType);
    EXPECT_EQ(converter.GetVectorToRaster(), e.vectorToRaster);
    EXPECT_EQ(converter.GetJPGAllowDownsize(), e.jpgAllowDownsize);
    EXPECT_EQ(converter.GetLosslessJpeg(), e.lossless);
    EXPECT_EQ(converter.GetPresentation(), e.presentation);
    EXPECT_EQ(converter.GetOutput(), e.output);
    // rfind from position 0 matches only at the very start. Comparing the outcome with loadMessage
    // also catches a message that a case should not print, as with the root that is not xml.
    EXPECT_EQ(out.rfind("Could not load configuration file '" + folder + "pptconversion_config.xml'. Error='",
                        0) == 0,
              c.loadMessage)
        << out;
  }
}

TEST_F(ConfigurationTest, FewFieldsReadTheDefaultFile) {
  std::string folder = Scratch("cfg-default") + "/";
  std::filesystem::create_directories(folder);
  WriteAll(folder + "pptconversion_config.xml", Xml("<textType>static</textType>"));
  Configuration::SetDefaultPathRule([folder] { return folder + "pptconversion_config.xml"; });
  {
    Converter converter;
    InitializeConverter(converter, {"/in/a.ppt", "/out"});
    EXPECT_EQ(converter.GetTextType(), 1);
    EXPECT_FALSE(converter.GetLosslessJpeg());
    EXPECT_EQ(converter.GetPresentation(), "/in/a.ppt");
  }
  {
    Converter converter;  // one field: the presentation's folder becomes the work folder
    std::string sub = Scratch("cfg-work") + "/";
    std::filesystem::create_directories(sub);
    InitializeConverter(converter, {sub + "a.ppt"});
    // The folder part has moved to the work folder, so only the bare name is left.
    EXPECT_EQ(converter.GetPresentation(), "a.ppt");
    EXPECT_EQ(GetWorkFolder(), Utf8ToWide(sub));
    EXPECT_EQ(converter.GetOutput(), "");
    EXPECT_EQ(converter.GetTextType(), 1);
  }
  {
    Converter converter;  // more than seven fields: configuration only
    InitializeConverter(converter, {"a", "b", "c", "d", "e", "6", "7", "8"});
    EXPECT_EQ(converter.GetPresentation(), "");
    // Field 6 holds "6", yet the quality stays at its default.
    EXPECT_EQ(converter.GetSoundQuality(), 0);
  }
}

// Leading spaces and a sign are accepted, reading stops at the first character that is not a
// digit, and values past the int range are clamped to its ends.
TEST(LeadingDecimalTest, ReadsLikeTheRuntimeLibrary) {
  EXPECT_EQ(LeadingDecimal("  42abc"), 42);
  EXPECT_EQ(LeadingDecimal("-7"), -7);
  EXPECT_EQ(LeadingDecimal("+3"), 3);
  EXPECT_EQ(LeadingDecimal("x1"), 0);
  EXPECT_EQ(LeadingDecimal(""), 0);
  EXPECT_EQ(LeadingDecimal("99999999999999999999"), 2147483647);
  EXPECT_EQ(LeadingDecimal("-99999999999999999999"), -2147483648);
}

}  // namespace

namespace {

TEST(ConfigurationDefaultPathTest, UserFolderWhenTheFileIsThereElseAllUsers) {
  std::string root = Scratch("appdata Данные");  // a name the active code page cannot hold
  // Files from an earlier run would defeat the first check, which needs both folders without one.
  std::filesystem::remove_all(root);
  const std::string user = root + "/user/Vandrelite/Fenwright/4.0";
  const std::string common = root + "/common/Vandrelite/Fenwright/4.0";
  std::filesystem::create_directories(user);
  std::filesystem::create_directories(common);
  const char* oldHome = std::getenv("XDG_DATA_HOME");
  const char* oldDirs = std::getenv("XDG_DATA_DIRS");
  // The values are copied before setenv, which may invalidate what getenv returned. The old
  // pointers later serve only to tell an unset variable from an empty one.
  std::string savedHome = oldHome ? oldHome : "", savedDirs = oldDirs ? oldDirs : "";
  setenv("XDG_DATA_HOME", (root + "/user").c_str(), 1);
  setenv("XDG_DATA_DIRS", (root + "/common:/usr/share").c_str(), 1);

  // Neither folder holds the file: the all-users path, and the run says so.
  Converter none;
  // The path can be asked for before InitializeConverter has run.
  EXPECT_EQ(none.GetConfigurationFile(), common + "/pptconversion_config.xml");
  testing::internal::CaptureStdout();
  InitializeConverter(none, {"/in/a.ppt", "/out"});
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(
                "Could not load configuration file '" + common + "/pptconversion_config.xml'", 0),
            0u);
  EXPECT_EQ(none.GetMode(), 2);

  WriteAll(common + "/pptconversion_config.xml", "<xml><mode>batch</mode></xml>");
  WriteAll(user + "/pptconversion_config.xml", "<xml><textType>static</textType></xml>");
  Converter both;
  InitializeConverter(both, {"/in/a.ppt", "/out"});
  EXPECT_EQ(both.GetConfigurationFile(), user + "/pptconversion_config.xml");
  EXPECT_EQ(both.GetTextType(), 1);
  EXPECT_EQ(both.GetMode(), 2);  // the all-users file is not read

  // A variable that was unset is removed again, not left behind as an empty one.
  if (oldHome)
    setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  if (oldDirs)
    setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1);
  else
    unsetenv("XDG_DATA_DIRS");
}

}  // namespace
