// Renders of the program's own texts, saved for a person to look at, and
// checked where colour and place are the point.
#include "labelhelpers.h"
#include "platform/canvaspainter.h"
#include "ui/html/advreflectionlabel.h"
#include "ui/html/dbhtmlabel.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

const char *const kHeading = "<B>Velmora <FONT color=\"#FF0000\">DA Ruvaruvi 2022</FONT></B>";

// Each entry becomes one HTMLText line; the red warning sits in the second entry, so the notice
// table expects red only on line index 1.
const QStringList kNotice2 = {
    QString::fromUtf8("<P align=\"center\">Před spuštěním aktualizace zkontrolujte,<br>"),
    QString::fromUtf8(
        "zda máte <B><FONT color=\"#FF0000\">vypnutu aplikaci Velmora</FONT></B> <br>"),
    QString::fromUtf8("na všech počítačích v počítačové síti.<br></P>"),
};
const QStringList kNotice3 = {
    QString::fromUtf8("<P align=\"center\">Aktualizace byla dokončena.<br></P>"),
};
// The first entry holds the red text, so its red line index is 0; the remaining entries add lines
// until the label runs out of height.
const QStringList kNotice4 = {
    QString::fromUtf8("<P align=\"center\"><FONT color=\"#FF0000\">Chyba při pokusu o připojení k "
                      "serveru!</FONT><br>"),
    QString::fromUtf8("Restartujte počítač a spusťte aplikaci znovu!<br>"),
    QString::fromUtf8("Pokud chyba nastane znovu, spusťe aplikaci na jiném počítači!<br><br>"),
    QString::fromUtf8("Aplikace musí být spuštěna na počítači, <br>"),
    QString::fromUtf8("kde lze spustit aplikaci Velmora!<br></P>"),
};

// The title as the main window places it.
struct TitleForm {
    // form is declared first so it already exists when label is created with it as parent.
    std::unique_ptr<QWidget> form{MakeForm(592, 60)};
    TAdvReflectionLabel *label = new TAdvReflectionLabel(form.get());

    TitleForm()
    {
        // The label covers x 300..583 and y 8..47 of the 592x60 form; the pixel rectangles in the
        // title test are built from these same numbers.
        label->setGeometry(300, 8, 284, 40);
        label->setFont(TahomaPixels(21, true));
        label->setReflectionSize(20);
        label->setURLColor(clBlue);
        label->HTMLText().add(QString::fromLatin1(kHeading));
    }
    // Converting to RGB32 means the colour predicates always read pixels in one known format.
    QImage grab() { return form->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// The notice dialog's label at its place.
struct NoticeForm {
    std::unique_ptr<QWidget> form{MakeForm(540, 227)};
    TDBHTMLabel *label = new TDBHTMLabel(form.get());

    explicit NoticeForm(const QStringList &lines)
    {
        // The label spans x 8..521, so its middle is 8 + 257 = 265, the centre each inked line is
        // checked against; 137 is the height below which no line may be laid out.
        label->setGeometry(8, 16, 514, 137);
        label->setFont(TahomaPixels(19));
        label->setTransparent(true);
        label->setLineWidth(0);
        label->setSelectFontColor(clBlack);
        // Cleared first so that only the given lines make up the text.
        label->HTMLText().clear();
        for (const QString &line : lines)
            label->HTMLText().add(line);
    }
    QImage grab() { return form->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST(Artifacts, TitleNormalAndInServiceMode)
{
    TitleForm title;
    const QImage normal = title.grab();
    ASSERT_TRUE(normal.save(ArtifactDir() + "/title.png"));

    // "Velmora " in bold black, the rest in bold pure red, on one line.
    const int split = 300 + LabelTextWidth(TahomaPixels(21, true), "Velmora ");
    const int textHeight = title.label->TextHeight();
    const QRect black(300, 8, split - 300, textHeight);
    // The red rectangle runs from split to the label's right edge at 584, since 284 - (split -
    // 300) equals 584 - split.
    const QRect red(split, 8, 284 - (split - 300), textHeight);
    EXPECT_GT(CountPixels(normal, black, IsDark), 100);
    EXPECT_EQ(CountPixels(normal, black, IsRed), 0);
    EXPECT_GT(CountPixels(normal, red, IsPureRed), 100);
    EXPECT_EQ(CountPixels(normal, red, IsDark), 0);

    title.label->HTMLText().put(0, QString::fromUtf8("Servisní režim !!!"));
    // Checked before and after the grab, so the reflection must already be current once put
    // returns, not built later on paint.
    EXPECT_FALSE(title.label->RebuildPending()) << "the new reflection is built with the text";
    const QImage service = title.grab();
    ASSERT_TRUE(service.save(ArtifactDir() + "/title-service.png"));
    EXPECT_FALSE(title.label->RebuildPending());
    const QRect text(300, 8, 284, textHeight);
    EXPECT_GT(CountPixels(service, text, IsDark), 100);
    EXPECT_EQ(CountPixels(service, QRect(300, 8, 284, 40), IsRed), 0);
}

TEST(Artifacts, NoticesAreCentredWithTheWarningInBoldRed)
{
    struct Notice {
        const char *file;
        QStringList lines;
        int inkLines;   // lines with text
        int totalLines; // lines laid out
        int redLine;    // index of the line holding red text, -1 for none
    };
    const Notice notices[] = {
        {"notice-2.png", kNotice2, 3, 4, 1},
        {"notice-3.png", kNotice3, 1, 2, -1},
        // Its third line is wider than the label and wraps; the last two lines
        // then fall below the label's 137 pixels and are not laid out.
        {"notice-4.png", kNotice4, 4, 5, 0},
    };
    for (const Notice &n : notices) {
        SCOPED_TRACE(n.file);
        NoticeForm notice(n.lines);
        const QImage image = notice.grab();
        ASSERT_TRUE(image.save(ArtifactDir() + "/" + n.file));

        // The line pitch is the font cell height; at 19 pixels the Cell cases expect 23 for
        // Tahoma, and TextHeight must be a whole number of such lines.
        const int lineHeight = MeasureFontCell(TahomaPixels(19)).height();
        ASSERT_GT(lineHeight, 0);
        ASSERT_EQ(notice.label->TextHeight() % lineHeight, 0);
        const int lines = notice.label->TextHeight() / lineHeight;
        int inked = 0;
        for (int i = 0; i < lines; ++i) {
            // Each band is one laid-out line across the label's full width, starting at its top
            // edge y 16.
            const QRect band(8, 16 + i * lineHeight, 514, lineHeight);
            const QRect ink = InkBounds(image, band, [](QRgb c) { return IsDark(c) || IsRed(c); });
            if (ink.isNull())
                continue;
            ++inked;
            // The +1 turns the inclusive right edge into an exclusive one, and the 3 pixels of
            // slack allow for rounding in glyph widths.
            const int centre = (ink.left() + ink.right() + 1) / 2;
            EXPECT_NEAR(centre, 8 + 257, 3) << "line " << i;
            EXPECT_EQ(CountPixels(image, band, IsRed) > 0, i == n.redLine) << "line " << i;
        }
        EXPECT_EQ(inked, n.inkLines);
        EXPECT_EQ(lines, n.totalLines) << "each notice ends in an empty line";
        // Everything between the last laid-out line and the label's bottom must be blank; for
        // notice 4 with 23-pixel lines this is 137 - 115 = 22 pixels.
        const QRect below(8, 16 + lines * lineHeight, 514, 137 - lines * lineHeight);
        EXPECT_EQ(CountPixels(image, below, IsDark), 0);
    }
}

} // namespace
