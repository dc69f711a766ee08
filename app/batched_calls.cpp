#include "app/batched_calls.h"

#include "app/reconnect.h"
#include "app/run_pump.h"
#include "db/attachments.h"
#include "db/errors.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>

namespace {

// The generators the two procedures draw from. A call that fails has drawn
// its numbers already; they are given back, so that the same call sent alone
// afterwards draws the very numbers it draws in a run without batches. The
// hotel system is off during the update, so nobody else draws meanwhile.
const char *const kGenerators[] = {"REC_MM_Rezervace", "REC_MM_RezervacePobyt", "REC_MM_RezDet",
                                   "REC_MM_RoomingList_Gen"};

// The walk over KEYS ("12,34,56,"): one row with the count of calls done
// after each call that took effect; the first that fails is undone and ends
// the batch without a row. "::" reaches the server as ":".
QString BlockText(const QString &header, const QString &call)
{
    QString declare, remember, giveBack;
    for (int i = 0; i < int(std::size(kGenerators)); ++i) {
        const QString v = QStringLiteral("G%1").arg(i);
        const QString g = QLatin1String(kGenerators[i]);
        declare += QStringLiteral("  declare variable %1 integer;\n").arg(v);
        remember += QStringLiteral("    %1 = gen_id(%2, 0);\n").arg(v, g);
        giveBack += QStringLiteral("        %1 = gen_id(%2, %1 - gen_id(%2, 0));\n").arg(v, g);
    }
    return QStringLiteral("execute block (KEYS varchar(32000) = :KEYS, %1)\n"
                          "returns (DONE integer)\n"
                          "as\n"
                          "  declare variable P integer;\n"
                          "  declare variable E integer;\n"
                          "  declare variable K integer;\n"
                          "  declare variable O integer;\n"
                          "  declare variable N integer;\n")
               .arg(header) +
           declare +
           QStringLiteral("begin\n"
                          "  DONE = 0;\n"
                          "  P = 1;\n"
                          "  while (P < char_length(KEYS)) do\n"
                          "  begin\n"
                          "    E = position(',', KEYS, P);\n"
                          "    K = cast(substring(KEYS from P for E - P) as integer);\n"
                          "    P = E + 1;\n") +
           remember +
           QStringLiteral("    begin\n"
                          "      in autonomous transaction do\n"
                          "      begin\n") +
           call +
           QStringLiteral("      end\n"
                          "      when any do\n"
                          "      begin\n") +
           giveBack +
           QStringLiteral("        exit;\n"
                          "      end\n"
                          "    end\n"
                          "    DONE = DONE + 1;\n"
                          "    suspend;\n"
                          "  end\n"
                          "end");
}

QString SplitBlock()
{
    return BlockText(
        QStringLiteral("DATUM varchar(40) = :DATUM"),
        QStringLiteral("        execute procedure REC_DIZ_DeleniPobytu(::K, ::DATUM);\n"));
}

// Sent alone, the fee call is vouched for to give one row; one that gives
// none or several is undone here (a division by zero) and goes alone, where
// it is read as the run without batches reads it.
QString FeeBlock()
{
    return BlockText(
        QStringLiteral("SLUZBA integer = :SLUZBA"),
        QStringLiteral("        N = 0;\n"
                       "        for select OID from REC_MG_Nastaveni(::K, ::SLUZBA, 1)\n"
                       "          into ::O do\n"
                       "          N = N + 1;\n"
                       "        if (N <> 1) then\n"
                       "          N = 1 / 0;\n"));
}

QString KeyList(const QStringList &keys)
{
    QString list;
    for (const QString &key : keys)
        list += key.trimmed() + u',';
    return list;
}

// Null and empty differ: the fee call turns neither into a marked text.
QString MarkerValue(TField &field)
{
    return field.IsNull() ? QStringLiteral("n") : QStringLiteral("v") + field.AsString();
}

constexpr int kMinSize = 10;
constexpr int kMaxSize = 1000; // the keys fit KEYS and an IN list
constexpr qint64 kTargetMs = 4000;
// Longer than a batch takes; a server that never lets the lost connection go
// is not waited for beyond it.
constexpr qint64 kGoneWithinMs = 60000;

} // namespace

