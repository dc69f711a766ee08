/*
 * Turns the state of DIZ.ini, the alias read from it and the engine's alias configuration into
 * Czech sentences for the operator, and can make a connection refuse to open. A caller collects
 * DizProblems and EngineConfigurationProblem, where an empty string means nothing is wrong. If any
 * problem is left, ConfigurationProblemsText joins them under one heading, and RefuseConnections
 * installs that text as the error of every later connection attempt.
 */
#include "app/configcheck.h"

#include "db/database.h"
#include "db/engine/engine.h"
#include "db/errors.h"
#include "platform/cp1250.h"

#include <cstring>

namespace {

using Kind = engine::ConfigurationProblem::Kind;

QString systemError(int error)
{
    // strerror gives text in the C library's local encoding, so it is decoded with fromLocal8Bit
    // rather than as Latin-1.
    return QString::fromLocal8Bit(strerror(error));
}

QString dizFileProblem(const QString &path, const Profile &diz)
{
    switch (diz.status) {
    // A file that was read counts as faulty only when it has content but no [Params] section, so
    // an empty file or one with that section gives no sentence.
    case BoundedFile::Status::Read:
        // A misspelt section or another program's file: its defaults would
        // pick a database nobody chose.
        if (diz.hasContent && !diz.section(QStringLiteral("Params")))
            return QStringLiteral("Soubor %1 nemá oddíl [Params], nastavení připojení z něj "
                                  "nelze přečíst.")
                .arg(path);
        return {};
    // A missing DIZ.ini is not reported by this function.
    case BoundedFile::Status::Missing:
        return {};
    case BoundedFile::Status::NotRegular:
        return QStringLiteral("Soubor %1 není obyčejný soubor (je to složka, roura nebo "
                              "zařízení), nastavení připojení z něj nelze přečíst.")
            .arg(path);
    case BoundedFile::Status::TooLarge:
        return QStringLiteral("Soubor %1 je větší než 1 MiB, nastavení připojení z něj nelze "
                              "přečíst.")
            .arg(path);
    case BoundedFile::Status::Unreadable:
        // Falls through to the shared message after the switch, which quotes the system error kept
        // in diz.error.
        break;
    }
    return QStringLiteral("Soubor %1 nelze přečíst (%2).").arg(path, systemError(diz.error));
}

QString aliasProblem(const QString &aliasName)
{
    if (aliasName.isEmpty())
        return QStringLiteral("V souboru DIZ.ini je klíč Alias prázdný, není určeno, ke které "
                              "databázi se připojit.");
    // An alias with any character outside Windows-1250 is refused here rather than passed on to
    // the connection.
    if (!fitsCp1250(aliasName))
        return QStringLiteral("Alias „%1“ ze souboru DIZ.ini nelze zapsat ve znakové sadě "
                              "Windows-1250.")
            .arg(aliasName);
    return {};
}

// Each name goes in square brackets, joined by the separator: {"A", "B"} with " a " gives "[A] a
// [B]".
QString sectionList(const QStringList &names, const QString &separator)
{
    QStringList bracketed;
    for (const QString &name : names)
        bracketed << u'[' + name + u']';
    return bracketed.join(separator);
}

QString engineProblem(const engine::ConfigurationProblem &p)
{
    const QString file = QStringLiteral("Soubor aliasů databází %1").arg(p.file);
    switch (p.kind) {
    case Kind::None:
        return {};
    case Kind::FileMissing:
        return QStringLiteral("%1, určený proměnnou DBENGINE_INI, neexistuje.").arg(file);
    case Kind::NotRegularFile:
        return QStringLiteral("%1 není obyčejný soubor.").arg(file);
    case Kind::TooLarge:
        return QStringLiteral("%1 je větší než 1 MiB.").arg(file);
    case Kind::Unreadable:
        return QStringLiteral("%1 nelze přečíst (%2).").arg(file, systemError(p.error));
    case Kind::NameNotCp1250:
        // The wording is singular for exactly one name and plural otherwise.
        return (p.names.size() == 1
                    ? QStringLiteral("%1: název aliasu %2 nelze zapsat ve znakové sadě "
                                     "Windows-1250.")
                    : QStringLiteral("%1: názvy aliasů %2 nelze zapsat ve znakové sadě "
                                     "Windows-1250."))
            .arg(file, sectionList(p.names, QStringLiteral(", ")));
    case Kind::NamesCollide:
        return QStringLiteral("%1: aliasy %2 mají stejný název.")
            .arg(file, sectionList(p.names, QStringLiteral(" a ")));
    }
    return {};
}

} // namespace

QStringList DizProblems(const QString &dizPath, const Profile &diz, const QString &aliasName)
{
    QStringList problems;
    // Both checks always run, and the file's problem is listed before the alias's.
    for (const QString &p : {dizFileProblem(dizPath, diz), aliasProblem(aliasName)}) {
        if (!p.isEmpty())
            problems << p;
    }
    return problems;
}

QString EngineConfigurationProblem()
{
    return engineProblem(engine::configurationProblem());
}

QString ConfigurationProblemsText(const QStringList &problems)
{
    // The heading ends with a line break, and each problem then takes a line of its own.
    return QStringLiteral("Nastavení připojení k databázi je chybné, program se k databázi "
                          "nepřipojí:\n") +
           problems.join(u'\n');
}

void RefuseConnections(TDatabase &database, const QString &message)
{
    // The message is captured by value, so it outlives the caller's string; each attempt to
    // connect throws before anything is opened.
    database.BeforeConnect = [message](TDatabase &) { throw EConnectionRefused(message); };
}
