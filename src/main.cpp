// Entry point: banner, start-up, then the command reader for ever.
#include "Quindalor.h"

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

// The processor has the instructions the faster copy of the engine uses, and
// runs them fast. The copy finds a slider's attacks with pext, a single quick
// instruction on most processors but microcode on AMD's families 15h and 17h
// (from Excavator to Zen 2), tens to hundreds of cycles each; at some twenty
// a node, the copy would be much slower there than the portable engine.
static bool HasFastCopyInstructions()
{
  __builtin_cpu_init();
  if (__builtin_cpu_is("amdfam15h") || __builtin_cpu_is("amdfam17h"))
    return false;
  return __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
}
#endif

int main()
{
#ifdef TALVORN_HAS_FAST_COPY
  if (HasFastCopyInstructions())
    return TalvornFastMain();
#endif
  return Run();
}
#endif
