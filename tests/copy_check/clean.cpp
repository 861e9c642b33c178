// A copy as it must be: one visible entry, everything else local.
static int Twice(int x) { return 2 * x; }
extern "C" __attribute__((visibility("default"))) int TalvornFastMain() { return Twice(21); }
