#pragma once
// The record loop of Windows metafiles (WMF): reads the header and each
// record, keeps what the records set in the painter's GDI state and hands
// every drawing record to the painter.
#include <cstdint>
#include <span>

class MetafilePainter;
class MetafileRecordReader;

class WmfInterpreter {
public:
  explicit WmfInterpreter(MetafilePainter& painter) : p_(painter) {}
  // Runs over the records from the standard header at headerOffset. A
  // malformed header or record ends the loop with a logged warning; what was
  // drawn so far stays.
  void Run(std::span<const std::uint8_t> bytes, std::size_t headerOffset);

private:
  void Dispatch(std::uint16_t function, const MetafileRecordReader& r);
  void Transform(std::uint16_t function, const MetafileRecordReader& r);
  void CreateObject(std::uint16_t function, const MetafileRecordReader& r);
  void Draw(std::uint16_t function, const MetafileRecordReader& r);
  void Bitmap(std::uint16_t function, const MetafileRecordReader& r);
  void TextRecord(std::uint16_t function, const MetafileRecordReader& r);

  MetafilePainter& p_;
  int recordNumber_ = 0;
};
