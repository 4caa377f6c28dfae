/*
 * Loads a topic file from a folder or a web address into a tree of outlines, sections, topics and
 * modes, and turns the selected modes into viewer data and link pages. LoadFile, LoadUrl and
 * LoadViewerData set the source fields and pass on to ReloadLocal or ReloadRemote, which parse the
 * file, follow module references and finish in EndLoad. Whether localFolder_ or webBase_ is filled
 * decides how references are resolved later. Stored selections are found again by a node number
 * and an id, so the order in which nodes are created matters. Problems gather in errors_ and are
 * shown in one message.
 */
#include "interact/OnDemandContent.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "platform/base/AsciiCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "shared/Encoding.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"
#include "shared/TextElements.h"
#include "upload/QvUpload.h"

using platform::base::AsciiUpper;
using platform::base::EndsWithNoCase;
using platform::base::EqualsNoCase;

namespace {

// The number for the next node of any kind. All trees share it, so one load must finish before
// another starts.
int32_t g_sequence = 0;

// A missing attribute and an empty one look alike to the callers, which use this for their
// fallbacks.
std::u16string Attr(const tinyxml2::XMLElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? AnsiToWide(value) : std::u16string();
}

bool NameIs(const tinyxml2::XMLElement* element, const char* name) {
  return EqualsNoCase(AnsiToWide(element->Name()), AnsiToWide(name));
}

// The folder part of a relative href ("a/b/m.xml" -> "a/b"), both
// separators counted.
std::u16string HrefFolder(const std::u16string& href) {
  size_t cut = href.find_last_of(u"/\\");
  return cut == std::u16string::npos ? std::u16string() : href.substr(0, cut);
}

// A relative path that stays inside its folder: no root, drive, scheme or
// ".." segment.
bool IsInsideRelativePath(const std::u16string& path) {
  if (path.empty() || path.front() == u'/' || path.front() == u'\\') return false;
  // A colon rules out a drive as well as a scheme.
  if (path.find(u':') != std::u16string::npos) return false;
  size_t start = 0;
  // Compares whole segments, so "a/../b" is refused at its second segment while "a..b" passes. The
  // bound includes the end so that an empty last segment after a trailing separator is handled
  // like the others.
  while (start <= path.size()) {
    size_t end = path.find_first_of(u"/\\", start);
    if (end == std::u16string::npos) end = path.size();
    if (path.compare(start, end - start, u"..") == 0) return false;
    start = end + 1;
  }
  for (char16_t c : path)
    if (c < 0x20) return false;
  return true;
}

// The last part of a folder path, trailing separators ignored.
std::u16string FolderOwnName(std::u16string folder) {
  while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
  return GetLastPathPart(folder);
}

// Replaces the first %s only and inserts the value as plain text, so percent signs in an address
// are not read as format codes.
std::u16string Format(const char16_t* pattern, const std::u16string& value) {
  std::u16string text(pattern);
  size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

// The positions are shared: GetModeHrefByIndex, the letters in GetLinkPagePath and the item names
// in BuildViewerData all use the same index, so a change of order must be made in all of them.
const char16_t* const kOnDemandModeNames[3] = {u"DemoMode", u"TeacherMode", u"AssessmentMode"};

void ResetOnDemandSequence() { g_sequence = 0; }

// Every node uses up a number, modes included. In an APPLICATION file the root gets 0, the first
// module 1, its first lesson 2 and that lesson's first topic 3; if that topic has just three
// modes, they take 4 to 6 and the next topic gets 7.
OnDemandNode::OnDemandNode() : sequenceNumber(g_sequence++) {}

void OnDemandContainer::CollectTopics(std::vector<OnDemandTopic*>& list, bool selectedOnly) {
  for (auto& outline : outlines) outline->CollectTopics(list, selectedOnly);
  for (auto& section : sections) section->CollectTopics(list, selectedOnly);
  for (auto& topic : topics) {
    // A topic without modes is not listed itself, but the topics nested in it are still searched.
    bool qualifies = !topic->modes.empty() && (!selectedOnly || topic->HasSelectedMode());
    if (qualifies) list.push_back(topic.get());
    // Names the container's version outright, so the call walks the topic's own children.
    topic->OnDemandContainer::CollectTopics(list, selectedOnly);
  }
}

std::vector<OnDemandTopic*> OnDemandRoot::CollectTopics(bool selectedOnly) {
  std::vector<OnDemandTopic*> list;
  for (auto& outline : outlines) outline->CollectTopics(list, selectedOnly);
  // The walk visits outlines, then sections, then topics at each level. Sorting by number puts the
  // list back into the order of creation.
  std::stable_sort(list.begin(), list.end(), [](const OnDemandTopic* a, const OnDemandTopic* b) {
    return a->sequenceNumber < b->sequenceNumber;
  });
  return list;
}

// The first of several modes with the same name is taken. The Select methods below do nothing when
// the topic lacks the mode.
OnDemandMode* OnDemandTopic::FindMode(const std::u16string& modeName) const {
  for (auto& mode : modes)
    if (EqualsNoCase(mode->name, modeName)) return mode.get();
  return nullptr;
}

void OnDemandTopic::SelectDemoMode(bool flag) {
  if (OnDemandMode* mode = FindMode(kOnDemandModeNames[0])) mode->setSelected(flag);
}
void OnDemandTopic::SelectTeacherMode(bool flag) {
  if (OnDemandMode* mode = FindMode(kOnDemandModeNames[1])) mode->setSelected(flag);
}
void OnDemandTopic::SelectAssessmentMode(bool flag) {
  if (OnDemandMode* mode = FindMode(kOnDemandModeNames[2])) mode->setSelected(flag);
}

// An empty result stands for a missing mode, an unselected one or one without an address; callers
// treat all three as nothing to write.
std::u16string OnDemandTopic::GetModeHref(const std::u16string& modeName) const {
  OnDemandMode* mode = FindMode(modeName);
  return mode && mode->isSelected() ? mode->href : std::u16string();
}

std::u16string OnDemandTopic::GetModeHrefByIndex(int index) const {
  return index >= 0 && index < 3 ? GetModeHref(kOnDemandModeNames[index]) : std::u16string();
}

bool OnDemandTopic::HasSelectedMode() const {
  return std::any_of(modes.begin(), modes.end(), [](const auto& m) { return m->isSelected(); });
}

// Number and id must both match. If the topic file has changed since the choice was stored, the
// number alone could pick a different topic.
OnDemandTopic* FindTopic(const std::vector<OnDemandTopic*>& topics, int32_t number,
                         const std::u16string& id) {
  for (OnDemandTopic* topic : topics)
    if (topic->sequenceNumber == number && EqualsNoCase(topic->id, id)) return topic;
  return nullptr;
}

bool ContainsNoCase(const std::u16string& text, const std::u16string& part) {
  return AsciiUpper(text).find(AsciiUpper(part)) != std::u16string::npos;
}

// Puts a single slash at the joint: "a/" and "/b.xml" give "a/b.xml", as do "a" and "b.xml". An
// empty first part gives a leading slash, so callers test for an empty module folder first.
std::u16string UrlJoin(const std::u16string& a, const std::u16string& b) {
  std::u16string out = a;
  if (out.empty() || out.back() != u'/') out += u'/';
  out += !b.empty() && b.front() == u'/' ? b.substr(1) : b;
  return out;
}

bool IsWebAddress(const std::u16string& url) {
  for (const char16_t* scheme : {u"http://", u"https://"}) {
    std::u16string s(scheme);
    // The address must be longer than its scheme, so a bare prefix does not count.
    if (url.size() > s.size() && EqualsNoCase(url.substr(0, s.size()), s)) return true;
  }
  return false;
}

// Gives the target in the form that goes into a link page, or an empty string if it is neither a
// web address nor a relative path that stays inside its folder.
std::string LinkPageTarget(const std::u16string& target) {
  if (!IsWebAddress(target) && !IsInsideRelativePath(target)) return {};
  for (char16_t c : target)
    if (c < 0x20 || c == 0x7F) return {};
  std::string utf8 = WideToUtf8(target), out;
  static const char kKept[] = "-._~/:?=#%+,;@!$()*";
  for (unsigned char c : utf8) {
    // The percent sign is kept, so an address that is already escaped is not escaped twice.
    // Quotes, ampersands and angle brackets are not in the kept set, as they would have a meaning
    // of their own in the page. strchr also finds the closing null of the set, hence the test for
    // 0.
    if (std::isalnum(c) || (c < 0x80 && std::strchr(kKept, c) && c != 0))
      out += static_cast<char>(c);
    else
      out += PercentEscapeChar(c);
  }
  return out;
}

// ---- loading ----

OnDemandContent::OnDemandContent() : topicFileName_(u"jw_toc.xml") {}
OnDemandContent::~OnDemandContent() = default;

void OnDemandContent::LoadFile(const std::u16string& path) {
  std::u16string drive, folder, name, extension;
  SplitPath(path, &drive, &folder, &name, &extension);
  localFolder_ = drive + folder;
  topicFileName_ = name + extension;
  // An empty web base makes module references and mode addresses resolve against the folder.
  webBase_.clear();
  root_.reset();
  ReloadLocal();
}

void OnDemandContent::LoadUrl(const std::u16string& url) {
  localFolder_.clear();
  topicFileName_.clear();
  webBase_ = url;
  // Cuts a known file name off the address, 10 characters for jw_toc.xml and 6 for jw.xml, so
  // "x/jw.xml" becomes base "x/" and file "jw.xml". Any other ending leaves the file name empty,
  // and ReloadRemote then tries both names.
  if (EndsWithNoCase(url, u"jw_toc.xml")) {
    topicFileName_ = u"jw_toc.xml";
    webBase_ = url.substr(0, url.size() - 10);
  } else if (EndsWithNoCase(url, u"jw.xml")) {
    topicFileName_ = u"jw.xml";
    webBase_ = url.substr(0, url.size() - 6);
  }
  root_.reset();
  ReloadRemote();
}

void OnDemandContent::ReloadLocal() {
  // Numbering has to restart at 0 for each load, or the numbers kept in viewer data would not
  // match the same topics again.
  ResetOnDemandSequence();
  root_.reset();
  if (tinyxml2::XMLDocument* document = ParseFile(CombinePath(localFolder_, topicFileName_)))
    root_ = ReadDocument(*document);
  EndLoad();
}

void OnDemandContent::ReloadRemote() {
  ResetOnDemandSequence();
  root_.reset();
  // A cancel holds for one load only; the next one starts without it.
  cancelled_ = false;
  if (!IsWebAddress(webBase_)) {
    errors_.push_back(Format(u"Only http and https addresses can be read: %s", webBase_));
  } else if (!topicFileName_.empty()) {
    root_ = LoadRemoteFile(webBase_, topicFileName_);
  } else {
    // The name that worked is kept, so the viewer data records it and a later load asks for that
    // file directly.
    for (const char16_t* name : {u"jw_toc.xml", u"jw.xml"}) {
      root_ = LoadRemoteFile(webBase_, name);
      if (root_) {
        topicFileName_ = name;
        break;
      }
      if (cancelled_) break;
    }
  }
  // A load the user cancelled loads nothing and says nothing.
  if (cancelled_) {
    root_.reset();
    errors_.clear();
  }
  EndLoad();
}

// The parsed documents are dropped only here, because elements of module files are still being
// read while the tree is built. The tree holds copies of the texts and needs no document
// afterwards.
void OnDemandContent::EndLoad() {
  ReportErrors();
  documents_.clear();
}

std::unique_ptr<OnDemandRoot> OnDemandContent::LoadRemoteFile(const std::u16string& base,
                                                              const std::u16string& name) {
  std::u16string local = Download(UrlJoin(base, name));
  if (local.empty()) return nullptr;
  tinyxml2::XMLDocument* document = ParseFile(local);
  return document ? ReadDocument(*document) : nullptr;
}

std::u16string OnDemandContent::Download(const std::u16string& url) {
  // After a cancel, the remaining downloads of the same load return at once instead of starting
  // one by one.
  if (cancelled_) return {};
  if (!IsWebAddress(url)) {
    errors_.push_back(Format(u"Only http and https addresses can be read: %s", url));
    return {};
  }
  std::u16string folder = GetWorkFolder();
  // Each download gets its own file name in the work folder, so a module does not overwrite the
  // topic file or another module.
  std::u16string name = MakeUniqueFileName(folder, u"od_tmp_jw_toc.xml", u"_");
  if (name.empty()) return {};
  std::u16string local = CombinePath(folder, name);
  auto download =
      reinterpret_cast<HttpDownload2Function>(GetBinProcAddress(u"QvUpload.dll", "httpDownload2"));
  if (!download) return {};
  char16_t error[1024] = {};
  int result = download(url.c_str(), local.c_str(), error, 1024, 1);
  // Success takes both a zero result and a file that is really there.
  if (result == 0 && FileExists(local)) return local;
  if (result == kHttpDownloadCancelled) {
    cancelled_ = true;
    return {};
  }
  // Ends the text even if the message filled all 1024 characters.
  error[1023] = 0;
  if (error[0]) errors_.push_back(error);
  return {};
}

// The document belongs to documents_, so the returned pointer, and elements taken from it, are
// valid until EndLoad. Null means that the file is absent or is not well-formed XML.
tinyxml2::XMLDocument* OnDemandContent::ParseFile(const std::u16string& path) {
  if (!FileExists(path)) return nullptr;
  std::ifstream in(NativePath(path), std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto document = std::make_unique<tinyxml2::XMLDocument>();
  if (document->Parse(data.data(), data.size()) != tinyxml2::XML_SUCCESS) return nullptr;
  documents_.push_back(std::move(document));
  return documents_.back().get();
}

// The root element alone decides the format. Its name must match in case here, unlike the names
// compared through NameIs.
std::unique_ptr<OnDemandRoot> OnDemandContent::ReadDocument(tinyxml2::XMLDocument& document) {
  if (tinyxml2::XMLElement* app = document.FirstChildElement("APPLICATION")) return ReadApplication(app);
  if (tinyxml2::XMLElement* exp = document.FirstChildElement("JWExport")) return ReadExport(exp);
  return nullptr;
}

// Falls back from the name in the file to the folder's own name, then to the last part of the
// address: a base ending in "courses/sales/" gives "sales".
std::u16string OnDemandContent::RootName(const std::u16string& fromFile) const {
  if (!fromFile.empty()) return fromFile;
  if (!localFolder_.empty()) return FolderOwnName(localFolder_);
  std::u16string base = webBase_;
  while (!base.empty() && base.back() == u'/') base.pop_back();
  size_t cut = base.rfind(u'/');
  return cut == std::u16string::npos ? base : base.substr(cut + 1);
}

std::unique_ptr<OnDemandRoot> OnDemandContent::ReadExport(tinyxml2::XMLElement* element) {
  auto root = std::make_unique<OnDemandRoot>();
  root->exportFormat = true;
  root->name = RootName(Attr(element, "name"));
  for (auto* child = element->FirstChildElement("Outline"); child;
       child = child->NextSiblingElement("Outline")) {
    auto outline = std::make_unique<OnDemandOutline>();
    outline->id = Attr(child, "Guid");
    outline->name = Attr(child, "Title");
    ReadChildren(child, *outline);
    root->outlines.push_back(std::move(outline));
  }
  return root;
}

// Works together with ReadTopic, which calls back here for whatever is nested in a topic. Elements
// with other names are passed over.
void OnDemandContent::ReadChildren(tinyxml2::XMLElement* element, OnDemandContainer& container) {
  for (auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (NameIs(child, "Outline")) {
      // The node is created before its children are read, so a parent's number is lower than
      // theirs and siblings are numbered in file order.
      auto outline = std::make_unique<OnDemandOutline>();
      outline->id = Attr(child, "Guid");
      outline->name = Attr(child, "Title");
      ReadChildren(child, *outline);
      container.outlines.push_back(std::move(outline));
    } else if (NameIs(child, "Section")) {
      auto section = std::make_unique<OnDemandSection>();
      section->id = Attr(child, "Guid");
      section->name = Attr(child, "Title");
      ReadChildren(child, *section);
      container.sections.push_back(std::move(section));
    } else if (NameIs(child, "Topic")) {
      container.topics.push_back(ReadTopic(child));
    }
  }
}

std::unique_ptr<OnDemandTopic> OnDemandContent::ReadTopic(tinyxml2::XMLElement* element) {
  auto topic = std::make_unique<OnDemandTopic>();
  topic->id = Attr(element, "ID");
  // Both formats are read by this method, so the attribute of one stands in for that of the other
  // when it is missing.
  if (topic->id.empty()) topic->id = Attr(element, "Guid");
  topic->name = Attr(element, "name");
  if (topic->name.empty()) topic->name = Attr(element, "Title");
  topic->href = Attr(element, "href");
  ReadChildren(element, *topic);
  // The last "PlayModes" wins, else the last "MODES".
  for (const char* listName : {"MODES", "PlayModes"}) {
    for (auto* list = element->FirstChildElement(listName); list; list = list->NextSiblingElement(listName)) {
      // Each list starts afresh, so lists replace one another and do not add up: two entries in
      // MODES and three in PlayModes leave three. The discarded modes have still used up numbers,
      // the same ones at each load of the same file.
      topic->modes.clear();
      for (const char* modeName : {"MODE", "Mode"}) {
        for (auto* m = list->FirstChildElement(modeName); m; m = m->NextSiblingElement(modeName)) {
          auto mode = std::make_unique<OnDemandMode>();
          mode->type = Attr(m, "type");
          mode->name = Attr(m, "name");
          mode->caption = Attr(m, "caption");
          mode->href = Attr(m, "href");
          topic->modes.push_back(std::move(mode));
        }
      }
    }
  }
  return topic;
}

std::unique_ptr<OnDemandRoot> OnDemandContent::ReadApplication(tinyxml2::XMLElement* element) {
  auto root = std::make_unique<OnDemandRoot>();
  root->exportFormat = false;
  root->name = RootName(Attr(element, "name"));
  root->packageType = Attr(element, "PackageType");
  for (auto* child = element->FirstChildElement("MODULE"); child;
       child = child->NextSiblingElement("MODULE")) {
    auto module = std::make_unique<OnDemandOutline>();
    tinyxml2::XMLElement* source = child;
    // A module is either written out in place or kept in a file of its own, named by href. If that
    // file can't be read, the module still joins the tree, without a name or lessons.
    if (!Attr(child, "href").empty()) source = LoadReferencedElement(child, "MODULE", &module->moduleFolder);
    if (source) {
      module->id = Attr(source, "ID");
      module->name = Attr(source, "name");
      module->exportVersionMain = Attr(source, "ExportVersionMain");
      module->exportVersionSub = Attr(source, "ExportVersionSub");
      for (auto* l = source->FirstChildElement("LESSON"); l; l = l->NextSiblingElement("LESSON")) {
        auto lesson = std::make_unique<OnDemandSection>();
        lesson->name = Attr(l, "name");
        for (auto* t = l->FirstChildElement("TOPIC"); t; t = t->NextSiblingElement("TOPIC")) {
          auto topic = ReadTopic(t);
          // A plain pointer to the outline that root will own. Moving the unique_ptr below does
          // not move the outline, so the pointer holds as long as the tree does.
          topic->module = module.get();
          lesson->topics.push_back(std::move(topic));
        }
        module->sections.push_back(std::move(lesson));
      }
    }
    root->outlines.push_back(std::move(module));
  }
  return root;
}

// Returns the element from the module's own file, or null. The folder part of the href goes to
// moduleFolder, since mode addresses in that module are relative to it: "m1/module.xml" gives
// "m1".
tinyxml2::XMLElement* OnDemandContent::LoadReferencedElement(tinyxml2::XMLElement* element,
                                                             const char* childName,
                                                             std::u16string* moduleFolder) {
  std::u16string href = Attr(element, "href");
  // A module is a file inside the content: an absolute path or address
  // would read from elsewhere.
  if (!IsInsideRelativePath(href)) {
    errors_.push_back(Format(u"The module \"%s\" is not a file inside the content.", href));
    return nullptr;
  }
  *moduleFolder = HrefFolder(href);
  // Web modules are downloaded first, so either way a local file is left to parse.
  std::u16string file;
  if (!webBase_.empty())
    file = Download(UrlJoin(webBase_, href));
  else
    file = CombinePath(localFolder_, href);
  if (file.empty()) return nullptr;
  tinyxml2::XMLDocument* document = ParseFile(file);
  return document ? document->FirstChildElement(childName) : nullptr;
}

void OnDemandContent::ReportErrors() {
  if (errors_.empty()) return;
  // The set drops repeated messages and sorts the rest. errors_ is emptied before the box opens,
  // so the next report starts from nothing.
  std::set<std::u16string> distinct(errors_.begin(), errors_.end());
  errors_.clear();
  std::u16string message = u"Error:\n";
  for (std::u16string text : distinct) {
    // Joins the lines of one message: "No access\r\nTry later" becomes "No access. Try later".
    // Both texts are two characters long, so the search goes on at at + 2.
    for (size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", at + 2))
      text.replace(at, 2, u". ");
    message += text;
  }
  platform::ui::AppMessageBox(message, platform::ui::kMbOk | platform::ui::kMbIconHand);
}

// For local content the result is relative and starts with the content folder's own name: folder
// "C:\data\sales\", module folder "m1" and href "a.htm" give "sales/m1/a.htm". For web content it
// is the full address. With neither source the href comes back unchanged.
std::u16string OnDemandContent::ResolveModeHref(const std::u16string& moduleFolder,
                                                const std::u16string& href) const {
  if (href.empty()) return {};
  if (!localFolder_.empty()) {
    std::u16string base = FolderOwnName(localFolder_);
    if (!moduleFolder.empty()) base = UrlJoin(base, moduleFolder);
    return UrlJoin(base, href);
  }
  if (!webBase_.empty()) {
    std::u16string base = moduleFolder.empty() ? webBase_ : UrlJoin(webBase_, moduleFolder);
    return UrlJoin(base, href);
  }
  return href;
}

// ---- viewer data and link pages ----

std::vector<OnDemandTopic*> OnDemandContent::ChosenTopics() const {
  return root_ ? root_->CollectTopics(true) : std::vector<OnDemandTopic*>();
}

// BuildViewerData and WriteLinkPage both get the file name here, so the stored path and the
// written page agree. Empty means that the index is out of range or the mode isn't chosen.
std::u16string OnDemandContent::GetLinkPagePath(const std::u16string& folder, const OnDemandTopic& topic,
                                                int index) const {
  if (index < 0 || index > 2 || topic.GetModeHrefByIndex(index).empty()) return {};
  static const char kLetters[] = "STK";
  char name[64];
  // Topic number 7 with index 1 gives "lnk007T.html". Numbers above 999 simply take more digits.
  std::snprintf(name, sizeof name, "lnk%03d%c.html", static_cast<int>(topic.sequenceNumber), kLetters[index]);
  return CombinePath(folder, AnsiToWide(name));
}

std::u16string OnDemandContent::BuildViewerData() {
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* xml = document.NewElement("XML");
  document.InsertEndChild(xml);
  xml->InsertEndChild(NewTextElement(document, "srcFolderPath", UrlEncodeUtf8(localFolder_)));
  xml->InsertEndChild(NewTextElement(document, "srcWebURLPath", UrlEncodeUtf8(webBase_)));
  xml->InsertEndChild(NewTextElement(document, "srcShortFile", UrlEncodeUtf8(topicFileName_)));
  bool exportFormat = IsExportFormat();
  xml->InsertEndChild(NewTextElement(document, "patchLegacyGateway", exportFormat ? u"false" : u"true"));
  xml->InsertEndChild(NewTextElement(document, "patchQuellstoneGateway", exportFormat ? u"true" : u"false"));
  tinyxml2::XMLElement* items = document.NewElement("assetItems");
  // A relative folder, one for each content id, so the link pages of different contents do not
  // mix.
  std::u16string pageFolder = CombinePath(u"odassets", contentId_);
  for (OnDemandTopic* topic : ChosenTopics()) {
    tinyxml2::XMLElement* item = document.NewElement("assetItem");
    item->SetAttribute("topicID", WideToAnsi(topic->id).c_str());
    // LoadViewerData looks the topic up by this number together with the id.
    item->SetAttribute("topicXmlIndex", topic->sequenceNumber);
    item->InsertEndChild(NewTextElement(document, "topic", UrlEncodeUtf8(topic->name)));
    static const char* const kModeItems[3] = {"seeIt", "tryIt", "knowIt"};
    for (int i = 0; i < 3; ++i) {
      std::u16string text;
      // Local content points to its link page, written with backslashes; web content points
      // straight to the mode's address.
      if (!localFolder_.empty()) {
        text = GetLinkPagePath(pageFolder, *topic, i);
        for (char16_t& c : text)
          if (c == u'/') c = u'\\';
      } else {
        text =
            ResolveModeHref(topic->module ? topic->module->moduleFolder : u"", topic->GetModeHrefByIndex(i));
      }
      // Written for all three modes. An empty text records that the mode is not chosen, which is
      // how LoadViewerData reads it.
      item->InsertEndChild(NewTextElement(document, kModeItems[i], UrlEncodeUtf8(text)));
    }
    items->InsertEndChild(item);
  }
  xml->InsertEndChild(items);
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  std::string text = printer.CStr(), out;
  // The printer ends lines with a bare line feed; the stored text has a carriage return before
  // each.
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return AnsiToWide(out);
}

// Clears the old content first, so data that does not parse leaves nothing loaded. Otherwise it
// reloads the topic file from its source and then puts the selections back, since the stored data
// holds only the chosen topics and not the tree.
void OnDemandContent::LoadViewerData(const std::u16string& text) {
  root_.reset();
  localFolder_.clear();
  webBase_.clear();
  topicFileName_ = u"jw_toc.xml";
  tinyxml2::XMLDocument document;
  std::string data = WideToAnsi(text);
  if (document.Parse(data.data(), data.size()) != tinyxml2::XML_SUCCESS) return;
  tinyxml2::XMLElement* xml = document.FirstChildElement("XML");
  if (!xml) return;
  if (auto* e = xml->FirstChildElement("srcFolderPath")) localFolder_ = UrlDecodeUtf8(GetElementText(e));
  if (auto* e = xml->FirstChildElement("srcWebURLPath")) webBase_ = UrlDecodeUtf8(GetElementText(e));
  if (auto* e = xml->FirstChildElement("srcShortFile")) topicFileName_ = UrlDecodeUtf8(GetElementText(e));
  // The topic file's name comes from the presentation: it names a file in
  // the folder, nothing beside it.
  if (!topicFileName_.empty() && !IsBareName(topicFileName_)) topicFileName_ = u"jw_toc.xml";
  std::u16string location;
  if (!localFolder_.empty()) {
    ReloadLocal();
    location = CombinePath(localFolder_, topicFileName_);
  } else if (!webBase_.empty()) {
    ReloadRemote();
    location = UrlJoin(webBase_, topicFileName_);
  } else {
    return;
  }
  // The source fields stay set although nothing was loaded, so the dialog can still show where the
  // content came from.
  if (!root_) {
    platform::ui::AppMessageBox(Format(u"It appears you do not have access to '%s' at this time", location),
                                platform::ui::kMbOk);
    return;
  }
  tinyxml2::XMLElement* items = xml->FirstChildElement("assetItems");
  if (!items) return;
  // Takes unselected topics too, because the selections are what is being restored.
  std::vector<OnDemandTopic*> all = root_->CollectTopics(false);
  for (auto* item = items->FirstChildElement("assetItem"); item;
       item = item->NextSiblingElement("assetItem")) {
    std::u16string id = Attr(item, "topicID");
    std::string numberText = WideToAnsi(Attr(item, "topicXmlIndex"));
    char* end = nullptr;
    long number = std::strtol(numberText.c_str(), &end, 10);
    // Text such as "12a" is not taken as 12. It becomes 0, the number of the root, so no topic
    // matches and the item is skipped.
    if (numberText.empty() || (end && *end)) number = 0;
    auto modeText = [&](const char* name) {
      auto* e = item->FirstChildElement(name);
      return e ? UrlDecodeUtf8(GetElementText(e)) : std::u16string();
    };
    OnDemandTopic* topic = FindTopic(all, static_cast<int32_t>(number), id);
    if (!topic) continue;
    // Only whether the text is empty counts. The stored paths are not reused; BuildViewerData
    // works them out again.
    topic->SelectDemoMode(!modeText("seeIt").empty());
    topic->SelectTeacherMode(!modeText("tryIt").empty());
    topic->SelectAssessmentMode(!modeText("knowIt").empty());
  }
}

bool OnDemandContent::WriteLinkPages(const std::u16string& folder) {
  CreateFolder(folder, true);
  // Web content is reached through its addresses: it has no pages.
  if (localFolder_.empty()) return true;
  bool all = true;
  // WriteLinkPage stands to the left of && so that the other pages are still written after one
  // fails, while the result remains false.
  for (OnDemandTopic* topic : ChosenTopics())
    for (int i = 0; i < 3; ++i) all = WriteLinkPage(folder, *topic, i) && all;
  ReportErrors();
  return all;
}

bool OnDemandContent::WriteLinkPage(const std::u16string& folder, const OnDemandTopic& topic, int index) {
  std::u16string href = topic.GetModeHrefByIndex(index);
  // A mode that is not chosen needs no page and counts as success.
  if (href.empty()) return true;
  std::u16string page = GetLinkPagePath(folder, topic, index);
  std::u16string target = ResolveModeHref(topic.module ? topic.module->moduleFolder : u"", href);
  if (!CreateLinkPageFromTemplate(page, target)) {
    errors_.push_back(Format(u"The link page for \"%s\" was not written.", href));
    return false;
  }
  return true;
}

bool OnDemandContent::CreateLinkPageFromTemplate(const std::u16string& page, const std::u16string& target) {
  // The target is checked before anything is copied, so a refused one leaves no half-made page
  // behind.
  std::string written = LinkPageTarget(target);
  if (written.empty()) return false;
  std::u16string templ = CombinePath(CombinePath(GetInstallPath(), u"Fenwright/res/link"), u"link.html");
  if (!CopyFileTo(templ, page, true)) return false;
  // The copied template holds link.doc where the target belongs.
  return ReplaceTextInFile(page, u"link.doc", AnsiToWide(written));
}
