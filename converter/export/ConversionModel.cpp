/*
 * Keeps the process-wide model factory and font resolver in function-local statics, built on first
 * use, so registering one during static initialization works in whatever order the files are
 * initialized.
 */
#include "converter/export/ConversionModel.h"

namespace {
ConversionModelFactory& Factory() {
  static ConversionModelFactory factory;
  return factory;
}
FontFaceResolver& Resolver() {
  static FontFaceResolver resolver;
  return resolver;
}
}  // namespace

void SetConversionModelFactory(ConversionModelFactory factory) { Factory() = std::move(factory); }

// Null when no factory is registered; otherwise the caller owns the new model.
std::unique_ptr<ConversionModel> MakeConversionModel() { return Factory() ? Factory()() : nullptr; }

void SetFontFaceResolver(FontFaceResolver resolver) { Resolver() = std::move(resolver); }
const FontFaceResolver& GetFontFaceResolver() { return Resolver(); }
