// The publish command: makes sure the presentation is saved, prepares a
// work folder and hands the presentation to the publishing library. Publish
// to Server also checks the account and the server first, publishes into
// the work folder and sends the zip archive of the output to the server.
#pragma once

#include <string>

namespace core {

enum PublishKind : int { kPublishLocal = 0, kPublishToServer = 1 };

class Fenwright {
public:
  virtual ~Fenwright() = default;
  // The command: presentation and save checks, then RunPublish.
  void Publish(int kind);
  // The run itself; the work folder is gone again on every path.
  void RunPublish(int kind);

private:
  bool PrepareServer(const std::u16string& workFolder, const std::u16string& baseName,
                     std::u16string* uploadFolder, std::u16string* credential);
  void Upload(const std::u16string& workFolder, const std::u16string& uploadFolder,
              const std::u16string& fileName, const std::u16string& credential);

  std::u16string unattended_;  // argument 9 of StartPublish
};

// Strings of the server notices.
constexpr unsigned kStringOutdatedCaption = 149, kStringOutdatedText = 150, kStringOutdatedOk = 151;
constexpr unsigned kStringNewerCaption = 153, kStringNewerText = 154, kStringNewerOk = 155,
                   kStringNewerCancel = 156;

}  // namespace core
