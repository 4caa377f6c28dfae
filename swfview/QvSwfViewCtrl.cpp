/*
 * Implements an embeddable control that stands in for an SWF movie in a document. While no picture
 * is held, Draw asks for one handed over through the settings and then falls back to a crossed
 * box; it also creates the player once. CreateControlWindow creates the player again, finds the
 * movie (the stored text, or the temporary copy written by LoadContents) and may arm a timer whose
 * Snapshot supplies a missing picture. Properties set from outside collect in props_ and reach the
 * player after a movie is shown. SaveContents and LoadContents carry the movie text, embedded
 * bytes and picture, and a read-only property dialog lists the stored values.
 */
#include "swfview/QvSwfViewCtrl.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/flash/FlashPlayer.h"
#include "platform/flash/SwfMovie.h"
#include "platform/imaging/Codecs.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/SmartObjectInfo.h"
#include "shared/SwfViewContents.h"
#include "shared/TextConversion.h"
#include "shared/StringUtil.h"

using namespace platform::com;
namespace imaging = platform::imaging;
using platform::ui::Edit;

const char16_t kSwfViewProgId[] = u"Vandrelite.QvSwfViewCtrl.1";
const char16_t kSwfViewClsid[] = u"{5B0C6F3A-2D71-4E8B-9A41-7C2E1F0B9D11}";
const char16_t kSwfViewPropPageProgId[] = u"Vandrelite.QvSwfViewPropPage.1";
const char16_t kSwfViewPropPageClsid[] = u"{5B0C6F3A-2D71-4E8B-9A41-7C2E1F0B9D12}";

