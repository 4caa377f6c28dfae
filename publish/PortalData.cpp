// The portal data file: the slides in contents order with their titles,
// thumbnails of the first slide and the quizzes and surveys of each slide.
#include <cstdio>
#include <iostream>

#include "platform/base/AsciiCase.h"
#include "publish/DConversionDialog.h"
#include "shared/AppHelpers.h"
#include "shared/Encoding.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/TOCItem.h"
#include "shared/StringUtil.h"
#include "shared/TextConversion.h"

namespace {

constexpr char16_t kEnd[] = u"\n";  // written as CR LF

// The file name serves twice: as the target of the export into the LMS folder and as the name
// given in the portal data. Width and height are passed to the export and not written to the file.
struct Thumbnail {
  const char16_t* type;
  const char16_t* file;
  long width, height;
};
constexpr Thumbnail kThumbnails[] = {
    {u"small", u"tn_small.jpg", 67, 50},
    {u"medium", u"tn_medium.jpg", 200, 150},
    {u"large", u"tn_large.jpg", 400, 300},
};

// Kinds of the smart-object fields in the order of the attributes.
struct Field {
  const char16_t* name;
  // The number passed to GetSmartObjectField. The numbers do not follow the order of the
  // attributes: interactions, with 12, stands between 3 and 5.
  int kind;
};
constexpr Field kFields[] = {{u"id", 0},     {u"type", 1},          {u"required", 2},
                             {u"scored", 3}, {u"interactions", 12}, {u"masteryScore", 5},
                             {u"weight", 6}};

std::u16string Decimal(long n) { return Utf8ToWide(std::to_string(n)); }

bool IsScoredType(const std::u16string& type) {
  return EqualsNoCase(type, u"quiz") || EqualsNoCase(type, u"survey");
}

}  // namespace

// Returns the quizzes and surveys of one slide as an XML block, or an empty text if it has none,
// so that no empty smartObjects element is written.
std::u16string DConversionDialog::WritePortalSmartObjects(long slide) {
  std::u16string text;
  const long count = controller_->CountSmartObjects(slide);
  for (long n = 0; n < count; ++n) {
    // Field 1 is the type, the same one that is written as the type attribute. Objects of other
    // types are passed over.
    if (!IsScoredType(controller_->GetSmartObjectField(slide, n, 1))) continue;
    text += u"        <smartObject";
    for (const Field& f : kFields)
      text += u" " + std::u16string(f.name) + u"=\"" +
              XmlAttributeEscape(controller_->GetSmartObjectField(slide, n, f.kind)) + u"\"";
    text += std::u16string(u" />") + kEnd;
  }
  if (text.empty()) return text;
  return u"      <smartObjects>" + std::u16string(kEnd) + text + u"      </smartObjects>" + kEnd;
}

// The two numbers differ: slide is what the controller is asked for, position is the 1-based place
// in the contents order and becomes the index attribute.
std::u16string DConversionDialog::WritePortalSlide(long slide, long position,
                                                   const std::u16string& thumbnails) {
  std::u16string text = u"    <slide index=\"" + Decimal(position) + u"\">" + kEnd;
  text += u"      <title>" + UrlEncodeUtf8(GetSlideTocName(*controller_, slide)) + u"</title>" + kEnd;
  text += thumbnails;
  text += WritePortalSmartObjects(slide);
  return text + u"    </slide>" + kEnd;
}

// Writes the file and the pictures into the LMS folder of the work folder, from where
// AssembleOutput copies them to the course. Without a controller the folder is still created, but
// stays without portal data.
void DConversionDialog::WritePortalData() {
  const std::u16string lms = CombinePath(workFolder_, u"LMS");
  CreateFolder(lms, false);
  if (!controller_) return;
  // The cache is emptied first, so that the order is worked out from the presentation as it is
  // now.
  ClearSlideOrderCache();
  const std::vector<long> order = GetSlideOrder(*controller_, true);
  std::u16string thumbnails;
  if (!order.empty()) {
    thumbnails = u"      <thumbnails>" + std::u16string(kEnd);
    bool pictures = true;
    for (const Thumbnail& t : kThumbnails) {
      // After the first failure the && skips the remaining exports. The three thumbnail elements
      // are written all the same, even if their pictures do not exist.
      pictures = pictures && controller_->ExportSlideThumbnail(CombinePath(lms, t.file), order.front(),
                                                               t.width, t.height);
      thumbnails += u"        <thumbnail type=\"" + std::u16string(t.type) + u"\" fileName=\"" +
                    UrlEncodeUtf8(std::u16string(t.file)) + u"\" />" + kEnd;
    }
    thumbnails += u"      </thumbnails>" + std::u16string(kEnd);
    // The course is published without them (pictures of slides need
    // LibreOffice Impress).
    if (!pictures)
      std::cerr << "publishing: the slide thumbnails could not be made; the course goes without them\n";
  }
  std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?><presentation>" + std::u16string(kEnd) +
                        u"  <slides>" + kEnd;
  // The thumbnails show the first slide of the order, so only its entry receives them.
  for (size_t i = 0; i < order.size(); ++i)
    text += WritePortalSlide(order[i], long(i + 1), i == 0 ? thumbnails : u"");
  // The closing entry takes the next free index: 13 after twelve slides, 1 when there are none.
  text += u"    <slide index=\"" + Decimal(long(order.size() + 1)) + u"\" isEndOfPres=\"true\" />" + kEnd;
  text += u"  </slides>" + std::u16string(kEnd) + u"</presentation>" + kEnd;
  // One byte a character: every character outside ASCII is encoded above,
  // except in the smart-object values, which go as UTF-8.
  const std::string bytes = WideToUtf8(text);
  std::string crlf;
  // Working on bytes is enough here, as in UTF-8 the byte of a line feed never occurs inside a
  // longer character. The file is opened in binary mode, so the line ends are not converted a
  // second time.
  for (char c : bytes) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  FILE* f = std::fopen(NativePath(CombinePath(lms, u"vl_portal_data.xml")).c_str(), "wb");
  // If the file cannot be opened the method ends without a message and the course gets no portal
  // data.
  if (!f) return;
  std::fwrite(crlf.data(), 1, crlf.size(), f);
  std::fclose(f);
}
