#include "app/programmodes.h"

#include "app/d08_main.h"
#include "app/headless.h"
#include "app/preview.h"
#include "app/progressreport.h"
#include "db/backup.h"
#include "platform/appdir.h"

#include <QFileInfo>
#include <QLineEdit>

std::optional<int> AnswerWithoutRunning(const CommandLine &line, const QString &programPath)
{
    const QString program = QFileInfo(programPath).fileName();
    switch (line.mode()) {
    case CommandLine::Mode::Help:
        WriteToStandardOutput(UsageText(program), false);
        return 0;
    case CommandLine::Mode::Version:
        WriteToStandardOutput(VersionText(), false);
        return 0;
    case CommandLine::Mode::Error:
        WriteToStandardError(program + QStringLiteral(": ") + line.error());
        WriteToStandardError(UsageText(program).chopped(1));
        return CommandLine::UsageExitStatus;
    case CommandLine::Mode::Window:
    case CommandLine::Mode::Unattended:
        break;
    }
    return std::nullopt;
}

PreflightOptions PreflightOptionsFor(const CommandLine &line)
{
    PreflightOptions options;
    options.exclusive = line.exclusive;
    if (line.backupFolder)
        options.backupFolder = line.backupFolder->isEmpty() ? executableDir() : *line.backupFolder;
    else
        options.backupFolder = ConfiguredBackupFolder();
    return options;
}

void ApplyCommandLine(TFormD08Main &form, const CommandLine &line)
{
    if (line.service)
        form.EditCisSluz->setText(*line.service);
    if (line.price)
        form.EditCena->setText(*line.price);
    if (line.name)
        form.EditName = *line.name;
    if (line.serviceMode)
        form.serviceMode = true;
}

namespace {

int RunPreview(TFormD08Main &form)
{
    const PreviewReport report = MakePreview(form, form, form.driver().now());
    WriteToStandardOutput(
        PreviewLines(report, form, form.EditName, form.serviceMode).join(u'\n') + u'\n', false);
    for (const QString &problem : PreviewProblems(report))
        WriteToStandardError(problem);
    if (!report.connected)
        WriteToStandardError(QStringLiteral("Nelze se připojit k databázi: ") + report.failure);
    return report.runnable() && report.failure.isEmpty() ? 0 : 1;
}

} // namespace

int RunUnattended(TFormD08Main &form, const CommandLine &line, const PreflightOptions &options)
{
    if (line.preview)
        return RunPreview(form);
    // A folder that cannot take the backup stops the run before anything,
    // validation's probe included, has touched the database.
    if (options.backupFolder && TDatabaseBackup::WrittenHere(form.Database1)) {
        const QString problem = BackupFolderProblem(
            *options.backupFolder, !TDatabaseBackup::WrittenByThisProcess(form.Database1));
        if (!problem.isEmpty()) {
            const QString text =
                problem + QStringLiteral(" Aktualizace nebyla spuštěna, nic se nezměnilo.");
            WriteToStandardError(text);
            form.driver().WriteLog(QStringLiteral("ZALOHA SLOZKA  | ") + text);
            return 1;
        }
    }
    ProgressReport progress(form.driver());
    form.driver().setObserver(&progress);
    form.FormShow();
    form.AdvGlowButton1Click();
    form.driver().setObserver(nullptr);
    progress.finish();
    return UnattendedExitStatus(form.driver().lastOutcome());
}
