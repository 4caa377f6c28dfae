// Bytes in: a .ppt file (or a bare document stream, as the reader's fuzz
// target takes it). The deck is opened through the stand-in, edited (a
// shape moved, filled, copied, grouped and pasted onto a new slide, a slide
// moved, tags set, hyperlinks on text, the master's shapes and
// background) and saved into another file. A save may fail with its
// reason; one that reports success must have written a file the reader
// accepts whole.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>

#include "converter/reader/Presentation.h"
#include "converter/reader/Storage.h"
#include "platform/codepage/CodePage.h"
#include "powerpoint/PowerPoint.h"
#include "powerpoint/ShapeEdits.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/CompoundFileWriter.h"

namespace pp = platform::powerpoint;

namespace {

std::vector<uint8_t> AsFile(const uint8_t* data, size_t size) {
  if (platform::storage::CompoundFile::HasSignature(data, size) || size < 4)
    return std::vector<uint8_t>(data, data + size);
  std::vector<uint8_t> cu = {0, 0, 0xF6, 0x0F, 20, 0, 0, 0, 20, 0, 0, 0, 0x5F, 0xC0, 0x91, 0xE3};
  cu.insert(cu.end(), data, data + 4);
  cu.insert(cu.end(), {0, 0, 0xF4, 0x03, 3, 0, 0, 0});
  platform::storage::CompoundFileWriter w;
  w.AddStream(u"Current User", cu);
  w.AddStream(u"PowerPoint Document", std::vector<uint8_t>(data + 4, data + size));
  return w.Build();
}

// A click on the first character of the slide's first text and a
// mouse-over on the rest, as new hyperlinks.
void LinkText(pp::Presentation& p, pp::Slide& slide) {
  for (const auto& s : slide.Shapes()) {
    if (s->text.empty()) continue;
    for (bool over : {false, true}) {
      auto link = std::make_shared<pp::HyperlinkEntry>();
      link->address = over ? u"over.html" : u"click.html";
      p.hyperlinks.push_back(link);
      int32_t size = int32_t(std::min<size_t>(s->text.size(), 0x7FFFFFFF));
      s->textLinks.push_back(pp::TextLink{over ? 1 : 0, over ? size : 1, link, over});
    }
    return;
  }
}

void Edit(pp::Presentation& p) {
  p.GetTags().Set(u"FUZZ", u"1");
  // The master: a shape moved, one added, its background and its text's
  // links.
  if (std::shared_ptr<pp::Slide> master = p.slideMaster) {
    if (!master->Shapes().empty()) master->Shapes().front()->top += 8;
    auto box = master->AddShape(pp::kAutoShape, u"");
    box->madeHere = true;
    box->left = box->top = 5, box->width = box->height = 30;
    master->backgroundColor = 0x0000FF;
    LinkText(p, *master);
  }
  if (p.Slides().empty()) {
    p.AddSlide(1, 12);
    return;
  }
  std::shared_ptr<pp::Slide> first = p.Slides().front();
  first->GetTags().Set(u"SLIDE", u"x");
  first->hidden = !first->hidden;
  LinkText(p, *first);
  std::vector<std::shared_ptr<pp::Shape>> shapes = first->Shapes();
  if (!shapes.empty()) {
    std::shared_ptr<pp::Shape> s = shapes.front();
    s->left += 10, s->width *= 1.5;
    s->fillColor = 0x00FF00, s->fillType = 0, s->shadowVisible = false;
    s->GetTags().Set(u"SHAPE", u"y");
    std::shared_ptr<pp::Shape> clip = pp::CopyShape(*s);
    std::shared_ptr<pp::Slide> scratch = p.AddSlide(int32_t(p.Slides().size()) + 1, 12);
    pp::PasteShape(*scratch, *clip);
    if (shapes.size() > 1) pp::GroupShapes(*first, {shapes[0], shapes[1]});
    for (const auto& shape : first->Shapes())
      if (shape->Type() == pp::kGroup) {
        pp::UngroupShape(*shape);
        break;
      }
  }
  auto added = first->AddShape(pp::kAutoShape, u"");
  added->madeHere = true;
  added->left = added->top = 20, added->width = added->height = 50;
  if (p.Slides().size() > 1) p.MoveSlide(p.Slides().back().get(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    auto d = std::filesystem::temp_directory_path() / ("fuzz_standin_save." + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  static auto app = std::make_shared<pp::Application>();
  const std::string in = (folder / "in.ppt").string(), out = (folder / "out.ppt").string();
  std::vector<uint8_t> bytes = AsFile(data, size);
  std::ofstream(in, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::filesystem::remove(out);
  // What the reader makes of the deck as it came: a save may not turn a
  // deck it reads into one it refuses.
  bool readable = false;
  try {
    Presentation doc;
    readable = doc.Import(std::make_unique<Storage>(platform::codepage::Utf8ToUtf16(in)),
                          platform::codepage::Utf8ToUtf16(folder.string()));
  } catch (const std::exception&) {}
  std::shared_ptr<pp::Presentation> p;
  try {
    p = app->Open(platform::codepage::Utf8ToUtf16(in), false, false);
  } catch (const platform::com::ComError&) {
    return 0;  // not a deck the reader opens: nothing to save
  }
  Edit(*p);
  platform::com::ErrorInfo error;
  platform::com::HRESULT hr = p->SaveCopyAs(platform::codepage::Utf8ToUtf16(out), &error);
  app->Close(p.get());
  if (platform::com::Failed(hr)) return 0;
  Storage check(platform::codepage::Utf8ToUtf16(out));
  if (!check.IsOpened() || !check.IsPowerPoint()) std::abort();
  try {
    Presentation doc;
    if (!doc.Import(std::make_unique<Storage>(platform::codepage::Utf8ToUtf16(out)),
                    platform::codepage::Utf8ToUtf16(folder.string())) &&
        readable)
      std::abort();
  } catch (const std::exception&) {
    if (readable) std::abort();
  }
  return 0;
}
