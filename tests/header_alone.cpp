// prefetch.h is the first and only include of this file: the header brings
// in everything it uses, and the build fails when it stops doing so.
#include "prefetch.h"
