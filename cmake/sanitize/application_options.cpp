// Linked into the application's own program in a sanitizer build. The leak checker's tracer crashes
// as it stops the threads of a window process ending on a signal or restarting into an update, and
// the program then exits 1; the leaks of our code are checked in the tests' own programs.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
