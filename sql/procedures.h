#pragma once

#include <QString>
#include <QStringList>

// The two stored procedures the update run installs on the hotel database.
// Each text is one statement beginning "CREATE or ALTER PROCEDURE"; the
// program carries it and the main window holds it line by line.
enum class HostProcedure {
    RecDizDeleniPobytu, // splits the stays of a group at a date
    RecMgNastaveni,     // re-prices the fee lines of a reservation and marks it
};

// The name the server knows the procedure by, such as "REC_DIZ_DeleniPobytu".
QString procedureName(HostProcedure procedure);

// The text line by line, without line ends.
QStringList procedureLines(HostProcedure procedure);

// The statement as the run sends it: every line, the last one included,
// followed by CR LF.
QString procedureStatement(const QStringList &lines);
QString procedureStatement(HostProcedure procedure);

// A script for a command-line client that ends statements with ';': the
// text between SET TERM lines, so that the semicolons inside it stay.
QString procedureIsqlScript(HostProcedure procedure);
