#pragma once

#include "db/errors.h"
#include "platform/profile.h"

#include <QString>
#include <QStringList>

class TDatabase;

// The files that choose the database the run changes: DIZ.ini and the
// engine's alias configuration. When either cannot be trusted, the program
// says so and connects to nothing rather than to a database picked by
// defaults or by a mangled name.

// What is wrong with DIZ.ini, one Czech sentence each; empty when nothing is.
// dizPath and diz: the file as read; aliasName: the alias taken from it.
QStringList DizProblems(const QString &dizPath, const Profile &diz, const QString &aliasName);
// What is wrong with the engine's alias configuration, in one Czech sentence;
// empty when nothing is.
QString EngineConfigurationProblem();

// The operator's message for the problems.
QString ConfigurationProblemsText(const QStringList &problems);

// Raised by a connection that the configuration keeps from connecting. A run
// that meets it stops as a failed validation does.
class EConnectionRefused : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Makes every attempt to open database fail with that message.
void RefuseConnections(TDatabase &database, const QString &message);
