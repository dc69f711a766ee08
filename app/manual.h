#pragma once

#include <QList>
#include <QString>

// The one source of what the program tells about its use: the usage text of
// --help, the manual pages velmora-da(1) in Czech and English and the shell
// completion are all made from the tables here, so they cannot drift apart.
// A new option is one more entry of ProgramOptions(), in both languages.

enum class ManualLanguage { Czech, English };

// A text in both languages, UTF-8.
struct Bilingual {
    const char *czech;
    const char *english;

    QString in(ManualLanguage language) const
    {
        return QString::fromUtf8(language == ManualLanguage::Czech ? czech : english);
    }
};

struct OptionDoc {
    enum class Value {
        None,     // a switch
        Required, // --option=VALUE or --option VALUE
        Optional, // --option or --option=VALUE, the value only after "="
    };
    // What completes the value in a shell.
    enum class Completion { Nothing, Folder, File };

    const char *shortName; // "-h", or nullptr
    const char *longName;  // "--help"
    Value value;
    Bilingual placeholder; // "N", "SLOŽKA" / "FOLDER"; unused for a switch
    Completion completion;
    Bilingual text; // one paragraph; --help wraps it
};

// Every option, in the order of --help.
const QList<OptionDoc> &ProgramOptions();

// A section of the manual page only: title and paragraphs. In a paragraph a
// line that starts with "* " is an item of a list.
struct ManualSection {
    Bilingual title;
    QList<Bilingual> paragraphs;
};

struct ManualTexts {
    Bilingual synopsis;   // the arguments after the program's name
    Bilingual summary;    // what the program does, first in --help and the page
    Bilingual optionNote; // after the options, in both
    Bilingual exitStatus; // the exit statuses, in both
    QList<ManualSection> pageOnly;
};

const ManualTexts &Manual();

// "--service=N", "-h, --help", "--backup[=SLOŽKA]" in the language's
// placeholders.
QString OptionSignature(const OptionDoc &option, ManualLanguage language);

// The --help text for the program's name: Czech, lines of at most 79
// characters where words allow, ending with a line break.
QString UsageText(const QString &programName);

// The manual page velmora-da(1) in roff, for the given version.
QString ManualPage(ManualLanguage language, const QString &version);

// A bash completion script for velmora-da.
QString BashCompletion();
