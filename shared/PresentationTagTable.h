// The fixed names under which course settings live in a presentation:
// indexes 0-11 are text custom document properties of the presentation
// (index 2 is the prefix of the per-topic names), 12-19 tags of slides and
// 20-34 tags of shapes. Indexes 31 and 32 have no closing underscore.
#pragma once

#include <string>

constexpr int kPresentationTagCount = 35;
constexpr int kAssetTypeCount = 9;

// The name at an index, empty outside 0..34.
std::u16string PresentationTagName(int index);
// The asset-type name of interaction data at an index, empty outside 0..8.
std::u16string AssetTypeName(int index);
// "_QVCTOPNAME_" followed by the topic number in decimal.
std::u16string MakeTopicNameTag(long topic);
