/*
 * Tests the platform layer: profile (ini) reading, regional number and date/time handling, code
 * page 1250 conversion, the executable directory and byte-exact file names. Profile tests write
 * their input as DIZ.ini in a fresh temporary directory through writeTemp. They then read it
 * through GetPrivateProfileString, readProfile or readProfileSection. Regional tests install
 * process-wide settings through RegionalSettings, which puts the system settings back when it is
 * destroyed. That way a failing expectation cannot leave a decimal comma behind for a later test.
 */
#include "platform/appdir.h"
#include "platform/clocale.h"
#include "platform/cp1250.h"
#include "platform/filenames.h"
#include "platform/profile.h"
#include "platform/regional.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The QFile closes when f leaves scope, so the bytes are on disk before the caller reads the
// returned path.
QString writeTemp(QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("DIZ.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// Holds the given date format, time format and decimal separator as the current settings for its
// lifetime.
class RegionalSettings {
public:
    RegionalSettings(const QString &date, const QString &time, QChar separator)
    {
        regional::setCurrent({date, time, separator});
    }
    ~RegionalSettings() { regional::resetToSystem(); }
};

} // namespace

TEST(Profile, ReadsValuesAsTheConfigurationReadExpectsThem)
{
    QTemporaryDir dir;
    // "[ params ]" matches Params once its blanks are stripped. The later "[Params]" is a second
    // section of the same name and is never consulted.
    const QString ini = writeTemp(dir, "; settings of the update\r\n"
                                       "[Other]\r\n"
                                       "Alias=WRONG\r\n"
                                       "[ params ]\r\n"
                                       "  alias =  KVT2  \r\n"
                                       "User=\"  sysdba \"\r\n"
                                       "Password='x\r\n"
                                       "List=a,b,\\n\r\n"
                                       "Empty=\r\n"
                                       "Alias=second\r\n"
                                       "[Params]\r\n"
                                       "Late=ignored\r\n");
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"Params", "Alias", "KVT2"},     // section and key ignore case, blanks go
        {"PARAMS", "user", "  sysdba "}, // one pair of quotes removed, inner blanks kept
        {"Params", "Password", "'x"},    // an unmatched quote stays
        {"Params", "List", "a,b,\\n"},   // no lists, no escapes
        {"Params", "Empty", ""},         // present but empty is not the default
        {"Params", "Late", "dflt"},      // only the first section of a name counts
        {"Params", "Missing", "dflt"},   // missing key
        {"Nowhere", "Alias", "dflt"},    // missing section
        {"Other", "Alias", "WRONG"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetPrivateProfileString(QString::fromLatin1(c.section),
                                          QString::fromLatin1(c.key), QStringLiteral("dflt"), ini),
                  QString::fromLatin1(c.expected))
            << c.section << "/" << c.key;
    }
    // A missing file yields the default as given.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Params"), QStringLiteral("Alias"),
                                      QStringLiteral("KVT"),
                                      dir.filePath(QStringLiteral("no.ini"))),
              QStringLiteral("KVT"));
}

