/*
 * Assembles a SWF movie tag by tag in the order the player meets them, then saves it. MakeFont
 * draws outlines from the system face and passes each polygon through GlyphWriter, which turns
 * absolute points into the relative edges a shape stores. Action lists come from ConstantSets, as
 * bare pushes, and from compiled source, and DoAction ends and wraps each. Tag order matters:
 * fonts and first-frame actions precede the first ShowFrame, and each label has a frame of its own
 * after it.
 */
#include "interact/tools/LibraryMovie.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfFontTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfShapeRecords.h"
#include "interact/tools/Avm1Compiler.h"
#include "platform/gdi/Font.h"

namespace interact_tools {

namespace gdi = platform::gdi;

namespace {

constexpr int kEm = 1024;  // the em square of a DefineFont2 glyph
constexpr int kTwips = 20;
constexpr SwfTagCode kFrameLabel = static_cast<SwfTagCode>(43);

// A tag whose body is given whole.
class BodyTag : public SwfTag {
public:
  BodyTag(SwfTagCode code, std::vector<std::uint8_t> body) : code_(code), body_(std::move(body)) {}
  void Write(SwfStream& out) const override {
    SwfStream body;
    body.WriteBytes(body_.data(), body_.size());
    Emit(out, code_, body);
  }

private:
  SwfTagCode code_;
  std::vector<std::uint8_t> body_;
};

// Takes a list without an End action and adds the one End that the tag needs.
std::unique_ptr<SwfTag> DoAction(std::vector<std::uint8_t> actions) {
  actions.push_back(avm1::kEnd);
  return std::make_unique<BodyTag>(SwfTagCode::DoAction, std::move(actions));
}

// The body is the label's bytes and a closing zero, so "Play" takes five bytes.
std::unique_ptr<SwfTag> FrameLabel(const std::string& name) {
  std::vector<std::uint8_t> body(name.begin(), name.end());
  body.push_back(0);
  return std::make_unique<BodyTag>(kFrameLabel, std::move(body));
}

// Glyph outlines (16.16, y up) to SWF shape records (y down), each point
// rounded once so that the edges add up to the rounded points exactly.
class GlyphWriter {
public:
  explicit GlyphWriter(SwfShape& shape) : shape_(shape) {}
  void Polygon(const gdi::OutlinePolygon& p) {
    const auto [sx, sy] = Round(p.start);
    // The move is given in absolute shape coordinates, while the edges after it are offsets from
    // x_, y_. Only the first polygon passes first_ as true.
    shape_.AddRecord(std::make_unique<SwfStyleChangeRecord>(false, first_, false, true, sx, sy, 0, 1, 0));
    first_ = false;
    x_ = sx, y_ = sy;
    for (const gdi::OutlineCurve& c : p.curves) {
      if (c.type == gdi::CurveType::Line) {
        for (const gdi::PointFx& q : c.points) LineTo(Round(q));
        continue;
      }
      // Between two control points lies an implied on-curve midpoint.
      for (size_t i = 0; i + 1 < c.points.size(); ++i) {
        const gdi::PointFx& control = c.points[i];
        gdi::PointFx on = c.points[i + 1];
        // All points but the last are controls, so n points make n - 1 curves. With (0,10),
        // (10,10), (10,0) the first curve ends at the midpoint (5,10) and the second at (10,0)
        // itself.
        if (i + 2 < c.points.size()) on = {(control.x + on.x) / 2, (control.y + on.y) / 2};
        CurveTo(Round(control), Round(on));
      }
    }
    // Closes the contour; LineTo adds nothing if the pen is already back at the start.
    LineTo({sx, sy});
  }
  bool Empty() const { return first_; }

private:
  // 65536 is 1.0 in 16.16, and halves round away from zero: a point at (1.5, 1.5) becomes (2, -2).
  static std::pair<int, int> Round(const gdi::PointFx& p) {
    return {int(std::lround(p.x / 65536.0)), int(-std::lround(p.y / 65536.0))};
  }
  void LineTo(std::pair<int, int> p) {
    if (p.first == x_ && p.second == y_) return;
    shape_.AddRecord(std::make_unique<SwfStraightEdge>(p.first - x_, p.second - y_));
    x_ = p.first, y_ = p.second;
  }
  void CurveTo(std::pair<int, int> c, std::pair<int, int> p) {
    // A control point lying on either end makes the curve straight, so it becomes a line, or
    // nothing if the end is the pen's position too.
    if ((c.first == x_ && c.second == y_) || (c == p)) return LineTo(p);
    shape_.AddRecord(
        std::make_unique<SwfCurvedEdge>(c.first - x_, c.second - y_, p.first - c.first, p.second - c.second));
    x_ = p.first, y_ = p.second;
  }

