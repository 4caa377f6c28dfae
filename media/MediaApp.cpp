/*
 * Holds the media feature's texts in one table with two readers. MediaApp registers them with the
 * named module on its first call, while MediaString searches the table directly and so works
 * without that call.
 */
#include "media/MediaApp.h"

#include "media/MediaResources.h"
#include "platform/ui/Application.h"

namespace {

struct StringRow {
  unsigned id;
  const char16_t* text;
};

// A text added here reaches both readers. Ids should be unique, as MediaString stops at the first
// match.
constexpr StringRow kStrings[] = {
    {kStrAudioInstruction1, u"Press the Browse button to specify one or more audio files to import.  "},
    {kStrAudioInstruction2, u"Match audio files to desired slides by moving audio files up and down."},
    {kStrImageInstruction1,
     u"This wizard allows you to import one or more images and automatically create one new slide for each "
     u"image."},
    {kStrImageInstruction2, u"Press the Browse button to specify one or more images to import."},
    {kStrAudioBrowseTitle, u"Select audio files you wish to import..."},
    {kStrImageBrowseTitle, u"Select image files you wish to import..."},
    {kStrAudioSlidesHeader, u"Slides"},
    {kStrAudioFileHeader, u"Audio to Import"},
    {kStrAudioPathHeader, u"File Name"},
    {kStrImageNameHeader, u"Slide Name"},
    {kStrImageFileHeader, u"Image"},
    {kStrImagePathHeader, u"File Name"},
    {kStrImagePrefixHelp,
     u"Specify an optional prefix title for the slides.  Whether or not you specify a slide title, the image "
     u"file name will be included in the slide when it is created."},
    {kStrImageMarginsHelp, u"Select the slide margins (in pixels) for the imported image(s):"},
    {kStrImportImages, u"Import Images"},
    {kStrImportAudio, u"Import Audio"},
    {kStrAudioInstruction3, u" "},
    {kStrImageInstruction3, u"Re-order the new slides by moving each image file up and down."},
};

}  // namespace

DFeatureApp& MediaApp() {
  // A static local is initialised once, even with several threads calling, so the strings are
  // registered a single time and each caller gets the same object.
  static DFeatureApp app = [] {
    platform::ui::Module& module = platform::ui::NamedModule(u"QvMedia");
    for (const StringRow& row : kStrings) module.AddString(row.id, row.text);
    return DFeatureApp(u"QvMedia", kMediaAppIcon);
  }();
  return app;
}

std::u16string MediaString(unsigned id) {
  for (const StringRow& row : kStrings)
    if (row.id == id) return row.text;
  // An id missing from the table gives an empty text, not an error.
  return u"";
}
