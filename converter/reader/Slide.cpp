#include "converter/reader/Slide.h"

#include "converter/base/ConversionLog.h"
#include "shared/TextConversion.h"
#include "converter/base/WException.h"
#include "converter/reader/GStream.h"
#include "converter/reader/RecordTypes.h"
#include "converter/reader/RecordHeader.h"
#include "converter/reader/Storage.h"
#include "converter/reader/UnknownRecord.h"
#include "shared/ByteOrder.h"

namespace {

// A slide's container is read whole; one larger than this is refused as
// damaged (the whole document stream of a large deck is a few megabytes).
constexpr uint32_t kMaxSlideContainer = 256u << 20;

std::u16string Bytes(const std::vector<uint8_t>& b) { return std::u16string(b.begin(), b.end()); }

void LogDamage(ConversionLog* log, const std::string& what, const char* where) {
  if (log) log->LogException(WException(what, "", where, ConversionLog::kSeverityMinor));
}

}  // namespace

Slide::Slide(uint32_t offset, Storage* storage) : offset_(offset), storage_(storage) {}

Slide::~Slide() = default;

void Slide::Add(std::unique_ptr<Object> object) {
  Guarded("Slide::Add", [&] { outline_.Add(std::move(object)); });
}

GStream* Slide::Import(GStream* stream, List* unknown, ConversionLog* log) {
  return Guarded("Slide::Import", [&]() -> GStream* {
    std::unique_ptr<DocStream> doc = storage_ ? storage_->ResetDocStr() : nullptr;
    RecordHeader h;
    if (!doc || !doc->Seek(offset_) || !ReadRecordHeader(*doc, h)) {
      LogDamage(log,
                "slide record at offset " + std::to_string(offset_) + " lies outside the document stream",
                "Slide::Import");
      return stream;
    }
    containerType_ = h.type;
    if (!h.IsContainer() || (h.type != rt::kSlideContainer && h.type != rt::kMainMasterContainer &&
                             h.type != rt::kNotesContainer)) {
      LogDamage(log,
                "record at offset " + std::to_string(offset_) + " is " + RecordTypeName(h.type) +
                    ", not a slide, master or notes container",
                "Slide::Import");
      return stream;
    }
    uint64_t available = std::min<uint64_t>({h.length, doc->Left(), kMaxSlideContainer});
    std::vector<uint8_t> body(static_cast<size_t>(available));
    doc->Read(body.data(), body.size());
    RecordContainer root(h.Word(), h.length, nullptr, body.data(), body.size());
    if (!root.GetDamage().empty())
      LogDamage(log, "slide container at offset " + std::to_string(offset_) + ": " + root.GetDamage(),
                "Slide::Import");
    unknown_ = unknown;
    ReadTree(root, log);
    unknown_ = nullptr;
    imported_ = true;
    return stream;
  });
}

void Slide::ReadTree(const RecordContainer& c, ConversionLog* log) {
  for (RecordNode* n : c.GetChildren()) {
    NoteUnknownRecord(unknown_, n->GetType(), n->GetLength());
    if (!n->IsContainer()) {
      auto& atom = static_cast<RecordAtom&>(*n);
      if (atom.GetType() == rt::kBinaryTagDataBlob)
        ReadTiming(atom, log);
      else
        ReadAtom(atom);
      continue;
    }
    auto& sub = static_cast<RecordContainer&>(*n);
    if (sub.GetType() == rt::kOfficeArtSpContainer) {
      ReadShape(sub, log);
    } else if (sub.GetType() == rt::kHeadersFootersContainer) {
      headerFooter_ = std::make_unique<HeaderFooter>();
      for (RecordNode* k : sub.GetChildren()) {
        if (k->IsContainer()) continue;
        const auto& b = static_cast<RecordAtom&>(*k).GetBody();
        if (k->GetType() == rt::kHeadersFootersAtom)
          headerFooter_->SetAtom(uint16_t(LeAt(b, 0, 2)), uint16_t(LeAt(b, 2, 2)));
        if (k->GetType() == rt::kCString) headerFooter_->SetText(Utf16Le(b), k->GetInstance());
      }
    } else {
      bool group = sub.GetType() == rt::kOfficeArtSpgrContainer;
      groupDepth_ += group ? 1 : 0;
      ReadTree(sub, log);
      groupDepth_ -= group ? 1 : 0;
    }
  }
}

void Slide::ReadAtom(const RecordAtom& a) {
  const auto& b = a.GetBody();
  switch (a.GetType()) {
    case rt::kSlideAtom:
      layout_ = LeAt(b, 0, 4);
      masterId_ = LeAt(b, 12, 4);
      notesId_ = LeAt(b, 16, 4);
      slideFlags_ = uint16_t(LeAt(b, 20, 2));
      break;
    case rt::kSlideShowSlideInfoAtom:
      transitionFlags_ = LeAt(b, 8, 4);
      hasTransition_ = true;
      break;
    default:
      break;
  }
}

