// QvSwfMaker: converts one presentation, started by the publishing library
// with two arguments, the enciphered parameter text as hex and its key.
#include <cstdio>

#include "converter/export/ConversionModel.h"
#include "converter/Converter.h"
#include "converter/FontFaceCheck.h"
#include "converter/export/PresentationModel.h"

int main(int argc, char** argv) {
  SetFontFaceResolver(ChosenFontFace);
  UsePresentationModel();
  int result = ConverterMain(argc, argv);
  std::fclose(stdout);
  return result;
}
