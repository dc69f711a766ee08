#pragma once

#include "app/manual.h"

#include <QString>
#include <QStringList>
#include <optional>

// The program's command line. A non-empty first argument that is not one of
// the options below selects unattended mode whatever it says ("auto", "/A",
// "-x"); an empty one, or none, selects the window. Options may stand anywhere,
// after an empty first argument too; every option but help and version
// selects unattended mode as well. Help is also asked for with -?, /?, -help
// and /help, the version with -V, -v and -version. Arguments that are neither
// are ignored. Option values with control characters are refused, and so is a
// fee service number that is not a positive whole number.
class CommandLine {
public:
    enum class Mode {
        Window,     // no first argument, or an empty one
        Unattended, // the update run without an operator (or the preview)
        Help,       // print the usage text, exit 0
        Version,    // print the name and version, exit 0
        Error,      // bad option: error() and the usage text on stderr, exit 64
    };

    // arguments[0] is the program itself, as in main's argv.
    static CommandLine parse(const QStringList &arguments);

    Mode mode() const { return m_mode; }
    // Czech, one line, for Mode::Error.
    QString error() const { return m_error; }

    // Input field texts given with --service, --name and --price.
    std::optional<QString> service;
    std::optional<QString> name;
    std::optional<QString> price;
    bool preview = false;     // --preview
    bool exclusive = false;   // --exclusive
    bool serviceMode = false; // --service-mode
    bool batch = false;       // --batch
    // --backup alone gives an empty folder: the executable's own.
    std::optional<QString> backupFolder;
    // Settings of DIZ.ini's [Params] given here instead: --alias, --user,
    // --log, --config and --password-file (the file's name; the password
    // itself never travels on the command line).
    std::optional<QString> alias;
    std::optional<QString> user;
    std::optional<QString> logFile;
    std::optional<QString> configFile;
    std::optional<QString> passwordFile;
    bool json = false; // --json

    // Exit status of a command line the program refuses (EX_USAGE).
    static constexpr int UsageExitStatus = 64;

private:
    bool takeOption(const QStringList &arguments, qsizetype *index);
    bool takeValue(const QString &option, const QStringList &arguments, qsizetype *index,
                   const std::optional<QString> &inlineValue, std::optional<QString> *target);
    bool acceptedText(const QString &option, const QString &value);
    std::optional<QString> *settingOption(const QString &option);
    void fail(const QString &message);

    Mode m_mode = Mode::Window;
    QString m_error;
};

// UsageText, the usage of --help, comes from the program's manual.
// "Velmora DA Ruvaruvi 2022 <version>", ending with a line break.
QString VersionText();
