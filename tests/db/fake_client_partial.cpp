// A client library that can start and attach but has nothing for statements:
// every later entry is missing.
#include <ibase.h>

extern "C" {

ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS *status, short, const ISC_SCHAR *,
                                          isc_db_handle *db, short, const ISC_SCHAR *)
{
    status[0] = isc_arg_gds;
    status[1] = 0;
    status[2] = isc_arg_end;
    *db = 1;
    return 0;
}

ISC_LONG ISC_EXPORT fb_interpret(ISC_SCHAR *buffer, unsigned size, const ISC_STATUS **vector)
{
    if (size > 0)
        buffer[0] = 0;
    *vector += 2;
    return 0;
}
}
