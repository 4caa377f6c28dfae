/*
 * Looks up fixed names by index and builds numbered topic names from one of them.
 */
#include "shared/PresentationTagTable.h"

#include <string>

namespace {

// Position is the key, so inserting or reordering entries renames stored settings. Raising the
// count without adding a name leaves a null pointer at the end, which cannot become a string.
const char16_t* const kTags[kPresentationTagCount] = {
    u"_QVCNAME_",    u"_QVCTOPICS_", u"_QVCTOPNAME_",  u"_QVCSCORED_",   u"_QVCREQSCORE_", u"_QVCNOAUDIO_",
    u"_QVCSTIMING_", u"_QVCBAUD_",   u"_QVCBAUDFILE_", u"_QVCBAUDVOL_",  u"_QVCSOASSETS_", u"_QVCBAUDREPEAT_",
    u"_QVSLTMG_",    u"_QVSLPTMG_",  u"_QVSLTOPIC_",   u"_QVSLTOCNAME_", u"_QVSLREQ_",     u"_QVSLAUTO_",
    u"_QVSLAUTOTR_", u"_QVSLNARR_",  u"_QVSHREPL_",    u"_QVSHREPLID_",  u"_QVSOUID_",     u"_QVSOTYPE_",
    u"_QVSOREQ_",    u"_QVSOSC_",    u"_QVSOVR_",      u"_QVSOM_",       u"_QVSOW_",       u"_QVCFG_",
    u"_QVPLA_",      u"_QVSOPID",    u"_QVSOFID",      u"_QVSOODID_",    u"_QVSONUMI_"};

const char16_t* const kAssetTypes[kAssetTypeCount] = {
    u"unknown", u"customdata", u"quizdata", u"image", u"audio", u"video", u"file", u"url", u"action"};

}  // namespace

std::u16string PresentationTagName(int index) {
  return index >= 0 && index < kPresentationTagCount ? kTags[index] : u"";
}

std::u16string AssetTypeName(int index) {
  return index >= 0 && index < kAssetTypeCount ? kAssetTypes[index] : u"";
}

// Topic 3 gives "_QVCTOPNAME_3". The digits are plain ASCII, so widening them one by one is
// enough.
std::u16string MakeTopicNameTag(long topic) {
  std::string n = std::to_string(topic);
  return kTags[2] + std::u16string(n.begin(), n.end());
}
