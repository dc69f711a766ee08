/*
 * Shows what an update run would do without changing the database. MakePreview opens Database1
 * read-only and fills a PreviewReport: CheckInputs checks the fee inputs through FirstValue's
 * one-value queries, then the split and fee work is counted, the other connections and marked
 * update runs are described, and the link is measured to estimate the run's time. PreviewLines
 * turns that report into the operator's Czech lines, and PreviewProblems into the messages of
 * failed checks. Both read only the report, so they follow MakePreview. A database error ends the
 * filling early, leaving later fields at their defaults and its reason in failure.
 */
#include "app/preview.h"

#include "app/fee_rules.h"
#include "app/inputmessages.h"
#include "app/lockfolder.h"
#include "app/preflight.h"
#include "app/runcounts.h"
#include "app/sole_run.h"
#include "app/sqltext.h"
#include "db/attachments.h"
#include "db/errors.h"

#include <QElapsedTimer>

using Input = UpdateOperator::Input;

namespace {

// The first column of the first row as text; empty without a row.
QString FirstValue(TDatabase &database, const QString &query)
{
    // A query of its own on the database's name; it is closed before returning, so nothing stays
    // open between calls.
    TQuery q;
    q.setName(QStringLiteral("QueryPreview"));
    q.setDatabaseName(database.DatabaseName());
    q.setParamCheck(false);
    q.setSQL(query);
    q.Open();
    // An empty result gives an empty text, which the caller's checks treat as not found.
    const QString value = q.Eof() ? QString() : q.Fields(0).AsString();
    q.Close();
    return value;
}

void CheckInputs(PreviewReport &r, D08MainObjects &o, const UpdateOperator &inputs)
{
    // The number must pass the text check before it is put into the count query; otherwise
    // numberValid stays false and no query runs.
    const QString number = inputs.inputText(Input::FeeServiceNumber);
    if (IsFeeServiceNumberText(number))
        r.numberValid = FeeServiceCountFound(FirstValue(o.Database1, FeeServiceCountQuery(number)));
    // The live price is asked only for a service that exists; otherwise livePrice stays empty.
    if (r.numberValid) {
        r.livePrice = FirstValue(o.Database1,
                                 QStringLiteral("select Cena from CisSluz where CisloSluzby = ") +
                                     TrimControl(number));
    }
    r.nameValid = IsFeeNameValidLocally(o.EditName);
    // Only the price text's range is checked here; nothing about it is asked of the database.
    r.priceValid = IsPriceInRange(inputs.inputText(Input::FeePrice));
}

// One text serves both as PreviewLines' closing line and as PreviewProblems' message, so the two
// always agree.
QString OtherRunPreviewProblem()
{
    return QStringLiteral("Aktualizaci teď nelze spustit: k databázi je připojena jiná běžící "
                          "aktualizace.");
}

} // namespace

PreviewReport MakePreview(D08MainObjects &o, const UpdateOperator &inputs,
                          const QDateTime &localNow)
{
    PreviewReport r;
    try {
        // Read-only transactions: the server refuses any change on them.
        o.Database1.setReadOnly(true);
        o.Database1.Open();
        // Set only once Open returns. A failure in Open leaves it false and is shown as a failed
        // connection; any later failure leaves it true and is shown as the database not answering.
        r.connected = true;
        CheckInputs(r, o, inputs);
        const QDate cutOver = CutOverDate().date();
        r.repricesLive = RepricesLiveService(CutOverDate(), localNow);
        // Only the four counting queries are timed; their time goes to MeasureLink as countingMs.
        QElapsedTimer counting;
        counting.start();
        r.groups = CountSplitGroups(o, cutOver);
        r.stays = CountSplitStays(o, cutOver);
        r.groupless = GrouplessSpanningStays(o, cutOver);
        r.reservations = CountFeeReservations(o, cutOver, o.serviceMode);
        // Nanoseconds to milliseconds with a fraction: 2 500 000 ns gives 2.5 ms.
        const double countingMs = counting.nsecsElapsed() / 1e6;
        for (const TAttachmentInfo &a : OtherAttachments(o.Database1.DatabaseName()))
            r.others << DescribeAttachment(a);
        // The update runs are found by a second query, by the mark name SoleRunCheck gives, not
        // picked out of the list above.
        for (const TAttachmentInfo &a :
             OtherAttachmentsMarked(o.Database1.DatabaseName(), SoleRunCheck::MarkName()))
            r.runs << DescribeAttachment(a);
        r.link = MeasureLink(o.Database1, countingMs, 3);
        // The estimate uses the three counts only; the groupless stays do not add to it.
        r.estimate = EstimateRun(r.link, r.groups, r.stays, r.reservations);
    } catch (const EDatabaseError &error) {
        // The reason goes through ConnectFailureReason even when the connection had opened and a
        // later query failed.
        r.failure = ConnectFailureReason(error.Message());
    }
    return r;
}

