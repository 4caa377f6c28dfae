// One entry of the presentation's multimedia list: a sound reference, an
// embedded ActiveX control or a linked video file. Its export is in
// converter/media/MediaExport.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "converter/reader/Object.h"
#include "converter/reader/ExOleControl.h"

class Multimedia : public Object {
public:
  // kNone: an entry that no later step exports (a video already reported).
  enum Kind { kNone = 0, kSound = 1, kControl = 2, kVideo = 3 };

  // A sound reference (the sound's id, negative for a linked sound; the
  // atom's length or -1 for a linked sound).
  Multimedia(int32_t soundRef, int32_t soundLength, uint32_t objectId, uint32_t flags);
  // An embedded control; the entry owns it and takes its id.
  explicit Multimedia(std::unique_ptr<ExOleControl> control);
  // A linked video file.
  Multimedia(const std::u16string& path, uint32_t objectId, uint32_t flags);

  int32_t GetId() const override { return static_cast<int32_t>(id_); }
  void SetId(int32_t id) override { id_ = static_cast<uint32_t>(id); }

  Kind GetKind() const { return kind_; }
  void SetKind(Kind kind) { kind_ = kind; }
  int32_t GetSoundRef() const { return soundRef_; }
  int32_t GetSoundLength() const { return soundLength_; }
  uint32_t GetFlags() const { return flags_; }
  ExOleControl* GetControl() const { return control_.get(); }
  const std::u16string& GetPath() const { return path_; }

private:
  Kind kind_;
  uint32_t id_;
  int32_t soundRef_ = -1;
  int32_t soundLength_ = 0;
  uint32_t flags_ = 0;
  std::unique_ptr<ExOleControl> control_;
  std::u16string path_;
};
