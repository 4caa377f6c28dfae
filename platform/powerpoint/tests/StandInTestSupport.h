#pragma once
// What the stand-in's tests share: one application for the whole test
// program and a save that must succeed.
#include <gtest/gtest.h>

#include <memory>

#include "platform/codepage/CodePage.h"
#include "platform/powerpoint/PowerPoint.h"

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

}  // namespace standin_test