namespace {

// The byte-order mark goes first, so the reader can tell the byte order from the file alone.
QByteArray Utf16(const QString &text, bool littleEndian)
{
    QStringEncoder encoder(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    return QByteArray(littleEndian ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encoder.encode(text));
}

} // namespace

TEST(Profile, ReadsTheFormsTheHotelsEditorsSave)
{
    // Both texts must read as alias KVT2 and user Šárka. The CR-only form shows that a bare CR
    // ends a line.
    const QString crlf = QStringLiteral("[Params]\r\nAlias=KVT2\r\nUser=Šárka\r\n");
    const QString crOnly = QStringLiteral("[Params]\rAlias=KVT2\rUser=Šárka\r");
    struct Case {
        const char *title;
        QByteArray bytes;
        const char *alias; // with default KVT
        const char *user;  // with default SYSDBA
    };
    // The explicit lengths keep the trailing NULs: "[Params]\nAlias=KVT2" is 19 bytes plus the NUL
    // makes 20, and "[Params]\nUser\n" is 14 plus the NUL makes 15. The alias must still read KVT2
    // without the NUL. The half character after the UTF-16 text must not spoil the lines before
    // it.
    const Case cases[] = {
        {"UTF-16 LE with its mark", Utf16(crlf, true), "KVT2", "Šárka"},
        {"UTF-16 LE, CR line ends", Utf16(crOnly, true), "KVT2", "Šárka"},
        {"UTF-16 BE with its mark", Utf16(crlf, false), "KVT2", "Šárka"},
        {"UTF-16 LE cut after half a character", Utf16(crlf, true) + 'x', "KVT2", "Šárka"},
        {"UTF-8, CR line ends", crOnly.toUtf8(), "KVT2", "Šárka"},
        {"code page 1250, CR line ends", "[Params]\rAlias=KVT2\rUser=\x8A\xE1rka", "KVT2",
         "Šárka"},
        {"line ends mixed", "[Params]\rAlias=KVT2\n\r\nUser=Šárka\r\r", "KVT2", "Šárka"},
        // A bare CR ends a line: the user is no part of the alias.
        {"CR inside what looks like one line", "[Params]\nAlias=KVT2\rUser=Šárka\n", "KVT2",
         "Šárka"},
        // A line without "=" names no key: no empty user.
        {"a bare key", "[Params]\nAlias=KVT2\nUser\n", "KVT2", "SYSDBA"},
        {"a bare key, then the key", "[Params]\nUser\nUser=Šárka\n", "KVT", "Šárka"},
        {"NUL at the end", QByteArray("[Params]\nAlias=KVT2\0", 20), "KVT2", "SYSDBA"},
        {"NUL after the last line", QByteArray("[Params]\nUser\n\0", 15), "KVT", "SYSDBA"},
        {"UTF-16 NUL at the end", Utf16(crlf + QChar(u'\0'), true), "KVT2", "Šárka"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        QTemporaryDir dir;
        // Every form, odd line ends included, must count as read, not as a failure.
        const Profile profile = readProfile(writeTemp(dir, c.bytes));
        ASSERT_EQ(profile.status, BoundedFile::Status::Read);
        EXPECT_EQ(profile.value(QStringLiteral("Params"), QStringLiteral("Alias"),
                                QStringLiteral("KVT")),
                  QString::fromUtf8(c.alias));
        EXPECT_EQ(profile.value(QStringLiteral("Params"), QStringLiteral("User"),
                                QStringLiteral("SYSDBA")),
                  QString::fromUtf8(c.user));
        EXPECT_TRUE(profile.hasContent);
        // Whatever line ends or trailing NUL the input had, no key or value keeps a CR, and no
        // value keeps a NUL.
        for (const ProfileSection &section : profile.sections) {
            for (const auto &line : section.lines) {
                EXPECT_FALSE(line.first.contains(u'\r') || line.second.contains(u'\r') ||
                             line.second.contains(QChar(u'\0')))
                    << line.first.toStdString() << "=" << line.second.toStdString();
            }
        }
    }
}

TEST(Profile, DefaultsLoseTheirTrailingBlanks)
{
    QTemporaryDir dir;
    const QString ini = writeTemp(dir, "[Params]\n");
    // Trailing blanks of the default go but leading ones stay: "  KVT  " gives "  KVT", and an
    // all-blank default gives an empty string.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Params"), QStringLiteral("Alias"),
                                      QStringLiteral("  KVT  "), ini),
              QStringLiteral("  KVT"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Params"), QStringLiteral("Alias"),
                                      QStringLiteral("   "), ini),
              QString());
    // Without the file the default comes the same way.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Params"), QStringLiteral("Alias"),
                                      QStringLiteral("KVT "), dir.filePath(QStringLiteral("no"))),
              QStringLiteral("KVT"));
}

TEST(Profile, TellsAFileWithContentFromAnEmptyOne)
{
    struct Case {
        QByteArray bytes;
        bool content;
    };
    // Only comments, blanks, NULs or a bare byte-order mark count as empty. Any other text counts
    // as content, even without a section header or an "=".
    const Case cases[] = {
        {"", false},
        {"\r\n  \r\n\t\n", false},
        {"; all of it commented out\n;[Params]\n", false},
        {QByteArray("\0\0", 2), false},
        {"\xFF\xFE", false},
        {"[Param]\nAlias=KVT2\n", true},
        {"Alias=KVT2\n", true},
        {"some other program's text", true},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        EXPECT_EQ(readProfile(writeTemp(dir, c.bytes)).hasContent, c.content)
            << c.bytes.toStdString();
    }
}

