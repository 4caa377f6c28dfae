// The pre-conversion's settings: the install folder and the values of
// config.xml that the add-in's options write ("preConvertConfig",
// "flashFormat"). The file is flat text: a value is what lies between the
// first opening and the first closing tag of its name.
#pragma once

#include <cstdint>
#include <string>

class DPreconvertConfig {
public:
  std::u16string registryPath = u"Software\\Vandrelite\\Fenwright\\AddIn";
  std::u16string installFolder;
  std::u16string preconvertBits;  // "preConvertConfig"
  int32_t flashFormat = 5;        // "flashFormat": the Flash version to write

  // The folder given (else the install folder from the settings) becomes
  // the install folder; then config.xml of the user's application data, else
  // that of all users, is read, and every value it names is taken from it
  // (an element it lacks reads as empty). False, with the values kept, when
  // there is no install folder or no readable, non-empty file.
  bool LoadConfig(const std::u16string& folder);

  // The file's bytes, each as one character (0-255); empty when it cannot
  // be read.
  static std::u16string ReadTextFile(const std::u16string& path);
  // The text in the active code page, each line feed written as carriage
  // return and line feed; false when the file cannot be opened.
  static bool WriteTextFile(const std::u16string& path, const std::u16string& text);
  static std::u16string GetXmlValue(const std::u16string& name, const std::u16string& text);
};
