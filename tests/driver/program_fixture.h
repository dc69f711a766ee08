#pragma once

// The program itself, copied beside a demo database with its DIZ.ini and
// dbengine.ini, run the way a machine without a display runs it.
#include "driver_fixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

namespace drivertest {

struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QString errorOutput;
    QString output;
};

// Standard error without the progress lines of an unattended run.
inline QString WithoutProgress(const QString &errorOutput)
{
    QStringList kept;
    for (const QString &line : errorOutput.split(u'\n')) {
        if (!line.startsWith(QLatin1String("Krok ")) && !line.startsWith(QLatin1String("  ")) &&
            line != QLatin1String("Konec aktualizace"))
            kept << line;
    }
    return kept.join(u'\n');
}

// The one backup file the program left in folder; empty unless exactly one.
inline QString OnlyBackupIn(const QString &folder)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("KVT-*.fbk")}, QDir::Files);
    return files.size() == 1 ? QDir(folder).filePath(files.first()) : QString();
}

inline QString BuiltProgram()
{
    return QStringLiteral(VELMORA_PROGRAM);
}

// Puts a copy of the program beside the site's database.
inline void PlaceProgram(const DemoSite &site)
{
    const QString target = site.filePath(QStringLiteral("velmora-da"));
    ASSERT_TRUE(QFile::copy(BuiltProgram(), target)) << BuiltProgram().toStdString();
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
}

// No display, the given locale, nothing else that could steer the program.
inline QProcessEnvironment ProgramEnvironment(const DemoSite &site, const QByteArray &locale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBENGINE_INI",
                             "LANG", "LANGUAGE", "LC_ALL", "LC_TIME", "LC_NUMERIC"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), site.dir());
    // For a sanitizer build of the program: its leak check belongs to the
    // in-process tests, and a wrapper's preloaded library comes first.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               QStringLiteral("detect_leaks=0:verify_asan_link_order=0"));
    return env;
}

// Waits for a started program and takes what it said.
inline Outcome Finish(QProcess &process)
{
    Outcome outcome;
    outcome.finished = process.waitForFinished(180000);
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.errorOutput = QString::fromUtf8(process.readAllStandardError());
    outcome.output = QString::fromUtf8(process.readAllStandardOutput());
    return outcome;
}

// Runs program with the arguments in env, optionally under a wrapper command
// such as faketime, and waits up to three minutes for it.
inline Outcome RunProgram(const QString &program, const QStringList &arguments,
                          const QProcessEnvironment &env, const QStringList &wrapper = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QDir::tempPath());
    if (wrapper.isEmpty())
        process.start(program, arguments);
    else
        process.start(wrapper.first(), wrapper.mid(1) + QStringList{program} + arguments);
    return Finish(process);
}

class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        PlaceProgram(site);
    }

    // Runs the copy with the given arguments (no display, C locale unless
    // changed), optionally under a wrapper command such as faketime.
    Outcome run(const QStringList &arguments, const QStringList &wrapper = {},
                const QByteArray &locale = "C")
    {
        QProcessEnvironment env = ProgramEnvironment(site, locale);
        for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
            env.insert(it.key(), it.value());
        return RunProgram(site.filePath(QStringLiteral("velmora-da")), arguments, env, wrapper);
    }

    QStringList log() const { return site.logEntries(); }

    // The demo database as made, in place of the site's, and no log yet:
    // for each case of a table that runs the program.
    void freshDatabase()
    {
        DemoSite fresh;
        ASSERT_TRUE(fresh.ok()) << fresh.error().toStdString();
        QFile::remove(site.databasePath());
        QFile::remove(site.logPath());
        ASSERT_TRUE(QFile::copy(fresh.databasePath(), site.databasePath()));
    }

    // One value from the database file beside the program, through a probe
    // configuration of its own.
    QString valueIn(const QString &databaseFile, const char *query)
    {
        const QString ini = site.filePath(QStringLiteral("probe.ini"));
        site.writeFile(QStringLiteral("probe.ini"),
                       "[KVT]\nSERVER NAME=" + QFile::encodeName(site.filePath(databaseFile)) +
                           "\nUSER NAME=SYSDBA\nLANGDRIVER=WIN1250\nSQL DIALECT=1\n");
        ScopedEnv env("DBENGINE_INI", QFile::encodeName(ini));
        DbProbe db;
        return db.value(QString::fromUtf8(query));
    }

    DemoSite site;
    QMap<QString, QString> extraEnvironment; // added to the program's environment
};

} // namespace drivertest
