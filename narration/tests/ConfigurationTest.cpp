/*
 * Runs the configuration against the registry's machine hive and watches the message boxes it
 * raises. Objects read the store when constructed, so the tests change the store or save, then
 * build a new configuration to see what was really kept. Box counts matter as much as values,
 * since most failures show up only as a message beside a default.
 */
#include <gtest/gtest.h>

#include "narration/WConfiguration.h"
#include "platform/registry/Registry.h"
#include "shared/tests/UiTestSupport.h"

namespace reg = platform::registry;

namespace {

constexpr reg::Hive kMachine = reg::Hive::LocalMachine;
const std::u16string kConfig = u"Software\\Vandrelite\\Fenwright\\Narration\\Configuration";

class ConfigurationTest : public uitest::UiTest {
protected:
  // Message boxes shown so far whose text holds the words.
  int Shown(const std::u16string& words) {
    int n = 0;
    // Each matching text is counted, so a box with two matching texts would add two.
    for (const auto& s : Script().snapshots)
      for (const auto& [id, text] : s.texts)
        if (text.find(words) != std::u16string::npos) ++n;
    return n;
  }
  int AllShown() { return int(Script().snapshots.size()); }
};

TEST_F(ConfigurationTest, FirstConfigurationLaysOutTheDefaults) {
  WConfiguration c;
  // No box means the defaults were laid out before load looked for the key.
  EXPECT_EQ(AllShown(), 0);
  EXPECT_EQ(c.GetFrequency(), 44100);
  EXPECT_EQ(c.GetBits(), 16);
  EXPECT_EQ(c.GetChannels(), 1);
  EXPECT_EQ(c.GetRecordPerSlide(), 1);
  EXPECT_EQ(c.GetMinimumDiskSpace(), 100);
  EXPECT_EQ(c.GetBackgroundColor(), RGB(255, 255, 255));
  EXPECT_EQ(c.GetWaveColor(), RGB(0, 0, 128));
  EXPECT_EQ(c.GetAnimMarkerColor(), RGB(128, 128, 0));
  EXPECT_EQ(c.getRecFormatActivePreset(), u"Default");
  // Read straight from the store, because the getters would give 44100 from the in-memory defaults
  // even if nothing had been written.
  EXPECT_EQ(reg::ReadValue(kMachine, kConfig + u"\\Recorder Format Presets\\Default", u"Frequency")->number,
            44100u);

  // Present but without "Record Per Slide": off.
  reg::DeleteValue(kMachine, kConfig, u"Record Per Slide");
  // The configuration key still exists, so the defaults are not laid out again and the missing
  // value reads as 0.
  EXPECT_EQ(WConfiguration().GetRecordPerSlide(), 0);
}

TEST_F(ConfigurationTest, SaveWritesCustomAndReloads) {
  {
    WConfiguration c;
    // Position 3 in the rate list is 22050, which the new object must read back below.
    c.SetFrequencyIndex(3);
    c.SetChannels(2);
    c.SetSelectionColor(RGB(1, 2, 3));
    c.SetMinimumDiskSpace(7);
    c.SetWorkingFolder(u"/tmp/narr");
    EXPECT_TRUE(c.save());
  }
  EXPECT_EQ(reg::ReadValue(kMachine, kConfig + u"\\Recorder Format Presets", u"Active Preset")->text,
            u"Custom");
  EXPECT_EQ(reg::ReadValue(kMachine, kConfig + u"\\Editor Color Presets", u"Active Preset")->text, u"Custom");
  WConfiguration again;
  EXPECT_EQ(again.GetFrequency(), 22050);
  EXPECT_EQ(again.GetChannels(), 2);
  EXPECT_EQ(again.GetSelectionColor(), RGB(1, 2, 3));
  EXPECT_EQ(again.GetMinimumDiskSpace(), 7);
  EXPECT_EQ(again.GetWorkingFolder(), u"/tmp/narr");
  EXPECT_EQ(AllShown(), 0);

  // Named presets: added, loaded, deleted; the active one stays.
  EXPECT_EQ(again.addRecFormatPreset(u"Phone", 8000, 8, 1), 1);
  EXPECT_EQ(again.loadRecFormatPreset(u"Phone"), 1);
  EXPECT_EQ(again.GetFrequency(), 8000);
  // Loading "Phone" changed the format in memory but not the active name, which is still the one
  // save wrote.
  EXPECT_EQ(again.getRecFormatActivePreset(), u"Custom");
  EXPECT_EQ(again.deleteRecFormatPreset(u"Phone"), 1);
  EXPECT_EQ(again.loadRecFormatPreset(u"Phone"), 0);
  EXPECT_EQ(Shown(u"loadRecFormatPreset -> Unable to read preset"), 1);
  // A name that would reach another key is no preset.
  EXPECT_EQ(again.loadEdColorPreset(u"..\\..\\Custom"), 0);
}

TEST_F(ConfigurationTest, UnreadableActivePresetKeepsDefaultsWithMessages) {
  // Saving makes "Custom" the active preset in both groups, so the deletions below leave the
  // recorder's active name pointing at a missing key.
  WConfiguration().save();
  reg::DeleteKey(kMachine, kConfig + u"\\Recorder Format Presets\\Custom");
  // Removes the active name along with the presets. The name falls back to "Default", whose key is
  // gone too, so the colours keep their defaults.
  reg::DeleteKey(kMachine, kConfig + u"\\Editor Color Presets");
  WConfiguration c;
  EXPECT_EQ(c.GetFrequency(), 44100);
  EXPECT_EQ(c.GetBackgroundColor(), RGB(255, 255, 255));
  EXPECT_EQ(Shown(u"Unable to read recorder presets"), 1);
  EXPECT_EQ(Shown(u"Unable to read editor presets"), 1);
}

TEST_F(ConfigurationTest, FrequencyIndex) {
  WConfiguration c;
  // Index 9 lies past the last position, 7, and -1 before the first; both give 44100.
  const struct { int index, rate; } rows[] = {{0, 48000}, {7, 6000}, {9, 44100}, {-1, 44100}, {5, 11025}};
  for (auto r : rows) {
    c.SetFrequencyIndex(r.index);
    EXPECT_EQ(c.GetFrequency(), r.rate) << r.index;
  }
  // Both give 1 for different reasons: 44100 stands at position 1, while 12345 is not in the list
  // and gets the fallback.
  for (int rate : {44100, 12345}) {
    c.SetFrequency(rate);
    EXPECT_EQ(c.GetFrequencyIndex(), 1);
  }
  c.SetFrequency(8000);
  EXPECT_EQ(c.GetFrequencyIndex(), 6);
}

TEST_F(ConfigurationTest, PresetListStopsAt200Names) {
  WConfiguration c;
  // With "Default" there are 251 presets, well over the limit of 200.
  for (int i = 0; i < 250; ++i)
    reg::CreateKey(kMachine,
                   kConfig + u"\\Editor Color Presets\\p" + platform::ui::FromUtf8(std::to_string(i)));
  std::vector<std::u16string> names;
  c.getEdColorPresets(names);
  EXPECT_EQ(names.size(), 200u);
  // Reuses the full vector on purpose: the single name expected shows that the 200 old ones were
  // cleared first.
  c.getRecFormatPresets(names);
  EXPECT_EQ(names, std::vector<std::u16string>{u"Default"});
}

}  // namespace
