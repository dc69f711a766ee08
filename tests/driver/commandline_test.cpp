// The command line read into a mode and options, without running anything.
#include "app/commandline.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Mode = CommandLine::Mode;

// Builds the argument list the way the program receives it. Element 0 is the program's own name,
// so the strings given become arguments 1 onward. They are converted from UTF-8, so accented
// literals and U+00A0 reach the parser as those characters.
QStringList Args(std::initializer_list<const char *> arguments)
{
    QStringList list{QStringLiteral("velmora-da")};
    for (const char *a : arguments)
        list << QString::fromUtf8(a);
    return list;
}

// An empty first argument keeps the window unless an option follows it. Any non-empty first
// argument means Unattended, even one starting with "-" or "/", unless it is one of the exact help
// or version spellings. Options are then read left to right, and the first bad one makes the mode
// Error.
TEST(CommandLineParse, ModesOfTheFirstArgumentAndTheOptions)
{
    // Pairs the strings that follow the program name with the mode that parse must report for
    // them.
    struct Case {
        std::initializer_list<const char *> arguments;
        Mode mode;
    };
    // Help and version are recognised only in the spellings listed. "/h", "-H", "/HELP", "-vv" and
    // "-v=1" stay ordinary first arguments. After another argument, "--help", "-h", "/?" or "-v"
    // still select Help or Version. Value options reject a missing or empty value, and flags
    // reject "=value". A 20-character limit on --name is why the 21-character case fails.
    const Case cases[] = {
        {{}, Mode::Window},
        {{""}, Mode::Window},
        {{"", "auto"}, Mode::Window}, // an empty first argument: only options count after it
        {{"", "--"}, Mode::Window},
        {{"", "--", "--preview"}, Mode::Window},
        {{"", "--preview"}, Mode::Unattended}, // an empty $MODE in a job
        {{"", "--backup=/x", "--price=999"}, Mode::Unattended},
        {{"", "x", "--exclusive"}, Mode::Unattended},
        {{"", "-?"}, Mode::Help},
        {{"", "--bogus"}, Mode::Error},
        {{"auto"}, Mode::Unattended},
        {{"/A"}, Mode::Unattended},
        {{"-x"}, Mode::Unattended},
        {{"1", "two", "three"}, Mode::Unattended},
        {{"--"}, Mode::Unattended},
        {{"--", "--bogus"}, Mode::Unattended}, // nothing after "--" is an option
        {{"auto", "--", "--bogus"}, Mode::Unattended},
        {{"--preview"}, Mode::Unattended},
        {{"--exclusive"}, Mode::Unattended},
        {{"--service-mode"}, Mode::Unattended},
        {{"--batch"}, Mode::Unattended},
        {{"--backup"}, Mode::Unattended},
        {{"--price=40"}, Mode::Unattended},
        {{"--alias=HOTEL1"}, Mode::Unattended},
        {{"--json"}, Mode::Unattended},
        {{"--preview", "--json"}, Mode::Unattended},
        {{"--help"}, Mode::Help},
        {{"-h"}, Mode::Help},
        {{"-?"}, Mode::Help}, // the ways people ask a program what it does
        {{"/?"}, Mode::Help},
        {{"-help"}, Mode::Help},
        {{"/help"}, Mode::Help},
        {{"auto", "/?"}, Mode::Help},
        {{"-V"}, Mode::Version},
        {{"-v"}, Mode::Version},
        {{"-version"}, Mode::Version},
        {{"auto", "-v"}, Mode::Version},
        {{"/h"}, Mode::Unattended}, // any other first argument keeps its meaning
        {{"-v=1"}, Mode::Unattended},
        {{"-H"}, Mode::Unattended},
        {{"/v"}, Mode::Unattended},
        {{"-vv"}, Mode::Unattended},
        {{"/HELP"}, Mode::Unattended},
        {{"auto", "--help"}, Mode::Help},
        {{"--preview", "-h"}, Mode::Help},
        {{"--version"}, Mode::Version},
        {{"auto", "--version"}, Mode::Version},
        {{"--bogus"}, Mode::Error},
        {{"auto", "--bogus"}, Mode::Error},
        {{"--bogus", "--help"}, Mode::Error}, // read in order: the error comes first
        {{"--help=yes"}, Mode::Error},
        {{"--preview=no"}, Mode::Error},
        {{"--service"}, Mode::Error},
        {{"--service="}, Mode::Error},
        {{"--service", "--preview"}, Mode::Error}, // the next option is no value
        {{"--price"}, Mode::Error},
        {{"--name"}, Mode::Error},
        {{"--backup="}, Mode::Error},
        {{"--service=80a"}, Mode::Error},
        {{"--service=801; delete from CISSLUZ"}, Mode::Error},
        {{"--service=1.5"}, Mode::Error},
        {{"--service=-5"}, Mode::Error}, // only a positive whole number
        {{"--service", "-801"}, Mode::Error},
        {{"--service=0"}, Mode::Error},
        {{"--service=-0"}, Mode::Error},
        {{"--service= 801"}, Mode::Unattended}, // a leading blank is harmless
        {{"--service=801\n"}, Mode::Error}, // control characters in any value
        {{"--name=Poplatek\r\n01.01.22 | KONEC"}, Mode::Error},
        {{"--name", "a\tb"}, Mode::Error},
        {{"--price=50\x1b[2J"}, Mode::Error},
        {{"--backup=/srv\nx"}, Mode::Error},
        {{"--backup=/srv/zálohy z\u00A0pátku"}, Mode::Unattended}, // no control character
        {{"--name=123456789012345678901"}, Mode::Error}, // 21 characters
        {{"--alias"}, Mode::Error},
        {{"--alias="}, Mode::Error},
        {{"--user", "--json"}, Mode::Error},
        {{"--log="}, Mode::Error},
        {{"--config"}, Mode::Error},
        {{"--password-file="}, Mode::Error},
        {{"--json=1"}, Mode::Error},
        {{"--password=tajne"}, Mode::Error}, // never on the command line
    };
    // The joined arguments go into each failure message, so a failing row of the table can be
    // found.
    for (const Case &c : cases) {
        const QStringList arguments = Args(c.arguments);
        const CommandLine line = CommandLine::parse(arguments);
        EXPECT_EQ(line.mode(), c.mode) << arguments.join(u' ').toStdString();
        // error() is empty exactly when the mode is not Error, so Help and Version carry no
        // message either.
        EXPECT_EQ(line.error().isEmpty(), c.mode != Mode::Error)
            << arguments.join(u' ').toStdString();
    }
}

