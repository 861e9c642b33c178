// A weak definition of default visibility: at the final link it would merge
// with the portable copy's function of the same name.
extern "C" __attribute__((weak, visibility("default"))) int SharedHelper() { return 1; }
extern "C" __attribute__((visibility("default"))) int TalvornFastMain() { return SharedHelper(); }