  SwfShape& shape_;
  bool first_ = true;
  int x_ = 0, y_ = 0;
};

std::unique_ptr<SwfDefineFont2> MakeFont(const std::string& name, bool bold) {
  gdi::LogFont lf;
  // A negative height asks for the em square, not the line cell, to be 1024 units, so outlines,
  // metrics and advances need no scaling.
  lf.height = -kEm;
  lf.weight = bold ? 700 : 400;
  lf.faceName = u"Liberation Sans";
  std::unique_ptr<gdi::Font> face = gdi::Font::Create(lf);
  if (!face) throw std::runtime_error("no font file for Liberation Sans (install fonts-liberation)");
  auto font = std::make_unique<SwfDefineFont2>(name, SwfFontEncoding::Unicode, false, bold);
  const gdi::TextMetrics m = face->Metrics();
  font->ascent = std::int16_t(m.ascent);
  font->descent = std::int16_t(m.descent);
  font->leading = std::int16_t(m.externalLeading);
  for (std::uint32_t code : EmbeddedCharacters()) {
    // A character the face lacks is left out of the font. The space is kept regardless, as an
    // empty shape with an advance.
    if (code != ' ' && !face->HasGlyph(code)) continue;
    gdi::AbcWidth abc;
    if (!face->CharAbcWidths(code, code, &abc)) continue;
    auto shape = std::make_unique<SwfShape>();
    std::vector<gdi::OutlinePolygon> polygons;
    if (code != ' ' && face->GlyphOutline(code, polygons)) {
      GlyphWriter writer(*shape);
      for (const auto& p : polygons) writer.Polygon(p);
    }
    shape->AddRecord(std::make_unique<SwfEndShapeRecord>());
    font->AddGlyph(std::move(shape), std::uint16_t(code), std::int16_t(abc.Advance()), std::nullopt);
  }
  return font;
}

// The constants the add-in reads from the first frame: pushes of two
// strings and SetVariable, nothing else in this action list.
std::vector<std::uint8_t> ConstantSets(const MovieSpec& spec) {
  avm1::Assembler a;
  for (const auto& [name, value] : spec.variables) {
    // SetVariable pops the value first and then the name, so the name is pushed first.
    a.Push({avm1::Value::String(name), avm1::Value::String(value)});
    a.Emit(avm1::kSetVariable);
  }
  return a.Finish();
}

// Source lines that set the same constants as members, for players whose
// SetVariable does not follow a dotted name into an object.
std::string MemberSets(const MovieSpec& spec) {
  // Splits at the last dot: xoData.xoSOType with value quiz gives xoData["xoSOType"] = "quiz"; and
  // a name without a dot gives no line. The part before the dot goes in unquoted, so it must be a
  // valid expression.
  std::string out;
  auto quoted = [](const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
      if (c == '"' || c == '\\') q += '\\';
      q += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return q + "\"";
  };
  for (const auto& [name, value] : spec.variables) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    out += name.substr(0, dot) + "[" + quoted(name.substr(dot + 1)) + "] = " + quoted(value) + ";\n";
  }
  return out;
}

}  // namespace

// Keep the codes ascending and within 16 bits: MakeFont adds glyphs in this order, a DefineFont2
// code table is sorted, and each code is cast to uint16_t. The ranges skip the control codes 0x7F
// to 0x9F.
std::vector<std::uint32_t> EmbeddedCharacters() {
  std::vector<std::uint32_t> codes;
  for (std::uint32_t c = 0x20; c < 0x7F; ++c) codes.push_back(c);
  for (std::uint32_t c = 0xA0; c < 0x180; ++c) codes.push_back(c);
  for (std::uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu,
                          0x2122u, 0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2713u, 0x2717u})
    codes.push_back(c);
  return codes;
}

void WriteLibraryMovie(const MovieSpec& spec, const std::string& path) {
  ResetCharacterIDState();
  SwfMovie movie;
  movie.AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor(std::uint8_t(spec.background >> 16),
                                                                std::uint8_t(spec.background >> 8),
                                                                std::uint8_t(spec.background))));
  if (spec.fonts) {
    movie.AddTag(MakeFont("FwSans", false));
    movie.AddTag(MakeFont("FwSansBold", true));
  }
  // xoData first, in a list of its own: the add-in's reader of the first
  // frame stops at the first action it does not know.
  movie.AddTag(DoAction(avm1::CompileToActions("xoData = new Object();", "prelude")));
  // Dotted names here need the xoData object that the list before has made.
  movie.AddTag(DoAction(ConstantSets(spec)));
  avm1::Assembler script;
  // Constants, scripts and the final stop share one assembler and so one action list. The
  // constants come first so that the scripts' top-level code can read them.
  avm1::Compile(MemberSets(spec), "constants", script);
  for (const auto& [file, source] : spec.scripts) avm1::Compile(source, file, script);
  avm1::Compile("stop();", "frame 1", script);
  movie.AddTag(DoAction(script.Finish()));
  movie.AddTag(std::make_unique<SwfShowFrame>());
  for (const std::string& label : spec.labels) {
    movie.AddTag(FrameLabel(label));
    // The label goes into a string literal, so quotes and backslashes are dropped: A"B is entered
    // as AB, while the frame label keeps its full text.
    std::string quotedLabel;
    for (char c : label)
      if (c != '"' && c != '\\') quotedLabel += c;
    // The label also serves as the file name in compile errors. One of the first frame's scripts
    // has to define fwEnter.
    movie.AddTag(DoAction(avm1::CompileToActions("stop(); fwEnter(\"" + quotedLabel + "\");", label)));
    movie.AddTag(std::make_unique<SwfShowFrame>());
  }
  // Save takes the stage size in twips, so 800 by 600 pixels become 16000 by 12000.
  if (!movie.Save(path, spec.width * kTwips, spec.height * kTwips, spec.frameRate, 8, 0, true))
    throw std::runtime_error(movie.SaveError());
}

}  // namespace interact_tools
