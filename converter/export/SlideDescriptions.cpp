// The slide description files of presentation.xml: the movies of a slide's
// timeline parts, its placed instances, media and interactions, the frames
// where the player stops or starts a mask or an object, and the notes.
#include <tinyxml2.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "converter/base/ConversionLog.h"
#include "converter/base/LogText.h"
#include "converter/base/FindFileInFolders.h"
#include "converter/export/PresentationXml.h"
#include "converter/reader/Presentation.h"
#include "converter/timeline/FrameSequenceBuilder.h"
#include "converter/timeline/InstanceInfo.h"
#include "converter/timeline/TimelineFrame.h"
#include "shared/Encoding.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/TextConversion.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

constexpr char kNoNotes[] = "No notes attached to this slide";
// Part movies looked for when the timeline is not at hand.
constexpr int kMaxPartFiles = 1000;
// Largest interaction data file read.
constexpr std::uintmax_t kMaxInteractionDataBytes = 64u << 20;

// The result is cut at 255 characters, since snprintf stops at the buffer's end. The arguments go
// through C varargs, so a std::string must be passed as its c_str().
std::string Printf(const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// The new element goes last in the parent, so the order of the calls is the order of the elements
// in the file. The document owns it and the pointer is good only while the document lives.
XMLElement* Child(XMLElement& parent, const char* name) {
  return parent.InsertEndChild(parent.GetDocument()->NewElement(name))->ToElement();
}

// A Flash object that carries its control's description is an interaction.
bool IsInteraction(const InteractiveObjectInfo& o) {
  return o.kind == InteractiveObjectInfo::kFlashOrAnimatedPicture && !o.name.empty();
}

// No object can pass both this test and IsInteraction, as they ask for different kinds. The media
// that pass neither, such as a Flash object with an empty name, are listed as external.
bool IsIndependent(const InteractiveObjectInfo& o) {
  return o.kind == InteractiveObjectInfo::kSound || o.kind == InteractiveObjectInfo::kNarration ||
         o.kind == InteractiveObjectInfo::kVideo;
}

// The whole file as text (UTF-8 when it is, else the active code page);
// empty when it cannot be read.
std::u16string ReadTextFile(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // The size is checked before anything is read. A missing file sets the error code instead of
  // throwing, and a file of exactly 67108864 bytes is still accepted.
  if (ec || size > kMaxInteractionDataBytes) return {};
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return IsValidUtf8(bytes) ? Utf8ToWide(bytes) : AnsiToWide(bytes);
}

}  // namespace

const Notes* PresentationXmlWriter::FindNotes(int32_t slideId) {
  // The index is built on the first call and kept, so notes added to the presentation after that
  // are not found.
  if (!notesIndexed_) {
    // try_emplace keeps the first notes for a slide; later ones with the same slide reference are
    // ignored.
    for (const Slide* n : presentation_.notes.Items<Slide>())
      if (auto* notes = dynamic_cast<const Notes*>(n))
        notesBySlide_.try_emplace(int64_t(notes->GetSlideRef()), notes);
    notesIndexed_ = true;
  }
  // The id is widened as unsigned, so -1 is looked up as 4294967295 and not as a negative key.
  auto it = notesBySlide_.find(int64_t(uint32_t(slideId)));
  return it == notesBySlide_.end() ? nullptr : it->second;
}

// The timeline's parts; before the timeline is made (or after it was
// released) the part movies in the export folder tell.
int PresentationXmlWriter::PartCount(const Slide& slide) const {
  // Null parts count too, so the part numbers stay equal to the positions in the timeline.
  if (!slide.timeline.empty()) return int(slide.timeline.size());
  const std::string folder = NativePath(presentation_.GetExportFolder());
  // A movie without a part number stands for the whole slide and wins over numbered ones: for
  // slide 256 that is slide_00000256.swf.
  if (FileExists(CombinePath(folder, Printf("slide_%08d.swf", slide.GetId())))) return 1;
  int parts = 0;
  // The numbers start at 000 and the count ends at the first gap: with 000, 001 and 003 on disk
  // the result is 2.
  while (parts < kMaxPartFiles &&
         FileExists(CombinePath(folder, Printf("slide_%08d_%03d.swf", slide.GetId(), parts))))
    ++parts;
  return parts;
}

// The name becomes part of both the source and the target path, so one that is not bare is
// dropped. A mask already in the export folder is left as it is, which lets several frames ask for
// the same one.
void PresentationXmlWriter::CopyMask(const std::string& name) {
  if (!IsBareName(name)) return;
  const std::string target = CombinePath(NativePath(presentation_.GetExportFolder()), name + ".swf");
  if (FileExists(target)) return;
  CopyFileTo(CombinePath(CombinePath(settings_.workingFolder, "masks"), name + ".swf"), target, true);
}