// Values are kept exactly as written. " 802" keeps its blank and "49,5" keeps its comma. The
// separate form "--service 802" and the "=" form fill the same field.
TEST(CommandLineParse, OptionValues)
{
    // The second positional argument "ignored" is dropped without an error. Every run option is
    // given at once to show that none of them excludes another.
    const CommandLine line = CommandLine::parse(
        Args({"auto", "ignored", "--service", " 802", "--name=Poplatek ž", "--price=49,5",
              "--backup=/srv/zalohy", "--exclusive", "--service-mode", "--preview", "--batch"}));
    ASSERT_EQ(line.mode(), Mode::Unattended);
    EXPECT_EQ(line.service, QStringLiteral(" 802"));
    EXPECT_EQ(line.name, QStringLiteral("Poplatek ž"));
    EXPECT_EQ(line.price, QStringLiteral("49,5"));
    EXPECT_EQ(line.backupFolder, QStringLiteral("/srv/zalohy"));
    EXPECT_TRUE(line.exclusive);
    EXPECT_TRUE(line.serviceMode);
    EXPECT_TRUE(line.preview);
    EXPECT_TRUE(line.batch);

    // With no options, every option field tests false.
    const CommandLine plain = CommandLine::parse(Args({"auto"}));
    EXPECT_FALSE(plain.service || plain.name || plain.price || plain.backupFolder);
    EXPECT_FALSE(plain.exclusive || plain.serviceMode || plain.preview || plain.batch);

    // The settings options take both the "=VALUE" form and a separate next argument, as "--user"
    // and "--password-file" show here.
    const CommandLine settings =
        CommandLine::parse(Args({"--alias=HOTEL 1", "--user", "UCTO", "--log=/var/log/h1.log",
                                 "--config=h1.ini", "--password-file", "/root/heslo", "--json"}));
    ASSERT_EQ(settings.mode(), Mode::Unattended);
    EXPECT_EQ(settings.alias, QStringLiteral("HOTEL 1"));
    EXPECT_EQ(settings.user, QStringLiteral("UCTO"));
    EXPECT_EQ(settings.logFile, QStringLiteral("/var/log/h1.log"));
    EXPECT_EQ(settings.configFile, QStringLiteral("h1.ini"));
    EXPECT_EQ(settings.passwordFile, QStringLiteral("/root/heslo"));
    EXPECT_TRUE(settings.json);
    // These settings fields also test false on a plain run.
    EXPECT_FALSE(plain.alias || plain.user || plain.logFile || plain.configFile ||
                 plain.passwordFile || plain.json);

    // Without a folder: the executable's own, which the caller fills in.
    EXPECT_EQ(CommandLine::parse(Args({"--backup"})).backupFolder, QString());
    // A price is checked by the run's validation, not here.
    EXPECT_EQ(CommandLine::parse(Args({"--price=abc"})).price, QStringLiteral("abc"));
}

