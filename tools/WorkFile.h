// A file written beside its target under a fresh name and renamed over the
// target only when complete, so that no reader ever sees it half written.
#pragma once

#include <string>

// Creates an empty file with a fresh name beside target (usual permissions)
// and sets workPath to it; false when no such file can be created.
bool CreateWorkFile(const std::string& target, std::string& workPath);
