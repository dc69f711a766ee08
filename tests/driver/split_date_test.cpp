// The date text of the stay-split call under every short date format Qt knows
// and the C library's, read back by a real database.
#include "app/sqldate.h"
#include "driver_fixture.h"
#include "platform/clocale.h"

#include <QFile>
#include <QLocale>
#include <QMap>
#include <gtest/gtest.h>

using namespace drivertest;

namespace {

const QDate kCutOver(2022, 1, 1);

// The date the server makes of the text, as yyyymmdd, or "<none>" when it fails.
QString ServerDate(DbProbe &db, const QString &text)
{
    try {
        return db.value(QStringLiteral("select extract(year from cast('%1' as date)) * 10000 + "
                                       "extract(month from cast('%1' as date)) * 100 + "
                                       "extract(day from cast('%1' as date)) from rdb$database")
                            .arg(text));
    } catch (...) {
        return QStringLiteral("<none>");
    }
}

} // namespace

TEST(SplitCallDate, EveryLocalesTextReachesTheServerAsTheCutOverDate)
{
    // Each locale's format written with its own digits and names.
    QMap<QString, QString> formats; // text -> format
    QMap<QString, QString> sample;  // text -> a locale that writes it
    for (const QLocale &l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                     QLocale::AnyTerritory)) {
        const QString format = l.dateFormat(QLocale::ShortFormat);
        const QString text = l.toString(kCutOver, format);
        formats.insert(text, format);
        sample.insert(text, l.name());
    }
    // The C library's formats, written with ASCII digits (fa_IR: native).
    const regional::clocale::Expander none = [](char) { return QString(); };
    const struct {
        const char *locale, *strftime;
    } glibc[] = {{"cs_CZ", "%-d.%-m.%Y"}, {"de_DE", "%d.%m.%Y"},    {"en_US", "%m/%d/%Y"},
                 {"en_GB", "%d/%m/%y"},   {"hu_HU", "%Y-%m-%d"},    {"ko_KR", "%Y년 %m월 %d일"},
                 {"ar_EG", "%d %b, %Y"},  {"fa_IR", "%Oy/%Om/%Od"}, {"C", "%m/%d/%y"}};
    for (const auto &g : glibc) {
        const QString format =
            regional::clocale::qtFormatFromStrftime(QString::fromUtf8(g.strftime), none);
        const QString text = QLocale(QString::fromLatin1(g.locale)).toString(kCutOver, format);
        formats.insert(text, format);
        sample.insert(text, QString::fromLatin1(g.locale));
    }

    DemoSite site;
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
    DbProbe db;
    int kept = 0;
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        const QString sent = SplitCallDateText(kCutOver, it.key(), it.value());
        SCOPED_TRACE((sample[it.key()] + u' ' + it.value() + u' ' + it.key()).toStdString());
        EXPECT_TRUE(sent == it.key() || sent == QStringLiteral("1.1.2022"));
        kept += sent == it.key();
        EXPECT_EQ(ServerDate(db, sent), QStringLiteral("20220101")) << sent.toStdString();
    }
    EXPECT_GT(kept, 10); // the readable formats keep their text
}

TEST(SplitCallDate, ReadableFormatsKeepTheirTextOthersFallBack)
{
    struct Case {
        const char *format, *text, *sent;
    } cases[] = {
        {"dd.MM.yy", "01.01.22", "01.01.22"}, // cs_CZ, Qt's tables
        {"d.M.yyyy", "1.1.2022", "1.1.2022"}, // cs_CZ, C library
        {"M/d/yy", "1/1/22", "1/1/22"},       // en_US
        {"MM/dd/yy", "01/01/22", "01/01/22"}, // C
        {"dd-MM-yyyy", "01-01-2022", "01-01-2022"},
        {"yyyy-MM-dd", "2022-01-01", "2022-01-01"},     // sv_SE, hu_HU of the C library
        {"yyyy. MM. dd.", "2022. 01. 01.", "1.1.2022"}, // hu_HU, Qt's tables
        {"yy. M. d.", "22. 1. 1.", "1.1.2022"},         // ko_KR
        {"yy.MM.dd", "22.01.01", "1.1.2022"},           // read, but as 22 January 2001
        {"d\u200F/M\u200F/yyyy", "\u0661\u200F/\u0661\u200F/\u0662\u0660\u0662\u0662",
         "1.1.2022"},                                                       // ar_EG
        {"yyyy/M/d", "\u06F2\u06F0\u06F2\u06F2/\u06F1/\u06F1", "1.1.2022"}, // fa_IR
        {"d MMM yyyy", "1 Jan 2022", "1.1.2022"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            SplitCallDateText(kCutOver, QString::fromUtf8(c.text), QString::fromUtf8(c.format)),
            QString::fromUtf8(c.sent))
            << c.format;
}
