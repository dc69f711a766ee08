#include "tests/hostdb/host_fixture.h"
