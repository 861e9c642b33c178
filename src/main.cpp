// Entry point: banner, start-up, then the command reader for ever.
#include "Quindalor.h"
#include "processor.h"

#include <cstdio>

static void Banner()
{
  printf("%s ver. %s\n", ENGINE_NAME, ENGINE_VERSION);
  printf("Capitalist multicore mode compiled\n");
  printf("LEANISH Mode compiled\n");
}

static int Run()
{
  Banner();
  StartUp();
  while (true)
    Input(ROOT_POSIZIONE0);
}

#ifdef TALVORN_FAST_COPY
// The copy of the engine compiled for popcnt, BMI1 and BMI2: its one entry.
extern "C" __attribute__((visibility("default"))) int TalvornFastMain() { return Run(); }
#else
#ifdef TALVORN_HAS_FAST_COPY
extern "C" int TalvornFastMain();
#endif

int main()
{
#ifdef TALVORN_HAS_FAST_COPY
  if (FastCopyRuns(ReadProcessorKind()))
    return TalvornFastMain();
#endif
  return Run();
}
#endif
