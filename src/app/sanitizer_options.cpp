// Built into every executable of a sanitizer build (QM_SANITIZE). The sanitizers' own exit code
// is 1, which a script reads as an ordinary "not completed" from `play`; a report must never
// look like that. ASAN_OPTIONS and UBSAN_OPTIONS in the environment still win, key by key.

#include "app/sanitizer_options.h"

extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return QM_ASAN_OPTIONS;
}

__attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
    return QM_UBSAN_OPTIONS;
}
}
