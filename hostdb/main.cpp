/*
 * Command-line tool that creates a demo hotel database. It checks the size, seed and force
 * options, removes an existing file when forced, calls createDemoDatabase and reports the time
 * taken. It exits with 2 on a usage error, 1 on a failure and 0 on success.
 */
#include "hostdb/hostdatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

// velmora-demodb: creates a demo hotel database file.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-demodb"));
    QTextStream err(stderr);
    QTextStream out(stdout);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates a demo hotel database (Firebird, dialect 1, WIN1250) with "
                       "reservations around 1 January 2022."));
    parser.addHelpOption();
    // The defaults come from DemoOptions, so the help text and the fallback values follow them.
    const DemoOptions defaults;
    const QCommandLineOption sizeOption(
        {QStringLiteral("n"), QStringLiteral("reservations")},
        QStringLiteral("Number of reservations (default %1).").arg(defaults.reservations),
        QStringLiteral("count"), QString::number(defaults.reservations));
    const QCommandLineOption seedOption(
        {QStringLiteral("s"), QStringLiteral("seed")},
        QStringLiteral("Seed of the generated data (default %1).").arg(defaults.seed),
        QStringLiteral("seed"), QString::number(defaults.seed));
    const QCommandLineOption forceOption({QStringLiteral("f"), QStringLiteral("force")},
                                         QStringLiteral("Replace the file when it exists."));
    parser.addOption(sizeOption);
    parser.addOption(seedOption);
    parser.addOption(forceOption);
    parser.addPositionalArgument(QStringLiteral("path"),
                                 QStringLiteral("The database file to create."));
    // process prints help or an unknown-option error and exits on its own.
    parser.process(app);

    const QStringList paths = parser.positionalArguments();
    if (paths.size() != 1) {
        err << "velmora-demodb: give exactly one database path (see --help).\n";
        return 2;
    }
    bool ok = false;
    DemoOptions options;
    // toInt sets ok to false for text that is not a number. The range 0 to 1000000 is checked
    // after that.
    options.reservations = parser.value(sizeOption).toInt(&ok);
    if (!ok || options.reservations < 0 || options.reservations > 1000000) {
        err << "velmora-demodb: the number of reservations must be a whole number from 0 to "
               "1000000, not \""
            << parser.value(sizeOption) << "\".\n";
        return 2;
    }
    // toUInt covers exactly the range of the 32-bit seed.
    options.seed = parser.value(seedOption).toUInt(&ok);
    if (!ok) {
        err << "velmora-demodb: the seed must be a whole number from 0 to 4294967295, not \""
            << parser.value(seedOption) << "\".\n";
        return 2;
    }

    const QString path = paths.first();
    // Without --force, an existing file makes createDemoDatabase fail. With it, a file that cannot
    // be removed ends the run before anything is created.
    if (parser.isSet(forceOption) && QFile::exists(path) && !QFile::remove(path)) {
        err << "velmora-demodb: cannot remove " << path << ".\n";
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!createDemoDatabase(path, options, &error)) {
        err << "velmora-demodb: " << error << "\n";
        return 1;
    }
    // The elapsed milliseconds are shown as seconds with one decimal: 12345 ms prints 12.3 s.
    out << "Created " << path << " with " << options.reservations << " reservations (seed "
        << options.seed << ") in " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s.\n";
    return 0;
}
