#include "platform/appdir.h"
#include "platform/clocale.h"
#include "platform/cp1250.h"
#include "platform/profile.h"
#include "platform/regional.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString writeTemp(QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("DIZ.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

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
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Params"), QStringLiteral("Alias"),
                                      QStringLiteral("KVT"),
                                      dir.filePath(QStringLiteral("no.ini"))),
              QStringLiteral("KVT"));
}

TEST(Profile, CutsLongValuesAndReadsCodePage1250)
{
    QTemporaryDir dir;
    QByteArray content = "[Params]\nPassword=" + QByteArray(3000, 'p') +
                         "\nUser=\x8A\xE1"
                         "k\n";
    const QString ini = writeTemp(dir, content);
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Params"), QStringLiteral("Password"), {}, ini)
                  .size(),
              2047);
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Params"), QStringLiteral("User"), {}, ini),
              QStringLiteral(u"Šák"));
    const auto section = readProfileSection(QStringLiteral("params"), ini);
    ASSERT_EQ(section.size(), 2);
    EXPECT_EQ(section[1].first, QStringLiteral("User"));
}

TEST(Regional, ParsesPricesUnderADecimalComma)
{
    RegionalSettings settings(QStringLiteral("d.M.yyyy"), QStringLiteral("H:mm:ss"), u',');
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
        ASSERT_EQ(parsed.has_value(), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_DOUBLE_EQ(*parsed, *c.value) << c.text;
        }
    }
}

TEST(Regional, WritesGeneralNumbersWithFifteenDigits)
{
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
    struct Case {
        const char *qt, *expected;
    } cases[] = {
        {"HH:mm:ss t", "HH:mm:ss"},  {"h:mm:ss AP t", "h:mm:ss AP"}, {"t HH:mm", "HH:mm"},
        {"H:mm:ss tttt", "H:mm:ss"}, {"HH 'at' mm", "HH 'at' mm"},   {"HH:mm:ss", "HH:mm:ss"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(regional::withoutTimeZone(QString::fromLatin1(c.qt)),
                  QString::fromLatin1(c.expected));
    EXPECT_FALSE(regional::system().longTimeFormat.contains(u't'));
}

TEST(Regional, FormatsDatesAndTimesWithTheSettings)
{
    RegionalSettings settings(QStringLiteral("d.M.yyyy"), QStringLiteral("H:mm:ss"), u',');
    EXPECT_EQ(regional::formatShortDate(QDate(2022, 1, 1)), QStringLiteral("1.1.2022"));
    EXPECT_EQ(regional::formatLongTime(QTime(9, 5, 7)), QStringLiteral("9:05:07"));
}

TEST(Regional, StrftimeFormatsBecomeQtFormats)
{
    const regional::clocale::Expander expand = [](char conversion) {
        return conversion == 'r' ? QStringLiteral("%I:%M:%S %p") : QString();
    };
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
    EXPECT_EQ(bytes.size(), czech.size());
    EXPECT_EQ(bytes.right(1), QByteArray("\xE1"));
    EXPECT_EQ(fromCp1250(bytes), czech);
    // Characters the code page lacks become "?"; every byte survives a round trip.
    EXPECT_EQ(toCp1250(QStringLiteral(u"a€日😀b")), QByteArray("a\x80??b"));
    QByteArray all;
    for (int i = 1; i < 256; ++i)
        all += char(i);
    EXPECT_EQ(toCp1250(fromCp1250(all)), all);
    EXPECT_TRUE(toCp1250(QString()).isEmpty());
}

TEST(ExecutableDir, EndsInASeparatorAndCanBeOverridden)
{
    const QString real = executableDir();
    EXPECT_TRUE(real.endsWith(u'/'));
    EXPECT_TRUE(QDir(real).exists(QStringLiteral("db_tests")));
    setExecutableDirOverride(QStringLiteral("/tmp/somewhere"));
    EXPECT_EQ(executableDir(), QStringLiteral("/tmp/somewhere/"));
    setExecutableDirOverride({});
    EXPECT_EQ(executableDir(), real);
}
