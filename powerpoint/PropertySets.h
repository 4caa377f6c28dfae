// Document properties from a file's property-set streams: the built-in
// ones of "\005SummaryInformation" and "\005DocumentSummaryInformation" and
// the custom ones of the latter's user-defined section. The bytes are the
// file's: every offset and count is checked against the stream, and a
// property that does not fit is left out.
#pragma once

#include <cstdint>
#include <vector>

#include "powerpoint/PowerPoint.h"

namespace platform::powerpoint {

// Properties of a SummaryInformation stream (Title, Subject, Author, ...).
std::vector<DocumentProperty> ReadSummaryInformation(const std::vector<uint8_t>& stream);
// Built-in properties of a DocumentSummaryInformation stream (Category,
// Manager, Company) into builtIn, its custom properties into custom.
void ReadDocumentSummaryInformation(const std::vector<uint8_t>& stream,
                                    std::vector<DocumentProperty>& builtIn,
                                    std::vector<DocumentProperty>& custom);

}  // namespace platform::powerpoint

namespace platform::powerpoint {

// A new SummaryInformation stream: the built-in properties it holds (Title,
// Author, ...) from builtIn, every other property of the original stream
// (which may be empty or damaged) kept byte for byte.
std::vector<uint8_t> WriteSummaryInformation(const std::vector<uint8_t>& original,
                                             const std::vector<DocumentProperty>& builtIn);
// A new DocumentSummaryInformation stream: Category, Manager and Company
// from builtIn, the other properties of its first section kept, and a
// user-defined section holding exactly the custom properties. A hyperlink
// list, when given, replaces the one the stream held.
std::vector<uint8_t> WriteDocumentSummaryInformation(const std::vector<uint8_t>& original,
                                                     const std::vector<DocumentProperty>& builtIn,
                                                     const std::vector<DocumentProperty>& custom,
                                                     const std::vector<uint8_t>& hyperlinks = {});

}  // namespace platform::powerpoint