BatchedRowCalls::BatchedRowCalls(Kind kind, const QString &argument, const QDate &cutOver,
                                 bool serviceMode, const TQuery &rows, RunPump &pump)
    : m_pump(pump), m_kind(kind), m_argument(argument), m_cutOver(cutOver),
      m_serviceMode(serviceMode)
{
    for (TQuery *q : {&m_block, &m_probe}) {
        q->setSessionName(rows.SessionName());
        q->setDatabaseName(rows.DatabaseName());
    }
    m_block.setSQL(kind == Kind::StaySplit ? SplitBlock() : FeeBlock());
    if (kind == Kind::FeeCall) {
        bool ok = false;
        m_serviceNumber = argument.trimmed().toInt(&ok);
        m_usable = ok;
    }
}

bool BatchedRowCalls::Takes(const QString &key)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,9}$"));
    return number.match(key).hasMatch();
}

BatchedRowCalls::Outcome BatchedRowCalls::run(const QStringList &keys,
                                              const std::function<void(int index)> &onDone)
{
    Outcome outcome;
    std::atomic<int> done{0};
    QElapsedTimer timer;
    timer.start();
    // Many results can come back at once: writing their entries takes time
    // of its own, so the window is pumped between them too.
    QElapsedTimer sincePump;
    sincePump.start();
    const auto report = [&] {
        for (const int now = done.load(); outcome.done < now; ++outcome.done) {
            onDone(outcome.done);
            if (sincePump.elapsed() >= RunPump::CallPumpEvery.count()) {
                m_pump.pumpWithinCall();
                sincePump.restart();
            }
        }
        sincePump.restart();
    };
    try {
        m_pump.waitFor([this, &keys, &done] { runOnServer(keys, done); }, report);
    } catch (const EDBEngineError &error) {
        if (IsConnectionLost(error))
            outcome.lost = std::current_exception();
        else
            m_usable = false; // the server refused the batch itself
    }
    report();
    outcome.failed = !outcome.lost && m_usable && outcome.done < keys.size();
    adaptSize(outcome.done + (outcome.failed ? 1 : 0), timer.elapsed());
    return outcome;
}

// The pump's worker thread: the only user of the connection until it
// returns.
void BatchedRowCalls::runOnServer(const QStringList &keys, std::atomic<int> &done)
{
    // The connection may have been made again since the last batch.
    m_attachment.clear();
    m_attachment = probeValue(QStringLiteral("select current_connection from rdb$database"));
    if (m_kind == Kind::FeeCall && m_serviceMode)
        rememberMarkers(keys);
    m_block.Close();
    m_block.ParamByName(QStringLiteral("KEYS")).setAsString(KeyList(keys));
    if (m_kind == Kind::StaySplit)
        m_block.ParamByName(QStringLiteral("DATUM")).setAsString(m_argument);
    else
        m_block.ParamByName(QStringLiteral("SLUZBA")).setAsInteger(m_serviceNumber);
    try {
        m_block.Open();
        while (!m_block.Eof()) {
            done.store(m_block.Fields(0).AsString().toInt());
            m_block.Next();
        }
        m_block.Close();
    } catch (...) {
        m_block.Close();
        throw;
    }
}

void BatchedRowCalls::rememberMarkers(const QStringList &keys)
{
    m_markers.clear();
    m_probe.Close();
    m_probe.setSQL(QStringLiteral("select CisloRezervace, VybSluz from REC_MM_REZERVACE where "
                                  "CisloRezervace in (") +
                   KeyList(keys).chopped(1) + u')');
    m_probe.Open();
    while (!m_probe.Eof()) {
        m_markers.insert(m_probe.Fields(0).AsString(), MarkerValue(m_probe.Fields(1)));
        m_probe.Next();
    }
    m_probe.Close();
}