namespace {

// Counts controls constructed and not yet destroyed. The constructor raises it and the destructor
// lowers it as its last step.
std::atomic<long> g_live{0};

constexpr char16_t kFilePrefix[] = u"file:///";
constexpr char16_t kCaption[] = u"QvSwfView";
constexpr uint32_t kMbOk = 0;

// The file a Movie text names: after its first "file:///" (the path keeps
// its leading "/") up to the first "?"; the text up to "?" without one.
std::u16string MovieFile(const std::u16string& movie) {
  size_t a = movie.find(kFilePrefix);
  std::u16string file = a == std::u16string::npos ? movie : movie.substr(a + 7);
  while (file.size() > 1 && file[0] == u'/' && file[1] == u'/') file.erase(0, 1);
  size_t q = file.find(u'?');
  return q == std::u16string::npos ? file : file.substr(0, q);
}

// Replaces whatever out held. An empty file counts as success with no bytes; false means the file
// could not be opened or the stream broke while reading.
bool ReadFileBytes(const std::u16string& path, std::vector<uint8_t>& out) {
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// An existing file is overwritten. A failed open needs no check of its own: the stream stays in
// its failed state through write and flush, so the result is false. Flushing before the test lets
// a late write error show in the result too.
bool WriteFileBytes(const std::u16string& path, std::span<const uint8_t> bytes) {
  std::ofstream out(NativePath(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out.flush());
}

// Turns a decoder exception into null, so that LoadContents can treat a damaged picture as no
// picture and still load the movie.
std::unique_ptr<imaging::Image> DecodePicture(std::span<const uint8_t> bytes) {
  try {
    return imaging::DecodeImage(bytes);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Whether the path lies inside the suite's temporary folder (links
// resolved as far as the path exists).
bool InsideTempFolder(const std::u16string& path) {
  std::u16string temp = GetTempFolder();
  if (temp.empty() || path.empty()) return false;
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(NativePath(path), ec);
  if (ec) return false;
  auto t = std::filesystem::weakly_canonical(NativePath(temp), ec);
  if (ec) return false;
  // Compares whole path components, not text. With the folder /tmp/suite, /tmp/suite/a.png gives
  // "a.png" and passes, while /tmp/suite2/a.png gives "../suite2/a.png" and is refused. The folder
  // itself gives "." and is refused as well.
  auto rel = p.lexically_relative(t);
  return !rel.empty() && *rel.begin() != ".." && rel.is_relative() && rel != ".";
}

// Fills the part of the rectangle that overlaps the image; a negative left or top and an
// overhanging right or bottom are clipped by the loop bounds.
void FillRect(imaging::Image& img, int l, int t, int w, int h, uint32_t argb) {
  for (int y = std::max(t, 0); y < std::min(t + h, img.Height()); ++y)
    for (int x = std::max(l, 0); x < std::min(l + w, img.Width()); ++x) img.SetPixel(x, y, argb);
}

// Bresenham's line, with both end points drawn. dy is kept negative, so err starts as the
// difference of the two distances. From (0,0) to (3,1), err starts at 2 and the pixels are (0,0),
// (1,0), (2,1), (3,1). Coordinates are not clipped here, and the guard bounds the number of steps.
void Line(imaging::Image& img, int x0, int y0, int x1, int y1, uint32_t argb) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (long guard = 0; guard < 1L << 26; ++guard) {
    img.SetPixel(x0, y0, argb);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

// White, outlined, both diagonals.
void DrawPlaceholder(imaging::Image& img, int l, int t, int w, int h) {
  // An empty area has to stop here: with a width of 0 the right edge l + w - 1 would lie left of
  // l, and the lines would be drawn outside the area.
  if (w <= 0 || h <= 0) return;
  const uint32_t black = imaging::Argb(255, 0, 0, 0);
  // The fill comes first because it would cover the lines. Those end at l + w - 1 and t + h - 1,
  // the last column and row the fill touches.
  FillRect(img, l, t, w, h, imaging::Argb(255, 255, 255, 255));
  Line(img, l, t, l + w - 1, t, black);
  Line(img, l + w - 1, t, l + w - 1, t + h - 1, black);
  Line(img, l + w - 1, t + h - 1, l, t + h - 1, black);
  Line(img, l, t + h - 1, l, t, black);
  Line(img, l, t, l + w - 1, t + h - 1, black);
  Line(img, l, t + h - 1, l + w - 1, t, black);
}

// Nearest-neighbour scaling without keeping the aspect ratio. The loops are clipped to the target,
// but source positions are still worked out from the full l, t, w and h, so a partly hidden
// picture keeps its scale instead of being squeezed into the visible part.
void StretchInto(const imaging::Image& src, imaging::Image& dst, int l, int t, int w, int h) {
  if (w <= 0 || h <= 0 || src.Width() <= 0 || src.Height() <= 0) return;
  for (int y = std::max(t, 0); y < std::min(t + h, dst.Height()); ++y)
    for (int x = std::max(l, 0); x < std::min(l + w, dst.Width()); ++x) {
      uint32_t c = 0;
      // Maps a target offset to a source pixel: with a source 4 wide drawn 8 wide, offset 5 reads
      // column 5 * 4 / 8 = 2. The product is taken in 64 bits because offset times size can exceed
      // an int.
      src.GetPixel(int(int64_t(x - l) * src.Width() / w), int(int64_t(y - t) * src.Height() / h), c);
      // Forces full opacity, so transparent source pixels show their bare colour and are not
      // blended with what the target held.
      dst.SetPixel(x, y, c | 0xFF000000u);
    }
}

// Receives the player's events.
class PlayerSink : public DispatchObject {
public:
  // FSCommand is passed on to the callback as command and arguments; ready-state and progress
  // events are answered with an empty result and otherwise ignored.
  explicit PlayerSink(std::function<void(const std::u16string&, const std::u16string&)> onCommand)
      : DispatchObject(u"PlayerSink") {
    AddMember(platform::flash::kEventFSCommand, u"FSCommand", [f = std::move(onCommand)](CallKind, Args& a) {
      f(TextArg(a, 0), TextArg(a, 1));
      return Variant();
    });
    AddMember(platform::flash::kEventReadyStateChange, u"OnReadyStateChange",
              [](CallKind, Args&) { return Variant(); });
    AddMember(platform::flash::kEventProgress, u"OnProgress", [](CallKind, Args&) { return Variant(); });
  }
};

class Factory : public ClassFactory {
public:
  HRESULT CreateInstance(DispatchPtr& object) override {
    // The control must be owned by a shared_ptr: CreatePlayer and CreateControlWindow call
    // weak_from_this, and without such an owner the event and timer callbacks would find no
    // control to call.
    object = std::make_shared<CQvSwfViewCtrl>();
    return S_OK;
  }
};

}  // namespace

std::u16string SwfViewString(unsigned id) {
  // The lambda runs once, on the first call, and registers the strings before any lookup. Later
  // calls reuse the same module.
  static platform::ui::Module& module = []() -> platform::ui::Module& {
    platform::ui::Module& m = platform::ui::NamedModule(u"QvSwfView");
    m.AddString(kStringControlName, u"QvSwfView Control");
    m.AddString(kStringPageName, u"QvSwfView Property Page");
    m.AddString(kStringPageCaption, u"General");
    m.AddString(kStringConfigure, u"Configure");
    return m;
  }();
  std::u16string text;
  module.LoadString(id, text);
  return text;
}

ClassFactory& SwfViewFactory() {
  static Factory factory;
  return factory;
}

long CQvSwfViewCtrl::LiveObjects() { return g_live.load(); }

CQvSwfViewCtrl::CQvSwfViewCtrl() : DispatchObject(u"QvSwfView") {
  ++g_live;
  AddMembers();
}

CQvSwfViewCtrl::~CQvSwfViewCtrl() {
  // The timer and the event connection are released while player_ is still alive, since the
  // members are destroyed after this body. The temporary movie file goes with the control that
  // wrote it.
  KillTimer();
  if (sinkCookie_)
    if (EventSource* source = AsEventSource(player_.Object())) source->EventPoint().Unadvise(sinkCookie_);
  embedded_.reset();
  DropTempMovie();
  picture_.reset();
  --g_live;
}

// Builds the table of members callable from outside. The three helpers tie an id to a field of
// props_ through a member pointer: a put stores the value and marks the control modified, and any
// other kind of call reads it. Such a put does not touch a running player; ForwardStoredProperties
// hands the values over later.
void CQvSwfViewCtrl::AddMembers() {
  auto modified = [this] { modified_ = true; };
  auto longProp = [this, modified](DISPID id, const char16_t* name, int32_t StoredFlashProperties::*field) {
    AddMember(id, name, [this, field, modified](CallKind kind, Args& a) {
      if (kind == CallKind::PropertyPut) {
        props_.*field = LongArg(a, 0);
        modified();
        return Variant();
      }
      return Variant::I4(props_.*field);
    });
  };
  auto boolProp = [this, modified](DISPID id, const char16_t* name, bool StoredFlashProperties::*field) {
    AddMember(id, name, [this, field, modified](CallKind kind, Args& a) {
      if (kind == CallKind::PropertyPut) {
        props_.*field = BoolArg(a, 0);
        modified();
        return Variant();
      }
      return Variant::Bool(props_.*field);
    });
  };
  auto textProp = [this, modified](DISPID id, const char16_t* name,
                                   std::u16string StoredFlashProperties::*field) {
    AddMember(id, name, [this, field, modified](CallKind kind, Args& a) {
      if (kind == CallKind::PropertyPut) {
        props_.*field = TextArg(a, 0);
        modified();
        return Variant();
      }
      return Variant::Text(props_.*field);
    });
  };
  longProp(1, u"AlignMode", &StoredFlashProperties::alignMode);
  longProp(2, u"BackgroundColor", &StoredFlashProperties::backgroundColor);
  textProp(3, u"Base", &StoredFlashProperties::base);
  textProp(4, u"BGColor", &StoredFlashProperties::bgColor);
  boolProp(5, u"DeviceFont", &StoredFlashProperties::deviceFont);
  // Not a plain boolProp, because a put has to read the movie's bytes in or drop them at once,
  // which SetEmbedMovie does.
  AddMember(6, u"EmbedMovie", [this](CallKind kind, Args& a) {
    if (kind == CallKind::PropertyPut) {
      SetEmbedMovie(BoolArg(a, 0));
      return Variant();
    }
    return Variant::Bool(props_.embedMovie);
  });
  longProp(7, u"FrameNum", &StoredFlashProperties::frameNum);
  boolProp(8, u"Loop", &StoredFlashProperties::loop);
  boolProp(9, u"Menu", &StoredFlashProperties::menu);
  textProp(10, u"Movie", &StoredFlashProperties::movie);
  boolProp(11, u"Playing", &StoredFlashProperties::playing);
  longProp(12, u"Quality", &StoredFlashProperties::quality);
  textProp(13, u"Quality2", &StoredFlashProperties::quality2);
  textProp(14, u"SAlign", &StoredFlashProperties::sAlign);
  textProp(15, u"Scale", &StoredFlashProperties::scale);
  longProp(16, u"ScaleMode", &StoredFlashProperties::scaleMode);
  textProp(17, u"SWRemote", &StoredFlashProperties::swRemote);
  textProp(18, u"WMode", &StoredFlashProperties::wMode);
  AddMember(19, u"FlashVars", [this](CallKind kind, Args& a) {
    if (kind == CallKind::PropertyPut) {
      std::u16string vars = TextArg(a, 0);
      if (player_.IsCreated()) try {
          player_.SetFlashVars(vars);
        } catch (const ComError&) {}
      modified_ = true;
      return Variant();
    }
    // The text is asked of the live player, not of props_, so without a player, or when it
    // refuses, the answer is empty text and not an error.
    if (!player_.IsCreated()) return Variant::Text(u"");
    try {
      return Variant::Text(player_.GetFlashVars());
    } catch (const ComError&) {
      return Variant::Text(u"");
    }
  });
  AddMember(20, u"MovieLoaded", [this](CallKind kind, Args& a) {
    if (kind == CallKind::PropertyPut) {
      movieLoaded_ = BoolArg(a, 0);
      modified_ = true;
      return Variant();
    }
    return Variant::Bool(movieLoaded_);
  });
  // A player error is swallowed here, as in SetVariable and TGotoLabel, so a script calling these
  // sees an empty result and no failure.
  AddMember(21, u"Play", [this](CallKind, Args&) {
    try {
      player_.Play();
    } catch (const ComError&) {}
    return Variant();
  });
  AddMember(22, u"SetVariable", [this](CallKind, Args& a) {
    std::u16string name = TextArg(a, 0), value = TextArg(a, 1);
    try {
      player_.SetVariable(name, value);
    } catch (const ComError&) {}
    return Variant();
  });
  AddMember(23, u"GetVariable", [this](CallKind, Args& a) {
    // Empty text on every failure.
    try {
      return Variant::Text(player_.GetVariable(a.empty() ? u"" : a[0].ToText().value_or(u"")));
    } catch (...) {
      return Variant::Text(u"");
    }
  });
  AddMember(24, u"TGotoLabel", [this](CallKind, Args& a) {
    std::u16string target = a.size() > 0 ? a[0].ToText().value_or(u"") : u"";
    std::u16string label = a.size() > 1 ? a[1].ToText().value_or(u"") : u"";
    try {
      player_.TGotoLabel(target, label);
    } catch (const ComError&) {}
    return Variant();
  });
  // Unlike the calls above, this one and TSetProperty check the argument count and let a player
  // error travel on to the caller.
  AddMember(25, u"TGetProperty", [this](CallKind, Args& a) {
    NeedArgs(a, 2);
    return Variant::Text(player_.TGetProperty(a[0].ToText().value_or(u""), LongArg(a, 1)));
  });
  AddMember(26, u"TSetProperty", [this](CallKind, Args& a) {
    NeedArgs(a, 3);
    player_.TSetProperty(a[0].ToText().value_or(u""), LongArg(a, 1), a[2].ToText().value_or(u""));
    return Variant();
  });
  // Dropping the picture makes the next Draw look in the settings again, which is how a newly
  // handed-over preview gets in.
  AddMember(27, u"ChangePreview", [this](CallKind, Args&) {
    picture_.reset();
    return Variant();
  });
  AddMember(-525, u"ReadyState", [](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::I4(4);  // complete
  });
}

// Has nothing to set up. It leaves streamFlag_ untouched, unlike LoadContents and SaveContents,
// and that flag decides where CreateControlWindow takes the movie from.
HRESULT CQvSwfViewCtrl::InitNew() { return S_OK; }

// Writes the movie text, the embedded bytes if there are any, and the picture as PNG. A picture
// that cannot be encoded is left out and the save still succeeds, so the movie is not lost over
// its preview.
HRESULT CQvSwfViewCtrl::SaveContents(std::vector<uint8_t>& stream) {
  streamFlag_ = true;
  SwfViewContents c;
  c.movie.text = props_.movie;
  c.movie.wide = true;
  if (embedded_) c.swf = *embedded_;
  if (picture_) {
    try {
      c.picture = imaging::EncodePng(*picture_);
    } catch (const std::exception&) {
      c.picture.clear();  // written as no picture
    }
  }
  stream = WriteSwfViewContents(c);
  modified_ = false;
  return S_OK;
}

HRESULT CQvSwfViewCtrl::LoadContents(std::span<const uint8_t> stream) {
  streamFlag_ = true;
  // The reader checks every count against the bytes that are there before
  // it takes them: a count that lies refuses the stream.
  SwfViewContents c;
  if (!ReadSwfViewContents(stream, c)) return E_FAIL;
  // Reached after the whole stream has been read into c, so a refused stream leaves the movie, the
  // embedded bytes and the picture as they were.
  props_.movie = c.movie.text;
  if (!c.swf.empty()) {
    embedded_ = std::move(c.swf);
    char name[40];
    // The name carries the movie's size: 2048 bytes give "sofile_2048.swf". Even a ten-digit size
    // needs 22 characters with the terminator, well within the buffer.
    std::snprintf(name, sizeof name, "sofile_%u.swf", unsigned(embedded_->size()));
    std::u16string path = MakeUniqueWorkFilePath(AnsiToWide(name));
    DropTempMovie();  // the copy of an earlier load
    // The path is remembered after a successful write and not before, so ResolveMoviePath is not
    // pointed at a copy that failed. The load itself still succeeds, because the bytes remain in
    // embedded_.
    if (!path.empty() && WriteFileBytes(path, *embedded_)) tempMoviePath_ = path;
  }
  // A missing or undecodable picture ends up as null, which leads Draw to look for another one and
  // CreateControlWindow to arm the snapshot timer.
  picture_ = c.picture.empty() ? nullptr : DecodePicture(c.picture);
  modified_ = false;
  return S_OK;
}

void CQvSwfViewCtrl::SetClientSize(int width, int height) {
  // Negative sizes become 0, and Snapshot takes no picture for an empty window.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
}

// Replaces any player there is. The old sink is disconnected first, because its cookie belongs to
// the old player's event point and would mean nothing to the new one.
void CQvSwfViewCtrl::CreatePlayer() {
  if (sinkCookie_)
    if (EventSource* source = AsEventSource(player_.Object())) source->EventPoint().Unadvise(sinkCookie_);
  sinkCookie_ = 0;
  player_.DestroyWindow();
  // Set before the attempt, so that a player which cannot be created is tried once and not again
  // on every Draw.
  playerCreated_ = true;
  if (!player_.Create()) return;
  if (EventSource* source = AsEventSource(player_.Object())) {
    // The control owns the sink through sink_, so a strong pointer in the callback would form a
    // cycle and neither would be freed. The weak one also turns a late event into a no-op once the
    // control is gone.
    std::weak_ptr<Dispatch> weak = weak_from_this();
    sink_ = std::make_shared<PlayerSink>([weak](const std::u16string& c, const std::u16string& a) {
      if (auto self = std::static_pointer_cast<CQvSwfViewCtrl>(weak.lock())) self->OnFSCommand(c, a);
    });
    sinkCookie_ = source->EventPoint().Advise(sink_);
  }
}

// Returns S_OK whatever happens: any exception from the player or the movie is caught, and the
// container still gets its window.
HRESULT CQvSwfViewCtrl::CreateControlWindow() {
  try {
    CreatePlayer();
    // After a load or a save the stored movie text counts and is resolved to something that
    // exists; otherwise exchangedMovie_ is used. In both cases the text must contain ".swf" in
    // lower case, or the player stays without a movie.
    if (streamFlag_) {
      std::u16string movie = ResolveMoviePath();
      if (movie.find(u".swf") != std::u16string::npos) LoadInteractionMovie(movie);
      if (!picture_) {
        // Stops a timer from an earlier call first, since timer_ holds one id and overwriting it
        // would leave the old timer running with nothing to stop it by.
        KillTimer();
        std::weak_ptr<Dispatch> weak = weak_from_this();
        timer_ = platform::ui::SetFreeTimer(1000, [weak] {
          if (auto self = std::static_pointer_cast<CQvSwfViewCtrl>(weak.lock())) self->OnTimer(1);
        });
      }
    } else if (exchangedMovie_.find(u".swf") != std::u16string::npos) {
      LoadInteractionMovie(exchangedMovie_);
    }
    movieLoaded_ = true;
  } catch (...) {}
  return S_OK;
}

void CQvSwfViewCtrl::DestroyControlWindow() {
  // Clearing the flag lets the next Draw create a fresh player after the window has gone.
  playerCreated_ = false;
  KillTimer();
  if (sinkCookie_)
    if (EventSource* source = AsEventSource(player_.Object())) source->EventPoint().Unadvise(sinkCookie_);
  sinkCookie_ = 0;
  player_.DestroyWindow();
}

void CQvSwfViewCtrl::OnFSCommand(const std::u16string& command, const std::u16string& args) {
  // MsgBox, in any letter case, is answered here with a message box showing the arguments. The
  // event is fired to the container afterwards all the same, so a listener sees this command as
  // well.
  if (EqualsNoCase(command, u"MsgBox")) platform::ui::SystemMessageBox(nullptr, args, kCaption, kMbOk);
  Args a{Variant::Text(command), Variant::Text(args)};
  events_.Fire(1, a);
}

std::u16string CQvSwfViewCtrl::ResolveMoviePath() const {
  const std::u16string& movie = props_.movie;
  if (movie.empty()) return u"";
  size_t q = movie.find(u'?');
  std::u16string query = q == std::u16string::npos ? u"" : movie.substr(q);
  std::u16string file = MovieFile(movie);
  if (file.empty()) file = movie;
  if (FileExists(file)) return movie;
  if (!tempMoviePath_.empty()) return kFilePrefix + tempMoviePath_ + query;
  return u"";
}

void CQvSwfViewCtrl::LoadInteractionMovie(const std::u16string& url) {
  SmartObjectInfo info;
  {
    // The block ends the controller's life before the movie is parsed and shown; the assets folder
    // is all that is needed from it. If it cannot be had, the folder stays empty and loading goes
    // on.
    PPTController controller;  // no messages: a missing PowerPoint is quiet
    try {
      info.assetsFolder = controller.GetAssetsFolder();
    } catch (const ComError&) {}
  }
  if (!info.assetsFolder.empty()) info.xoAssetsFolder = CombinePath(info.assetsFolder, u"xoassets");
  info.ParseMovieUrl(url);
  info.LoadDataFile();
  info.ShowPlayMovie(player_);
  // Comes after the movie is shown, so where both steps set the same player property the stored
  // value is the one that remains.
  ForwardStoredProperties();
}

void CQvSwfViewCtrl::ForwardStoredProperties() {
  // These are the player's own ids, which differ from the ones this control offers: Loop is 8 in
  // AddMembers but 106 here. Movie, FrameNum and Playing are not in the list; the movie reaches
  // the player through LoadInteractionMovie.
  const std::pair<DISPID, Variant> values[] = {
      {121, Variant::I4(props_.alignMode)},    {123, Variant::I4(props_.backgroundColor)},
      {136, Variant::Text(props_.base)},       {140, Variant::Text(props_.bgColor)},
      {138, Variant::Bool(props_.deviceFont)}, {139, Variant::Bool(props_.embedMovie)},
      {170, Variant::Text(props_.flashVars)},  {106, Variant::Bool(props_.loop)},
      {135, Variant::Bool(props_.menu)},       {105, Variant::I4(props_.quality)},
      {141, Variant::Text(props_.quality2)},   {134, Variant::Text(props_.sAlign)},
      {137, Variant::Text(props_.scale)},      {120, Variant::I4(props_.scaleMode)},
      {159, Variant::Text(props_.swRemote)},   {133, Variant::Text(props_.wMode)}};
  for (const auto& [id, value] : values) {
    // The try sits inside the loop so that one property the player refuses does not keep the rest
    // from being set.
    try {
      player_.PutProperty(id, value);
    } catch (const ComError&) {}
  }
}

void CQvSwfViewCtrl::SetEmbedMovie(bool embed) {
  props_.embedMovie = embed;
  modified_ = true;
  if (!embed) {
    embedded_.reset();
    DropTempMovie();
    return;
  }
  // Reads into a local buffer and moves it over at the end, so a failed read leaves any bytes
  // embedded earlier in place. The source is the file the Movie text names, not the temporary
  // copy.
  std::vector<uint8_t> bytes;
  std::u16string file = MovieFile(props_.movie);
  if (file.empty() || !FileExists(file) || !ReadFileBytes(file, bytes)) {
    platform::ui::SystemMessageBox(
        nullptr, u"The object can not be embedded!\nPlease check if the file exists and is not read-only.",
        kCaption, kMbOk);
    return;
  }
  embedded_ = std::move(bytes);
}

void CQvSwfViewCtrl::DropTempMovie() {
  if (!tempMoviePath_.empty()) DeleteFileForced(tempMoviePath_);
  tempMoviePath_.clear();
}

// A timer_ of 0 means none is running, so this can be called at any time and more than once.
void CQvSwfViewCtrl::KillTimer() {
  if (timer_) platform::ui::KillFreeTimer(timer_);
  timer_ = 0;
}

// Takes over a picture whose path another component left in the settings. The file is loaded
// before it may be deleted, and a failed load leaves the control without a picture.
void CQvSwfViewCtrl::TakeHandedOverPicture() {
  std::u16string path = ReadSmartObjectsSetting(u"FlashControlImage");
  if (path.empty()) return;
  try {
    picture_ = imaging::LoadImageFile(NativePath(path));
  } catch (const std::exception&) {
    picture_.reset();
  }
  std::u16string del = ReadSmartObjectsSetting(u"FlashControlImageDelete");
  // A picture handed over for deletion is deleted only when it lies in the
  // suite's temporary folder: the setting may have been written by anyone.
  if ((EqualsNoCase(del, u"true") || del == u"1") && InsideTempFolder(path)) DeleteFileForced(path);
  // Both settings are reset even when loading failed, so a handover is used once and a bad path is
  // not tried again on each Draw.
  WriteSmartObjectsSetting(u"FlashControlImage", u"");
  WriteSmartObjectsSetting(u"FlashControlImageDelete", u"false");
}

// Paints a held picture, else a handed-over one, else the placeholder. The placeholder is not
// stored as the picture, so the next Draw looks for a handover again.
void CQvSwfViewCtrl::Draw(imaging::Image& target, int left, int top, int width, int height) {
  if (!picture_) {
    TakeHandedOverPicture();
    if (!picture_) DrawPlaceholder(target, left, top, width, height);
  }
  if (picture_) StretchInto(*picture_, target, left, top, width, height);
  // The player is made for the window to come. The Movie stays as it is:
  // the temporary copy it may resolve to is found again after each load,
  // and the file it names may come back.
  if (!playerCreated_) {
    try {
      CreatePlayer();
    } catch (...) {}
  }
}

void CQvSwfViewCtrl::OnTimer(int id) {
  if (id != 1) return;
  try {
    // A Draw since the timer was armed may already have brought in a picture, which must not be
    // replaced by a snapshot.
    if (!picture_) Snapshot();
  } catch (...) {}
  // Stands outside the try so that the timer fires once and stops, even when the snapshot throws.
  KillTimer();
}

void CQvSwfViewCtrl::Snapshot() {
  // No screen to copy: the window shows the movie's background colour
  // where the player has a movie, else the placeholder.
  if (width_ <= 0 || height_ <= 0) return;
  imaging::Image shot(width_, height_, imaging::PixelFormat::Rgb32);
  // The cast gives null when there is no player object or it is of another kind; the snapshot then
  // shows the placeholder, as it does for a movie without a background colour.
  auto* player = dynamic_cast<platform::flash::Player*>(player_.Object().get());
  if (player && player->Loaded() && player->Movie().background) {
    uint32_t c = *player->Movie().background;
    FillRect(shot, 0, 0, width_, height_, 0xFF000000u | c);
  } else {
    DrawPlaceholder(shot, 0, 0, width_, height_);
  }
  std::u16string path = MakeUniqueWorkFilePath(u"soimg_capt.bmp");
  if (path.empty()) return;
  std::vector<uint8_t> bmp = imaging::EncodeBmp32(shot);
  // The image goes through a BMP file and is loaded back with the same loader a handed-over
  // picture uses. The file is deleted below whether or not writing or loading worked.
  if (WriteFileBytes(path, bmp)) {
    try {
      picture_ = imaging::LoadImageFile(NativePath(path));
    } catch (const std::exception&) {
      picture_.reset();
    }
  }
  DeleteFileForced(path);
}

HRESULT CQvSwfViewCtrl::DoVerb(int32_t verb) {
  if (verb == kVerbPrimary) {
    // Handled also when the editor is missing: the container must not
    // fall back to activating the control in place.
    RunSmartObjectEditor();
    return S_OK;
  }
  if (verb == kVerbProperties) {
    ShowPropertyPages();
    return S_OK;
  }
  // Other negative verbs are accepted without doing anything; the remaining ones are reported as
  // not implemented.
  return verb < 0 ? S_OK : E_NOTIMPL;
}

// Lists the configure verb alone. DoVerb also answers kVerbProperties, but that one is not offered
// here.
std::vector<OleVerb> SwfViewVerbs() { return {{kVerbPrimary, SwfViewString(kStringConfigure)}}; }

void CQvSwfViewCtrl::ShowPropertyPages() {
  CQvSwfViewPropFrame frame(*this);
  frame.DoModal();
}

// ---- the property page and its frame

namespace {

platform::ui::Rect Du(int x, int y, int w, int h) {
  using platform::ui::DialogUnitsToPixelsX;
  using platform::ui::DialogUnitsToPixelsY;
  // Right and bottom are converted from the sums x + w and y + h, not from the sizes, so two
  // controls that share an edge in dialog units also share it in pixels despite rounding.
  return {DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(x + w),
          DialogUnitsToPixelsY(y + h)};
}

std::u16string Number(long long n) { return Utf8ToWide(std::to_string(n)); }
std::u16string Flag(bool b) { return b ? u"true" : u"false"; }

// The frame size of the movie the control shows ("240 x 120"), empty when
// it cannot be read: the embedded copy, else the file the Movie names.
std::u16string MovieSize(const CQvSwfViewCtrl& control) {
  std::vector<uint8_t> bytes;
  if (control.EmbeddedMovie())
    bytes = *control.EmbeddedMovie();
  else if (std::u16string file = MovieFile(control.Properties().movie);
           file.empty() || !ReadFileBytes(file, bytes))
    return u"";
  platform::flash::SwfMovie movie;
  if (!platform::flash::ReadSwfMovie(bytes, movie, size_t(64) << 20)) return u"";
  return Number(movie.width) + u" x " + Number(movie.height);
}

}  // namespace

// Keeps a reference to the control, which must outlive the page. The caption is set here and not
// in OnInitDialog because the frame reads it for its tab before it creates the page.
CQvSwfViewPropPage::CQvSwfViewPropPage(const CQvSwfViewCtrl& control, platform::ui::Window* parent)
    : DDialog(kDialogId, parent), control_(control) {
  SetStyle(platform::ui::kWsChild);
  SetText(SwfViewString(kStringPageCaption));
  SetWindowRect(Du(0, 0, 193, 66));
}

bool CQvSwfViewPropPage::OnInitDialog() {
  DDialog::OnInitDialog();
  // The text control is added further down, so finding it means the page is already filled; a
  // second initialisation must not add everything twice.
  if (Find(kWrapperTextId)) return true;
  const StoredFlashProperties& p = control_.Properties();
  AddStatic(kMovieLabelId, u"Movie:").SetBounds(Du(7, 3, 28, 9));
  Edit& movie = AddEdit(kMovieId, p.movie);
  movie.readOnly = true;
  movie.SetBounds(Du(36, 2, 150, 11));
  AddStatic(kWrapperTextId, u"Vandrelite Flash Wrapper").SetBounds(Du(21, 17, 115, 11));
  AddStatic(kSizeId, MovieSize(control_)).SetBounds(Du(138, 17, 48, 11));
  platform::ui::ListControl& list = AddListBox(kPropertiesId);
  list.SetBounds(Du(7, 30, 179, 33));
  // The values are copied when the page is filled. Nothing is written back to the control, and a
  // later change to it does not show in the open list.
  const std::pair<const char16_t*, std::u16string> rows[] = {{u"AlignMode", Number(p.alignMode)},
                                                             {u"BackgroundColor", Number(p.backgroundColor)},
                                                             {u"Base", p.base},
                                                             {u"BGColor", p.bgColor},
                                                             {u"DeviceFont", Flag(p.deviceFont)},
                                                             {u"EmbedMovie", Flag(p.embedMovie)},
                                                             {u"FrameNum", Number(p.frameNum)},
                                                             {u"Loop", Flag(p.loop)},
                                                             {u"Menu", Flag(p.menu)},
                                                             {u"Movie", p.movie},
                                                             {u"Playing", Flag(p.playing)},
                                                             {u"Quality", Number(p.quality)},
                                                             {u"Quality2", p.quality2},
                                                             {u"SAlign", p.sAlign},
                                                             {u"Scale", p.scale},
                                                             {u"ScaleMode", Number(p.scaleMode)},
                                                             {u"SWRemote", p.swRemote},
                                                             {u"WMode", p.wMode},
                                                             {u"FlashVars", p.flashVars}};
  for (const auto& [name, value] : rows) list.AddItem(std::u16string(name) + u": " + value);
  return true;
}

CQvSwfViewPropFrame::CQvSwfViewPropFrame(const CQvSwfViewCtrl& control) : page_(control, this) {
  SetName(u"Properties");
  SetText(SwfViewString(kStringControlName) + u" Properties");
  SetWindowRect(Du(0, 0, 215, 110));
}

CQvSwfViewPropFrame::~CQvSwfViewPropFrame() {
  // page_ is a member and is destroyed before the base class, so it is taken out of the child list
  // first; otherwise the base would be left holding a pointer to a dead page.
  RemoveChild(&page_);
  if (page_.IsCreated()) page_.Destroy();
}

bool CQvSwfViewPropFrame::OnInitDialog() {
  DDialog::OnInitDialog();
  // Same guard as on the page: the tabs exist once the frame has been filled.
  if (Find(kTabsId)) return true;
  platform::ui::TabControl& tabs = AddTab(kTabsId);
  tabs.SetBounds(Du(4, 4, 207, 80));
  tabs.AddTab(page_.Text());
  tabs.SetSelection(0);
  AddButton(platform::ui::kIdOk, u"OK", true).SetBounds(Du(48, 90, 50, 14));
  AddButton(platform::ui::kIdCancel, u"Cancel").SetBounds(Du(102, 90, 50, 14));
  AddButton(kApplyId, u"&Apply").SetBounds(Du(156, 90, 50, 14));
  EnableItem(kApplyId, false);  // the page binds nothing
  AddChild(&page_);
  page_.Create();
  return true;
}

// A missing library or entry point ends this quietly, and DoVerb reports success either way. The
// library is not closed here after start returns.
void CQvSwfViewCtrl::RunSmartObjectEditor() {
  void* hub = LoadBinLibrary(u"QvHub.dll");
  if (!hub) return;
  using StartFn = void (*)();
  if (auto start = reinterpret_cast<StartFn>(dlsym(hub, "StartSOEdit"))) start();
}
