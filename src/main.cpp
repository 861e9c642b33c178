// Entry point: banner, start-up, then the command reader for ever.
#include "Quindalor.h"

#include <cstdio>

static void Banner()
{
  printf("%s ver. %s\n", ENGINE_NAME, ENGINE_VERSION);
  printf("Capitalist multicore mode compiled\n");
  printf("LEANISH Mode compiled\n");
}

int main()
{
  Banner();
  StartUp();
  while (true)
    Input(ROOT_POSIZIONE0);
}
