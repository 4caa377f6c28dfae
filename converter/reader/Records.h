// The .ppt record library (formats/ppt) under the reader's names: record
// headers read from the streams of the file, the one table of record types
// and their names.
#pragma once

#include "formats/ppt/RecordHeader.h"
#include "formats/ppt/RecordTypes.h"
#include "platform/storage/Stream.h"

using DocStream = platform::storage::Stream;

namespace rt = formats::ppt::rt;
using formats::ppt::kRecordHeaderSize;
using formats::ppt::ReadRecordBody;
using formats::ppt::ReadRecordHeader;
using formats::ppt::RecordHeader;
using formats::ppt::RecordTypeLabel;
using formats::ppt::RecordTypeName;
