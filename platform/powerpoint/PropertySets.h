// Document properties from a file's property-set streams: the built-in
// ones of "\005SummaryInformation" and "\005DocumentSummaryInformation" and
// the custom ones of the latter's user-defined section. The bytes are the
// file's: every offset and count is checked against the stream, and a
// property that does not fit is left out.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/powerpoint/PowerPoint.h"

namespace platform::powerpoint {

// Properties of a SummaryInformation stream (Title, Subject, Author, ...).
std::vector<DocumentProperty> ReadSummaryInformation(const std::vector<uint8_t>& stream);
// Built-in properties of a DocumentSummaryInformation stream (Category,
// Manager, Company) into builtIn, its custom properties into custom.
void ReadDocumentSummaryInformation(const std::vector<uint8_t>& stream,
                                    std::vector<DocumentProperty>& builtIn,
                                    std::vector<DocumentProperty>& custom);

}  // namespace platform::powerpoint
