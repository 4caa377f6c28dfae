#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/presetshapes/PresetProperties.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

constexpr uint16_t kMoveTo = 0x4000;
// Vertex arrays of the outline-by-vertices names state this element size
// (masked with 0xFFF0).
constexpr uint16_t kVertexOutlineSize = 0xFFF0;
// "computr3" draws fixed ranges up to this vertex.
constexpr size_t kComputr3Vertices = 85;

constexpr std::array<std::string_view, 54> kVertexNames = {
    "scanner2", "computr1", "modem",     "mainfrm",   "cddrive", "computr2", "computr4", "laptop",
    "monitor",  "printer2", "scanner1",  "server",    "tower",   "Lock",     "Pyr1",     "Pyr2",
    "Pyr3",     "Pyr4",     "Puzzle1",   "Puzzle2",   "Puzzle3", "Puzzle4",  "Gear",     "",
    "Litebulb", "Firewall", "Documents", "Document",  "Film",    "Form",     "Homepage", "Infopage",
    "Letter",   "Music",    "Photo",     "Sound",     "chair1",  "desklamp", "desk1",    "desk2",
    "door",     "filecab2", "filecab3",  "floorlamp", "PC",      "phone3",   "sink1",    "sink2",
    "toilet",   "table",    "plant",     "chair3",    "couch1",  "couch2"};

constexpr std::array<std::string_view, 5> kUnsupportedNames = {"chair", "Webpage", "CurvedRibbon3",
                                                               "PubBanner", "UTurnArrow"};

template <size_t N>
bool Listed(const std::array<std::string_view, N>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::unique_ptr<IMSOArray> ArrayOf(const Shape& shape, uint16_t id) {
  const HashTable* table = shape.GetPropertyTable();
  const HashTableEntry* e = table ? table->GetEntry(id) : nullptr;
  if (!e || !e->IsComplex()) return nullptr;
  return std::make_unique<IMSOArray>(*e);
}

// The low byte of each UTF-16 unit, up to the first zero byte.
std::string NameOf(const Shape& shape) {
  const HashTable* table = shape.GetPropertyTable();
  const HashTableEntry* e = table ? table->GetEntry(IMSOArray::kShapeNameProperty) : nullptr;
  std::string name;
  if (!e || !e->IsComplex()) return name;
  const std::vector<uint8_t>& d = e->GetComplexData();
  for (size_t i = 0; i + 1 < d.size() && d[i] != 0; i += 2) name.push_back(char(d[i]));
  return name;
}

// The vertices in the draw rectangle, as many as the array holds.
std::vector<Point2D> MapVertices(const IMSOArray* vertices, const PresetFrame& f) {
  std::vector<Point2D> points;
  if (!vertices) return points;
  const size_t n = std::min<size_t>(vertices->GetCount(), vertices->GetElements().size() / 4);
  points.reserve(n);
  const double W = double(f.Width()), H = double(f.Height());
  for (size_t i = 0; i < n; ++i) {
    const double x = int16_t(vertices->GetUInt16At(4 * i)), y = int16_t(vertices->GetUInt16At(4 * i + 2));
    points.emplace_back(Trunc(f.left + x * W / 21600), Trunc(f.top + y * H / 21600));
  }
  return points;
}

// The segment count that follows every move-to, as many as the array holds.
std::vector<int16_t> ReadRuns(const IMSOArray* segments) {
  std::vector<int16_t> runs;
  if (!segments) return runs;
  const size_t n = std::min<size_t>(segments->GetCount(), segments->GetElements().size() / 2);
  for (size_t i = 1; i < n; ++i) {
    const uint16_t previous = segments->GetUInt16At(2 * (i - 1)), entry = segments->GetUInt16At(2 * i);
    if (previous == kMoveTo && entry != kMoveTo) runs.push_back(int16_t(entry));
  }
  return runs;
}

// One path per run of lines, only the first filled. Runs of a well-formed
// table use each vertex once, so no more lines than vertices are drawn:
// counts that are not line counts cannot make the work grow past that.
void DrawRuns(const std::vector<int16_t>& runs, const std::vector<Point2D>& p, PathList& list) {
  const int64_t n = int64_t(p.size());
  int64_t start = 0, budget = n;
  for (size_t r = 0; r < runs.size(); ++r) {
    const int64_t c = runs[r];
    auto path = NewPath(true, true);
    const int64_t from = std::max<int64_t>(0, -start), to = std::min<int64_t>(c, n - 1 - start);
    for (int64_t j = from; j < to && budget > 0; ++j, --budget)
      AddLine(*path, p[size_t(start + j)], p[size_t(start + j + 1)]);
    if (r > 0) path->SetFilled(false);
    list.AddPath(std::move(path));
    start += c + 1;
  }
}

// A chain of lines over vertices first..last.
void AddChain(PathList& list, const std::vector<Point2D>& p, size_t first, size_t last, bool filled) {
  auto path = NewPath(filled, true);
  for (size_t k = first; k < last; ++k) AddLine(*path, p[k], p[k + 1]);
  list.AddPath(std::move(path));
}

void DrawComputr3(const std::vector<Point2D>& p, PathList& list) {
  AddChain(list, p, 18, 63, true);
  AddChain(list, p, 0, 4, false);
  AddChain(list, p, 6, 10, false);
  AddChain(list, p, 12, 16, false);
  AddChain(list, p, 65, 69, false);
  AddChain(list, p, 70, 74, false);
  AddChain(list, p, 75, 79, false);
  AddChain(list, p, 80, 84, true);
}

}  // namespace

std::unique_ptr<PathList> PresetGeometry::DrawNamedShape(Shape& shape, const Presentation* presentation) {
  PresetFrame f;
  const ShapeRect r = shape.GetDrawRect(presentation && presentation->slideMovieMode);
  f.left = r.left, f.top = r.top, f.right = r.right, f.bottom = r.bottom;
  const auto vertices = ArrayOf(shape, kVerticesProperty);
  const auto segments = ArrayOf(shape, kSegmentInfoProperty);
  const std::vector<Point2D> points = MapVertices(vertices.get(), f);
  const std::vector<int16_t> runs = ReadRuns(segments.get());
  const std::string name = NameOf(shape);

  auto list = std::make_unique<PathList>();
  const bool vertexOutline =
      vertices && segments && (vertices->GetElementSize() & kVertexOutlineSize) == kVertexOutlineSize;
  if (vertexOutline && Listed(kVertexNames, name)) {
    DrawRuns(runs, points, *list);
    return list;
  }
  if (DrawNamedOutline(name, shape, f, *list)) return list;
  if (name == "File") {
    auto path = NewPath(true, true);
    AddPolygon(*path, points);
    list->AddPath(std::move(path));
    return list;
  }
  // computr3 with fewer vertices than its ranges need goes as an unlisted
  // name would.
  if (name == "computr3" && points.size() >= kComputr3Vertices) {
    DrawComputr3(points, *list);
    return list;
  }
  if (Listed(kUnsupportedNames, name) && presentation && presentation->GetLog())
    presentation->GetLog()->AddWarning("Unsupported shape", "AutoShape '" + name + "' not supported yet.");
  shape.ClearDrawable();
  return nullptr;
}
