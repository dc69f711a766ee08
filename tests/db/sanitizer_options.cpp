// Defaults of the address sanitizer for this test program; ASAN_OPTIONS can
// still override them.
//
// The runtime's bookkeeping of the thread-local blocks of libraries loaded at
// run time goes wrong with the Firebird client's modules on this C library, and
// the leak scan at exit then crashes now and then. Those blocks hold only the
// client's own data, so they are left out of the scan.
extern "C" const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
