#pragma once
// What a sanitizer build exits with on a report: distinct from the game's own codes 0, 1 and 2,
// so that no script can take a memory error or undefined behaviour for a run that merely did not
// complete. Leaks found at exit count as AddressSanitizer's.

#define QM_ASAN_EXIT_CODE 86
#define QM_UBSAN_EXIT_CODE 87
#define QM_SANITIZER_TEXT(x) #x
#define QM_SANITIZER_CODE(x) QM_SANITIZER_TEXT(x)
#define QM_ASAN_OPTIONS "exitcode=" QM_SANITIZER_CODE(QM_ASAN_EXIT_CODE)
#define QM_UBSAN_OPTIONS \
    "halt_on_error=1:print_stacktrace=1:exitcode=" QM_SANITIZER_CODE(QM_UBSAN_EXIT_CODE)
