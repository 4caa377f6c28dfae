/*
 * Drives the Flash player through its dispatch interface and passes its events on to a dialog.
 * Member calls go by numeric identifier through InvokeOrThrow, which turns a failed result into a
 * ComError; GetVariable calls the player directly so that it can return empty text instead. When
 * created for a dialog, the player is connected to an EventNoticeSink, and the cookie from that
 * connection is needed to end it in DestroyWindow.
 */
#include "shared/ShockwaveFlash.h"

#include <string>

#include "platform/com/Classes.h"
#include "platform/com/OleControl.h"
#include "platform/ui/Window.h"

using namespace platform::com;

namespace {

// Every event the player fires, whatever its identifier, as an event notice
// of the control in its dialog.
class EventNoticeSink : public Dispatch {
public:
  EventNoticeSink(platform::ui::Dialog* dialog, int id) : dialog_(dialog), id_(id) {}
  // Events arrive by identifier, so the sink has no names to offer.
  HRESULT GetIDOfName(const std::u16string&, DISPID& id) override {
    id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  // An argument that has no text form becomes an empty text, which keeps the positions of the
  // others. After Detach the event is still answered with S_OK but goes nowhere.
  HRESULT Invoke(DISPID id, CallKind, Args& args, Variant* result, ErrorInfo*) override {
    std::vector<std::u16string> texts;
    for (const Variant& a : args) texts.push_back(a.ToText().value_or(u""));
    if (dialog_) dialog_->NotifyControlEvent(id_, id, std::move(texts));
    if (result) *result = Variant();
    return S_OK;
  }
  void Detach() { dialog_ = nullptr; }

private:
  platform::ui::Dialog* dialog_;
  int id_;
};

}  // namespace

CShockwaveFlash::~CShockwaveFlash() { DestroyWindow(); }

// The sink is detached first, so an event fired during the teardown no longer reaches the dialog.
// Unadvise needs the player, so the player is released last. A repeated call finds nothing to do.
void CShockwaveFlash::DestroyWindow() {
  if (sink_) {
    static_cast<EventNoticeSink&>(*sink_).Detach();
    if (EventSource* source = AsEventSource(player_)) source->EventPoint().Unadvise(cookie_);
  }
  sink_.reset();
  cookie_ = 0;
  player_.reset();
}

bool CShockwaveFlash::Create(platform::ui::Dialog& parent, int id) {
  // An earlier player goes before the new one is tried, so after a failure the wrapper is empty. A
  // player that is no event source is still accepted, just without notices.
  DestroyWindow();
  if (!Create()) return false;
  if (EventSource* source = AsEventSource(player_)) {
    sink_ = std::make_shared<EventNoticeSink>(&parent, id);
    cookie_ = source->EventPoint().Advise(sink_);
  }
  return true;
}

const char16_t kShockwaveFlashClsid[] = u"{D27CDB6E-AE6D-11CF-96B8-444553540000}";
const char16_t kShockwaveFlashProgId[] = u"ShockwaveFlash.ShockwaveFlash";

// Calling a member before Create raises E_POINTER; other failures carry the player's own result
// and error description.
Variant CShockwaveFlash::InvokeOrThrow(DISPID id, CallKind kind, Args args) {
  if (!player_) throw ComError(E_POINTER, u"The Flash player was not created");
  Variant result;
  ErrorInfo error;
  HRESULT hr = InvokeId(player_, id, kind, std::move(args), &result, &error);
  if (Failed(hr)) throw ComError(hr, error.description);
  return result;
}

// player_ is replaced only on success.
bool CShockwaveFlash::Create() {
  DispatchPtr player;
  if (Failed(CreateObject(kShockwaveFlashProgId, player)) || !player) return false;
  player_ = std::move(player);
  return true;
}

void CShockwaveFlash::SetMovie(const std::u16string& url) {
  InvokeOrThrow(102, CallKind::PropertyPut, {Variant::Text(url)});
}

std::u16string CShockwaveFlash::GetMovie() {
  return InvokeOrThrow(102, CallKind::PropertyGet, {}).ToText().value_or(u"");
}

void CShockwaveFlash::TGotoLabel(const std::u16string& target, const std::u16string& label) {
  InvokeOrThrow(144, CallKind::Method, {Variant::Text(target), Variant::Text(label)});
}

void CShockwaveFlash::SetVariable(const std::u16string& name, const std::u16string& value) {
  InvokeOrThrow(151, CallKind::Method, {Variant::Text(name), Variant::Text(value)});
}

// The player receives the number as decimal text, so -5 is sent as "-5".
void CShockwaveFlash::SetVariable(const std::u16string& name, long value) {
  std::string s = std::to_string(value);
  SetVariable(name, std::u16string(s.begin(), s.end()));
}

std::u16string CShockwaveFlash::GetVariable(const std::u16string& name) {
  if (!player_) return u"";
  Variant v;
  if (Failed(InvokeId(player_, 152, CallKind::Method, {Variant::Text(name)}, &v))) return u"";
  return v.ToText().value_or(u"");
}

void CShockwaveFlash::Play() { InvokeOrThrow(112, CallKind::Method, {}); }

std::u16string CShockwaveFlash::TGetProperty(const std::u16string& target, int32_t property) {
  return InvokeOrThrow(154, CallKind::Method, {Variant::Text(target), Variant::I4(property)})
      .ToText()
      .value_or(u"");
}

void CShockwaveFlash::TSetProperty(const std::u16string& target, int32_t property,
                                   const std::u16string& value) {
  InvokeOrThrow(153, CallKind::Method, {Variant::Text(target), Variant::I4(property), Variant::Text(value)});
}

void CShockwaveFlash::PutProperty(DISPID id, Variant value) {
  InvokeOrThrow(id, CallKind::PropertyPut, {std::move(value)});
}

std::u16string CShockwaveFlash::GetFlashVars() {
  return InvokeOrThrow(170, CallKind::PropertyGet, {}).ToText().value_or(u"");
}

void CShockwaveFlash::SetFlashVars(const std::u16string& vars) { PutProperty(170, Variant::Text(vars)); }

// This looks up the class identifier while Create goes by the ProgID, so true does not promise
// that Create succeeds.
bool IsFlashPlayerInstalled() { return !ModuleOfClassId(kShockwaveFlashClsid).empty(); }
