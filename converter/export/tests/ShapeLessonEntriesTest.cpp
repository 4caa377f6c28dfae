#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "converter/export/LessonRecords.h"
#include "converter/base/WException.h"
#include "converter/export/MasterPublishing.h"
#include "converter/export/ShapeLessonEntries.h"
#include "converter/export/XMLFenwright.h"
#include "converter/media/tests/MediaFixtures.h"
#include "converter/reader/Animation.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Multimedia.h"
#include "converter/reader/Picture.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Sound.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

constexpr uint16_t kLineBooleans = 511, kFillBooleans = 447, kShadowBooleans = 575;

// One slide (id 256) whose shapes the test adds; the page and the element
// entries of the slide are written into a string and parsed back inside
// one root element.
struct OneSlide {
  Presentation p;
  LessonRecords records;
  XMLFenwright writer{&p, &records};
  Slide* slide = nullptr;
  std::vector<Slide*> slides;

  OneSlide() {
    Picture::ResetCounter(1);
    p.SetExportFolder(Utf8ToWide(fw_test::ScratchFolder().string()));
    slide = &AddSlide(256);
  }
  Slide& AddSlide(int32_t id) {
    SlidePersistRef ref;
    ref.slideId = id;
    Slide& s = *p.slides.Add(std::make_unique<NormalSlide>(ref, p.slides.Count(), nullptr));
    slides.push_back(&s);
    return s;
  }
  Shape& Add(uint32_t id, uint32_t type, ShapeRect anchor, Slide* on = nullptr) {
    auto s = std::make_unique<Shape>(id, Shape::kHasAnchorFlag, type);
    s->SetPropertyTable(std::make_unique<HashTable>());
    s->SetBoundsFromChildAnchor(anchor.left, anchor.top, anchor.right, anchor.bottom);
    return *(on ? on : slide)->GetShapes().Add(std::move(s));
  }
  const Picture* AddPicture() {
    const uint8_t entry[36] = {};
    return p.pictures.Add(
        std::make_unique<Picture>(std::span<const uint8_t>(entry), 0xF01D, std::span<const uint8_t>()));
  }
  // Pages, then elements, of every slide.
  std::string Write() {
    std::ostringstream out;
    writer.BindStream(&out);
    out << "<root><pages>";
    int32_t i = 0;
    for (Slide* s : slides) ExportSlidePage(writer, i++, p, *s);
    out << "</pages><elements>";
    for (Slide* s : slides) ExportSlideElements(writer, p, *s);
    out << "</elements></root>";
    writer.BindStream(nullptr);
    return out.str();
  }
};

std::vector<const XMLElement*> Children(const XMLElement* parent, const char* name) {
  std::vector<const XMLElement*> out;
  for (const XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr; e;
       e = e->NextSiblingElement(name))
    out.push_back(e);
  return out;
}

std::string Value(const XMLElement* parent, const char* name) {
  for (const XMLElement* e : Children(parent, "attribute"))
    if (std::string(e->Attribute("name")) == name) return e->GetText() ? e->GetText() : "";
  return "<none>";
}

struct Parsed {
  XMLDocument doc;
  std::vector<const XMLElement*> instances, elements;
  explicit Parsed(const std::string& text) {
    EXPECT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    const XMLElement* root = doc.RootElement();
    for (const XMLElement* page : Children(root->FirstChildElement("pages"), "page")) {
      const XMLElement* list =
          page->FirstChildElement("layers")->FirstChildElement("layer")->FirstChildElement("instances");
      for (const XMLElement* i : Children(list, "instance")) instances.push_back(i);
    }
    elements = Children(root->FirstChildElement("elements"), "element");
  }
};

