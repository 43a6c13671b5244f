// The sanitizer runtime's defaults for the AddressSanitizer build of the
// editor's tests, read before main: leaks are looked for at exit, and only
// those inside the X11 client library, fontconfig and freetype (caches they
// keep for the life of the process) are let through.

extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options() { return "detect_leaks=1"; }

__attribute__((used, visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\n"
           "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n";
}

} // extern "C"
