// Sanitizer settings built into the programs and test programs of a sanitizer build, so that they
// hold however these are started (scripts/test, ctest, or by hand).

extern "C" {

// The libraries have no frame pointers: unwind fully, so that the suppressions see their frames.
// The sanitizer's own record of each thread's dynamic thread-local blocks (kept by intercepting
// __tls_get_addr) goes wrong for libraries loaded later, as the engine's are, and the leak check
// then reads outside them and faults; glibc allocates those blocks with malloc, so the check
// reaches them from each thread's static thread-local storage without that record.
const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0:detect_leaks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0";
}

// The list of suppressed leaks is not printed at the end: a program ending at once says nothing.
const char* __lsan_default_options() { return "suppressions=" LUMARIN_LSAN_SUPPRESSIONS ":print_suppressions=0"; }

const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1:suppressions=" LUMARIN_UBSAN_SUPPRESSIONS;
}
}