// The interaction's data: its configuration, or the file its "xo-data-ref"
// names in "<presentation title>_assets/xoassets" beside the presentation.
// The file name is a bare name: anything else is refused with a warning
// and no data is written.
void PresentationXmlWriter::WriteSmartData(XMLElement& smart, const std::u16string& configuration) {
  XMLDocument config;
  // The decoded text serves only to look for a file reference. Text that does not parse as XML
  // leaves the root null and is treated as inline data.
  const std::string decoded = WideToUtf8(UrlDecodeUtf8(configuration));
  const XMLElement* root = nullptr;
  if (config.Parse(decoded.c_str(), decoded.size()) == tinyxml2::XML_SUCCESS)
    root = config.FirstChildElement("XML");
  const XMLElement* ref = root ? root->FirstChildElement("xo-data-ref") : nullptr;
  if (!ref) {
    // Inline data is written as it came, still URL encoded, not in its decoded form.
    SetCDataText(smart, WideToUtf8(configuration));
    return;
  }
  const std::string name = ref->Attribute("filename") ? ref->Attribute("filename") : "";
  ConversionLog* log = presentation_.GetLog();
  if (!IsBareName(name)) {
    if (log) log->AddWarning("Interaction data file refused", name);
    return;
  }
  // For a presentation titled "Course" this gives "Course_assets/xoassets". The next line appends
  // it with a plain +, so it relies on the folder ending in a separator.
  const std::u16string relative = GetPathTitle(presentation_.GetFileName()) + u"_assets/xoassets";
  const std::string assets = NativePath(GetPathFolder(presentation_.GetFileName()) + relative);
  std::u16string text = ReadTextFile(CombinePath(assets, name));
  // Empty text means the file is missing, too large or empty. The search then tries the same
  // relative folder under the working folder before the one beside the presentation.
  if (text.empty()) {
    std::u16string found;
    const std::vector<std::u16string> folders = {
        CombinePath(WidePathFromNative(settings_.workingFolder), relative), WidePathFromNative(assets)};
    if (converter::FindFileInFolders(Utf8ToWide(name), folders, found)) {
      if (log) log->Assert("so found with : " + WideToUtf8(found), "", -1);
      text = ReadTextFile(NativePath(found));
    }
  }
  // File data is encoded here so that it has the same form as inline data. If the search found
  // nothing either, the text passed on is empty.
  SetCDataText(smart, WideToUtf8(UrlEncodeUtf8(text)));
}

