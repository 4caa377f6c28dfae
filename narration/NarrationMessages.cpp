/*
 * Sends message boxes through one application object, built on the first call and kept until the
 * process ends.
 */
#include "narration/NarrationMessages.h"

DFeatureApp& VoiceApp() {
  static DFeatureApp app(u"QvVoice", kNarrationIconId);
  return app;
}

uint32_t NarrationMessage(platform::ui::Window* owner, const std::u16string& text, uint32_t style,
                          const XMessageBoxParams* params) {
  return VoiceApp().MessageBoxFor(owner, text, style, params);
}