TEST(Profile, CutsLongValuesAndReadsCodePage1250)
{
    QTemporaryDir dir;
    // The Password value is 3000 characters long and is read back cut to 2047. The User value is
    // code page 1250 bytes, not UTF-8.
    QByteArray content = "[Params]\nPassword=" + QByteArray(3000, 'p') +
                         "\nUser=\x8A\xE1"
                         "k\n";
    const QString ini = writeTemp(dir, content);
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Params"), QStringLiteral("Password"), {}, ini)
                  .size(),
              2047);
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Params"), QStringLiteral("User"), {}, ini),
              QStringLiteral(u"Šák"));
    // The section name matches in any case, and the pairs come in file order, so User follows
    // Password.
    const auto section = readProfileSection(QStringLiteral("params"), ini);
    ASSERT_EQ(section.size(), 2);
    EXPECT_EQ(section[1].first, QStringLiteral("User"));
}

TEST(Regional, ParsesPricesUnderADecimalComma)
{
    RegionalSettings settings(QStringLiteral("d.M.yyyy"), QStringLiteral("H:mm:ss"), u',');
    // With a comma separator the comma is the decimal mark, and "50.5" is rejected whole. Spaces
    // around the number are allowed, but a leading tab, grouping ("1 000"), a bare exponent or an
    // overflow such as 1E400 all give no value.
    struct Case {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"50", 50},      {" 50,4 ", 50.4}, {"-0,5", -0.5}, {"+1,5E2", 150}, {"1e-6", 1e-6},
        {"49,90", 49.9}, {"5,", 5},        {",5", 0.5},    {"50.5", {}},    {"", {}},
        {"  ", {}},      {"1 000", {}},    {"1,2,3", {}},  {"1E", {}},      {"E5", {}},
        {",", {}},       {"1E400", {}},    {"12abc", {}},  {"\t5", {}},     {"--1", {}},
    };
    for (const Case &c : cases) {
        const auto parsed = regional::parseNumber(QString::fromLatin1(c.text));
        // has_value is checked first with ASSERT, so a rejected case never dereferences parsed.
        ASSERT_EQ(parsed.has_value(), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_DOUBLE_EQ(*parsed, *c.value) << c.text;
        }
    }
}

TEST(Regional, WritesGeneralNumbersWithFifteenDigits)
{
    // At most 15 significant digits are kept, so 1234567890123456 becomes 1,23456789012346E15 and
    // 0.1+0.2 prints 0,3. Exponents use "E" with no plus sign or leading zeros. 0.000001 switches
    // to exponent form, while 0.00001 stays fixed.
    struct Case {
        double value;
        const char *comma, *point;
    } cases[] = {
        {50, "50", "50"},
        {49.9, "49,9", "49.9"},
        {0.000001, "1E-6", "1E-6"},
        {0.00001, "0,00001", "0.00001"},
        {-0.5, "-0,5", "-0.5"},
        {0, "0", "0"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1234567890123456.0, "1,23456789012346E15", "1.23456789012346E15"},
        {0.1 + 0.2, "0,3", "0.3"},
        {1.5e20, "1,5E20", "1.5E20"},
        {-2.5e-7, "-2,5E-7", "-2.5E-7"},
    };
    // The inner block destroys the comma settings, putting the system settings back, before the
    // point settings are installed for the second check.
    for (const Case &c : cases) {
        {
            RegionalSettings settings(QStringLiteral("d.M.yyyy"), QStringLiteral("H:mm:ss"), u',');
            EXPECT_EQ(regional::formatGeneral(c.value), QString::fromLatin1(c.comma));
        }
        RegionalSettings settings(QStringLiteral("d.M.yyyy"), QStringLiteral("H:mm:ss"), u'.');
        EXPECT_EQ(regional::formatGeneral(c.value), QString::fromLatin1(c.point));
    }
}

