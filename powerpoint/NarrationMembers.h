// Members that narration and the pre-conversion call: a linked sound added
// to a slide and its link, the paragraphs of a text with their indent
// levels, and the presentation's running slide show. Each function adds its
// members to the object given, through add.
#pragma once

#include <memory>

#include "powerpoint/Animations.h"

namespace platform::powerpoint {

// Shapes.AddMediaObject(FileName, Left, Top, Width, Height): a media shape
// linked to the file.
void AddMediaObjectMember(const std::weak_ptr<Slide>& slide, const MemberAdder& add);
// Shape.LinkFormat (SourceFullName) of a media shape.
void AddLinkFormatMember(Shape& shape, const MemberAdder& add);
// TextRange.Paragraphs(Start, Length) with Count, Text and IndentLevel.
void AddParagraphsMember(const std::weak_ptr<Shape>& shape, const MemberAdder& add);
// The Shapes of a slide's notes page: Count and Item, its one body whose
// text frame holds the notes.
void AddNotesShapesMembers(const std::weak_ptr<Slide>& slide, const MemberAdder& add);
// Presentation.SlideShowWindow: its newest running show.
void AddSlideShowWindowMember(Presentation& presentation, const MemberAdder& add);

}  // namespace platform::powerpoint
