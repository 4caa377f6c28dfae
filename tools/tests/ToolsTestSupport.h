// Helpers of the QvTools tests: the built module, scratch folders, files.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tools_test {

namespace fs = std::filesystem;

// QvTools.so as the suite loads it: from the tree's bin folder, by name.
class ToolsModule {
public:
  ToolsModule() : handle_(dlopen(FW_TEST_TREE "/bin/QvTools.so", RTLD_NOW | RTLD_LOCAL)) {}
  ~ToolsModule() {
    if (handle_) dlclose(handle_);
  }
  ToolsModule(const ToolsModule&) = delete;
  ToolsModule& operator=(const ToolsModule&) = delete;

  template <typename Function>
  Function Find(const char* name) const {
    return handle_ ? reinterpret_cast<Function>(dlsym(handle_, name)) : nullptr;
  }
  bool loaded() const { return handle_ != nullptr; }

private:
  void* handle_;
};

// A fresh, empty folder for the running test.
inline fs::path ScratchFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path folder = fs::path(FW_TEST_BINARY_DIR) / info->test_suite_name() / info->name();
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline fs::path DataFile(const char* name) { return fs::path(FW_TEST_DATA_DIR) / name; }

}  // namespace tools_test
