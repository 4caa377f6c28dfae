/* A pre-conversion library that answers with the result the test sets in
   FW_TEST_PRECONVERT_RESULT, for the outcomes the real one cannot be made
   to give (the user's cancel, an unexpected failure). It writes no copy. */
#include <stdint.h>
#include <stdlib.h>

#define EXPORT __attribute__((visibility("default")))

EXPORT int StartPreconvert(const void* copyPath, const void* product, const void* lms, int16_t* flash6,
                           uint16_t* status, int useTopics, int isWide) {
  const char* result = getenv("FW_TEST_PRECONVERT_RESULT");
  return result ? atoi(result) : 1;
}
