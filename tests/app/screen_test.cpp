// The program in a real X window on a virtual screen, clicked through one run
// by the screen driver. The pictures it saves stay in the build folder
// (artifacts/app) for a person to look at.
#include "app/loglabels.h"
#include "tests/driver/driver_fixture.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>

using namespace drivertest;

namespace {

// Pixels of the rectangle that satisfy the test.
int Count(const QImage &image, const QRect &area, const std::function<bool(const QColor &)> &test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(QColor(image.pixel(x, y)));
    return n;
}

bool Red(const QColor &c)
{
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

bool Dark(const QColor &c)
{
    return c.red() < 90 && c.green() < 90 && c.blue() < 90;
}

TEST(RealWindow, OneRunClickedThroughOnAVirtualScreen)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";

    DemoSite site;
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    const QString binaryDir = qEnvironmentVariable("VELMORA_BINARY_DIR");
    const QString program = site.filePath(QStringLiteral("velmora-da"));
    ASSERT_TRUE(QFile::copy(binaryDir + QStringLiteral("/velmora-da"), program));

    const QDir artifacts(binaryDir + QStringLiteral("/artifacts/app"));
    ASSERT_TRUE(artifacts.mkpath(QStringLiteral(".")));
    const QStringList pictures{"main-window.png", "reminder-notice.png", "screen-during-run.png",
                               "completion-notice.png", "main-window-after-run.png"};
    for (const QString &name : pictures)
        QFile::remove(artifacts.filePath(name));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DBENGINE_INI", "LANG", "LANGUAGE", "LC_ALL"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), site.dir());
    QProcess xvfb;
    xvfb.setProcessEnvironment(env);
    xvfb.setProcessChannelMode(QProcess::MergedChannels);
    xvfb.start(xvfbRun,
               {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                QStringLiteral(VELMORA_SCREEN_DRIVER), program, artifacts.path()});
    ASSERT_TRUE(xvfb.waitForFinished(240000));
    const QString output = QString::fromLocal8Bit(xvfb.readAll());
    ASSERT_EQ(xvfb.exitCode(), 0) << output.toStdString();
    std::printf("Pictures of the real window: %s\n", qPrintable(artifacts.path()));

    const QImage main(artifacts.filePath(QStringLiteral("main-window.png")));
    const QImage reminder(artifacts.filePath(QStringLiteral("reminder-notice.png")));
    const QImage screen(artifacts.filePath(QStringLiteral("screen-during-run.png")));
    const QImage completion(artifacts.filePath(QStringLiteral("completion-notice.png")));
    const QImage after(artifacts.filePath(QStringLiteral("main-window-after-run.png")));
    ASSERT_EQ(main.size(), QSize(592, 508));
    ASSERT_EQ(screen.size(), QSize(1024, 768));
    ASSERT_EQ(after.size(), QSize(592, 508));
    ASSERT_EQ(reminder.size(), QSize(540, 227));
    ASSERT_EQ(completion.size(), QSize(540, 227));

    const QRect runCaption(206, 365, 181, 21);
    const QRect konecCaption(258, 469, 74, 21);
    const QRect indicator(473, 282, 60, 60);
    const QRect bar(58, 438, 477, 13);
    const QColor face(240, 240, 240);
    // Before: a red run caption, no indicator, an empty bar.
    EXPECT_GT(Count(main, runCaption, Red), 20);
    EXPECT_EQ(Count(main, indicator, [&](const QColor &c) { return c != face; }), 0);
    EXPECT_EQ(Count(main, bar, [](const QColor &c) { return c == QColor(0, 120, 215); }), 0);
    // During the run, with the reminder in the middle of the screen over the
    // window: "Konec" (below the notice) is disabled and greyed.
    const QPoint window((1024 - 592) / 2, (768 - 508) / 2);
    EXPECT_EQ(Count(screen, konecCaption.translated(window), Dark), 0);
    EXPECT_GT(Count(screen, konecCaption.translated(window),
                    [](const QColor &c) {
                        return c.red() < 170 && qAbs(c.red() - c.green()) < 12 &&
                               qAbs(c.green() - c.blue()) < 12;
                    }),
              10);
    // After: the bar full, the run caption black, "Konec" red.
    EXPECT_GT(Count(after, bar, [](const QColor &c) { return c == QColor(0, 120, 215); }),
              bar.width() * bar.height() * 9 / 10);
    EXPECT_EQ(Count(after, runCaption, Red), 0);
    EXPECT_GT(Count(after, runCaption, Dark), 20);
    EXPECT_GT(Count(after, konecCaption, Red), 10);
    EXPECT_EQ(Count(after, indicator, [&](const QColor &c) { return c != face; }), 0);

    // The reminder has its red words, the completion none; both have text.
    const QRect label(8, 16, 514, 137);
    EXPECT_GT(Count(reminder, label, Red), 50);
    EXPECT_GT(Count(reminder, label, Dark), 200);
    EXPECT_EQ(Count(completion, label, Red), 0);
    EXPECT_GT(Count(completion, label, Dark), 50);

    const QStringList log = site.logEntries();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), QString(loglabel::End));
}

} // namespace
