/*
 * Answers a host's calls on the player object and keeps the state behind them. A Movie write goes
 * through Load, which stops the clock, drops the old movie's frame and variables, reads the file,
 * lays the address's query over the movie's own variables, runs the attached script and then
 * starts the ticks. Label jumps, variable writes and ticks reach the script through Run, which
 * finds it by the movie's path. Scripts and the call log are shared by the players of the process,
 * while variables and properties belong to one player.
 */
#include "platform/flash/FlashPlayer.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/AsciiCase.h"
#include "platform/codepage/CodePage.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Clock.h"

namespace platform::flash {

using com::Args;
using com::CallKind;
using com::ComError;
using com::Variant;

const char16_t kPlayerClsid[] = u"{D27CDB6E-AE6D-11CF-96B8-444553540000}";
const char16_t kPlayerProgId[] = u"ShockwaveFlash.ShockwaveFlash";
const char16_t kVersionKey[] = u"Software\\FlashPlayerStandIn";
const char16_t kVersionValue[] = u"MajorVersion";

namespace {

std::map<std::u16string, Script>& Scripts() {
  static std::map<std::u16string, Script> scripts;
  return scripts;
}

std::vector<std::u16string>& Log() {
  static std::vector<std::u16string> log;
  return log;
}

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Text as the player reads and writes it: nothing is refused (see
// codepage::Malformed::kPassThrough).
std::string Utf8(const std::u16string& s) {
  return codepage::Utf16ToUtf8(s, codepage::Malformed::kPassThrough);
}

std::u16string FromUtf8(const std::string& s) {
  return codepage::Utf8ToUtf16(s, codepage::Malformed::kPassThrough);
}

// Decodes UTF-8 bytes, not characters, because one character may be spread over several escapes:
// "%C3%A9" gives the two bytes of one letter, which the final conversion joins. A plus sign
// becomes a space, and a percent sign without two hex digits after it stays as it is.
std::u16string PercentDecode(const std::u16string& text) {
  std::string bytes = Utf8(text), out;
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '%' && i + 2 < bytes.size() && hex(bytes[i + 1]) >= 0 && hex(bytes[i + 2]) >= 0) {
      out += char(hex(bytes[i + 1]) * 16 + hex(bytes[i + 2]));
      i += 2;
    } else {
      out += bytes[i] == '+' ? ' ' : bytes[i];
    }
  }
  return FromUtf8(out);
}

bool StartsWithFile(const std::u16string& url) { return base::StartsWithNoCase(url, u"file:///"); }

std::u16string Describe(const Args& args) {
  std::u16string out;
  for (const Variant& a : args) out += u" " + a.ToText().value_or(u"?");
  return out;
}

// Reads the store at each call, so a changed setting shows in the next "$version" answer. Text is
// read up to the first character that is no digit, so "11,2" gives 11, and text that yields 0
// gives 10; a stored number is returned as it is, even 0.
int MajorVersion() {
  auto v = registry::ReadValue(registry::Hive::CurrentUser, kVersionKey, kVersionValue);
  if (!v) return 10;
  if (v->type == registry::ValueType::Dword) return int(v->number);
  int n = 0;
  for (char16_t c : v->text) {
    // Stopping once n passes 1000 bounds the result at 10009, so a long run of digits can't
    // overflow the int.
    if (c < u'0' || c > u'9' || n > 1000) break;
    n = n * 10 + (c - u'0');
  }
  return n > 0 ? n : 10;
}

class Factory : public com::ClassFactory {
public:
  com::HRESULT CreateInstance(com::DispatchPtr& object) override {
    object = std::make_shared<Player>();
    return com::S_OK;
  }
};

}  // namespace

void AttachScript(const std::u16string& moviePath, Script script) {
  if (script)
    Scripts()[moviePath] = std::move(script);
  else
    Scripts().erase(moviePath);
}

void ClearScripts() { Scripts().clear(); }

const std::vector<std::u16string>& CallLog() { return Log(); }
void ClearCallLog() { Log().clear(); }

