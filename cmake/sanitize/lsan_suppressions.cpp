// Linked into every program of a sanitizer build (QUORVEL_SANITIZE): the system's GTK, WebKit, GLib,
// fontconfig and D-Bus keep what they allocate until the process ends, and the leak checker would
// report it at every exit of a program that opened a window. Our own leaks are still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libwebkit2gtk-4.1.so\n"
         "leak:libjavascriptcoregtk-4.1.so\n"
         "leak:libayatana\n"
         "leak:libdbusmenu\n";
}
