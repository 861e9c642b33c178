// Run-time settings of the sanitizer build of the test binary (read by the
// address sanitizer at start-up; the ASAN_OPTIONS variable still overrides
// them, and other builds never call this). A comparison of pointers into
// different objects is reported: a pointer walked past the start or the end
// of its array and compared with it shows up at once.
extern "C" __attribute__((used, visibility("default"))) const char *__asan_default_options()
{
  return "detect_invalid_pointer_pairs=1";
}
