// OLE controls on slides: made by their ProgID through the class registry,
// kept in the file as PowerPoint keeps them (an external object entry in
// the document, the control's storage with its "Contents" stream as a
// compressed persist object, and a shape that refers to the entry), and
// loaded again when the file is opened.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "powerpoint/EditRecords.h"
#include "powerpoint/PowerPoint.h"
#include "formats/ppt/RecordTree.h"

namespace platform::powerpoint {

// Makes the control of an OLE shape by its ProgID, sized to the shape and
// drawn once; the shape keeps it and is then written by a save. Without a
// registered class the shape stays as it was (not written).
void MakeControl(Shape& shape, const std::u16string& progId);

// Gives each control made since the file was read its external object id
// and a persist id, writes its storage as a new persist object and adds
// its entry to the document's external object list; a control read from
// the file that changed gets its storage rewritten under its own persist
// id. True when the document container changed.
bool AddControls(records::Node& document, Presentation& presentation, NewPersistObjects& added);

// The shape container of a control made here.
records::Node NewControlShape(const Shape& shape, uint32_t shapeId);

// The compressed storage record's body of a control: the storage holds
// "\1CompObj" (with the ProgID) and "Contents".
std::vector<uint8_t> ControlStorageRecordBody(const std::u16string& progId, const std::u16string& clsid,
                                              const std::vector<uint8_t>& contents);
// The ProgID and "Contents" of such a body; false when it holds none.
bool ReadControlStorageRecordBody(std::span<const uint8_t> body, std::u16string& progId,
                                  std::vector<uint8_t>& contents);

// Makes the control of a shape read from the file and loads its stream
// from the storage record at the offset of the document stream.
void LoadControl(Shape& shape, std::span<const uint8_t> document, uint64_t offset, uint32_t persistId);

// A double click on a shape in the editing view: a control runs its
// primary verb (what the control answers); S_FALSE for any other shape.
com::HRESULT DoubleClickShape(Shape& shape);

}  // namespace platform::powerpoint
