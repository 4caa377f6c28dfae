/* A core library for the loader's tests. It keeps an application object as
   the real core does: the first start creates it, a start while it exists
   does nothing, a stop deletes it and a stop without it does nothing.
   Every call is counted and printed, so a run of the host shows them too.
   Built with TEST_CORE_WITHOUT_EXPORTS it is a core that lacks both exports. */
#include <stdio.h>

#define EXPORT __attribute__((visibility("default")))

static int initCalls, shutdownCalls, created, deleted, exists, initResult;
static void* lastApplication;

#ifndef TEST_CORE_WITHOUT_EXPORTS
EXPORT int AddinLauncherInit(void* application) {
  ++initCalls;
  lastApplication = application;
  printf("core: AddinLauncherInit %s\n", exists ? "(running)" : initResult ? "(fails)" : "(starts)");
  fflush(stdout);
  if (exists) return 0;
  if (initResult != 0) return initResult;
  exists = 1;
  ++created;
  return 0;
}

EXPORT int AddinLauncherShutdown(void) {
  ++shutdownCalls;
  printf("core: AddinLauncherShutdown %s\n", exists ? "(stops)" : "(not running)");
  fflush(stdout);
  if (!exists) return 0;
  exists = 0;
  ++deleted;
  return 0;
}

#endif

/* For the tests: counters, the pointer last given, the result of a start. */
EXPORT int TestCoreInitCalls(void) { return initCalls; }
EXPORT int TestCoreShutdownCalls(void) { return shutdownCalls; }
EXPORT int TestCoreCreated(void) { return created; }
EXPORT int TestCoreDeleted(void) { return deleted; }
EXPORT void* TestCoreLastApplication(void) { return lastApplication; }
EXPORT void TestCoreSetInitResult(int result) { initResult = result; }
EXPORT void TestCoreReset(void) {
  initCalls = shutdownCalls = created = deleted = exists = initResult = 0;
  lastApplication = 0;
}
