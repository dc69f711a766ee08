#pragma once

#include "tests/support/firebird/firebird_fixture.h"

#include <QString>
#include <ostream>

// What a run leaves in the database, without the numbers that generators
// hand out (a call cut off still used some): reservations with their
// markers, all their lines, and the service catalogue. The name probe's rows
// of TMP_1 are left out: every validation adds one, whether the run goes on
// or not.
struct DatabaseState {
    QString reservations, lines, catalogue;
    bool operator==(const DatabaseState &) const = default;
};

void PrintTo(const DatabaseState &s, std::ostream *os);

// The state of a database of the server, read through isql.
DatabaseState ReadState(const fbtest::FirebirdServer &server, const QString &database);
