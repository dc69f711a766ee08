/*
 * Turns the update driver's observer calls into text for someone watching an unattended run. Step
 * markers from logEntry and the row counts from phaseOpened and rowDone go to the progress stream.
 * On a terminal the row count is one line rewritten after a carriage return. m_rowLineOpen
 * remembers that this line is still open, so endRowLine must end it before any other line is
 * written. finish() closes the last progress line and writes the summary to the separate summary
 * stream.
 */
#include "app/progressreport.h"

#include "app/runcounts.h"
#include "db/errors.h"
#include "platform/controlchars.h"

#include <QLocale>
#include <unistd.h>

namespace {

// Steps 3 to 5, and any other number, fall to the default title.
QString StepTitle(int step)
{
    switch (step) {
    case 1:
        return QStringLiteral("kontrola vstupů");
    case 2:
        return QStringLiteral("kopie a cena služby poplatku");
    case 6:
        return QStringLiteral("instalace procedur");
    case 7:
        return QStringLiteral("rozdělení pobytů a poplatky rezervací");
    case 8:
        return QStringLiteral("odstranění kopie služby");
    default:
        return QStringLiteral("bez příkazů");
    }
}

QString PhaseTitle(int phase)
{
    // Phase 1 is the split; any other phase number is taken as the fee phase, as in the slot index
    // used below.
    return phase == 1 ? QStringLiteral("rozdělení pobytů") : QStringLiteral("poplatky rezervací");
}

// The rows whose calls succeeded, and beside them those that did not.
QString SucceededText(int walked, int notDone)
{
    // For example, 10 rows walked with 3 not done gives "7 (neprovedeno: 3)"; with none not done
    // it gives just "10".
    const QString succeeded = QString::number(walked - notDone);
    if (notDone == 0)
        return succeeded;
    return succeeded + QStringLiteral(" (neprovedeno: %1)").arg(notDone);
}

} // namespace

// Progress goes to stderr and the summary to stdout. Whether stderr is a terminal decides between
// rewriting in place and writing whole lines.
ProgressReport::ProgressReport(const UpdateDriver &driver)
    : ProgressReport(driver, stderr, stdout, isatty(fileno(stderr)) != 0)
{
}

ProgressReport::ProgressReport(const UpdateDriver &driver, std::FILE *progress, std::FILE *summary,
                               bool terminal)
    : m_driver(driver), m_progress(progress), m_summary(summary), m_terminal(terminal)
{
    // seconds() counts from here, so the reported time includes everything after the report was
    // made.
    m_clock.start();
}

void ProgressReport::write(const QString &text, bool lineEnd)
{
    QByteArray bytes = text.toUtf8();
    if (lineEnd)
        bytes += '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), m_progress);
    // Flushed on every write, because a rewritten row line has no newline to trigger a flush.
    std::fflush(m_progress);
}

void ProgressReport::endRowLine()
{
    if (m_rowLineOpen)
        write(QString(), true);
    m_rowLineOpen = false;
}

void ProgressReport::logEntry(const QString &message)
{
    // The step markers "KROK n         | " (not their b and x entries).
    if (message.startsWith(QLatin1String("KROK ")) && message.size() > 6 && message.at(6) == u' ' &&
        message.at(5).isDigit()) {
        // Only a single digit followed by a space matches, so "KROK 7 ..." gives step 7.
        const int step = message.at(5).digitValue();
        endRowLine();
        write(QStringLiteral("Krok %1/8: %2").arg(step).arg(StepTitle(step)), true);
    } else if (message.startsWith(QLatin1String("KONEC "))) {
        endRowLine();
        write(QStringLiteral("Konec aktualizace"), true);
    }
}

void ProgressReport::phaseOpened(int phase, TQuery &rows)
{
    endRowLine();
    const int i = phase == 1 ? 0 : 1;
    m_done[i] = 0;
    m_notDone[i] = 0;
    // Reset to -1 so that the first showRows of the phase always prints its line, at mark 0.
    m_lastMark = -1;
    try {
        m_total[i] = CountQueryRows(rows);
    } catch (const EDatabaseError &) {
        // This -1 is also the total used before any phase opens.
        m_total[i] = -1; // rows done are still shown, without their total
    }
    // The stays are counted only for the split phase, and only when JSON output will use them.
    if (m_forJson && phase == 1) {
        try {
            m_stays = CountStaysOfGroups(rows);
        } catch (const EDatabaseError &) {
            m_stays = 0;
        }
    }
    // Shows "0/total" as soon as the phase opens, before any row is done.
    showRows(phase);
}

void ProgressReport::rowDone(int phase, bool done)
{
    const int i = phase == 1 ? 0 : 1;
    ++m_done[i];
    // Every walked row counts as done; a failed or skipped call is also counted in m_notDone.
    if (!done)
        ++m_notDone[i];
    showRows(phase);
}

void ProgressReport::showRows(int phase)
{
    const int i = phase == 1 ? 0 : 1;
    const int done = m_done[i];
    const int total = m_total[i];
    const QString text =
        total >= 0 ? QStringLiteral("  %1: %2/%3").arg(PhaseTitle(phase)).arg(done).arg(total)
                   : QStringLiteral("  %1: %2").arg(PhaseTitle(phase)).arg(done);
    if (m_terminal) {
        write(u'\r' + text, false);
        m_rowLineOpen = true;
        return;
    }
    // Without a terminal a line at the start and at every further tenth;
    // without a total, every hundredth row.
    int mark = done / 100;
    // With a total of 250, done 25 gives mark 1 and prints a line, while done 30 gives 1 again and
    // prints nothing. The cap of 10 holds if more rows come than were counted. A total of 0 prints
    // once, and a total of -1 falls back to every hundredth row.
    if (total > 0)
        mark = std::min(10, done * 10 / total);
    else if (total == 0)
        mark = 0;
    if (mark > m_lastMark) {
        write(text, true);
        m_lastMark = mark;
    }
}

void ProgressReport::finish()
{
    endRowLine();
    // The open row line is still ended before returning, so the JSON output starts on a fresh
    // line.
    if (m_forJson)
        return;
    QString line =
        QStringLiteral("Rozděleno skupin: %1, rezervací s poplatky: %2, chybných příkazů: %3, "
                       "čas: %4 s, log: %5\n")
            .arg(SucceededText(m_done[0], m_notDone[0]), SucceededText(m_done[1], m_notDone[1]))
            .arg(m_driver.failedStatements())
            .arg(QString::number(seconds(), 'f', 1),
                 ReplaceControlCharacters(m_driver.logFilePath()));
    // The statements failed because there was no database to send them to.
    const QString unreachable = m_driver.connectionFailure();
    // The cause is put in front of the counts only when the driver reports a connection failure.
    if (!unreachable.isEmpty())
        line = QStringLiteral("Aktualizace neproběhla, příčina: připojení k databázi se "
                              "nezdařilo (%1). ")
                   .arg(ReplaceControlCharacters(unreachable)) +
               line;
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), m_summary);
    std::fflush(m_summary);
}
