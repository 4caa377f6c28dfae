/* The add-in core as the control's tests see it: StartSOEdit counts its
   calls. */
#define EXPORT __attribute__((visibility("default")))

static int starts = 0;

EXPORT void StartSOEdit(void) { ++starts; }
EXPORT int TestHubStarts(void) { return starts; }
