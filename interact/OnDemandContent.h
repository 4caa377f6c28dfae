// On-demand content: a package of training topics described by a topic
// file ("jw_toc.xml" or "jw.xml") in a local folder or below a web address.
// OnDemandContent reads the topic file into a tree of nodes, keeps the
// author's choice of modes in it, writes and reads that choice as viewer
// data and writes the link pages of local content.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

class OnDemandTopic;

// Every node takes the next number of a process-wide counter when it is
// made; each load starts the counter at 0 again.
void ResetOnDemandSequence();

class OnDemandNode {
public:
  OnDemandNode();
  virtual ~OnDemandNode() = default;
  virtual int kind() const = 0;
  virtual void setSelected(bool) {}

  std::u16string id;
  std::u16string name;
  int32_t sequenceNumber = 0;
};

class OnDemandOutline;
class OnDemandSection;

class OnDemandContainer : public OnDemandNode {
public:
  // Appends the topics below the outlines, then the sections, then each own
  // topic that has modes (with selectedOnly: a selected one) followed by
  // what lies below it.
  virtual void CollectTopics(std::vector<OnDemandTopic*>& list, bool selectedOnly);

  std::vector<std::unique_ptr<OnDemandOutline>> outlines;
  std::vector<std::unique_ptr<OnDemandSection>> sections;
  std::vector<std::unique_ptr<OnDemandTopic>> topics;
};

class OnDemandOutline : public OnDemandContainer {
public:
  int kind() const override { return 2; }
  std::u16string exportVersionMain, exportVersionSub;
  std::u16string moduleFolder;  // folder part of a MODULE's href
};

class OnDemandSection : public OnDemandContainer {
public:
  int kind() const override { return 3; }
};

class OnDemandMode : public OnDemandNode {
public:
  int kind() const override { return 5; }
  void setSelected(bool flag) override { selected = flag; }
  virtual bool isSelected() const { return selected; }

  std::u16string type, caption, href;
  bool selected = false;
};

class OnDemandTopic : public OnDemandContainer {
public:
  int kind() const override { return 4; }
  OnDemandMode* FindMode(const std::u16string& modeName) const;
  void SelectDemoMode(bool flag);
  void SelectTeacherMode(bool flag);
  void SelectAssessmentMode(bool flag);
  // The href of the named mode while it is selected.
  std::u16string GetModeHref(const std::u16string& modeName) const;
  // 0 DemoMode, 1 TeacherMode, 2 AssessmentMode.
  std::u16string GetModeHrefByIndex(int index) const;
  bool HasSelectedMode() const;

  std::u16string href;
  std::vector<std::unique_ptr<OnDemandMode>> modes;
  OnDemandOutline* module = nullptr;  // the MODULE it was read under (application format)
};

class OnDemandRoot : public OnDemandNode {
public:
  int kind() const override { return 1; }
  // Topics with modes (or with a selected mode), nested ones included, in
  // ascending sequence number.
  std::vector<OnDemandTopic*> CollectTopics(bool selectedOnly);

  bool exportFormat = false;
  std::u16string packageType;
  std::vector<std::unique_ptr<OnDemandOutline>> outlines;
};

extern const char16_t* const kOnDemandModeNames[3];  // DemoMode, TeacherMode, AssessmentMode

OnDemandTopic* FindTopic(const std::vector<OnDemandTopic*>& topics, int32_t number, const std::u16string& id);

// True when part occurs in text, both in upper case.
bool ContainsNoCase(const std::u16string& text, const std::u16string& part);

// a + "/" (unless a ends with one) + b without one leading "/".
std::u16string UrlJoin(const std::u16string& a, const std::u16string& b);
// http:// or https:// with something after it.
bool IsWebAddress(const std::u16string& url);
// How a link-page target is written into the page: characters that could
// end a script string or an attribute, or open markup, are percent-encoded
// (text above 0x7F as UTF-8). Empty when the target is neither a relative
// path without ".." segments nor an http/https address.
std::string LinkPageTarget(const std::u16string& target);

class OnDemandContent {
public:
  OnDemandContent();
  ~OnDemandContent();

  void SetContentId(const std::u16string& id) { contentId_ = id; }
  const std::u16string& ContentId() const { return contentId_; }

  void LoadFile(const std::u16string& path);
  void LoadUrl(const std::u16string& url);
  void ReloadLocal();
  void ReloadRemote();
  bool IsExportFormat() const { return root_ && root_->exportFormat; }
  std::u16string ResolveModeHref(const std::u16string& moduleFolder, const std::u16string& href) const;

  std::u16string BuildViewerData();
  void LoadViewerData(const std::u16string& text);
  std::u16string GetLinkPagePath(const std::u16string& folder, const OnDemandTopic& topic, int index) const;
  bool WriteLinkPage(const std::u16string& folder, const OnDemandTopic& topic, int index);
  // Creates the folder and writes the link pages of every chosen mode;
  // false when one of them could not be written.
  bool WriteLinkPages(const std::u16string& folder);
  static bool CreateLinkPageFromTemplate(const std::u16string& page, const std::u16string& target);

  OnDemandRoot* Root() const { return root_.get(); }
  std::vector<OnDemandTopic*> ChosenTopics() const;
  const std::u16string& LocalFolder() const { return localFolder_; }
  const std::u16string& WebBase() const { return webBase_; }
  const std::u16string& TopicFileName() const { return topicFileName_; }

  // Downloads into the work folder of the running command; the local path,
  // or empty (the reason goes to the errors of the load). Once the user has
  // cancelled a download, the load downloads nothing more and ends empty.
  std::u16string Download(const std::u16string& url);
  bool Cancelled() const { return cancelled_; }

private:
  std::unique_ptr<OnDemandRoot> LoadRemoteFile(const std::u16string& base, const std::u16string& name);
  std::unique_ptr<OnDemandRoot> ReadDocument(tinyxml2::XMLDocument& document);
  std::unique_ptr<OnDemandRoot> ReadExport(tinyxml2::XMLElement* element);
  std::unique_ptr<OnDemandRoot> ReadApplication(tinyxml2::XMLElement* element);
  void ReadChildren(tinyxml2::XMLElement* element, OnDemandContainer& container);
  std::unique_ptr<OnDemandTopic> ReadTopic(tinyxml2::XMLElement* element);
  tinyxml2::XMLDocument* ParseFile(const std::u16string& path);
  tinyxml2::XMLElement* LoadReferencedElement(tinyxml2::XMLElement* element, const char* childName,
                                              std::u16string* moduleFolder);
  std::u16string RootName(const std::u16string& fromFile) const;
  void ReportErrors();
  void EndLoad();

  std::unique_ptr<OnDemandRoot> root_;
  std::u16string localFolder_;
  std::u16string webBase_;
  std::u16string topicFileName_;
  std::u16string contentId_;
  std::vector<std::unique_ptr<tinyxml2::XMLDocument>> documents_;
  std::vector<std::u16string> errors_;
  bool cancelled_ = false;  // a download of this load was cancelled
};