// A picture cropped on the left by a quarter shows three quarters of its
// movie: the mask starts a quarter into the exported picture and the
// movie is scaled so that the uncropped part covers the anchor. An
// uncropped picture shows all of it.
TEST(ShapeLessonEntries, CroppedPictureIsMaskedAndScaled) {
  struct Case {
    uint32_t cropLeft;
    const char *x, *xscale, *maskx, *maskwidth;
  };
  const Case cases[] = {{16384, "-33.333330", "1.333330", "50.000000", "0.750000"},
                        {0, "0.000000", "1.000000", "0.000000", "1.000000"}};
  for (const Case& c : cases) {
    OneSlide d;
    const Picture* picture = d.AddPicture();
    // As the element export leaves it: made at 100 x 50, its bitmap 200 x 100.
    Picture::ExportState& state = picture->GetExportState();
    state.optimumWidth = 100, state.optimumHeight = 50, state.exportedWidth = 200, state.exportedHeight = 100;
    Shape& s = d.Add(40, 75, {0, 0, 720, 360});  // 100 x 50 pixels
    s.SetProperty(Shape::kPictureProperty, 1);
    s.SetProperty(kLineBooleans, 0x80000);  // no frame: no line, no fill
    s.SetProperty(kFillBooleans, 0x100000);
    if (c.cropLeft) s.SetProperty(258, c.cropLeft);
    Parsed out(d.Write());
    ASSERT_EQ(out.instances.size(), 1u);
    const XMLElement* i = out.instances[0];
    EXPECT_STREQ(i->Attribute("local-ref"), "p000000040");
    EXPECT_EQ(Value(i, "x"), c.x);
    EXPECT_EQ(Value(i, "xscale"), c.xscale);
    EXPECT_EQ(Value(i, "yscale"), "1.000000");
    EXPECT_EQ(Value(i, "maskx"), c.maskx);
    EXPECT_EQ(Value(i, "masky"), "0.000000");
    EXPECT_EQ(Value(i, "maskwidth"), c.maskwidth);
    EXPECT_EQ(Value(i, "maskheight"), "1.000000");
    const InstanceInfo* r = d.records.Of(*d.slide).Find("p000000040");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mask, c.cropLeft != 0);
    EXPECT_EQ(r->elementFile, "picture_00001.swf");
  }
}

// A 16 x 8 pixel picture shown 100 x 50 pixels large is never enlarged: its
// movie, written by the element export first, holds the 16 x 8 bitmap, and
// the instance that the player and the slide movie place scales it up to
// its frame (100 / 16 across, 50 / 8 down).
TEST(ShapeLessonEntries, PictureSmallerThanItsFrameIsScaledToIt) {
  OneSlide d;
  fixtures::Bytes png = platform::imaging::EncodePng(fixtures::Filled(16, 8, 0xFF22AA44));
  fixtures::Bytes body(17, 0);
  body.insert(body.end(), png.begin(), png.end());
  d.p.pictures.Add(std::make_unique<Picture>(std::span<const uint8_t>(), 0x6E0, body));
  Shape& s = d.Add(42, 75, {0, 0, 720, 360});
  s.SetProperty(Shape::kPictureProperty, 1);
  s.SetProperty(kLineBooleans, 0x80000);
  s.SetProperty(kFillBooleans, 0x100000);
  SetOptimumPicsWH(d.p);
  PictureExport2SWF(s, &d.p, d.slide, nullptr, nullptr, 0);
  Parsed out(d.Write());
  ASSERT_EQ(out.instances.size(), 1u);
  EXPECT_EQ(Value(out.instances[0], "xscale"), "6.250000");
  EXPECT_EQ(Value(out.instances[0], "yscale"), "6.250000");
  const InstanceInfo* r = d.records.Of(*d.slide).Find("p000000042");
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->xScale, 6.25, 1e-5);  // worked out in single precision
  EXPECT_NEAR(r->yScale, 6.25, 1e-5);
}

// A picture frame with an offset shadow and a line: the shadow copies of
// the frame and of the picture (tinted), then the frame and the picture;
// the first takes the page's index, each later one the next. A greyscale
// picture shows a movie of its own.
TEST(ShapeLessonEntries, ShadowedPictureFrameWritesFourInstances) {
  OneSlide d;
  d.AddPicture();
  Shape& s = d.Add(41, 75, {0, 0, 720, 360});
  s.SetProperty(Shape::kPictureProperty, 1);
  s.SetProperty(kLineBooleans, 0x80008);
  s.SetProperty(kShadowBooleans, 0x2);
  s.SetProperty(319, 0x4);  // greyscale
  Parsed out(d.Write());
  ASSERT_EQ(out.instances.size(), 4u);
  const char* const names[] = {"0000000041", "p000000041", "0000000041", "p000000041"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(out.instances[i]->Attribute("local-ref"), names[i]) << i;
    EXPECT_EQ(Value(out.instances[i], "depth"), std::to_string(i)) << i;
    EXPECT_EQ(Value(out.instances[i], "multR"), i < 2 ? "0.000000" : "<none>") << i;
  }
  EXPECT_EQ(Value(out.instances[0], "addR"), "128");
  EXPECT_EQ(Value(out.instances[0], "x"), "2.222220");  // 25400 EMU
  EXPECT_EQ(Value(out.instances[2], "x"), "0.000000");
  const InstanceInfo* picture = d.records.Of(*d.slide).Find("p000000041");
  ASSERT_TRUE(picture && picture->cxform);
  EXPECT_EQ(picture->elementFile, "picture_00001_0000000041.swf");
  EXPECT_EQ(picture->cxform->add[0], 128);
  EXPECT_EQ(picture->cxform->mult[0], 0);
}

