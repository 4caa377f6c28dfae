#pragma once
// The record loop of enhanced metafiles (EMF), read directly: the mapping
// of logical units to the picture frame (mapping mode, window, viewport and
// world transform), paths, and the same drawing, text and bitmap records as
// Windows metafiles, handed to the shared painter.
#include <cstdint>
#include <span>
#include <vector>

#include "converter/metafile/MetafilePainter.h"

class MetafileRecordReader;

class EmfInterpreter {
public:
  explicit EmfInterpreter(MetafilePainter& painter) : p_(painter) {}
  // A malformed header or record ends the loop with a logged warning.
  void Run(std::span<const std::uint8_t> bytes);

private:
  struct Mapping {
    int mapMode = 1;  // MM_TEXT
    double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
    double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;  // world transform
  };

  bool ReadHeader(const MetafileRecordReader& r);
  void Dispatch(std::uint32_t type, const MetafileRecordReader& r);
  bool MappingRecord(std::uint32_t type, const MetafileRecordReader& r);
  bool ObjectRecord(std::uint32_t type, const MetafileRecordReader& r);
  bool PathRecord(std::uint32_t type, const MetafileRecordReader& r);
  bool DrawRecord(std::uint32_t type, const MetafileRecordReader& r);
  void BitmapRecord(std::uint32_t type, const MetafileRecordReader& r);
  void TextRecord(std::uint32_t type, const MetafileRecordReader& r);
  void ApplyMapping();
  MfPoint Page(double x, double y) const;
  MfPolygon Points(const MetafileRecordReader& r, std::size_t at, std::size_t count, bool shortPoints) const;
  void Lines(const MfPolygon& points, bool fromCurrent);
  MfPolygon Bezier(const MfPolygon& points, bool fromCurrent) const;

  MetafilePainter& p_;
  Mapping m_;
  std::vector<Mapping> saved_;
  double frameL_ = 0, frameT_ = 0, frameW_ = 1, frameH_ = 1;  // device units
  double devPerMmX_ = 1, devPerMmY_ = 1;
  bool inPath_ = false;
  std::vector<MfPolygon> path_;
  std::vector<bool> pathClosed_;
  std::vector<MfPolygon> donePath_;
  std::vector<bool> donePathClosed_;
};
