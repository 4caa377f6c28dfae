/*
 * Holds the library's texts in one table keyed by number and gives it one application object,
 * through which its message boxes go. Both are made on the first call and then kept, so callers
 * can hold on to the references they get.
 */
#include "course/CourseStrings.h"

namespace course {

const ResourceStrings& Strings() {
  // The numbers are the keys that callers pass as plain integers, as with String(25) in the
  // dialog, so changing one here means changing its uses too. Gaps between them are fine.
  static const ResourceStrings table{
      {2, u"Please select one or more slides in the Slides list first."},
      {4, u"Slides required for presentation completion"},
      {5, u"A section with the same name already exists.  Please specify a unique name."},
      {6, u"You are about to remove slides from EVERY topic. Do you want to continue?"},
      {7, u"You are about to remove all slides in the selected section. Do you want to continue?"},
      {11, u"You are about to remove ALL topics. Do you want to continue?"},
      {12, u"You are about to remove the selected section. Do you want to continue?"},
      {13, u"Creates a new section"},
      {14, u"Removes the selected section"},
      {15, u"Moves the selected section or slide up"},
      {16, u"Moves the selected section or slide down"},
      {19, u"Adds the selected slide(s) in the unassigned slides list to the selected section"},
      {20, u"Removes the selected slide(s) from the table of contents list"},
      {21, u"Saves all changes into the presentation and closes the window"},
      {23, u"Cancels all changes and closes the window"},
      {24, u"Displays help for this dialog box"},
      {25, u"Please load a presentation first."},
      {26, u"Renames the selected item."},
      {27, u"Advance slides automatically"},
      {29, u"Name"},
      {30, u"Duration"},
      {31, u"Interaction"},
      {33, u"Quiz"},
      {34, u"Other"},
      {35, u"None"},
      {37, u"Survey"},
      {38, u"Flash"},
      {40,
       u"The duration for all slides without audio will be changed to %1!u!:%2!u! (min:sec) long.  Do you "
       u"wish "
       u"to continue?"},
  };
  return table;
}

std::u16string String(int id) {
  // A number that isn't in the table gives an empty text and no error, so a wrong number shows up
  // as a blank message.
  auto it = Strings().find(id);
  return it == Strings().end() ? std::u16string() : it->second;
}

DWinApp& CourseApp() {
  static DWinApp app(u"QvCourse");
  return app;
}

uint32_t CourseMessage(platform::ui::Window* owner, const std::u16string& text, uint32_t style) {
  return CourseApp().MessageBoxFor(owner, text, style);
}

}  // namespace course
