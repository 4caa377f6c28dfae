// Pictures, embedded sounds, hyperlinks and notes: the object model's
// members for them and the record writers that save them. Records they do
// not know are kept byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "powerpoint/Animations.h"
#include "powerpoint/PowerPoint.h"
#include "formats/ppt/RecordTree.h"

class Shape;  // the reader's

namespace formats::ppt {
class PersistDirectory;
}

namespace platform::powerpoint {

// ---- pictures

// A picture file as the picture store keeps it: PNG and JPEG as they are, a
// GIF as PNG, a BMP as its DIB; the size from its pixels and resolution (96
// pixels an inch when the file gives none). Throws ComError for a file that
// cannot be read or a format the store cannot hold.
AddedPicture LoadPicture(const std::u16string& path);

// Whether pictures were added to slides that the file does not hold yet.
bool PicturesPending(const Presentation& presentation);
// Puts the pictures added to slides since the file was read into the
// picture store: a picture whose bytes the store already holds is not
// stored again (its entry counts one more user), others are appended to
// the "Pictures" stream with an entry in the drawing group's store. Each
// picture learns its place in the store. True when the document changed.
bool AddPictures(records::Node& document, Presentation& presentation, std::vector<uint8_t>& picturesStream);

// The shape container of a picture frame showing a stored picture.
records::Node NewPictureShape(const Shape& shape, uint32_t id);

// Shapes.AddPicture(FileName, LinkToFile, SaveWithDocument, Left, Top,
// Width, Height).
void AddPictureMember(const std::weak_ptr<Slide>& slide, const MemberAdder& add);

// ---- sounds

// Shapes.AddMediaObject2(FileName, LinkToFile, SaveWithDocument, Left, Top,
// Width, Height): a sound linked to its file or kept in the presentation.
void AddMediaObject2Member(const std::weak_ptr<Slide>& slide, const MemberAdder& add);
// Shape.MediaType: 2 for a sound, 3 for a movie.
void AddMediaTypeMember(Shape& shape, const MemberAdder& add);

// Sounds added here that the presentation keeps: their data goes into the
// document's sound collection and an embedded-sound entry into the list of
// external objects, whose id the shape keeps. True when the document
// changed.
bool AddEmbeddedSounds(records::Node& document, Presentation& presentation);

// The files linked clips play, by external object id, as the file's list of
// external objects holds them; and that list brought in line with the link
// sources the model holds (LinkFormat.SourceFullName). True when the
// document changed.
std::unordered_map<uint32_t, std::u16string> ReadMediaLinks(const uint8_t* document, size_t size,
                                                            uint64_t offset);
bool WriteMediaLinks(records::Node& document, Presentation& presentation);

// ---- hyperlinks

// The hyperlinks of the file's list of external objects (the document
// container at offset of the "PowerPoint Document" stream).
void ReadHyperlinks(const uint8_t* document, size_t size, uint64_t offset, Presentation& presentation);
// The presentation's hyperlinks by id, and the click and text hyperlinks
// of a shape as the reader found them.
using HyperlinkIndex = std::unordered_map<uint32_t, std::shared_ptr<HyperlinkEntry>>;
HyperlinkIndex IndexHyperlinks(const Presentation& presentation);
void LoadShapeLinks(Shape& shape, const ::Shape& from, const HyperlinkIndex& links);
// The hyperlink ids of the click and mouse-over actions of the shapes of
// the slides and masters, as their client data hold them (0: none), and
// the hyperlinks of their text, kept by the shape itself or, for a
// placeholder, by the slide list; by shape id, by slide id. Which action is
// which the reader does not tell.
struct RecordTextLink {
  int32_t first = 0, last = 0;
  uint32_t id = 0;
  bool over = false;
  bool operator==(const RecordTextLink&) const = default;
};
struct ShapeActionLinks {
  uint32_t click = 0, over = 0;
  std::vector<RecordTextLink> text;
};
std::unordered_map<uint32_t, std::unordered_map<uint32_t, ShapeActionLinks>> ReadShapeActionLinks(
    const uint8_t* document, size_t size, uint64_t offset, const formats::ppt::PersistDirectory& persist);

// Brings the list of external objects in line with the presentation's
// hyperlinks: changed addresses rewritten, new hyperlinks added with new
// ids. True when the document changed.
bool WriteHyperlinks(records::Node& document, Presentation& presentation);
// The hyperlinks of the slide's shapes (their click action and text
// ranges) into its drawing; true when the slide changed.
bool WriteShapeLinks(std::vector<uint8_t>& slideRecord, Slide& slide);
// The hyperlinks of placeholder text, which the slide list keeps after the
// text it holds for each slide. load gives a slide's container as the file
// holds it. True when the document changed.
bool WriteOutlineLinks(records::Node& document, Presentation& presentation,
                       const std::function<std::optional<std::vector<uint8_t>>(uint32_t)>& load);
// The "_PID_HLINKS" blob of the document summary information for the
// presentation's hyperlinks, in the order of the list of external objects.
std::vector<uint8_t> HyperlinkBlob(const Presentation& presentation);

// Slide.Hyperlinks; Shape.ActionSettings; TextRange.Characters(Start,
// Length) with its Text and ActionSettings.
void AddSlideHyperlinksMember(Slide& slide, const MemberAdder& add);
void AddShapeActionSettingsMember(Shape& shape, const MemberAdder& add);
void AddCharactersMember(const std::weak_ptr<Shape>& shape, const MemberAdder& add);

// ---- notes

// The notes pages of the slides whose notes were set through the model and
// differ from the file: (persist id, notes container written anew). load
// gives the record of a persist id as the file holds it.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> WriteNotes(
    records::Node& document, Presentation& presentation,
    const std::function<std::optional<std::vector<uint8_t>>(uint32_t)>& load);
// The notes text of the slide into its notes container (the body
// placeholder's text); true when it changed.
bool WriteNotesText(std::vector<uint8_t>& notesRecord, const std::u16string& text);
// The notes text as the container holds it.
std::u16string ReadNotesText(records::Node& notesRecord);

}  // namespace platform::powerpoint