// The number k names the file, the root id and the pass and fail lookup, while the slide's own id
// names its movies and finds its notes. The media must be written before the frames, because that
// loop gives each object the number the frames refer to. Only a failed save returns false.
bool PresentationXmlWriter::WriteSlideDescription(Slide& slide, int k) {
  Presentation& p = presentation_;
  const std::string folder = NativePath(p.GetExportFolder());
  XMLDocument doc;
  doc.InsertEndChild(doc.NewComment("DOCTYPE slide SYSTEM \"slide.dtd\""));
  XMLElement* root = doc.NewElement("slide");
  root->SetAttribute("id", ("s" + std::to_string(k)).c_str());

  XMLElement* parts = Child(*root, "parts");
  const int partCount = PartCount(slide);
  for (int i = 0; i < partCount; ++i) {
    XMLElement* part = Child(*parts, "part");
    // A single part has no number in its name. Three parts of slide 256 are slide_00000256_000.swf
    // to slide_00000256_002.swf.
    const std::string file = partCount == 1 ? Printf("slide_%08d.swf", slide.GetId())
                                            : Printf("slide_%08d_%03d.swf", slide.GetId(), i);
    part->SetAttribute("id", Printf("p%d", i).c_str());
    part->SetAttribute("fileName", file.c_str());
    part->SetAttribute("totalFrames", ReadSwfFrameCount(CombinePath(folder, file)));
    // The narration can have fewer parts than the slide. With three slide parts and one narration
    // part, only p0 gets a narration, and its file name has no number.
    if (!slide.narrationName.empty() && uint32_t(i) < slide.narrationParts) {
      const std::string narration = slide.narrationParts == 1
                                        ? slide.narrationName + ".swf"
                                        : Printf("%s_%03d.swf", slide.narrationName.c_str(), i);
      XMLElement* n = Child(*part, "naration");
      n->SetAttribute("fileName", narration.c_str());
      n->SetAttribute("totalFrames", ReadSwfFrameCount(CombinePath(folder, narration)));
    }
  }

  XMLElement* objects = Child(*root, "objects");
  for (const auto& [name, info] : slide.instances) {
    // Instances without an element movie of their own, and child instances, get no entry. The id
    // comes from the instance's stored number, not from the position in this loop, so skipped ones
    // leave gaps and the masks' object ids keep matching.
    if (!info || info->elementFile.empty() || info->child) continue;
    XMLElement* o = Child(*objects, "object");
    o->SetAttribute("id", Printf("o%03d", info->number).c_str());
    o->SetAttribute("holderName", ("h" + info->name).c_str());
    o->SetAttribute("fileName", info->elementFile.c_str());
    if (info->mask) {
      o->SetAttribute("cropX", Printf("%.8f", info->maskX).c_str());
      o->SetAttribute("cropY", Printf("%.8f", info->maskY).c_str());
      o->SetAttribute("cropWidth", Printf("%.8f", info->maskWidth).c_str());
      o->SetAttribute("cropHeight", Printf("%.8f", info->maskHeight).c_str());
    }
  }

  XMLElement* independent = Child(*root, "independentObjects");
  XMLElement* external = Child(*root, "externalObjects");
  XMLElement* smart = Child(*root, "smartObjects");
  // Each list counts from zero on its own: two interactions and a sound become so000, so001 and
  // i000. The prefix is what tells equal numbers apart.
  int independentCount = 0, externalCount = 0, smartCount = 0;
  for (const auto& object : slide.media) {
    // An object without a placed instance is skipped before it takes a number, so the ids in each
    // list have no gaps.
    if (!object || !object->instance) continue;
    const InstanceInfo& holder = *object->instance;
    XMLElement* e = nullptr;
    if (IsInteraction(*object)) {
      object->objectNumber = smartCount++;
      e = Child(*smart, "smart");
      e->SetAttribute("id", Printf("so%03d", object->objectNumber).c_str());
    } else if (IsIndependent(*object)) {
      object->objectNumber = independentCount++;
      e = Child(*independent, "independent");
      e->SetAttribute("id", Printf("i%03d", object->objectNumber).c_str());
    } else {
      object->objectNumber = externalCount++;
      e = Child(*external, "external");
      e->SetAttribute("id", Printf("e%03d", object->objectNumber).c_str());
    }
    e->SetAttribute("holderName", ("h" + holder.name).c_str());
    e->SetAttribute("fileName", holder.elementFile.c_str());
    if (IsInteraction(*object)) {
      // Interactions get the slides to go to on pass and fail, then leave the loop early, so they
      // carry neither "loop" nor "controlType".
      auto [pass, fail] = passFail_.Lookup(k);
      e->SetAttribute("passSlideIndex", pass.c_str());
      e->SetAttribute("failSlideIndex", fail.c_str());
      WriteSmartData(*e, object->name);
      continue;
    }
    e->SetAttribute("loop", object->loop ? "true" : "false");
    if (IsIndependent(*object))
      e->SetAttribute("controlType", object->kind == InteractiveObjectInfo::kVideo ? "video" : "audio");
  }

  XMLElement* frames = Child(*root, "frames");
  // Frames are numbered from 1 through all parts of the slide, not anew in each part. After a
  // first part of 10 frames, the third frame of the second part is f13.
  int number = 0;
  for (const auto& part : slide.timeline) {
    if (!part) continue;
    for (const auto& frame : part->frames) {
      // The count goes up before the test below, so null frames and frames with nothing to tell
      // still use up their number.
      ++number;
      if (!frame || (!frame->stop && frame->masks.empty() && frame->objects.empty())) continue;
      XMLElement* f = Child(*frames, "frame");
      f->SetAttribute("id", Printf("f%d", number).c_str());
      // The attribute is left out, not set to "false", where the player runs on.
      if (frame->stop) f->SetAttribute("stop", "true");
      for (const auto& mask : frame->masks) {
        if (!mask) continue;
        XMLElement* m = Child(*f, "mask");
        m->SetAttribute("objectID", Printf("o%03d", mask->objectNumber).c_str());
        m->SetAttribute("name", mask->name.c_str());
        m->SetAttribute("duration", mask->durationFrames);
        // Masks are copied as frames name them, so the export folder receives only masks in use.
        CopyMask(mask->name);
      }
      for (const InteractiveObjectInfo* o : frame->objects) {
        if (!o) continue;
        // The prefix has to follow the same sorting as the media loop above, or the id would point
        // into another list.
        if (IsInteraction(*o))
          Child(*f, "smartObject")->SetAttribute("objectID", Printf("so%03d", o->objectNumber).c_str());
        else if (o->kind != InteractiveObjectInfo::kFlashOrAnimatedPicture)
          Child(*f, "independentObject")->SetAttribute("objectID", Printf("i%03d", o->objectNumber).c_str());
        else
          Child(*f, "externalObject")->SetAttribute("objectID", Printf("e%03d", o->objectNumber).c_str());
      }
    }
  }

  const Notes* notes = FindNotes(slide.GetId());
  std::u16string text = notes ? notes->GetXMLText() : std::u16string();
  // Notes that exist but have no text get the same placeholder as a slide without notes.
  if (text.empty()) text = Utf8ToWide(kNoNotes);
  SetCDataText(*Child(*root, "notes"), WideToUtf8(UrlEncodeUtf8(text)));

  // The root is linked last, so it follows the comment node. Until then the document already owns
  // it and frees it.
  doc.InsertEndChild(root);
  const std::string path = CombinePath(folder, "slide_" + std::to_string(k) + ".xml");
  if (doc.SaveFile(path.c_str()) == tinyxml2::XML_SUCCESS) return true;
  if (ConversionLog* log = p.GetLog()) log->Error("Cannot write " + path, ConversionLog::kSeverityMinor);
  return false;
}
