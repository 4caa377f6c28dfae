// The converter program: deciphers its parameters, opens the log, runs one
// Converter and reports progress on standard output. Always returns 0.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/Converter.h"
#include "converter/base/LogText.h"
#include "converter/base/Progress.h"
#include "converter/base/WException.h"
#include "platform/fs/Fs.h"
#include "shared/BlowfishCipher.h"
#include "shared/PathUtil.h"

namespace {

// Pieces between separators; a run of separators is one, empty pieces drop.
std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// The arguments: each program argument split at double quotes, pieces that
// are one blank dropped, so "hex" "key" given as one text works too.
std::vector<std::string> Arguments(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    for (std::string& piece : SplitAt(argv[i] ? argv[i] : "", '"'))
      if (piece != " ") args.push_back(std::move(piece));
  return args;
}

// The parameter text; throws when the cipher refuses its input.
std::string Decipher(const std::string& hex, const std::string& key) {
  BlowfishCipher cipher(key);
  std::string bytes(hex.size() / 2, '\0');
  HexToBytes(hex, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
  cipher.Decrypt(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
  return bytes.substr(0, bytes.find('\0'));
}

// A parameter text ends its fields with ">" and holds no control
// characters; anything else (a text deciphered under a wrong key) is
// refused before any of it can name a file.
void CheckParameterText(const std::string& text) {
  bool control = false;
  for (unsigned char c : text) control = control || c < 0x20 || c == 0x7F;
  if (control || text.find('>') == std::string::npos) throw std::invalid_argument("not a parameter text");
}

// Fields split at "/", the last one cut at its first ">". The text is UTF-8;
// paths travel with "\" for "/" and get their native separators back, so
// they are native paths from here on.
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields = SplitAt(text, '/');
  if (!fields.empty()) {
    std::string& last = fields.back();
    last = last.substr(0, last.find('>'));
    if (last.empty()) fields.pop_back();
  }
  for (size_t i = 0; i < fields.size() && i < 3; ++i)
    for (char& c : fields[i])
      if (c == '\\') c = '/';
  return fields;
}

}  // namespace

void InitializeConverter(Converter& converter, const std::vector<std::string>& f) {
  const size_t k = f.size();
  if (k == 0 || k > 7)
    converter.Initialize();
  else if (k == 1)
    converter.Initialize(f[0]);
  else if (k == 2)
    converter.Initialize(f[0], f[1], nullptr);
  else if (k <= 4)
    converter.Initialize(f[0], f[1], &f[2]);
  else
    converter.Initialize(f[0], f[1], &f[2], f[4]);
  if (k >= 6 && k <= 7) converter.SetSoundQuality(LeadingDecimal(f[5]));
  if (k == 7) converter.SetSecondSoundValue(LeadingDecimal(f[6]));
}

namespace {

void FinalMessage(ConversionLog& log) {
  char buf[128];
  if (log.GetAssertCount() > 0) {
    std::snprintf(buf, sizeof buf, "Conversion finished with asserts! Number of asserts=%d.",
                  log.GetAssertCount());
    log.Debug(buf, ConversionLog::kInfo);
  }
  if (log.GetErrorCount() > 0) {
    std::snprintf(buf, sizeof buf, "Conversion finished with errors! Number of errors=%d.",
                  log.GetErrorCount());
    log.Debug(buf, ConversionLog::kInfo);
  }
  if (log.GetAssertCount() == 0 && log.GetErrorCount() == 0)
    log.Debug("Conversion successfully done.", ConversionLog::kInfo);
}

void Convert(ConversionLog& log, const std::vector<std::string>& fields) {
  Converter converter;
  converter.SetLog(&log);
  InitializeConverter(converter, fields);
  converter.Run();
  FinalMessage(log);
  WriteProgress("done");
}

// Makes the output folder when it is missing (one level, as the import
// would) and tells why the run cannot write in it; empty when it can.
std::string OutputFolderProblem(const std::string& folder) {
  if (!IsValidUtf8(folder)) return "its name is not UTF-8 text";
  if (!platform::fs::MakeFolder(folder) && errno != EEXIST) return std::strerror(errno);
  if (!platform::fs::IsFolder(folder)) return "it is not a folder";
  if (access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

void Run(const std::vector<std::string>& fields) {
  // The log goes into the output folder; without one, or when the run
  // cannot write there, into the current folder.
  std::string problem = fields.size() >= 2 ? OutputFolderProblem(fields[1]) : "";
  std::string logFolder = fields.size() >= 2 && problem.empty() ? fields[1] : ".";
  ConversionLog log(CombinePath(logFolder, "convertLog.html"), ConversionLog::kOutputHtml, 0, 1, 1);
  SetConversionLog(&log);
  log.Debug(fields.empty() ? "Conversion started..."
                           : "Conversion of the file=<B>" + HtmlEscape(fields[0]) + "</B> started...",
            ConversionLog::kInfo);
  for (size_t i = 0; i <= fields.size(); ++i)
    log.Debug(" argv[" + std::to_string(i) + "] := " + (i ? HtmlEscape(fields[i - 1]) : "(null)"), 2);
  if (!problem.empty())
    log.Error("The output folder '" + HtmlEscape(ToUtf8(fields[1])) +
                  "' cannot be used: " + HtmlEscape(problem) + ". The log is written in the current folder.",
              ConversionLog::kSeverityMajor);
  try {
    Convert(log, fields);
  } catch (WException& e) {
    e.AddToStack("WinMain");
    log.LogException(e);
  } catch (...) {
    try {
      log.Error("Unhandled exception in converter! Converter shutting down...", 2);
    } catch (...) {
      log.SetFatal();
    }
  }
  log.Close();
}

}  // namespace

int ConverterMain(int argc, const char* const* argv) {
  try {
    WriteProgress("start");
    if (argc < 2) {
      WriteProgress("emptyargs");
      WriteProgress("done");
      return 0;
    }
    std::vector<std::string> fields;
    try {
      std::vector<std::string> args = Arguments(argc, argv);
      args.resize(std::max<size_t>(args.size(), 2));
      std::string text = Decipher(args[0], args[1]);
      CheckParameterText(text);
      fields = Fields(text);
    } catch (...) {
      return 0;  // parameters that cannot be deciphered: nothing more is said
    }
    Run(fields);
  } catch (...) {}
  return 0;
}
