// The core library's start and stop exports as the add-in loader calls
// them, found by name in <InstallPath>/bin/QvHub.so. The application is
// PowerPoint's Application object, borrowed: the core takes its own
// reference (shared_from_this) if it keeps it.
#pragma once

#include "platform/com/Dispatch.h"

namespace loader {

inline constexpr char16_t kCoreLibrary[] = u"QvHub.so";
inline constexpr char kCoreInitExport[] = "AddinLauncherInit";
inline constexpr char kCoreShutdownExport[] = "AddinLauncherShutdown";

// 0 on success; a second call while the core's application object exists
// does nothing and returns 0.
using CoreInitFn = int (*)(platform::com::Dispatch* application);
// Its result is not looked at.
using CoreShutdownFn = int (*)();

}  // namespace loader