Player::Player() : DispatchObject(u"ShockwaveFlash") {
  AddMember(102, u"Movie", [this](CallKind kind, Args& args) {
    if (kind == CallKind::PropertyPut) {
      Log().push_back(u"Movie=" + TextArg(args, 0));
      Load(TextArg(args, 0));
      return Variant();
    }
    return Variant::Text(url_);
  });
  AddMember(112, u"Play", [this](CallKind, Args&) {
    Log().push_back(u"Play");
    playing_ = true;
    StartTicks();
    return Variant();
  });
  AddMember(144, u"TGotoLabel", [this](CallKind, Args& args) {
    std::u16string target = TextArg(args, 0), label = TextArg(args, 1);
    Log().push_back(u"TGotoLabel " + target + u" " + label);
    // Labels are kept as the bytes the file holds, so the UTF-16 argument is converted before the
    // lookup.
    auto it = movie_.labels.find(Utf8(label));
    if (!loaded_ || it == movie_.labels.end()) throw ComError(com::E_FAIL, u"The movie has no such label");
    frame_ = it->second;
    Run({ScriptEvent::Label, label, u""});
    return Variant();
  });
  AddMember(151, u"SetVariable", [this](CallKind, Args& args) {
    std::u16string name = TextArg(args, 0), value = TextArg(args, 1);
    Log().push_back(u"SetVariable " + name + u"=" + value);
    // Stored before the script runs, so the script can read the new value or replace it with
    // SetMovieVariable, which raises no further event.
    vars_[name] = value;
    Run({ScriptEvent::Variable, name, value});
    return Variant();
  });
  AddMember(152, u"GetVariable", [this](CallKind, Args& args) {
    std::u16string name = TextArg(args, 0);
    Log().push_back(u"GetVariable " + name);
    if (name == u"$version") return Variant::Text(u"LNX " + Ascii(std::to_string(MajorVersion())) + u",0,0,0");
    auto it = vars_.find(name);
    if (it == vars_.end()) throw ComError(com::E_FAIL, u"The movie has no such variable");
    return Variant::Text(it->second);
  });
  AddMember(153, u"TSetProperty", [this](CallKind, Args& args) {
    Log().push_back(u"TSetProperty" + Describe(args));
    targetProps_[{TextArg(args, 0), LongArg(args, 1)}] = TextArg(args, 2);
    return Variant();
  });
  AddMember(154, u"TGetProperty", [this](CallKind, Args& args) {
    Log().push_back(u"TGetProperty" + Describe(args));
    auto it = targetProps_.find({TextArg(args, 0), LongArg(args, 1)});
    if (it == targetProps_.end()) throw ComError(com::E_FAIL, u"No such property");
    return Variant::Text(it->second);
  });
  // Display properties: kept as written.
  const std::pair<com::DISPID, const char16_t*> props[] = {
      {105, u"Quality"},  {106, u"Loop"},   {120, u"ScaleMode"},  {121, u"AlignMode"}, {123, u"BackgroundColor"},
      {133, u"WMode"},    {134, u"SAlign"}, {135, u"Menu"},       {136, u"Base"},      {137, u"Scale"},
      {138, u"DeviceFont"}, {139, u"EmbedMovie"}, {140, u"BGColor"}, {141, u"Quality2"}, {159, u"SWRemote"},
      {170, u"FlashVars"}};
  for (auto [id, name] : props) {
    AddMember(id, name, [this, id = id, name = std::u16string(name)](CallKind kind, Args& args) {
      if (kind == CallKind::PropertyPut) {
        NeedArgs(args, 1);
        Log().push_back(name + u"=" + args[0].ToText().value_or(u"?"));
        props_[id] = args[0];
        return Variant();
      }
      Log().push_back(name);
      auto it = props_.find(id);
      return it == props_.end() ? (id == 170 ? Variant::Text(u"") : Variant()) : it->second;
    });
  }
}

Player::~Player() { StopTicks(); }

std::u16string Player::Variable(const std::u16string& name) const {
  auto it = vars_.find(name);
  return it == vars_.end() ? u"" : it->second;
}

Variant Player::Property(com::DISPID id) const {
  auto it = props_.find(id);
  return it == props_.end() ? Variant() : it->second;
}

