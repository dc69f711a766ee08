/*
 * Builds every user-facing description of the command line from two constant tables: kOptions, one
 * entry per option, and kManual, the surrounding prose, with each text held in Czech and English.
 * UsageText renders the Czech --help text as plain wrapped columns. ManualPage renders either
 * language as roff. BashCompletion turns the same option entries into a bash script, so adding one
 * entry updates all three. All the functions are pure and read only these two tables.
 */
#include "app/manual.h"

#include <QStringList>

namespace {

using Value = OptionDoc::Value;
using Completion = OptionDoc::Completion;

// --help lines end before this column where a word allows it.
constexpr int kUsageWidth = 79;
// The column where an option's text starts in --help.
constexpr int kUsageTextColumn = 25;

// The order here is the order of --help, of the manual page's OPTIONS section and of the
// completion words. A switch has Value::None and empty placeholders. Completion picks what the
// bash script offers for the value. For an Optional option such as --backup, that happens only
// after "=".
const QList<OptionDoc> kOptions = {
    {"-h", "--help", Value::None, {"", ""}, Completion::Nothing,
     {"vypíše tuto nápovědu a skončí (také -?, /?, -help a /help)",
      "prints this help and exits (also -?, /?, -help and /help)"}},
    {"-V", "--version", Value::None, {"", ""}, Completion::Nothing,
     {"vypíše název a verzi programu a skončí (také -v a -version)",
      "prints the program's name and version and exits (also -v and -version)"}},
    {nullptr, "--service", Value::Required, {"N", "N"}, Completion::Nothing,
     {"číslo služby pro položku Magistrátní poplatek, kladné celé číslo (výchozí 801)",
      "the number of the fee service \"Magistrátní poplatek\" in the service catalogue, a "
      "positive whole number (default 801)"}},
    {nullptr, "--name", Value::Required, {"TEXT", "TEXT"}, Completion::Nothing,
     {"název poplatku, nejvýše 20 znaků (výchozí Poplatek z pobytu)",
      "the fee's new name, at most 20 characters (default \"Poplatek z pobytu\")"}},
    {nullptr, "--price", Value::Required, {"P", "PRICE"}, Completion::Nothing,
     {"cena poplatku v Kč, 0 až 50 (výchozí 50)", "the fee's price in Kč, 0 to 50 (default 50)"}},
    {nullptr, "--service-mode", Value::None, {"", ""}, Completion::Nothing,
     {"servisní režim: zpracuje i rezervace už zpracované",
      "service mode: reservations already processed get their fee lines again"}},
    {nullptr, "--preview", Value::None, {"", ""}, Completion::Nothing,
     {"jen vypíše, co by aktualizace teď udělala; nic nemění",
      "only prints what an update would do now; changes nothing and writes no log"}},
    {nullptr, "--backup", Value::Optional, {"SLOŽKA", "FOLDER"}, Completion::Folder,
     {"před první změnou zazálohuje databázi do složky (bez složky do složky programu)",
      "before the first change, the database server backs the database up into FOLDER "
      "(without one, into the program's folder)"}},
    {nullptr, "--exclusive", Value::None, {"", ""}, Completion::Nothing,
     {"nezačne, je-li k databázi připojen někdo další",
      "does not start while anybody else is connected to the database"}},
    {nullptr, "--alias", Value::Required, {"NÁZEV", "NAME"}, Completion::Nothing,
     {"alias databáze místo klíče Alias v DIZ.ini; s ním jde protokol do "
      "KVTMG2022-<alias>.log",
      "the database alias in place of Alias in DIZ.ini; the run log then goes to "
      "KVTMG2022-<alias>.log"}},
    {nullptr, "--user", Value::Required, {"JMÉNO", "NAME"}, Completion::Nothing,
     {"uživatel databáze místo klíče User v DIZ.ini",
      "the database user in place of User in DIZ.ini"}},
    {nullptr, "--password-file", Value::Required, {"SOUBOR", "FILE"}, Completion::File,
     {"heslo z prvního řádku souboru, který smí číst jen jeho vlastník (chmod 600); heslo "
      "samo se na příkazový řádek nepíše",
      "the password from the first line of a file only its owner may read (chmod 600); the "
      "password itself never goes on the command line"}},
    {nullptr, "--config", Value::Required, {"SOUBOR", "FILE"}, Completion::File,
     {"nastavení čte z tohoto souboru místo z DIZ.ini ve složce programu",
      "reads the settings from this file in place of DIZ.ini in the program's folder"}},
    {nullptr, "--log", Value::Required, {"SOUBOR", "FILE"}, Completion::File,
     {"protokol běhu do tohoto souboru (obyčejný soubor, nikdy přes odkaz); nelze-li do "
      "něj zapisovat, aktualizace nezačne",
      "the run log goes to this file (a regular file, never through a link); when it "
      "cannot be written, the update does not start"}},
    {nullptr, "--json", Value::None, {"", ""}, Completion::Nothing,
     {"místo souhrnu vypíše na standardní výstup jeden objekt JSON na jednom řádku (i s "
      "--preview); průběh zůstává na standardním chybovém výstupu",
      "prints one JSON object on one line on standard output in place of the summary (with "
      "--preview too); the progress stays on standard error"}},
    {nullptr, "--batch", Value::None, {"", ""}, Completion::Nothing,
     {"volání procedur v kroku 7 posílá serveru po dávkách (rychlejší přes pomalou síť; také "
      "Batch=1 v DIZ.ini)",
      "sends the procedure calls of step 7 to the server in batches (quicker over a slow link; "
      "also Batch=1 in DIZ.ini)"}},
};

// The fields follow ManualTexts: synopsis, summary, option note, exit status, then the page-only
// sections. UsageText and ManualPage fill the summary's %1 with a program name. The first
// page-only section must stay the description: ManualPage prints it right after the synopsis, and
// prints the other sections after the exit status.
const ManualTexts kManual = {
    {"[PARAMETR] [VOLBY]", "[ARGUMENT] [OPTIONS]"},
    {"Bez parametrů otevře okno aktualizace. S libovolným neprázdným prvním parametrem (např. "
     "%1 auto) provede aktualizaci bez obsluhy.",
     "Without arguments it opens the update window. With any non-empty first argument (for "
     "example %1 auto) it performs the update without an operator."},
    {"Každá volba kromě nápovědy a verze spouští režim bez obsluhy, ať stojí kdekoli, i za "
     "prázdným prvním parametrem. Hodnota volby nesmí obsahovat řídicí znaky (konec řádku, "
     "tabulátor, escape).",
     "Every option but help and version selects the mode without an operator, wherever it "
     "stands, after an empty first argument too. An option's value must not hold control "
     "characters (line ends, tabs, escapes)."},
    {"Návratový kód: 0 v pořádku, 1 aktualizace neproběhla (chybné vstupy, jiná připojení, "
     "jiná běžící aktualizace, nepoužitelné nastavení, nezdařená záloha, okno nelze zobrazit, "
     "složka programu nenalezena), 2 některé příkazy selhaly nebo pobyty bez čísla skupiny "
     "zůstaly nerozděleny, 3 běh ukončila chyba, 64 chybná volba, 129, 130 a 143 běh ukončil "
     "signál (SIGHUP, SIGINT, SIGTERM).",
     "Exit status: 0 clean, 1 the update did not take place (wrong inputs, other connections, "
     "another update run, unusable settings, a failed backup, no window could be shown, the "
     "program's folder not found), 2 some statements failed or stays without a group number "
     "were left unsplit, 3 an error ended the run, 64 a wrong option, 129, 130 and 143 a signal "
     "ended the run (SIGHUP, SIGINT, SIGTERM)."},
    {
        {{"POPIS", "DESCRIPTION"},
         {{"Program hotelového informačního systému Velmora zavádí poplatek z pobytu platný od "
           "1. ledna 2022: nacení šablonu služby poplatku, nainstaluje do databáze hotelu dvě "
           "uložené procedury, rozdělí pobyty, které přecházejí přes 1. leden 2022, a znovu "
           "nacení poplatky rezervací s odjezdem po tomto dni. Každý krok a každý příkaz "
           "zapisuje do protokolu KVTMG2022.log.",
           "A utility of the Velmora hotel information system that introduces the accommodation "
           "fee in force from 1 January 2022: it prices a template of the fee service, installs "
           "two stored procedures in the hotel's database, splits the stays that span 1 January "
           "2022 and prices anew the fee lines of the reservations departing after that day. It "
           "records every step and every statement in the run log KVTMG2022.log."}}},
        {{"NASTAVENÍ", "CONFIGURATION"},
         {{"Soubor DIZ.ini ve složce programu, oddíl [Params]:",
           "The file DIZ.ini in the program's folder, section [Params]:"},
          {"* Alias: alias databáze, oddíl souboru dbengine.ini (výchozí KVT)\n"
           "* User, Password: přihlášení k databázi (výchozí SYSDBA a vestavěné heslo)\n"
           "* LockWait: kolik sekund smí příkaz čekat na řádek zamčený jiným spojením\n"
           "* Reconnect: kolik sekund obnovovat ztracené spojení, 0 vypíná (výchozí 60)\n"
           "* Backup: složka zálohy před první změnou (jako --backup=SLOŽKA); relativní se "
           "bere od složky programu\n"
           "* LogDir: složka protokolu; relativní se bere od složky programu\n"
           "* Batch: 1 posílá volání procedur v kroku 7 po dávkách (jako --batch)",
           "* Alias: the database alias, a section of dbengine.ini (default KVT)\n"
           "* User, Password: the database login (default SYSDBA and the built-in password)\n"
           "* LockWait: seconds a statement may wait for a row another connection holds locked\n"
           "* Reconnect: seconds to spend making a lost connection again, 0 turns it off "
           "(default 60)\n"
           "* Backup: the folder of a backup before the first change (as --backup=FOLDER); a "
           "relative one is taken from the program's folder\n"
           "* LogDir: the folder of the run log; a relative one is taken from the program's "
           "folder\n"
           "* Batch: 1 sends the procedure calls of step 7 in batches (as --batch)"},
          {"Soubor dbengine.ini ve složce programu (nebo soubor v proměnné DBENGINE_INI) "
           "popisuje aliasy databází: SERVER NAME je cesta k souboru databáze, nebo "
           "server:cesta pro databázi za serverem.",
           "The file dbengine.ini in the program's folder (or the file DBENGINE_INI names) "
           "describes the database aliases: SERVER NAME is the path of the database file, or "
           "host:path for a database behind a server."}}},
        {{"PROTOKOL", "RUN LOG"},
         {{"Protokol KVTMG2022.log se zapisuje do složky programu, smí-li do ní uživatel "
           "zapisovat. Jinak (program nainstalovaný z balíčku) do $XDG_STATE_HOME/velmora-da/, "
           "výchozí ~/.local/state/velmora-da/, nebo do složky LogDir. Není-li protokol ve "
           "složce programu, běh jeho cestu vypíše: v okně stavový řádek, bez obsluhy "
           "standardní chybový výstup a souhrn.",
           "The run log KVTMG2022.log is written in the program's folder when the user may "
           "write there. Otherwise (a program installed from its package) it goes to "
           "$XDG_STATE_HOME/velmora-da/, by default ~/.local/state/velmora-da/, or to the "
           "folder LogDir names. When the log is not in the program's folder, the run names "
           "its path: the status line of the window, or standard error and the summary without "
           "an operator."}}},
        {{"SOUBORY", "FILES"},
         {{"* /usr/lib/velmora-da/velmora-da: program\n"
           "* /etc/velmora-da/DIZ.ini: nastavení připojení (ve složce programu odkazem)\n"
           "* /etc/velmora-da/dbengine.ini: aliasy databází (ve složce programu odkazem)\n"
           "* ~/.local/state/velmora-da/KVTMG2022.log: protokol běhu",
           "* /usr/lib/velmora-da/velmora-da: the program\n"
           "* /etc/velmora-da/DIZ.ini: the connection settings (linked from the program's "
           "folder)\n"
           "* /etc/velmora-da/dbengine.ini: the database aliases (linked from the program's "
           "folder)\n"
           "* ~/.local/state/velmora-da/KVTMG2022.log: the run log"}}},
        {{"PROSTŘEDÍ", "ENVIRONMENT"},
         {{"* DBENGINE_INI: jiný soubor aliasů místo dbengine.ini\n"
           "* XDG_STATE_HOME: složka stavových souborů uživatele pro protokol\n"
           "* FIREBIRD_LOCK: složka zámků databázového stroje; musí být stejná pro všechny "
           "programy, které s databází pracují",
           "* DBENGINE_INI: another alias file in place of dbengine.ini\n"
           "* XDG_STATE_HOME: the user's folder of state files, for the run log\n"
           "* FIREBIRD_LOCK: the database engine's lock folder; it must be the same for every "
           "program that works with the database"}}},
        {{"POZNÁMKY", "NOTES"},
         {{"Databázi otevřenou přímo v procesu (bez serveru) zamyká databázový stroj ve složce "
           "/tmp/firebird, do které smí zapisovat jen skupina firebird. Obsluha, která není "
           "root, proto musí být členem této skupiny (sudo adduser UŽIVATEL firebird, pak se "
           "znovu přihlásit). Databáze za serverem tuto podmínku nemá.",
           "A database opened inside the process (without a server) is locked by the database "
           "engine in the folder /tmp/firebird, which only the group firebird may write. An "
           "operator who is not root must therefore be a member of that group (sudo adduser "
           "USER firebird, then log in again). A database behind a server does not need it."}}},
    },
};

// Breaks text into lines of at most width characters where words allow.
QStringList Wrap(const QString &text, int width)
{
    // Words are split on spaces with empty parts skipped, so runs of spaces collapse and a line
    // break inside the text stays part of a word. A word longer than width is never cut; it stands
    // alone on a line wider than width. For width 10, "aaa bbb cccc" gives "aaa bbb" (7
    // characters); adding " cccc" would make 12, so the result is ["aaa bbb", "cccc"]. Empty text
    // yields an empty list.
    QStringList lines;
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 counts the joining space. A line that is still empty takes the word whatever its
        // size.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QString UsageOptionLines(const OptionDoc &option)
{
    // Options without a short name get four extra spaces, the width of "-h, ", so every long name
    // starts in the same column. The signature is always Czech, like the rest of --help.
    QString head = QStringLiteral("  ") + (option.shortName ? QString() : QStringLiteral("    ")) +
                   OptionSignature(option, ManualLanguage::Czech);
    const QString indent(kUsageTextColumn, u' ');
    QString out;
    // A signature too long for the column stands on a line of its own.
    if (head.size() >= kUsageTextColumn - 1) {
        out = head + u'\n';
        head.clear();
    }
    // The signature is padded to 24 characters plus one space, so the text starts at column 25,
    // level with indent.
    head = head.leftJustified(kUsageTextColumn - 1) + u' ';
    // The text gets the columns left after the indent: 79 − 25 = 54 characters per line where
    // words allow.
    const QStringList lines =
        Wrap(option.text.in(ManualLanguage::Czech), kUsageWidth - kUsageTextColumn);
    // Only the first text line carries the signature; the following ones start with the blank
    // indent.
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += (i == 0 ? head : indent) + lines.at(i) + u'\n';
    return out;
}

// Text for roff: no request or escape can come from it.
QString Roff(const QString &text)
{
    // Backslashes become \e before hyphens become \-. Doing hyphens first would turn the backslash
    // of each \- into \e too. Hyphens are escaped so roff prints them as minus signs rather than
    // hyphens.
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
    // A line starting with '.' or ''' would be read as a roff request; the zero-width \& in front
    // makes it text. Only the start of the whole string is checked, which is why RoffParagraph
    // splits at line breaks before calling this.
    if (out.startsWith(u'.') || out.startsWith(u'\''))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

// This has the same shape as OptionSignature, with names in bold (\fB) and the placeholder in
// italics (\fI). Each piece is escaped and followed by \fR to return to roman. English --backup
// gives "\fB\-\-backup\fR[=\fI FOLDER\fR]" without the space.
QString RoffSignature(const OptionDoc &option, ManualLanguage language)
{
    QString out;
    if (option.shortName)
        out += QStringLiteral("\\fB%1\\fR, ").arg(Roff(QString::fromUtf8(option.shortName)));
    out += QStringLiteral("\\fB%1\\fR").arg(Roff(QString::fromUtf8(option.longName)));
    const QString value = QStringLiteral("\\fI%1\\fR").arg(Roff(option.placeholder.in(language)));
    if (option.value == Value::Required)
        out += u'=' + value;
    else if (option.value == Value::Optional)
        out += QStringLiteral("[=") + value + u']';
    return out;
}

// Every line becomes its own roff paragraph. A line starting with "* " becomes a bulleted .IP with
// indent 2 and the marker removed: "* Alias: ..." yields ".IP \(bu 2" and then "Alias: ...". Any
// other line is started with .PP.
QString RoffParagraph(const QString &paragraph)
{
    QString out;
    for (const QString &line : paragraph.split(u'\n')) {
        if (line.startsWith(QLatin1String("* ")))
            out += QStringLiteral(".IP \\(bu 2\n") + Roff(line.mid(2)) + u'\n';
        else
            out += QStringLiteral(".PP\n") + Roff(line) + u'\n';
    }
    return out;
}

// Returns the long names of the options with the given value kind, in table order. The completion
// script joins them with '|' into case patterns.
QStringList LongNames(Value value)
{
    QStringList names;
    for (const OptionDoc &option : kOptions) {
        if (option.value == value)
            names << QString::fromUtf8(option.longName);
    }
    return names;
}

} // namespace

// Both accessors return references to file-level constants, which live for the whole program.
const QList<OptionDoc> &ProgramOptions()
{
    return kOptions;
}

const ManualTexts &Manual()
{
    return kManual;
}

// The short name comes first when there is one, then the long name. An option that takes a value
// adds its placeholder in the given language: "=N" for a required value, and "[=FOLDER]" for an
// optional one, whose brackets show the value may be left out. A switch ignores its placeholder.
QString OptionSignature(const OptionDoc &option, ManualLanguage language)
{
    QString out;
    if (option.shortName)
        out += QString::fromUtf8(option.shortName) + QStringLiteral(", ");
    out += QString::fromUtf8(option.longName);
    if (option.value == Value::Required)
        out += u'=' + option.placeholder.in(language);
    else if (option.value == Value::Optional)
        out += QStringLiteral("[=") + option.placeholder.in(language) + u']';
    return out;
}

QString UsageText(const QString &programName)
{
    const ManualLanguage cs = ManualLanguage::Czech;
    // The parts come in a fixed order: usage line, blank line, wrapped summary, the "Volby:"
    // heading with every option, blank line, wrapped option note and wrapped exit statuses. Each
    // part ends with a line break. The summary's %1 becomes programName, so its example shows the
    // name the caller passed.
    QString out = QStringLiteral("Použití: %1 %2\n\n").arg(programName, kManual.synopsis.in(cs));
    out += Wrap(kManual.summary.in(cs).arg(programName), kUsageWidth).join(u'\n') + u'\n';
    out += QStringLiteral("\nVolby:\n");
    for (const OptionDoc &option : kOptions)
        out += UsageOptionLines(option);
    out += u'\n' + Wrap(kManual.optionNote.in(cs), kUsageWidth).join(u'\n') + u'\n';
    out += Wrap(kManual.exitStatus.in(cs), kUsageWidth).join(u'\n') + u'\n';
    return out;
}

QString ManualPage(ManualLanguage language, const QString &version)
{
    const bool cs = language == ManualLanguage::Czech;
    // On the page, the summary's %1 is this fixed name rather than the name the program was called
    // by.
    const QString program = QStringLiteral("velmora-da");
    // .TH takes the title, section 1, an empty third field, the program with its version, and the
    // heading in the page's language. The version goes through Roff, so any hyphen or backslash in
    // it is escaped.
    QString out = QStringLiteral(".TH VELMORA\\-DA 1 \"\" \"velmora\\-da %1\" \"%2\"\n")
                      .arg(Roff(version), cs ? QStringLiteral("Uživatelské příkazy")
                                             : QStringLiteral("User Commands"));
    out += QStringLiteral(".SH %1\n").arg(cs ? QStringLiteral("JMÉNO") : QStringLiteral("NAME"));
    out += QStringLiteral("velmora\\-da \\- %1\n")
               .arg(cs ? QStringLiteral("aktualizace hotelové databáze pro poplatek z pobytu 2022")
                       : QStringLiteral("hotel database update for the 2022 accommodation fee"));
    out += QStringLiteral(".SH %1\n.B velmora\\-da\n%2\n")
               .arg(cs ? QStringLiteral("POUŽITÍ") : QStringLiteral("SYNOPSIS"),
                    Roff(kManual.synopsis.in(language)));
    // pageOnly must not be empty. Its first section is printed here, between the synopsis and the
    // options, with the summary as its first paragraph.
    const ManualSection &description = kManual.pageOnly.first();
    out += QStringLiteral(".SH %1\n").arg(description.title.in(language));
    out += RoffParagraph(kManual.summary.in(language).arg(program));
    for (const Bilingual &paragraph : description.paragraphs)
        out += RoffParagraph(paragraph.in(language));
    out += QStringLiteral(".SH %1\n").arg(cs ? QStringLiteral("VOLBY") : QStringLiteral("OPTIONS"));
    // .TP makes the signature a tag and indents the option's text beneath it. Each text is one
    // line, so it goes through Roff directly rather than RoffParagraph.
    for (const OptionDoc &option : kOptions) {
        out += QStringLiteral(".TP\n") + RoffSignature(option, language) + u'\n' +
               Roff(option.text.in(language)) + u'\n';
    }
    out += RoffParagraph(kManual.optionNote.in(language));
    out += QStringLiteral(".SH %1\n").arg(cs ? QStringLiteral("NÁVRATOVÝ KÓD")
                                             : QStringLiteral("EXIT STATUS"));
    out += RoffParagraph(kManual.exitStatus.in(language));
    // mid(1) skips the description printed above; the rest follow the exit status in table order.
    for (const ManualSection &section : kManual.pageOnly.mid(1)) {
        out += QStringLiteral(".SH %1\n").arg(Roff(section.title.in(language)));
        for (const Bilingual &paragraph : section.paragraphs)
            out += RoffParagraph(paragraph.in(language));
    }
    return out;
}

// The words differ by value kind, so a completed name leads to valid syntax. A switch offers only
// its name, a required value only "name=", and an optional value both. So --help gives "-h" and
// "--help", --service gives "--service=", and --backup gives "--backup" and "--backup=".
QString BashCompletion()
{
    QStringList words;
    for (const OptionDoc &option : kOptions) {
        if (option.shortName)
            words << QString::fromUtf8(option.shortName);
        const QString name = QString::fromUtf8(option.longName);
        if (option.value != Value::Required)
            words << name;
        if (option.value != Value::None)
            words << name + u'=';
    }
    // Options completing folders or files are gathered into two '|' lists for the script's case
    // patterns. With this table, folders holds --backup and files holds
    // --password-file|--config|--log.
    QString folders, files;
    for (const OptionDoc &option : kOptions) {
        // The reference is chosen before the check, so an option with Completion::Nothing binds to
        // files but adds nothing to it.
        QString &list = option.completion == Completion::Folder ? folders : files;
        if (option.completion != Completion::Nothing)
            list += (list.isEmpty() ? QString() : QStringLiteral("|")) +
                    QString::fromUtf8(option.longName);
    }
    // An empty list would leave a bare ')' as a case pattern. This word matches no option name, so
    // its branch never runs.
    const QString none = QStringLiteral("__none__");
    // Bash splits "--opt=val" at "=". So a current word "=" means the option is just before it and
    // the value is empty. A previous word "=" means the option is two back. A previous word among
    // the required-value options covers "--opt val". Case branches are tried in order, so folder
    // and file options match before %4, which gives other required-value options an empty reply. A
    // single match ending in "=" gets no trailing space. The first argument without a dash may
    // only complete to "auto".
    return QStringLiteral(
               "# bash completion for velmora-da                               -*- shell-script -*-\n"
               "\n"
               "_velmora_da()\n"
               "{\n"
               "    local cur=${COMP_WORDS[COMP_CWORD]} prev= option=\n"
               "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
               "    # \"--option=value\" comes as three words: the option, \"=\" and the value.\n"
               "    if [[ $cur == = ]]; then\n"
               "        option=$prev cur=\n"
               "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
               "        option=${COMP_WORDS[COMP_CWORD - 2]}\n"
               "    elif [[ $prev == @(%1) ]]; then\n"
               "        option=$prev\n"
               "    fi\n"
               "    case $option in\n"
               "    %2)\n"
               "        compopt -o filenames 2>/dev/null\n"
               "        mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")\n"
               "        return\n"
               "        ;;\n"
               "    %3)\n"
               "        compopt -o filenames 2>/dev/null\n"
               "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
               "        return\n"
               "        ;;\n"
               "    %4)\n"
               "        COMPREPLY=()\n"
               "        return\n"
               "        ;;\n"
               "    esac\n"
               "    if [[ $cur == -* ]]; then\n"
               "        COMPREPLY=($(compgen -W '%5' -- \"$cur\"))\n"
               "        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o "
               "nospace\n"
               "    elif ((COMP_CWORD == 1)); then\n"
               "        COMPREPLY=($(compgen -W 'auto' -- \"$cur\"))\n"
               "    fi\n"
               "}\n"
               "complete -F _velmora_da velmora-da\n")
        .arg(LongNames(Value::Required).join(u'|'), folders.isEmpty() ? none : folders,
             files.isEmpty() ? none : files, LongNames(Value::Required).join(u'|'),
             words.join(u' '));
}