QStringList PreviewLines(const PreviewReport &r, const UpdateOperator &inputs,
                         const QString &feeName, bool serviceMode)
{
    const QString number = TrimControl(inputs.inputText(Input::FeeServiceNumber));
    const QString price = inputs.inputText(Input::FeePrice);
    QStringList lines{QStringLiteral("Náhled aktualizace (nic se nemění)")};
    // Without a connection only the heading and the reason are listed, with no input lines.
    if (!r.connected) {
        lines << QStringLiteral("Databáze: nelze se připojit: %1").arg(r.failure);
        return lines;
    }
    lines << (r.numberValid ? QStringLiteral("Služba poplatku %1: existuje, cena nyní %2 Kč")
                                  .arg(number, r.livePrice)
                            : QStringLiteral("Služba poplatku %1: nenalezena").arg(number));
    lines << QStringLiteral("Název poplatku: %1 (%2)")
                 .arg(feeName,
                      r.nameValid ? QStringLiteral("v pořádku") : QStringLiteral("chybný"));
    lines << QStringLiteral("Nová cena: %1 Kč (%2)")
                 .arg(price.trimmed(),
                      r.priceValid ? QStringLiteral("v pořádku")
                                   : QStringLiteral("chybná, povoleno 0 až %1").arg(FeePriceMax));
    const QString moment = RepricingMomentText();
    lines << (r.repricesLive
                  ? QStringLiteral("Cena služby %1 se změní hned (je po %2)").arg(number, moment)
                  : QStringLiteral("Cena služby %1 se nezmění (do %2 se nastaví jen kopie služby)")
                        .arg(number, moment));
    // After a later failure the input lines above may show checks that never ran as failed.
    // PreviewProblems leaves those out.
    if (!r.failure.isEmpty()) {
        lines << QStringLiteral("Databáze neodpověděla: %1").arg(r.failure);
        return lines;
    }
    lines << QStringLiteral("Rozdělení pobytů: %1 skupin klientů, %2 pobytů")
                 .arg(r.groups)
                 .arg(r.stays);
    if (!r.groupless.isEmpty())
        lines << QStringLiteral("Pobyty bez čísla skupiny zůstanou nerozdělené: rezervace %1")
                     .arg(r.groupless.join(QStringLiteral(", ")));
    // The count is of reservations as they stand now; the split adds more, which the line says.
    lines << QStringLiteral("Poplatky nyní: %1 rezervací%2 (rezervace vzniklé rozdělením "
                            "pobytů přibudou)")
                 .arg(r.reservations)
                 .arg(serviceMode ? QStringLiteral(", servisní režim") : QString());
    if (r.others.isEmpty())
        lines << QStringLiteral("Další připojení k databázi: žádná");
    else
        lines << QStringLiteral("Další připojení k databázi (%1):").arg(r.others.size())
              << r.others;
    if (!r.runs.isEmpty())
        lines << QStringLiteral("Právě běží jiná aktualizace (%1):").arg(r.runs.size()) << r.runs;
    lines << EstimateLines(r.estimate);
    // Verdict order: runnable, else invalid inputs, else another run. The third branch is reached
    // only with valid inputs and a run under way.
    if (r.runnable())
        lines << QStringLiteral("Aktualizaci lze spustit.");
    else if (!r.inputsValid())
        lines << QStringLiteral("Aktualizace by skončila kontrolou vstupů.");
    else
        lines << OtherRunPreviewProblem();
    return lines;
}

QStringList PreviewProblems(const PreviewReport &r)
{
    QStringList problems;
    // Checks the database never answered did not fail.
    if (!r.connected || !r.failure.isEmpty())
        return problems;
    // Same order as the report's lines: number, name, price, then another run.
    if (!r.numberValid)
        problems << FeeServiceNumberInvalidMessage();
    if (!r.nameValid)
        problems << FeeNameInvalidMessage();
    if (!r.priceValid)
        problems << FeePriceInvalidMessage();
    if (!r.runs.isEmpty())
        problems << OtherRunPreviewProblem();
    return problems;
}
