// Helpers of the reader tests: a log that writes into the scratch folder
// and can be read back, and the import of built file bytes.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "converter/base/ConversionLog.h"
#include "converter/reader/Presentation.h"
#include "platform/fs/tests/TestScratch.h"

class TestLog {
public:
  explicit TestLog(const std::string& name, int debugLevel = 0)
      : path_(fw_test::ScratchPath(name + ".html")),
        log_(std::make_unique<ConversionLog>(path_, ConversionLog::kOutputHtml, debugLevel, 5, 9)) {}
  ConversionLog* operator->() { return log_.get(); }
  ConversionLog* get() { return log_.get(); }
  std::string Text() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

private:
  std::string path_;
  std::unique_ptr<ConversionLog> log_;
};

inline std::unique_ptr<Presentation> ImportBytes(std::vector<uint8_t> file, ConversionLog* log) {
  auto p = std::make_unique<Presentation>();
  p->SetLog(log);
  p->Import(std::make_unique<Storage>(std::move(file), log),
            (fw_test::ScratchFolder() / "export").u16string());
  return p;
}

template <class T>
std::vector<T*> Items(List& list) {
  std::vector<T*> out;
  for (T* item : list.Items<T>()) out.push_back(item);
  return out;
}