TEST(Regional, TimeFormatsLoseTheirTimeZone)
{
    // Each run of "t" is removed together with the blank beside it. A "t" inside quotes ("'at'")
    // is literal and stays.
    struct Case {
        const char *qt, *expected;
    } cases[] = {
        {"HH:mm:ss t", "HH:mm:ss"},  {"h:mm:ss AP t", "h:mm:ss AP"}, {"t HH:mm", "HH:mm"},
        {"H:mm:ss tttt", "H:mm:ss"}, {"HH 'at' mm", "HH 'at' mm"},   {"HH:mm:ss", "HH:mm:ss"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(regional::withoutTimeZone(QString::fromLatin1(c.qt)),
                  QString::fromLatin1(c.expected));
    // The settings read from the system must already have no "t" left in their long time format.
    EXPECT_FALSE(regional::system().longTimeFormat.contains(u't'));
}

TEST(Regional, FormatsDatesAndTimesWithTheSettings)
{
    RegionalSettings settings(QStringLiteral("d.M.yyyy"), QStringLiteral("H:mm:ss"), u',');
    // "d.M.yyyy" pads neither day nor month, and "H:mm:ss" pads minutes and seconds but not the
    // hour.
    EXPECT_EQ(regional::formatShortDate(QDate(2022, 1, 1)), QStringLiteral("1.1.2022"));
    EXPECT_EQ(regional::formatLongTime(QTime(9, 5, 7)), QStringLiteral("9:05:07"));
}

TEST(Regional, StrftimeFormatsBecomeQtFormats)
{
    // This stands in for the locale's AM/PM time format: %r expands to it, and every other
    // conversion expands to nothing.
    const regional::clocale::Expander expand = [](char conversion) {
        return conversion == 'r' ? QStringLiteral("%I:%M:%S %p") : QString();
    };
    // %-d, %e and %k give unpadded fields, and the O modifier is dropped. %D, %F and %T expand,
    // and %Z disappears with its blank. Runs of literal letters are quoted together with their
    // blanks, while digits, punctuation and a %% (as one %) pass through unquoted.
    struct Case {
        const char *strftime, *qt;
    } cases[] = {
        {"%-d.%-m.%Y", "d.M.yyyy"},                   // cs_CZ
        {"%d.%m.%Y", "dd.MM.yyyy"},                   // de_DE
        {"%m/%d/%y", "MM/dd/yy"},                     // C
        {"%Y-%m-%d", "yyyy-MM-dd"},                   // hu_HU, sv_SE
        {"%Oy/%Om/%Od", "yy/MM/dd"},                  // fa_IR: native digits
        {"%d %b, %Y", "dd MMM, yyyy"},                // ar_EG
        {"%e. %B %Y", "d. MMMM yyyy"},                // space-padded day
        {"%Y년 %m월 %d일", "yyyy'년 'MM'월 'dd'일'"}, // ko_KR: text is quoted
        {"%D", "MM/dd/yy"},
        {"%F", "yyyy-MM-dd"},
        {"%d de %B", "dd' de 'MMMM"},
        {"%H:%M:%S", "HH:mm:ss"},
        {"%T", "HH:mm:ss"},
        {"%r", "hh:mm:ss AP"},             // en_US, through T_FMT_AMPM
        {"%Z %I:%M:%S %p", "hh:mm:ss AP"}, // ar_EG: no time zone
        {"%k.%M h", "H.mm' h'"},
        {"100%% %S", "100% ss"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(regional::clocale::qtFormatFromStrftime(QString::fromUtf8(c.strftime), expand),
                  QString::fromUtf8(c.qt))
            << c.strftime;
}

TEST(Regional, TheCLibrarysLocaleComesFirstAndQtsTablesStandInForAMissingOne)
{
    // Generated by scripts/install-deps.sh.
    ASSERT_TRUE(regional::clocale::shortDateFormat("cs_CZ.UTF-8"))
        << "cs_CZ.UTF-8 is not generated; run scripts/install-deps.sh";
    // The C library has this locale, so its values are used: the hour comes out padded as HH.
    const regional::Settings czech = regional::fromLocale("cs_CZ.UTF-8");
    EXPECT_EQ(czech.shortDateFormat, QStringLiteral("d.M.yyyy"));
    EXPECT_EQ(czech.longTimeFormat, QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(czech.decimalSeparator, u',');
    const regional::Settings c = regional::fromLocale("C");
    EXPECT_EQ(c.shortDateFormat, QStringLiteral("MM/dd/yy"));
    EXPECT_EQ(c.longTimeFormat, QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(c.decimalSeparator, u'.');

    // A locale that is not generated: each setting from Qt's tables.
    EXPECT_FALSE(regional::clocale::shortDateFormat("cs_CZ.ISO-8859-2"));
    EXPECT_FALSE(regional::clocale::decimalSeparator("xx_NOWHERE.UTF-8"));
    // Here the C library has nothing, so every setting must equal Qt's table value.
    const regional::Settings missing = regional::fromLocale("cs_CZ.ISO-8859-2");
    const regional::Settings tables = regional::qtTables();
    EXPECT_EQ(missing.shortDateFormat, tables.shortDateFormat);
    EXPECT_EQ(missing.longTimeFormat, tables.longTimeFormat);
    EXPECT_EQ(missing.decimalSeparator, tables.decimalSeparator);
}

TEST(CodePage1250, ConvertsCzechTextBothWays)
{
    const QString czech = QStringLiteral(u"Příliš žluťoučký kůň úpěl ďábelské ódy á");
    const QByteArray bytes = toCp1250(czech);
    // Every character of the sentence is in the code page, so there is one byte per character.
    EXPECT_EQ(bytes.size(), czech.size());
    EXPECT_EQ(bytes.right(1), QByteArray("\xE1"));
    EXPECT_EQ(fromCp1250(bytes), czech);
    // Characters the code page lacks become "?"; every byte survives a round trip.
    EXPECT_EQ(toCp1250(QStringLiteral(u"a€日😀b")), QByteArray("a\x80??b"));
    // Every byte from 1 to 255 must come back unchanged after decoding and encoding again.
    QByteArray all;
    for (int i = 1; i < 256; ++i)
        all += char(i);
    EXPECT_EQ(toCp1250(fromCp1250(all)), all);
    EXPECT_TRUE(toCp1250(QString()).isEmpty());
}

TEST(ExecutableDir, EndsInASeparatorAndCanBeOverridden)
{
    const QString real = executableDir();
    // The test binary db_tests must sit in the returned directory.
    EXPECT_TRUE(real.endsWith(u'/'));
    EXPECT_TRUE(QDir(real).exists(QStringLiteral("db_tests")));
    setExecutableDirOverride(QStringLiteral("/tmp/somewhere"));
    // The override gains a trailing "/", and an empty override brings back the real directory.
    EXPECT_EQ(executableDir(), QStringLiteral("/tmp/somewhere/"));
    setExecutableDirOverride({});
    EXPECT_EQ(executableDir(), real);
}

TEST(FileNames, AnyBytesComeBackAsTheyWere)
{
    // Each case is a byte string that a UTF-8 decode alone would alter, except the first two. The
    // mapping must still restore every byte.
    const QByteArray cases[] = {
        "/srv/velmora",
        "/srv/Z\xC3\xA1lohy",            // UTF-8
        "/srv/Z\xE1lohy",                // code page 1250
        "/srv/\xC3",                     // cut in the middle of a character
        "/srv/\xED\xB2\x80",             // an encoded surrogate is no UTF-8
        "/srv/\xC0\xAF",                 // an overlong "/"
        "/srv/\xF0\x9F\x8F\xA8 hotel",   // outside the basic plane
        "/srv/\xF4\x90\x80\x80",         // beyond U+10FFFF
        QByteArray("\xFF\xFE\x80", 3),
    };
    for (const QByteArray &bytes : cases) {
        const QString name = FileNameFromBytes(bytes);
        EXPECT_EQ(FileNameBytes(name), bytes) << bytes.toHex().toStdString();
        // Valid UTF-8 reads as the text it is.
        if (bytes.isValidUtf8()) {
            EXPECT_EQ(name, QString::fromUtf8(bytes));
        }
    }
    // The six bytes must map to exactly six characters: the lone non-UTF-8 byte takes one
    // character of its own.
    EXPECT_EQ(FileNameFromBytes("Z\xE1lohy").size(), 6);
}
