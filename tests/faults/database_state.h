#pragma once

// What an update run leaves in a database behind the tests' private server,
// read with isql, for comparing runs with a clean one.
#include "tests/support/firebird/firebird_fixture.h"

#include <QString>
#include <ostream>

// What a run leaves in the database, without the numbers that generators
// hand out (a call cut off still used some): reservations with their
// markers, all their lines, and the service catalogue.
struct DatabaseState {
    QString reservations, lines, catalogue;
    bool operator==(const DatabaseState &) const = default;
};

void PrintTo(const DatabaseState &s, std::ostream *os);

DatabaseState ReadState(const fbtest::FirebirdServer &server, const QString &database);
