#include "app/preflight.h"

#include "app/backup_place.h"
#include "app/headless.h"
#include "app/loglabels.h"
#include "app/run_log.h"
#include "app/run_pump.h"
#include "db/backup.h"
#include "db/errors.h"
#include "platform/controlchars.h"
#include "platform/regional.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

bool IsThisProgram(const QString &remoteProcess)
{
    const QString name = QFileInfo(remoteProcess).fileName();
    if (name.isEmpty())
        return false;
    if (name == QLatin1String("velmora-da"))
        return true;
    // A copy under another name is still this program.
    return QCoreApplication::instance() &&
           name == QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString LocalTimeText(const QDateTime &time)
{
    return regional::formatShortDate(time.date()) + u' ' + regional::formatLongTime(time.time());
}

QString EngineReason(const EDatabaseError &error)
{
    const auto *engineError = dynamic_cast<const EDBEngineError *>(&error);
    if (!engineError || engineError->ErrorCount() == 0)
        return error.Message();
    QStringList lines;
    for (int i = 0; i < engineError->ErrorCount(); ++i)
        lines << engineError->Errors(i).Message();
    return lines.join(u'\n');
}

} // namespace

QString ConnectionQuestion(const QString &heading, const QStringList &lines, const QString &closing,
                           const std::function<bool(const QString &)> &fits)
{
    const auto withFirst = [&](qsizetype shown) {
        QStringList listed = lines.mid(0, shown);
        if (shown < lines.size())
            listed << QStringLiteral("a další %1").arg(lines.size() - shown);
        return heading + listed.join(u'\n') + closing;
    };
    const QString whole = withFirst(lines.size());
    if (!fits || fits(whole))
        return whole;
    // The most lines that fit: a dialog grows with every line it lists.
    qsizetype fitting = 0;
    qsizetype tooMany = lines.size();
    while (tooMany - fitting > 1) {
        const qsizetype middle = (fitting + tooMany) / 2;
        if (fits(withFirst(middle)))
            fitting = middle;
        else
            tooMany = middle;
    }
    return withFirst(fitting);
}

QString BackupFolderProblem(const QString &folder, bool serverWrites)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("Složka pro zálohu %1 neexistuje.").arg(folder);
    if (!info.isDir())
        return QStringLiteral("%1 není složka, zálohu do ní nelze uložit.").arg(folder);
    if (!info.isWritable())
        return QStringLiteral("Do složky pro zálohu %1 nelze zapisovat.").arg(folder);
    struct stat status;
    if (serverWrites && ::stat(QFile::encodeName(folder).constData(), &status) == 0)
        return RedirectionProblem(folder, status.st_mode);
    return {};
}

QString BackupFileName(const QString &alias, const QDateTime &localTime)
{
    return BackupNameOfAlias(alias) + u'-' + localTime.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".fbk");
}

QString DescribeAttachment(const TAttachmentInfo &a)
{
    // The client names itself: its texts are anybody's.
    const QString user = ReplaceControlCharacters(a.user);
    const QString address = ReplaceControlCharacters(a.remoteAddress);
    QStringList parts;
    parts << QStringLiteral("uživatel %1").arg(user.isEmpty() ? QStringLiteral("?") : user);
    parts << (address.isEmpty() ? QStringLiteral("na serveru")
                                : QStringLiteral("z adresy %1").arg(address));
    if (!a.remoteProcess.isEmpty()) {
        QString program =
            QStringLiteral("program %1").arg(ReplaceControlCharacters(a.remoteProcess));
        if (a.remotePid > 0)
            program += QStringLiteral(" (PID %1)").arg(a.remotePid);
        parts << program;
    }
    if (a.since.isValid())
        parts << QStringLiteral("připojen od %1").arg(LocalTimeText(a.since));
    const QString text = parts.join(QStringLiteral(", "));
    if (IsThisProgram(a.remoteProcess))
        return QStringLiteral("JINÁ AKTUALIZACE velmora-da: ") + text;
    return text;
}

Preflight::Preflight(RunLog &log, const RunPump &pump, D08MainObjects &objects, UpdateOperator &ui,
                     PreflightOptions options, Ask ask, Fits fits)
    : m_log(log), m_pump(pump), o(objects), m_ui(ui), m_options(std::move(options)),
      m_ask(std::move(ask)), m_fits(std::move(fits))
{
}

bool Preflight::operator()()
{
    m_others.clear();
    m_backupFile.clear();
    m_backupSize = -1;
    clearDeclined();
    if (!connectionsAllowRun())
        return false;
    if (m_options.backupFolder)
        return backupMade(*m_options.backupFolder);
    return true;
}

