#pragma once
// What the stand-in's tests share: one application for the whole test
// program, a save that must succeed and the corpus decks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage/CodePage.h"
#include "powerpoint/PowerPoint.h"
#include "platform/testing/TestSupport.h"

namespace standin_test {

// The application stays for the whole test program: a presentation whose
// application is gone cannot be saved.
inline std::shared_ptr<platform::powerpoint::Application> App() {
  static auto app = std::make_shared<platform::powerpoint::Application>();
  return app;
}

// Saves in place; a failure fails the test with the stand-in's reason.
inline void Save(platform::powerpoint::Presentation& p) {
  platform::com::ErrorInfo e;
  ASSERT_EQ(p.Save(&e), platform::com::S_OK) << platform::codepage::Utf16ToUtf8(e.description);
}

// The corpus decks, sorted; none where the corpus is absent (a test calls
// FW_NEED_CORPUS() first).
inline std::vector<std::string> CorpusDecks() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(fw_test::CorpusFolder(), ec))
    if (e.path().extension() == ".ppt") out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A writable copy of a corpus deck at copy, opened in the stand-in; null
// when the reader refuses the deck.
inline std::shared_ptr<platform::powerpoint::Presentation> OpenCopy(const std::string& source,
                                                                    const std::string& copy) {
  namespace fs = std::filesystem;
  fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
  try {
    return App()->Open(platform::codepage::Utf8ToUtf16(copy), false, false);
  } catch (const platform::com::ComError&) {
    return nullptr;
  }
}

}  // namespace standin_test