int BatchedRowCalls::doneAfterLoss(const QStringList &keys)
{
    // The calls run in order and the first failure ends the batch, so those
    // that took effect are the first few.
    int done = 0;
    m_pump.waitFor([&] {
        if (!m_attachment.isEmpty())
            waitUntilGone(m_attachment);
        while (done < keys.size() && tookEffect(keys.at(done)))
            ++done;
    });
    return done;
}

QString BatchedRowCalls::probeValue(const QString &query)
{
    m_probe.Close();
    m_probe.setSQL(query);
    m_probe.Open();
    const QString value = m_probe.Eof() ? QString() : m_probe.Fields(0).AsString();
    m_probe.Close();
    return value;
}

// A connection the client lost stays on the server, making the calls of
// the batch it was given, until the server tries to answer; only then is
// what they did all there to be read. The monitoring tables hold still for
// a transaction, so they are read in one of their own each time.
void BatchedRowCalls::waitUntilGone(const QString &attachment)
{
    const qint64 id = attachment.toLongLong();
    const auto present = [&] {
        const QList<TAttachmentInfo> others = OtherAttachments(m_probe.DatabaseName());
        return std::any_of(others.begin(), others.end(),
                           [id](const TAttachmentInfo &a) { return a.id == id; });
    };
    QElapsedTimer waited;
    waited.start();
    while (present() && waited.elapsed() < kGoneWithinMs)
        QThread::msleep(100);
}

bool BatchedRowCalls::tookEffect(const QString &key)
{
    m_probe.Close();
    if (m_kind == Kind::StaySplit) {
        // A split group has no stay left spanning the cut-over date.
        m_probe.setSQL(QStringLiteral("select count(*) from REC_MM_REZERVACE where CisloSkupiny "
                                      "= ") +
                       key.trimmed() +
                       QStringLiteral(" and DatumPrijezd < :ADatum and DatumOdjezd > :ADatum"));
        m_probe.ParamByName(QStringLiteral("ADatum")).setAsDate(m_cutOver);
        m_probe.Open();
        const bool split = m_probe.Fields(0).AsString() == QLatin1String("0");
        m_probe.Close();
        return split;
    }
    // The fee call appends its marker to VybSluz. Without service mode the
    // walk takes only reservations without one.
    if (!m_serviceMode) {
        m_probe.setSQL(QStringLiteral("select count(*) from REC_MM_REZERVACE where "
                                      "CisloRezervace = ") +
                       key.trimmed() + QStringLiteral(" and VybSluz like '%á%'"));
        m_probe.Open();
        const bool marked = m_probe.Fields(0).AsString() != QLatin1String("0");
        m_probe.Close();
        return marked;
    }
    m_probe.setSQL(QStringLiteral("select VybSluz from REC_MM_REZERVACE where CisloRezervace = ") +
                   key.trimmed());
    m_probe.Open();
    const QString now = m_probe.Eof() ? QString() : MarkerValue(m_probe.Fields(0));
    m_probe.Close();
    const auto before = m_markers.constFind(key.trimmed());
    return before != m_markers.constEnd() && !now.isNull() && now != *before;
}

void BatchedRowCalls::adaptSize(int calls, qint64 elapsedMs)
{
    if (calls < m_nextSize / 2)
        return; // a batch cut short says little about the time a call takes
    // Scaled to the time the batch took, its round trips included: over a
    // slow link the batches grow until those are a small part of it.
    const qint64 wanted = qint64(calls) * kTargetMs / std::max<qint64>(1, elapsedMs);
    m_nextSize = int(std::clamp<qint64>(wanted, kMinSize, std::min(kMaxSize, 4 * m_nextSize)));
}