bool Preflight::connectionsAllowRun()
{
    QList<TAttachmentInfo> others;
    try {
        others = OtherAttachments(o.Database1.DatabaseName());
    } catch (const EDatabaseError &error) {
        // Not knowing is reported; only an exclusive run is stopped by it.
        const QString reason = EngineReason(error);
        m_log.write(loglabel::Connections + QStringLiteral("nelze zjistit: ") + reason);
        if (!m_ask && m_options.exclusive) {
            m_ui.report(
                QStringLiteral("Nelze zjistit, kdo další je k databázi připojen: %1").arg(reason));
            m_log.write(loglabel::Stopped + QStringLiteral("--exclusive"));
            return false;
        }
        return true;
    }
    if (others.isEmpty())
        return true;

    QStringList lines;
    for (const TAttachmentInfo &a : std::as_const(others))
        lines << DescribeAttachment(a);
    m_others = lines;
    m_log.write(loglabel::Connections + QString::number(others.size()) + QStringLiteral("\r\n") +
                lines.join(QStringLiteral("\r\n")));
    const QString heading =
        QStringLiteral("K databázi jsou připojeni další (%1):\n").arg(others.size());

    if (!m_ask) {
        m_ui.report(heading + lines.join(u'\n'));
        if (!m_options.exclusive)
            return true;
        m_ui.report(QStringLiteral("Aktualizace nebyla provedena (--exclusive)."));
        m_log.write(loglabel::Stopped + QStringLiteral("--exclusive"));
        return false;
    }
    // The question may wait long for the operator.
    o.Database1.EndTransactions();
    // The log has the whole list; the dialog lists what fits on the screen.
    if (m_ask(ConnectionQuestion(heading, lines,
                                 QStringLiteral("\n\nAplikace Velmora musí být na všech "
                                                "počítačích vypnutá. Přejete si přesto "
                                                "pokračovat v aktualizaci?"),
                                 m_fits)))
        return true;
    m_log.write(loglabel::Stopped + QStringLiteral("obsluha nepokracovala"));
    showDeclined();
    return false;
}

// The operator chose not to go on, so nothing failed: the window goes back to
// rest (the run leaves the run button enabled) and says so.
void Preflight::showDeclined()
{
    m_ui.setIndicatorActive(false);
    m_ui.setButtonEnabled(UpdateOperator::Button::Close, true);
    m_ui.setStatusText(QStringLiteral("Aktualizace nebyla spuštěna."));
    m_ui.setStatusHint(QString());
    m_declinedShown = true;
}

// The next run has got this far, so the connection stands again.
void Preflight::clearDeclined()
{
    if (!m_declinedShown)
        return;
    m_declinedShown = false;
    m_ui.setStatusText(QStringLiteral("Database connect OK"));
}

namespace {

// The folder as the server's machine names it, with the file in it.
QString FileInFolder(const QString &folder, const QString &name, bool here)
{
    if (here)
        return QDir(QFileInfo(folder).absoluteFilePath()).filePath(name);
    const QChar separator = folder.contains(u'\\') ? u'\\' : u'/';
    return folder.endsWith(separator) ? folder + name : folder + separator + name;
}

} // namespace

bool Preflight::backupMade(const QString &folder)
{
    const bool here = TDatabaseBackup::WrittenHere(o.Database1);
    const QString name = BackupFileName(o.Database1.AliasName(), m_log.now());
    const QString file = FileInFolder(folder, name, here);
    const bool ownProcess = TDatabaseBackup::WrittenByThisProcess(o.Database1);
    QString reason = here ? BackupFolderProblem(folder, !ownProcess) : QString();
    // Made on this machine, it is written in a place of its own first.
    BackupPlace place;
    if (reason.isEmpty() && here)
        place.prepare(folder, name, ownProcess, &reason);
    if (reason.isEmpty()) {
        try {
            TDatabaseBackup backup;
            backup.Start(o.Database1, here ? place.workPath() : file);
            QString line;
            // A line, or a second without one, at a time: the window lives
            // meanwhile. A signal lets the backup end, since the server
            // cannot be told to stop it half way; the run ends after it.
            bool toldToWait = false;
            while (backup.Next(&line)) {
                m_ui.processEvents();
                if (!toldToWait && m_pump.pendingSignal()) {
                    m_ui.report(QStringLiteral("Záloha databáze se dokončuje, potom se "
                                               "aktualizace ukončí bez změn."));
                    toldToWait = true;
                }
            }
        } catch (const EDatabaseError &error) {
            // Told with the name the file was to have, not its private one.
            reason = EngineReason(error);
            if (!place.workPath().isEmpty())
                reason.replace(place.workPath(), file);
        }
    }
    if (const int signal = m_pump.pendingSignal()) {
        place.discard(); // no backup that nobody asked to finish
        throw RunInterrupted{signal};
    }
    if (reason.isEmpty() && !here) {
        m_log.write(loglabel::Backup + file + QStringLiteral(" (na serveru)"));
        m_backupFile = file;
        return true;
    }
    const qint64 size = here ? place.writtenSize() : -1;
    if (reason.isEmpty() && size <= 0)
        reason = QStringLiteral("Server nevytvořil soubor %1.").arg(file);
    if (reason.isEmpty() && place.publish(&reason)) {
        m_log.write(loglabel::Backup + file + QStringLiteral(" (%1 B)").arg(size));
        m_backupFile = file;
        m_backupSize = size;
        return true;
    }
    place.discard(); // a broken backup must not pass for one
    QString logged = reason;
    logged.replace(u'\n', QStringLiteral("\r\n"));
    m_log.write(loglabel::BackupFailed + file + QStringLiteral("\r\n") + logged);
    const QString text = QStringLiteral("Zálohu databáze do %1 se nepodařilo vytvořit:\n%2\n"
                                        "Aktualizace nebyla provedena.")
                             .arg(file, reason);
    m_ui.tell(text, text);
    return false;
}
