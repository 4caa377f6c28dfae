/* The core's save lock as the shared tests see it: Addin_LockSaveEvents
   keeps the nesting counter, and the tests read it and the number of calls. */
#define EXPORT __attribute__((visibility("default")))

static int lockLevel = 0;
static int lockCalls = 0;

EXPORT void Addin_LockSaveEvents(int lock) {
  ++lockCalls;
  if (lock)
    ++lockLevel;
  else if (lockLevel > 0)
    --lockLevel;
}

EXPORT int TestHubLockLevel(void) { return lockLevel; }
EXPORT int TestHubLockCalls(void) { return lockCalls; }