// Each error message must contain the given fragment. That is the option's name, the offending
// value, the 20-character limit or the wording of the broken rule, so the user can see what to
// change.
TEST(CommandLineParse, ErrorsNameTheOption)
{
    struct Case {
        std::initializer_list<const char *> arguments;
        const char *mentions;
    };
    const Case cases[] = {
        {{"--bogus=1"}, "--bogus"},         {{"--service"}, "--service"},
        {{"--service=x1"}, "x1"},           {{"--name=123456789012345678901"}, "20"},
        {{"--exclusive=1"}, "--exclusive"}, {{"--service=-5"}, "kladné celé číslo"},
        {{"--name=a\nb"}, "řídicí znaky"},  {{"--backup=\x1b"}, "--backup"},
        {{"--batch=1"}, "--batch"},
    };
    for (const Case &c : cases) {
        const CommandLine line = CommandLine::parse(Args(c.arguments));
        EXPECT_TRUE(line.error().contains(QString::fromUtf8(c.mentions)))
            << line.error().toStdString();
    }
    // What the message quotes cannot break its line.
    const CommandLine forged = CommandLine::parse(Args({"--x\n01.01.22 | KONEC"}));
    EXPECT_EQ(forged.mode(), Mode::Error);
    EXPECT_FALSE(forged.error().contains(u'\n')) << forged.error().toStdString();
}

// Each option must appear in the usage text with its placeholder, and the text must end in a
// newline so a terminal prompt starts on its own line.
TEST(CommandLineTexts, UsageAndVersion)
{
    const QString usage = UsageText(QStringLiteral("velmora-da"));
    for (const char *option :
         {"--help", "--version", "--service=N", "--name=TEXT", "--price=P", "--preview",
          "--backup[=SLOŽKA]", "--exclusive", "--service-mode", "--alias=NÁZEV", "--user=JMÉNO",
          "--password-file=SOUBOR", "--config=SOUBOR", "--log=SOUBOR", "--json", "--batch"})
        EXPECT_TRUE(usage.contains(QString::fromUtf8(option))) << option;
    EXPECT_TRUE(usage.endsWith(u'\n'));
    EXPECT_TRUE(VersionText().startsWith(QStringLiteral("Velmora DA Ruvaruvi 2022 ")));
}

// A usage line may be longer than 79 characters only when it is a single unbreakable word. Each
// option's description starts at column 25.
TEST(CommandLineTexts, UsageIsMadeFromTheOptionTableAndFitsATerminal)
{
    const QStringList lines = UsageText(QStringLiteral("velmora-da")).split(u'\n');
    for (const QString &line : lines)
        EXPECT_TRUE(line.size() <= 79 || !line.trimmed().contains(u' ')) << line.toStdString();
    // The options come from the same table that builds the text, so an option added to
    // ProgramOptions is checked here without editing this test.
    for (const OptionDoc &option : ProgramOptions()) {
        const QString signature = OptionSignature(option, ManualLanguage::Czech);
        // Its line starts with the signature; its text follows at one column,
        // on the next line when the signature is too long for it.
        auto line = std::find_if(lines.begin(), lines.end(), [&](const QString &l) {
            return l.trimmed() == signature || l.trimmed().startsWith(signature + u' ');
        });
        ASSERT_NE(line, lines.end()) << signature.toStdString();
        // A signature too wide for the first 25 columns stands alone. Its description is on the
        // next line, which must start with 25 blanks.
        if (line->trimmed() == signature) {
            ASSERT_NE(++line, lines.end());
            EXPECT_TRUE(line->left(25).trimmed().isEmpty()) << line->toStdString();
        } else {
            EXPECT_EQ(line->left(25).trimmed(), signature);
        }
        // The character at column 25 is the first one of the description, so it must not be a
        // blank.
        EXPECT_NE(line->at(25), u' ') << line->toStdString();
    }
}

// In both languages, a line starting with "." must begin with one of the listed requests. No line
// may start with "'", the other roff control character. There must be one ".TP" per option.
TEST(CommandLineTexts, ManualPagesAreSafeRoffInBothLanguages)
{
    const QStringList requests{".TH", ".SH", ".PP", ".TP", ".IP", ".B"};
    for (ManualLanguage language : {ManualLanguage::Czech, ManualLanguage::English}) {
        const QString page = ManualPage(language, QStringLiteral("1.0"));
        int items = 0;
        for (const QString &line : page.split(u'\n')) {
            // Text never starts a line as a request would, and carries no
            // escapes but the page's own.
            if (line.startsWith(u'.')) {
                EXPECT_TRUE(requests.contains(line.section(u' ', 0, 0))) << line.toStdString();
            }
            EXPECT_FALSE(line.startsWith(u'\'')) << line.toStdString();
            // The comparison adds 1 for each line that is exactly ".TP".
            items += line == QLatin1String(".TP");
        }
        EXPECT_EQ(items, ProgramOptions().size());
        for (const OptionDoc &option : ProgramOptions()) {
            QString name = QString::fromUtf8(option.longName);
            // roff needs "\-" for a literal minus, so "--json" must appear as "\-\-json". replace
            // changes name in place before the search.
            EXPECT_TRUE(page.contains(name.replace(u'-', QStringLiteral("\\-"))))
                << name.toStdString();
        }
    }
    // Each language has its own heading for the options section.
    EXPECT_TRUE(ManualPage(ManualLanguage::Czech, "1.0").contains(QStringLiteral(".SH VOLBY")));
    EXPECT_TRUE(ManualPage(ManualLanguage::English, "1.0").contains(QStringLiteral(".SH OPTIONS")));
}

} // namespace
