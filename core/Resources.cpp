/*
 * Fills the named module once with the captions and the icon, answers captions by id from it, and
 * draws the menu buttons' faces by arithmetic. LoadCoreString goes through CoreModule, so the
 * table is registered before the first lookup. Faces do not touch the module: LoadFaceBitmap
 * admits an id and asks FacePixel for the colour of all 256 points, and FacePicture takes a copy
 * of such a bitmap and replaces its magenta. The ids admitted by LoadFaceBitmap and the cases of
 * FacePixel have to be kept in step.
 */
#include "core/Resources.h"

#include <cstdlib>

namespace core {

namespace {

struct Caption {
  unsigned id;
  const char16_t* text;
};

// Rows may stand in any order, as they do here (339 comes before 323): CoreModule hands them over
// one by one and nothing is found by position.
const Caption kStrings[] = {
    {kStringConfigError, u"Fenwright Addin cannot start due to an error in configuration."},
    {kStringOwnJava, u"/jre/bin/java"},
    {kStringJava, u"java"},
    {129,
     u"This option is reserved for users with valid Server accounts. Make sure the Server and account "
     u"fields are set properly in preferences."},
    {130, u"/zeph/control/main"},
    {134, u"Please load a presentation first."},
    {135, u"Presentation does not have any slides."},
    {140,
     u"One or more files needed for correct operation of Fenwright is missing or invalid. Please "
     u"reinstall the Fenwright Add-In."},
    {141, u"A Slide containing an Interaction must be selected first."},
    {149, u"Upgrade Fenwright Plug-In"},
    {150, u"Your Fenwright plug-in is outdated. Please download a newer version from our server."},
    {151, u"Visit"},
    {153, u"Upgrade Available"},
    {154,
     u"Presentation published successfully.\n\nThere is a newer version of plug-in available on the "
     u"Fenwright website."},
    {155, u"Download plug-in"},
    {156, u"Skip"},
    {160,
     u"Presentation is opened in read-only mode. In order to record or edit narration, presentation must "
     u"be opened in read-write mode."},
    {161, u"The server account information is not configured correctly.  Would you like to update it now?"},
    {312, u"\nLabel theme name:"},
    {333, u"Are you sure you want to permanently delete this theme?"},
    {334, u"Delete Label Theme?"},
    {335, u"Save Label Theme?"},
    {336, u"You cannot modify the default label theme.  Please enter another name."},
    {337, u"The cannot create a label theme without a name. Please enter the name."},
    {338, u"Would you like to save changes to the previous label theme?"},
    {339, u"You have unsaved changes to the previous label theme.  Would you like to save them?"},
    {323, u"You must first select a slide."},
    {324, u"This slide already contains 1 interaction."},
    {301, u"&Publish..."},
    {302, u"Publish to &Server..."},
    {303, u"Organize Table of &Contents..."},
    {304, u"&View Presentation"},
    {305, u"&Record Audio..."},
    {306, u"&Edit Audio..."},
    {307, u"Import A&udio..."},
    {308, u"Set Audio &Timings..."},
    {310, u"Insert &Quiz or Survey..."},
    {314, u"E&dit Quiz or Survey..."},
    {315, u"Insert &Flash Movie..."},
    {316, u"Import I&mages..."},
    {317, u"&Options..."},
    {318, u"&Login to Server"},
    {319, u"&Help"},
    {320, u"&About"},
    {321, u"Presentatio&n Properties..."},
};

constexpr uint32_t kBlue = 0x2050C0, kRed = 0xD02020, kGreen = 0x30A030, kDark = 0x303030, kYellow = 0xF0C020,
                   kWhite = 0xFFFFFF;

// Compares squared distances, so no root is needed and the rim counts as inside. With centre (7,7)
// and r 6, (13,7) gives 36 <= 36 and is in; (12,11) gives 25 + 16 = 41 and is out.
bool InCircle(int x, int y, int cx, int cy, int r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Each face drawn from a few shapes on a magenta ground.
uint32_t FacePixel(int id, int x, int y) {
  switch (id) {
    case 226:  // publish: a globe
      // White falls on the two axes and on a thin ring, the points inside radius 3 but not radius
      // 2: (9,9) has 4 + 4 = 8 and is white, (10,9) has 13 and stays blue.
      if (InCircle(x, y, 7, 7, 6))
        return (x == 7 || y == 7 || InCircle(x, y, 7, 7, 3) != InCircle(x, y, 7, 7, 2)) ? kWhite : kBlue;
      return kMagenta;
    case 227:  // table of contents: bullet lines
      // The remainder picks rows 2, 6, 10 and 14; column 4 stays clear between bullet and line.
      if (y % 4 == 2 && x >= 2 && x <= 3) return kBlue;
      if (y % 4 == 2 && x >= 5 && x <= 13) return kDark;
      return kMagenta;
    case 228:  // record: a red dot
      return InCircle(x, y, 7, 7, 5) ? kRed : kMagenta;
    case 236:  // images: a framed hill and sun
      // The outer test matches whole rows and columns, so the inner one cuts them off at the
      // corners: (1,0) is on column 1 but above row 2 and stays magenta.
      if (x == 1 || x == 14 || y == 2 || y == 13)
        return x >= 1 && x <= 14 && y >= 2 && y <= 13 ? kDark : kMagenta;
      if (x > 1 && x < 14 && y > 2 && y < 13) {
        if (InCircle(x, y, 10, 5, 1)) return kYellow;
        // The hill's height is the distance to the nearer side: at x = 7 green starts at row 7, at
        // x = 2 it is row 12 alone.
        return y > 13 - (x < 7 ? x : 14 - x) ? kGreen : kWhite;
      }
      return kMagenta;
    case 237:  // timings: a clock
      if (!InCircle(x, y, 7, 7, 6)) return kMagenta;
      // The hands come before the disc, whose white would cover them. The dark rim is what radius
      // 6 holds beyond radius 5.
      if ((x == 7 && y >= 3 && y <= 7) || (y == 7 && x >= 7 && x <= 10)) return kDark;
      return InCircle(x, y, 7, 7, 5) ? kWhite : kDark;
    case 239:  // options: a cog
      // The hole is cut first, because the body of radius 5 would fill it. The teeth are two-pixel
      // bars through the middle that reach out to radius 7.
      if (InCircle(x, y, 7, 7, 2)) return kMagenta;
      if (InCircle(x, y, 7, 7, 5) || ((x == 7 || x == 8 || y == 7 || y == 8) && InCircle(x, y, 7, 7, 7)))
        return kDark;
      return kMagenta;
    case 240:  // view: a play triangle
      // Half the height shrinks by one every two columns: rows 3 to 11 at x = 4, row 7 alone at x
      // = 11 and 12.
      return x >= 4 && x <= 12 && std::abs(y - 7) <= (12 - x) / 2 ? kGreen : kMagenta;
    case 241:  // quiz: a ticked box
      if (x >= 2 && x <= 13 && y >= 2 && y <= 13) {
        if (x == 2 || x == 13 || y == 2 || y == 13) return kDark;
        // The strokes meet at (7,9): the short one comes down from (4,6), the long one rises to
        // (11,5).
        if ((y == x + 2 && x >= 4 && x <= 7) || (y == 16 - x && x >= 7 && x <= 11)) return kRed;
        return kWhite;
      }
      return kMagenta;
  }
  return kMagenta;
}

}  // namespace

platform::ui::Module& CoreModule() {
  // A static's initializer runs once, even when several threads arrive first together, so the
  // captions are not added twice. It binds a reference; the module object itself is not held here.
  static platform::ui::Module& module = []() -> platform::ui::Module& {
    platform::ui::Module& m = platform::ui::NamedModule(u"QvHub");
    for (const Caption& c : kStrings) m.AddString(c.id, c.text);
    if (!m.HasIcon(kIconId)) m.AddIcon(kIconId);
    return m;
  }();
  return module;
}

// Starts from an empty text and hands back whatever LoadString leaves in it; an unknown id is not
// reported to the caller.
std::u16string LoadCoreString(unsigned id) {
  std::u16string text;
  CoreModule().LoadString(id, text);
  return text;
}

// An unknown id is refused before out is touched, so the caller's bitmap keeps its content. An id
// admitted here without a case in FacePixel would come out as solid magenta.
bool LoadFaceBitmap(int id, FaceBitmap& out) {
  switch (id) {
    case 226:
    case 227:
    case 228:
    case 236:
    case 237:
    case 239:
    case 240:
    case 241:
      break;
    default:
      return false;
  }
  // Rows follow one another: x = 3, y = 2 lands at 2 * 16 + 3 = 35.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) out[size_t(y * 16 + x)] = FacePixel(id, x, y);
  return true;
}

// The replacement works on the object's own copy, so the bitmap passed in keeps its magenta and
// can be used again.
FacePicture::FacePicture(const FaceBitmap& bitmap) : DispatchObject(u"Picture"), pixels_(bitmap) {
  for (uint32_t& p : pixels_)
    if (p == kMagenta) p = kButtonFace;
  AddMember(2, u"Width",
            [](platform::com::CallKind, platform::com::Args&) { return platform::com::Variant::I4(16); });
  AddMember(3, u"Height",
            [](platform::com::CallKind, platform::com::Args&) { return platform::com::Variant::I4(16); });
  AddMember(5, u"Type",
            [](platform::com::CallKind, platform::com::Args&) { return platform::com::Variant::I4(1); });
}

}  // namespace core
