/*
 * Chooses the visual style once per process, when the first dialog is constructed, and passes each
 * dialog's caption and mouse input through its frame helper. The style state sits in file-level
 * variables, so a loader or a resource module has to be set before the first dialog if the visual
 * manager is to be built from it. OnInitDialog makes the helper only under the 2007 look; the
 * handlers therefore test frameImpl_ before they use it.
 */
#include "shared/DDialog.h"

#include <string>

#include "platform/ui/UiDriver.h"
#include "shared/DPopupMenu.h"
#include "shared/Settings.h"

using platform::ui::Module;
using platform::ui::Point;

namespace {
bool g_styleInitialised = false;
bool g_office2007 = true;
bool g_office2003Chosen = false;
const Module* g_styleModule = nullptr;
// Remembers a failed load: a null g_styleModule alone cannot tell "not tried yet" from "tried and
// failed".
bool g_styleLoadTried = false;
StyleModuleLoader g_loader;

const Module* DefaultStyleLoader();

const Module* LoadStyleModule() { return g_loader ? g_loader() : DefaultStyleLoader(); }
}  // namespace

void InitVisualStyle() {
  if (g_styleInitialised) return;
  // Set before the work starts, so that a nested call returns at once instead of building the
  // manager twice.
  g_styleInitialised = true;
  RegisterDPopupMenuClass();
  using platform::ui::VisualStyle;
  platform::ui::SetDefaultVisualManager(IsOffice2007Style() ? VisualStyle::kOffice2007
                                                            : VisualStyle::kOffice2003);
  if (IsOffice2007Style()) {
    const Module* module = GetStyleResourceModule();
    if (module) {
      // The style module is the current resource module only while the manager instance is made;
      // the saved one goes back so that later look-ups use it again.
      const Module* saved = platform::ui::ResourceModule();
      platform::ui::SetResourceModule(module);
      platform::ui::CreateVisualManagerInstance();
      platform::ui::SetResourceModule(saved);
    } else if (!g_office2003Chosen) {
      // Without the style module the process drops to the 2003 look. IsOffice2007Style then
      // answers false, so OnInitDialog gives later dialogs no frame helper.
      g_office2007 = false;
      platform::ui::SetDefaultVisualManager(VisualStyle::kOffice2003);
      platform::ui::CreateVisualManagerInstance();
    }
  } else {
    g_office2003Chosen = true;
    platform::ui::CreateVisualManagerInstance();
  }
}

const Module* GetStyleResourceModule() {
  // A module set through SetStyleResourcesInModule is returned without any load. Otherwise the
  // loader runs at most once, even when it yields null.
  if (!g_styleModule && !g_office2003Chosen && !g_styleLoadTried) {
    g_styleLoadTried = true;
    g_styleModule = LoadStyleModule();
  }
  return g_styleModule;
}

bool IsOffice2007Style() { return g_office2007; }

std::u16string GetWindowClassName(const platform::ui::Window* window) {
  // A null window gives an empty name; a name of 300 characters is cut to its first 255.
  if (!window) return u"";
  return window->ClassName().substr(0, 255);
}

void SetStyleResourcesInModule(const Module* module) { g_styleModule = module; }

void SetStyleModuleLoader(StyleModuleLoader loader) { g_loader = std::move(loader); }

void ResetVisualStyleForTesting() {
  g_styleInitialised = false;
  g_office2007 = true;
  g_office2003Chosen = false;
  g_styleModule = nullptr;
  g_styleLoadTried = false;
  platform::ui::ResetVisualManagerForTesting();
}

// --- DDialog ---

DDialog::DDialog() { InitVisualStyle(); }

DDialog::DDialog(unsigned templateId, platform::ui::Window* parent)
    : platform::ui::Dialog(platform::ui::FromUtf8(std::to_string(templateId)), parent),
      templateId_(templateId) {
  InitVisualStyle();
}

DDialog::~DDialog() = default;

bool DDialog::OnInitDialog() {
  bool result = platform::ui::Dialog::OnInitDialog();
  if (addSystemMenu) SetStyle(Style() | platform::ui::kWsSysMenu);
  if (IsOffice2007Style() && frameLookEnabled) {
    // The helper starts without buttons; the UpdateFrame call that follows creates and places
    // them.
    frameImpl_ = std::make_unique<DFrameImpl>(this);
    UpdateFrame();
  }
  return result;
}

void DDialog::UpdateFrame() {
  if (frameImpl_) frameImpl_->UpdateCaptionButtons();
}

void DDialog::SetCaption(const std::u16string& text) {
  SetText(text);
  UpdateFrame();
}

int DDialog::OnNcHitTest(Point screen) {
  // A non-zero code from the helper wins. Zero means that the point is off the caption or that the
  // manager draws no captions, and the toolkit then decides.
  if (frameImpl_)
    if (int hit = frameImpl_->HitTestCaption(screen)) return hit;
  return platform::ui::Dialog::OnNcHitTest(screen);
}

bool DDialog::OnNcPaint() {
  if (!frameImpl_) return false;
  frameImpl_->OnNcPaint();
  return true;
}

bool DDialog::OnNcActivate(bool active) {
  // The helper answers 0 for a hidden window or when the manager draws no captions; activation
  // then takes the toolkit's path.
  if (frameImpl_ && frameImpl_->OnNcActivate(active)) return true;
  return platform::ui::Dialog::OnNcActivate(active);
}

void DDialog::OnNcMouseMove(int hit, Point screen) {
  if (frameImpl_) frameImpl_->OnNcMouseMove(screen);
  platform::ui::Dialog::OnNcMouseMove(hit, screen);
}

void DDialog::OnMouseMove(Point client) {
  if (frameImpl_) frameImpl_->OnMouseMove(client);
  platform::ui::Dialog::OnMouseMove(client);
}

void DDialog::OnLButtonDown(Point client) {
  if (frameImpl_) frameImpl_->OnLButtonDown(client);
  platform::ui::Dialog::OnLButtonDown(client);
}

void DDialog::OnLButtonUp(Point client) {
  if (frameImpl_) frameImpl_->OnLButtonUp(client);
  platform::ui::Dialog::OnLButtonUp(client);
}

void DDialog::OnSize(int width, int height) {
  platform::ui::Dialog::OnSize(width, height);
  // The buttons are placed from the right edge of the caption, which moves with the window's
  // width, so each size change needs a new layout.
  UpdateFrame();
}

namespace {
// The publishing library carries the 2007 look's pictures; once loaded it
// stays loaded and its resources are its named module.
const Module* DefaultStyleLoader() {
  // A null return here is what makes InitVisualStyle fall back to the 2003 look.
  if (!LoadBinLibrary(u"QvOutput.dll")) return nullptr;
  return &platform::ui::NamedModule(u"QvOutput");
}
}  // namespace
