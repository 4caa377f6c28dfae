// The suite's Flash Player trust file: one trusted folder per line in the
// per-user trust folder, so that published courses may run from them.
#pragma once

#include <string>

// "VandreliteFenwrightTrust.cfg".
std::u16string GetFlashTrustFileName();
// The folder that holds the trust files.
std::u16string GetFlashTrustFileFolder();
// True when the trust file lists the folder (compared as SamePath does);
// comment lines (first non-blank "#") and empty lines list nothing.
bool IsFlashPathTrusted(const std::u16string& folder);
// Lists the folder unless it is listed already, making the trust folder
// and the file with its header when missing. Refused, with nothing
// written: a folder that is empty or relative, holds a line break or a
// "." or ".." step, is a file-system root (/, C:\, \\server\share) or the
// home folder itself.
// True when the folder is listed afterwards.
bool AddFlashTrustPath(const std::u16string& folder);
// Whether AddFlashTrustPath would take the folder.
bool IsTrustableFolder(const std::u16string& folder);