// A sound whose icon draws a border, with and without a shadow, and a
// video whose poster does: the sound's frame is a drawing of its own (its
// shadow too), the video keeps its frame out of the page as before, and
// each is one media entry of one holder.
TEST(ShapeLessonEntries, BorderedMediaIconIsOneMediaEntry) {
  const struct {
    const char* label;
    bool video, shadow;
    std::vector<std::string> instances;
    std::string media;
    int32_t kind;
    std::string file;
  } cases[] = {
      {"sound", false, false, {"0000000041", "s000000005"}, "s000000005", InteractiveObjectInfo::kSound,
       "sound_005.swf"},
      {"sound with a shadow", false, true, {"0000000041", "0000000041", "s000000005"}, "s000000005",
       InteractiveObjectInfo::kSound, "sound_005.swf"},
      {"video", true, false, {"v000000041"}, "v000000041", InteractiveObjectInfo::kVideo, "video_00009.swf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    OneSlide d;
    d.AddPicture();
    if (c.video) {
      d.p.multimedia.Add(std::make_unique<Multimedia>(u"/clips/clip.mpg", 9, 0));
    } else {
      auto sound = std::make_unique<Sound>();
      sound->refId = 5;
      sound->SetConverted(true);
      d.p.sounds.Add(std::move(sound));
      d.p.multimedia.Add(std::make_unique<Multimedia>(5, 100, 9, 0));
    }
    Shape& s = d.Add(41, 75, {0, 0, 288, 288});
    s.SetProperty(Shape::kPictureProperty, 1);
    s.SetExternalObjectRef(9);
    s.SetProperty(kLineBooleans, 0x80008);
    if (c.shadow) s.SetProperty(kShadowBooleans, 0x2);
    Parsed out(d.Write());
    std::vector<std::string> names;
    for (const XMLElement* i : out.instances) names.push_back(i->Attribute("local-ref"));
    EXPECT_EQ(names, c.instances);
    const SlideLessonRecords& records = d.records.Of(*d.slide);
    ASSERT_EQ(records.Media().size(), 1u);
    const auto [first, last] = records.Instances().equal_range(c.media);
    ASSERT_EQ(std::distance(first, last), 1);
    ASSERT_TRUE(first->second->child);
    EXPECT_EQ(first->second->child->kind, c.kind);
    EXPECT_EQ(first->second->elementFile, c.file);
    const auto [frame, end] = records.Instances().equal_range("0000000041");
    ASSERT_EQ(std::distance(frame, end), std::ptrdiff_t(c.instances.size() - 1));
    for (auto it = frame; it != end; ++it) {
      EXPECT_EQ(it->second->child, nullptr);
      EXPECT_EQ(it->second->elementFile, "shape_256_00000041.swf");
    }
  }
}

// A text built by paragraph, backwards, with its background: the pieces
// take the orders o + 4, o + 3, o + 2 and the sound of the build plays
// with every paragraph after the background.
TEST(ShapeLessonEntries, ReversedParagraphBuildWithSound) {
  OneSlide d;
  auto sound = std::make_unique<Sound>();
  sound->refId = 5;
  sound->SetConverted(true);
  d.p.sounds.Add(std::move(sound));
  Shape& s = d.Add(77, 1, {0, 0, 576, 576});
  s.SetTextBox(std::make_unique<TextBox>(u"a\rb\rc", 1, 0));
  auto effect = std::make_unique<Animation>();
  effect->buildType = 2;
  effect->order = 10;
  effect->flags = 0x4000 | 0x1;
  effect->soundRef = 5;
  s.SetAnimation(std::move(effect));
  s.SetParagraphCount(3);
  s.SetBackgroundWithText(true);
  Parsed out(d.Write());
  std::vector<std::string> seen;
  for (const XMLElement* i : out.instances) {
    const XMLElement* a = i->FirstChildElement("animation");
    seen.push_back(std::string(i->Attribute("local-ref")) + " " + (a ? Value(a, "order") : "-") + " " +
                   Value(i, "depth"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0000000077_back 10 0", "0000000077_0000 14 1", "s000000005 14 2",
                                            "0000000077_0001 13 3", "s000000005 13 4", "0000000077_0002 12 5",
                                            "s000000005 12 6"}));
  EXPECT_EQ(d.slide->depthCounter, 6u);
  EXPECT_EQ(d.records.Of(*d.slide).Media().size(), 3u);
}

// The first shape of the run that uses a sound writes no element for it,
// every later one does; both tie the file to their instances.
TEST(ShapeLessonEntries, SecondUseOfASoundWritesItsElement) {
  OneSlide d;
  Slide& second = d.AddSlide(257);
  auto sound = std::make_unique<Sound>();
  sound->refId = 5;
  sound->SetConverted(true);
  d.p.sounds.Add(std::move(sound));
  d.p.multimedia.Add(std::make_unique<Multimedia>(5, 100, 9, 0));
  d.Add(50, 1, {0, 0, 100, 100}).SetExternalObjectRef(9);
  d.Add(51, 1, {0, 0, 100, 100}, &second).SetExternalObjectRef(9);
  Parsed out(d.Write());
  ASSERT_EQ(out.elements.size(), 1u);
  EXPECT_STREQ(out.elements[0]->Attribute("local-id"), "s000000005");
  EXPECT_EQ(Value(out.elements[0], "caption"), "sound");
  EXPECT_EQ(Value(out.elements[0]->FirstChildElement("file"), "filename"), "sound_005.swf");
  for (Slide* s : d.slides) {
    const InstanceInfo* r = d.records.Of(*s).Find("s000000005");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->elementFile, "sound_005.swf");
    ASSERT_TRUE(r->child);
    EXPECT_EQ(r->child->kind, InteractiveObjectInfo::kSound);
  }
}