void Player::SendFSCommand(const std::u16string& command, const std::u16string& args) {
  Args a{Variant::Text(command), Variant::Text(args)};
  events_.Fire(kEventFSCommand, a);
}

void Player::Load(const std::u16string& url) {
  // The old timer has the old movie's period, and StartTicks does nothing while timer_ is set, so
  // it must go first.
  StopTicks();
  url_ = url;
  std::u16string rest = StartsWithFile(url) ? url.substr(7) : url;
  while (rest.size() > 1 && rest[0] == u'/' && rest[1] == u'/') rest.erase(0, 1);
  size_t q = rest.find(u'?');
  path_ = rest.substr(0, q);
  loaded_ = false;
  frame_ = 0;
  playing_ = false;
  movie_ = SwfMovie();
  vars_.clear();
  std::ifstream in(Utf8(path_), std::ios::binary);
  if (in) {
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    loaded_ = ReadSwfMovie(bytes, movie_);
  }
  if (!loaded_) {
    movie_ = SwfMovie();
    return;
  }
  frame_ = 1;
  playing_ = true;
  // The movie's variables go in first, so a query value of the same name replaces them; a name set
  // twice by the movie keeps its last value.
  for (const auto& [name, value] : movie_.variables) vars_[name] = value;
  if (q != std::u16string::npos) {
    std::u16string query = rest.substr(q + 1);
    size_t at = 0;
    while (at <= query.size()) {
      size_t end = query.find(u'&', at);
      if (end == std::u16string::npos) end = query.size();
      std::u16string pair = query.substr(at, end - at);
      size_t eq = pair.find(u'=');
      // Split before decoding, so an escaped "&" or "=" stays part of the value. A pair without
      // "=" or with an empty name is skipped; "a=" sets a to empty text.
      if (eq != std::u16string::npos && eq > 0) vars_[PercentDecode(pair.substr(0, eq))] = PercentDecode(pair.substr(eq + 1));
      at = end + 1;
    }
  }
  Run({ScriptEvent::Load, path_, u""});
  StartTicks();
}

// The script is looked up at each event, so one attached after the load still gets label and
// variable events; its ticks wait for the next Play or Movie write.
void Player::Run(const ScriptEvent& event) {
  auto it = Scripts().find(path_);
  if (it == Scripts().end()) return;
  Script script = it->second;  // the script may attach others
  script(*this, event);
}

void Player::StartTicks() {
  if (timer_ || !loaded_ || !Scripts().count(path_)) return;
  // 10 frames a second gives 100 ms, 12 gives 83 ms, and a movie with no rate ticks once a second.
  int period = movie_.frameRate > 0 ? int(1000 / movie_.frameRate) : 1000;
  if (period < 1) period = 1;
  // A weak pointer, so the timer does not keep the player alive; it holds something only when the
  // player is owned by a shared_ptr.
  std::weak_ptr<Dispatch> weak = weak_from_this();
  timer_ = ui::SetFreeTimer(period, [weak] {
    auto self = std::static_pointer_cast<Player>(weak.lock());
    if (!self || !self->playing_) return;
    // Frames run from 1 to frameCount and wrap: of 3 frames, 2 % 3 + 1 is 3 and 3 % 3 + 1 is 1.
    if (self->movie_.frameCount > 0) self->frame_ = self->frame_ % self->movie_.frameCount + 1;
    self->Run({ScriptEvent::Tick, u"", u""});
  });
}

void Player::StopTicks() {
  if (timer_) ui::KillFreeTimer(timer_);
  // Zero means no timer, which lets a second call do nothing and StartTicks begin again.
  timer_ = 0;
}

com::ClassFactory& PlayerFactory() {
  static Factory factory;
  return factory;
}

void RegisterPlayerForProcess() { com::RegisterProcessFactory(kPlayerProgId, &PlayerFactory()); }

}  // namespace platform::flash

namespace platform::flash {
bool RegisterPlayerModule(const std::u16string& modulePath) {
  return com::RegisterClass(kPlayerProgId, kPlayerClsid, modulePath, u"Shockwave Flash Object");
}
}  // namespace platform::flash
