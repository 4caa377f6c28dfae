/* A library the shared tests load by file name. Its compressFolder takes the
   arguments of the utility library's export and writes them into the
   "archive", so that the tests see what the caller passed. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#define EXPORT __attribute__((visibility("default")))

EXPORT int TestNoArgs(void) { return 42; }

/* Text length, plus 1000 when the text is wide. */
static int TextLength(const void* text, unsigned char wide) {
  int n = 0;
  if (!text) return -1;
  if (wide) {
    const unsigned short* w = (const unsigned short*)text;
    while (w[n]) ++n;
    return 1000 + n;
  }
  return (int)strlen((const char*)text);
}

EXPORT int TestOneText(const void* text, unsigned char wide) { return TextLength(text, wide); }

EXPORT int TestTwoTexts(const void* a, const void* b, unsigned char wide) {
  return TextLength(a, wide) * 10000 + TextLength(b, wide);
}

/* Narrows a UTF-16 text of ASCII characters. */
static void Narrow(const void* text, int wide, char* out, size_t size) {
  size_t i = 0;
  if (!wide) {
    snprintf(out, size, "%s", (const char*)text);
    return;
  }
  for (const unsigned short* w = (const unsigned short*)text; *w && i + 1 < size; ++w) out[i++] = (char)*w;
  out[i] = 0;
}

EXPORT int compressFolder(const void* folder, const void* archive, int level, const void* comment, int recurse,
                          int wide) {
  char f[4096], a[4096], c[256];
  struct stat st;
  Narrow(folder, wide, f, sizeof f);
  Narrow(archive, wide, a, sizeof a);
  Narrow(comment, wide, c, sizeof c);
  if (stat(f, &st) != 0) return 2;
  FILE* out = fopen(a, "w");
  if (!out) return 1;
  fprintf(out, "%s|%d|%s|%d|%d", f, level, c, recurse, wide);
  fclose(out);
  return 0;
}

/* Writes the topic reference it was given to the file named by the
   environment variable FW_HELP_RECORD. */
EXPORT int GoToHelpTopic(const void* topic, int wide) {
  char t[4096];
  const char* record = getenv("FW_HELP_RECORD");
  if (!topic || !record) return 0;
  Narrow(topic, wide, t, sizeof t);
  FILE* out = fopen(record, "w");
  if (!out) return 0;
  fprintf(out, "%s", t);
  fclose(out);
  return 0;
}
