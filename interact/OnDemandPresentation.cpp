/*
 * Ties on-demand content to slides through an id field on their smart objects; the same id names a
 * folder below odassets, so fields and folders have to agree. GetOnDemandContentId settles the id,
 * the content object carries it, and CopyOnDemandContent fills the folder and then stores the id
 * on the slide. Cleanup works from the other side: it gathers the ids of all slides and deletes
 * the folders that none of them names. A cleanup run between filling a folder and storing its id
 * would therefore delete that folder.
 */
#include "interact/OnDemandPresentation.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "interact/OnDemandContent.h"
#include "platform/base/AsciiCase.h"
#include "shared/DAudioProgressDialog.h"
#include "shared/FileUtil.h"
#include "shared/FolderBrowser.h"
#include "shared/FolderTree.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/SmartObjects.h"

namespace {

std::u16string OdAssetsFolder(PPTController& controller) {
  std::u16string assets = controller.GetAssetsFolder();
  return assets.empty() ? std::u16string() : CombinePath(assets, u"odassets");
}

// Trailing separators go first so that the last path part is the folder's own name: "a/b/" gives
// "b". The parameter is a copy, so the caller's path keeps its separators.
std::u16string FolderOwnName(std::u16string folder) {
  while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
  return GetLastPathPart(folder);
}

// The context must be the progress dialog that CopyOnDemandContent hands over together with this
// callback. Adding 0.5 rounds to the nearest step: 0.376 becomes 38.
void ShowCopyProgress(void* context, double fraction) {
  auto* dialog = static_cast<DAudioProgressDialog*>(context);
  // The bar runs over 0..100.
  dialog->SetPos(static_cast<int>(100 * fraction + 0.5));
}

}  // namespace

std::map<std::u16string, long> CountOnDemandContentIds(PPTController& controller) {
  return CountOnDemandIds(controller);
}

std::u16string GetOnDemandContentId(PPTController& controller, long slide, long ordinal) {
  std::u16string id = controller.GetSmartObjectField(slide, ordinal, kSoOnDemandId);
  if (!id.empty()) {
    auto ids = CountOnDemandContentIds(controller);
    auto found = ids.find(id);
    // A count above 1 means the id is shared. Clearing it here leads to a new id below, so two
    // slides do not write into one folder.
    if (found != ids.end() && found->second > 1) id.clear();
  }
  // An id read from a shape must name a folder of its own.
  if (!id.empty() && !IsBareOnDemandId(id)) id.clear();
  if (id.empty()) {
    char base[16];
    // Slide 4 gives "004"; three digits are a minimum, so slide 1234 gives "1234".
    std::snprintf(base, sizeof base, "%03ld", slide);
    id = MakeUniqueFileName(OdAssetsFolder(controller), std::u16string(base, base + std::strlen(base)), u"_");
  }
  return id;
}

bool IsOnDemandShape(PPTController& controller, long slide, long ordinal) {
  return platform::base::EqualsNoCase(controller.GetSmartObjectField(slide, ordinal, kSoType), u"odcontent");
}

void RemoveUnusedOnDemandFolders(PPTController& controller) {
  std::u16string folder = OdAssetsFolder(controller);
  if (folder.empty() || !FolderExists(folder)) return;
  FileList entries = ListFolderEntries(folder);
  // Every smart object's id counts, not only the first of each slide: a
  // folder named by any shape is in use.
  std::set<std::u16string> ids;
  // Slides count from 1, smart objects on a slide from 0.
  for (long s = 1, n = controller.GetSlideCount(); s <= n; ++s)
    for (long k = 0, m = controller.CountSmartObjects(s); k < m; ++k) {
      std::u16string id = controller.GetSmartObjectField(s, k, kSoOnDemandId);
      if (!id.empty()) ids.insert(id);
    }
  if (entries.empty() || ids.empty()) return;
  for (const std::u16string& entry : entries) {
    // Plain files lying in odassets are left alone.
    if (!FolderExists(entry)) continue;
    std::u16string name = FolderOwnName(entry);
    bool used = false;
    // Names are compared as paths by SamePath, not as plain strings.
    for (const std::u16string& id : ids) used = used || SamePath(name, id);
    if (!used) RemoveFolder(entry, true);
  }
}

bool CopyOnDemandContent(PPTController& controller, long slide, long shapeOrdinal, OnDemandContent& content) {
  bool placed = true;
  std::u16string id = content.ContentId();
  if (!content.LocalFolder().empty()) {
    // The id becomes the name of a folder that is emptied below, so it is checked before anything
    // is deleted. On refusal the slide's fields stay as they were.
    if (!IsBareOnDemandId(id)) return false;
    DAudioProgressDialog progress(nullptr);
    progress.ShowProgress();
    progress.SetMessage(u"Copying OnDemand Content Files");
    progress.SetRange(0, 100);
    std::u16string target = CombinePath(OdAssetsFolder(controller), id);
    std::u16string copy = CombinePath(target, FolderOwnName(content.LocalFolder()));
    // Emptying has to come first: done any later, it would delete the link pages and the copy as
    // well.
    if (FolderExists(target)) DeleteFolderContents(target);
    content.WriteLinkPages(target);
    placed = CreateFolder(copy, true);
    if (placed) CopyFolderWithProgress(content.LocalFolder(), copy, ShowCopyProgress, &progress);
    progress.Close();
  } else {
    // Web content has no folder, so the empty id overwrites one left from earlier local content,
    // and that folder no longer counts as used by these shapes.
    id.clear();
  }
  controller.SetSmartObjectField(slide, 0, kSoOnDemandId, id);
  // Ordinal 0 was written just above, so only a later shape needs its own write.
  if (shapeOrdinal > 0) controller.SetSmartObjectField(slide, shapeOrdinal, kSoOnDemandId, id);
  return placed;
}