void Notes::ReadAtom(const RecordAtom& a) {
  if (a.GetType() == rt::kNotesAtom) {
    const auto& b = a.GetBody();
    slideRef_ = int32_t(LeAt(b, 0, 4));
    slideFlags_ = uint16_t(LeAt(b, 4, 2));
    return;
  }
  Slide::ReadAtom(a);
}

void Slide::ReadShape(const RecordContainer& sp, ConversionLog* log) {
  for (RecordNode* n : sp.GetChildren()) {
    if (!n->IsContainer()) continue;
    auto& sub = static_cast<RecordContainer&>(*n);
    if (sub.GetType() == rt::kOfficeArtClientTextbox) {
      ReadTextbox(sub);
    } else if (sub.GetType() == rt::kOfficeArtClientData) {
      for (RecordNode* k : sub.GetChildren()) {
        if (!k->IsContainer()) continue;
        for (RecordNode* a : static_cast<RecordContainer&>(*k).GetChildren())
          if (!a->IsContainer() && a->GetType() == rt::kAnimationInfoAtom) {
            const auto& b = static_cast<RecordAtom&>(*a).GetBody();
            GStream s(b.data(), b.size());
            animations_.Add(std::make_unique<Animation>(s));
          }
      }
    } else {
      ReadTree(sub, log);  // a group's shapes
    }
  }
}

void Slide::ReadTextbox(const RecordContainer& tb) {
  TextBox* box = nullptr;
  uint32_t type = 4;  // "other" until a header says
  for (RecordNode* n : tb.GetChildren()) {
    if (n->IsContainer()) continue;
    const auto& b = static_cast<RecordAtom&>(*n).GetBody();
    switch (n->GetType()) {
      case rt::kTextHeaderAtom:
        type = LeAt(b, 0, 4);
        box = shapeTexts_.Add(std::make_unique<TextBox>(u"", type, 0));
        box->groupDepth = groupDepth_ > 1 ? groupDepth_ - 1 : 0;
        break;
      case rt::kTextCharsAtom:
      case rt::kTextBytesAtom: {
        std::u16string text = n->GetType() == rt::kTextCharsAtom ? Utf16Le(b) : Bytes(b);
        if (!box) {
          box = shapeTexts_.Add(std::make_unique<TextBox>(u"", type, 0));
          box->groupDepth = groupDepth_ > 1 ? groupDepth_ - 1 : 0;
        }
        box->SetText(text);
        break;
      }
      case rt::kStyleTextPropAtom:
        if (box && !box->GetStyle())
          box->SetStyle(DecodeStyleTextProp(b.data(), b.size(), uint32_t(box->GetText().size())));
        break;
      case rt::kTextRulerAtom:
        if (box) box->SetRuler(DecodeTextRuler(b.data(), b.size()));
        break;
      case rt::kOutlineTextRefAtom:
        // The text lives in the slide list; it is among the outline texts.
        break;
      default:
        break;
    }
  }
}

void Slide::ReadTiming(const RecordAtom& blob, ConversionLog* log) {
  const auto& b = blob.GetBody();
  for (size_t pos = 0; pos + 8 <= b.size();) {
    uint32_t word = LeAt(b, pos, 4), len = LeAt(b, pos + 4, 4);
    if (len > b.size() - pos - 8) {
      LogDamage(log, "tag data record at offset " + std::to_string(pos) + " runs past its parent",
                "Slide::Import");
      return;
    }
    if ((word >> 16) == rt::kExtTimeNodeContainer && (word & 0xF) == 0xF) {
      RecordContainer root(word, len, nullptr, b.data() + pos + 8, len);
      if (!root.GetDamage().empty()) LogDamage(log, "timing tree: " + root.GetDamage(), "Slide::Import");
      XPAnimationReader reader;
      reader.SetLog(log);
      try {
        reader.Walk(root, effects_);
      } catch (WException& e) {
        e.AddToStack("Slide::Import");
        if (log) log->LogException(e);
      }
    }
    pos += 8 + size_t(len);
  }
}

std::vector<const TextBox*> Slide::GetTexts() const {
  std::vector<const TextBox*> out;
  for (const List* l : {&outline_, &shapeTexts_}) {
    for (const Object* o : l->Items())
      if (auto* t = dynamic_cast<const TextBox*>(o)) out.push_back(t);
  }
  return out;
}

std::u16string Slide::GetTitle() const {
  for (const TextBox* t : GetTexts())
    if (t->GetTextType() == 0 || t->GetTextType() == 6) return t->GetText();
  return u"";
}

std::string Slide::GetSlideTitle() const { return WideToUtf8(GetTitle()); }

std::u16string Notes::GetXMLText() const {
  return Guarded("Notes::GetXMLText", [&] {
    std::u16string out;
    for (const TextBox* t : GetTexts())
      if (t->GetTextType() == 2) out += t->GetText();
    return out;
  });
}