// Hidden, background and narration shapes have no instance but still
// count in the progress; the narration names the slide's sound.
TEST(ShapeLessonEntries, SkippedShapesAndNarration) {
  OneSlide d;
  auto sound = std::make_unique<Sound>();
  sound->refId = 3;
  sound->SetConverted(true);
  d.p.sounds.Add(std::move(sound));
  d.p.multimedia.Add(std::make_unique<Multimedia>(3, 100, 9, 0));
  d.Add(60, 1, {0, 0, 100, 100}).SetIsHidden();
  auto background = std::make_unique<Shape>(61, Shape::kHasAnchorFlag | Shape::kBackgroundFlag, 1);
  background->SetBoundsFromChildAnchor(0, 0, 100, 100);
  d.slide->GetShapes().Add(std::move(background));
  Shape& narration = d.Add(62, 1, {0, 0, 100, 100});
  narration.SetExternalObjectRef(9);
  auto effect = std::make_unique<Animation>();
  effect->flags = 0x4;
  effect->order = 1;
  narration.SetAnimation(std::move(effect));
  d.Add(63, 1, {0, 0, 100, 100});
  Parsed out(d.Write());
  ASSERT_EQ(out.instances.size(), 1u);
  EXPECT_STREQ(out.instances[0]->Attribute("local-ref"), "0000000063");
  EXPECT_EQ(Value(out.instances[0], "depth"), "0");
  d.writer.CreateNarationXML();
  EXPECT_EQ(d.slide->narrationName, "sound_003.swf");
  EXPECT_EQ(d.slide->narrationParts, 0u);
}

// A video hands its movie a description of the clip, escaped for an
// attribute; characters outside printable ASCII become blanks.
TEST(ShapeLessonEntries, VideoDescribesItsClip) {
  OneSlide d;
  d.p.multimedia.Add(std::make_unique<Multimedia>(u"/clips/Fl\u00e4che & co.mpg", 12, 1));
  d.Add(70, 1, {0, 0, 100, 100}).SetExternalObjectRef(12);
  const std::string text = d.Write();
  EXPECT_NE(text.find(">&lt;xml&gt;&lt;name scale=&apos;1.00000&apos; autoplay=&apos;false&apos; "
                      "loop=&apos;true&apos;&gt;Fl che &amp; co.mpg&lt;/name&gt;&lt;/xml&gt;</attribute>"),
            std::string::npos)
      << text;
  Parsed out(text);
  ASSERT_EQ(out.instances.size(), 1u);
  EXPECT_STREQ(out.instances[0]->Attribute("local-ref"), "v000000070");
  const InstanceInfo* r = d.records.Of(*d.slide).Find("v000000070");
  ASSERT_TRUE(r && r->child);
  EXPECT_EQ(r->child->kind, InteractiveObjectInfo::kVideo);
  EXPECT_EQ(r->child->loop, 1);
  EXPECT_EQ(r->elementFile, "video_00012.swf");
  EXPECT_TRUE(out.elements.empty());
}

// The lesson entries need their writer: without one they fail loudly,
// naming where, instead of writing nothing.
TEST(ShapeLessonEntries, WithoutWriterTheyNameThemselves) {
  Shape shape;
  GroupShape group(2, Shape::kGroupFlag, 0);
  struct Case {
    const char* stack;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"Shape::Export2XML", [&] { Export2XML(shape, nullptr, nullptr, nullptr, 0); }},
      {"GroupShape::Export2XML", [&] { Export2XML(group, nullptr, nullptr, nullptr, 1); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.stack << " returned";
    } catch (WException& e) {
      EXPECT_EQ(e.GetStack(), c.stack);
      EXPECT_EQ(e.GetMessage(), "The lesson file has no writer");
    }
  }
}

}  // namespace
