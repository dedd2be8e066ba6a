// Sanitizer settings built into the test programs of a sanitizer build, so that they hold however
// the tests are started (scripts/test, ctest, or by hand).

extern "C" {

// The libraries have no frame pointers: unwind fully, so that the suppressions see their frames.
const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0:detect_leaks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1";
}

const char* __lsan_default_options() { return "suppressions=" LUMARIN_LSAN_SUPPRESSIONS; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}
