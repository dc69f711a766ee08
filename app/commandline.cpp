/*
 * Turns the program's arguments into a CommandLine: a mode (unattended, help, version or error)
 * plus flags and option values. parse settles what the first argument means, then passes each
 * option word to takeOption. takeOption handles the flags itself, gets values through takeValue,
 * and checks text through acceptedText. The first help, version or error stops the scan, and fail
 * records a message with its control characters replaced.
 */
#include "app/commandline.h"

#include "app/fee_rules.h"
#include "platform/controlchars.h"

namespace {

// The ways people ask a program what it is, besides --help and --version:
// none of them may start the update.
bool AsksForHelp(const QString &argument)
{
    // Matches are exact and case-sensitive, so "--HELP" is not a help request.
    for (const char *form : {"-h", "--help", "-?", "/?", "-help", "/help"}) {
        if (argument == QLatin1String(form))
            return true;
    }
    return false;
}

bool AsksForVersion(const QString &argument)
{
    for (const char *form : {"--version", "-V", "-v", "-version"}) {
        if (argument == QLatin1String(form))
            return true;
    }
    return false;
}

bool IsOption(const QString &argument)
{
    // A lone "--" is not an option. A word with a single dash counts only as a help or version
    // spelling, so "-x" is a plain argument that the loop skips.
    return (argument.startsWith(QLatin1String("--")) && argument.size() > 2) ||
           AsksForHelp(argument) || AsksForVersion(argument);
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    if (arguments.size() < 2)
        return line;
    qsizetype index = 1;
    if (arguments.at(1).isEmpty()) {
        // An empty first argument (an empty variable in a job) still leaves
        // the options after it their meaning.
        index = 2;
    } else if (!IsOption(arguments.at(1))) {
        // The first argument selects unattended mode whatever it says.
        line.m_mode = Mode::Unattended;
        // A first argument "--" still selects unattended mode but ends parsing, so nothing after
        // it is read.
        if (arguments.at(1) == QLatin1String("--"))
            return line;
        index = 2;
    }
    // Plain words are skipped silently: for "prog x --preview y" the mode is unattended, preview
    // is set and y is ignored.
    for (; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        if (argument == QLatin1String("--"))
            break;
        // takeOption can move index past a value it took from the next argument.
        if (IsOption(argument) && !line.takeOption(arguments, &index))
            break;
    }
    return line;
}

void CommandLine::fail(const QString &message)
{
    m_mode = Mode::Error;
    // The message quotes what was given.
    m_error = ReplaceControlCharacters(message);
}

// False when parsing ends here: help, version or an error.
bool CommandLine::takeOption(const QStringList &arguments, qsizetype *index)
{
    const QString &argument = arguments.at(*index);
    // Only the first '=' splits: "--name=a=b" gives "--name" and "a=b". "--alias=" gives a value
    // that is present but empty, which is not the same as having no '='.
    const qsizetype equals = argument.indexOf(u'=');
    const QString option = equals < 0 ? argument : argument.left(equals);
    const std::optional<QString> inlineValue =
        equals < 0 ? std::nullopt : std::optional<QString>(argument.mid(equals + 1));

    const bool takesNoValue = AsksForHelp(option) || AsksForVersion(option) ||
                              option == QLatin1String("--preview") ||
                              option == QLatin1String("--exclusive") ||
                              option == QLatin1String("--service-mode") ||
                              option == QLatin1String("--json") ||
                              option == QLatin1String("--batch");
    // This also rejects spellings such as "--help=x" before they could select help.
    if (takesNoValue && inlineValue) {
        fail(QStringLiteral("volba %1 nepřijímá hodnotu").arg(option));
        return false;
    }
    if (AsksForHelp(option)) {
        m_mode = Mode::Help;
        return false;
    }
    if (AsksForVersion(option)) {
        m_mode = Mode::Version;
        return false;
    }

    // Any option that gets this far selects unattended mode; a failure later on switches it to
    // Error through fail.
    m_mode = Mode::Unattended;
    if (option == QLatin1String("--preview"))
        preview = true;
    else if (option == QLatin1String("--exclusive"))
        exclusive = true;
    else if (option == QLatin1String("--service-mode"))
        serviceMode = true;
    else if (option == QLatin1String("--batch"))
        batch = true;
    else if (option == QLatin1String("--json"))
        json = true;
    else if (std::optional<QString> *setting = settingOption(option))
        return takeValue(option, arguments, index, inlineValue, setting);
    else if (option == QLatin1String("--backup")) {
        // A bare --backup stores an empty folder text. The empty "--backup=" is refused, so it
        // cannot pass for the bare form, and --backup never takes the next argument as its value.
        if (inlineValue && inlineValue->isEmpty()) {
            fail(QStringLiteral("volba --backup= vyžaduje složku (nebo --backup bez hodnoty)"));
            return false;
        }
        if (inlineValue && !acceptedText(option, *inlineValue))
            return false;
        backupFolder = inlineValue.value_or(QString());
    } else if (option == QLatin1String("--service")) {
        if (!takeValue(option, arguments, index, inlineValue, &service))
            return false;
        // The dereference is sound because takeValue has just stored a non-empty value.
        if (!IsFeeServiceNumberText(*service)) {
            fail(QStringLiteral("volba --service: \"%1\" není kladné celé číslo").arg(*service));
            return false;
        }
    } else if (option == QLatin1String("--name")) {
        if (!takeValue(option, arguments, index, inlineValue, &name))
            return false;
        // The length is counted in QString units (UTF-16 code units), not in visible characters.
        if (name->size() > FeeNameMaxLength) {
            fail(QStringLiteral("volba --name: název smí mít nejvýše %1 znaků")
                     .arg(FeeNameMaxLength));
            return false;
        }
    } else if (option == QLatin1String("--price")) {
        if (!takeValue(option, arguments, index, inlineValue, &price))
            return false;
    } else {
        // An unknown option ends parsing with the mode set to Error.
        fail(QStringLiteral("neznámá volba %1").arg(option));
        return false;
    }
    return true;
}

// The field of an option that stands for a setting of DIZ.ini, or nullptr.
std::optional<QString> *CommandLine::settingOption(const QString &option)
{
    // Returns the field's address so that takeValue can fill it in.
    if (option == QLatin1String("--alias"))
        return &alias;
    if (option == QLatin1String("--user"))
        return &user;
    if (option == QLatin1String("--log"))
        return &logFile;
    if (option == QLatin1String("--config"))
        return &configFile;
    if (option == QLatin1String("--password-file"))
        return &passwordFile;
    return nullptr;
}

// The value of "--option=value" or of "--option value".
bool CommandLine::takeValue(const QString &option, const QStringList &arguments, qsizetype *index,
                            const std::optional<QString> &inlineValue,
                            std::optional<QString> *target)
{
    std::optional<QString> value = inlineValue;
    // A following word that starts with "--" is never taken as a value, so "--alias --user x"
    // fails for --alias; a following "-v" would be taken, though.
    if (!value && *index + 1 < arguments.size() &&
        !arguments.at(*index + 1).startsWith(QLatin1String("--"))) {
        ++*index;
        value = arguments.at(*index);
    }
    // Both forms fail on an empty value: "--user=" as well as "--user" given last.
    if (!value || value->isEmpty()) {
        fail(QStringLiteral("volba %1 vyžaduje hodnotu").arg(option));
        return false;
    }
    if (!acceptedText(option, *value))
        return false;
    *target = value;
    return true;
}

// A line break in a value would forge a log entry; no value needs one.
bool CommandLine::acceptedText(const QString &option, const QString &value)
{
    // Any control character fails the option, and parsing ends in Error mode.
    if (!HasControlCharacters(value))
        return true;
    fail(QStringLiteral("volba %1: hodnota obsahuje řídicí znaky (konec řádku, tabulátor, "
                        "escape a podobně)")
             .arg(option));
    return false;
}

QString VersionText()
{
    // The version text comes from a build-time macro and ends with a newline.
    return QStringLiteral("Velmora DA Ruvaruvi 2022 %1\n").arg(QStringLiteral(VELMORA_VERSION));
}
