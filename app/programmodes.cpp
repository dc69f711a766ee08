/*
 * Turns the parsed command line into what the program does. AnswerWithoutRunning settles help,
 * version and usage errors with an exit status before anything connects. ParamOverridesFor builds
 * the settings the line overrides, refusing an unwritable named log or a rejected password file.
 * PreflightOptionsFor and ApplyCommandLine pass the line's options to the preflight check and to
 * the form's inputs. RunUnattended then either previews or drives the form's own run with a
 * ProgressReport watching, and fills a RunReport from the outcome. SettingsRefusedReport gives the
 * report when the settings were refused before any of that.
 */
#include "app/programmodes.h"

#include "app/d08_main.h"
#include "app/headless.h"
#include "app/loglabels.h"
#include "app/password_file.h"
#include "app/preview.h"
#include "app/progressreport.h"
#include "app/runlog.h"
#include "db/backup.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>

// An exit status when the mode needs no run; nullopt for Window and Unattended, which go on to
// run.
std::optional<int> AnswerWithoutRunning(const CommandLine &line, const QString &programPath)
{
    // Messages name the program without its folder.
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
        // A usage error exits with its own status, not the 0 of help and version.
        return CommandLine::UsageExitStatus;
    case CommandLine::Mode::Window:
    case CommandLine::Mode::Unattended:
        break;
    }
    return std::nullopt;
}

// problem is written only when nullopt is returned; on success it is left as it was.
std::optional<ParamOverrides> ParamOverridesFor(const CommandLine &line, QString *problem)
{
    ParamOverrides overrides;
    overrides.configFile = line.configFile;
    overrides.alias = line.alias;
    overrides.user = line.user;
    overrides.logFile = line.logFile;
    overrides.backupFolder = line.backupFolder;
    overrides.batch = line.batch;
    // A log asked for by name is the run's record: without it no run starts.
    // The preview writes none.
    if (line.logFile && !line.preview) {
        const QString why = RunLogFileProblem(*line.logFile);
        if (!why.isEmpty()) {
            *problem = QStringLiteral("Do protokolu %1 nelze zapisovat (%2). Program se k databázi "
                                      "nepřipojil, nic se nezměnilo.")
                           .arg(WithoutControlCharacters(*line.logFile), why);
            return std::nullopt;
        }
    }
    // A refused password file ends here with ReadPasswordFile's own Czech sentence, unchanged.
    if (line.passwordFile) {
        const PasswordFile file = ReadPasswordFile(*line.passwordFile);
        if (!file.password) {
            *problem = file.problem;
            return std::nullopt;
        }
        overrides.password = file.password;
    }
    return overrides;
}

// exclusive comes from the line, the backup folder from the settings as read.
PreflightOptions PreflightOptionsFor(const CommandLine &line, const DizSettings &settings)
{
    PreflightOptions options;
    options.exclusive = line.exclusive;
    options.backupFolder = settings.backupFolder;
    return options;
}

// Only values the line gives overwrite the form's. Service mode can only be switched on here,
// never off.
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

int RunPreview(TFormD08Main &form, bool json, RunReport *report)
{
    QElapsedTimer clock;
    clock.start();
    // The form serves as both the database objects and the inputs.
    const PreviewReport preview = MakePreview(form, form, form.driver().now());
    // With JSON the lines are not printed; problems and failures still go to standard error.
    if (!json) {
        WriteToStandardOutput(
            PreviewLines(preview, form, form.EditName, form.serviceMode).join(u'\n') + u'\n',
            false);
    }
    for (const QString &problem : PreviewProblems(preview))
        WriteToStandardError(problem);
    if (!preview.connected)
        WriteToStandardError(QStringLiteral("Nelze se připojit k databázi: ") + preview.failure);
    else if (!preview.failure.isEmpty())
        WriteToStandardError(QStringLiteral("Databáze neodpověděla: ") + preview.failure);

    // Connected and every query answered; only then are the counts and estimate trustworthy.
    const bool answered = preview.connected && preview.failure.isEmpty();
    report->mode = QStringLiteral("preview");
    // Another run is checked before the inputs: a run under way with invalid inputs still reports
    // OtherRunConnected.
    report->outcome = !preview.connected        ? QStringLiteral("not_connected")
                      : !answered               ? QStringLiteral("query_failed")
                      : preview.runnable()      ? QStringLiteral("ready")
                      : !preview.runs.isEmpty() ? OutcomeName(RunOutcome::OtherRunConnected)
                                                : QStringLiteral("inputs_invalid");
    report->groups = preview.groups;
    report->stays = preview.stays;
    report->reservations = preview.reservations;
    // The run counts the missing group number as a group it could not split.
    report->groupsNotDone = preview.groupless.isEmpty() ? 0 : 1;
    report->otherConnections = preview.others;
    report->firstError = answered ? QString() : preview.failure;
    report->nothingLeftToDo = answered && preview.groups == 0 && preview.reservations == 0;
    if (answered)
        report->estimate = preview.estimate;
    // Milliseconds to seconds: 1234 ms gives 1.234.
    report->seconds = double(clock.elapsed()) / 1000.0;
    // runnable() implies connected but not answered, so both are needed. A failure after
    // connecting exits 1 even with valid inputs.
    return preview.runnable() && answered ? 0 : 1;
}

void FillRunReport(TFormD08Main &form, const ProgressReport &progress, const Preflight &preflight,
                   RunReport *report)
{
    UpdateDriver &driver = form.driver();
    const RunOutcome outcome = driver.lastOutcome();
    report->outcome = OutcomeName(outcome);
    // Row kind 1 is the client groups, kind 2 the reservations, as the assignments here use them.
    report->groups = progress.rowsSucceeded(1);
    report->groupsNotDone = progress.rowsNotDone(1);
    report->stays = progress.staysToSplit();
    report->reservations = progress.rowsSucceeded(2);
    report->reservationsNotDone = progress.rowsNotDone(2);
    report->failedStatements = driver.failedStatements();
    report->firstError = driver.firstFailure();
    report->otherConnections = preflight.otherConnections();
    report->backupFile = preflight.backupFile();
    report->backupSize = preflight.backupSize();
    report->seconds = progress.seconds();
    // Both completed outcomes count; a stopped run never reports nothing left to do.
    const bool completed =
        outcome == RunOutcome::Completed || outcome == RunOutcome::CompletedWithFailures;
    // Rows not done are still to do.
    report->nothingLeftToDo = completed && progress.rowsDone(1) == 0 && progress.rowsDone(2) == 0;
}

} // namespace

int RunUnattended(TFormD08Main &form, const CommandLine &line, const PreflightOptions &options,
                  const Preflight &preflight, RunReport *report)
{
    report->mode = QStringLiteral("run");
    report->alias = form.Database1.AliasName();
    // A preview returns before the log path is set and before the backup folder is checked.
    if (line.preview)
        return RunPreview(form, line.json, report);
    report->log = form.driver().logFilePath();
    // A folder that cannot take the backup stops the run before anything,
    // validation's probe included, has touched the database.
    if (options.backupFolder && TDatabaseBackup::WrittenHere(form.Database1)) {
        const QString problem = BackupFolderProblem(
            *options.backupFolder, !TDatabaseBackup::WrittenByThisProcess(form.Database1));
        if (!problem.isEmpty()) {
            const QString text =
                problem + QStringLiteral(" Aktualizace nebyla spuštěna, nic se nezměnilo.");
            WriteToStandardError(text);
            form.driver().runLog().write(loglabel::BackupFolder + text);
            // The report takes StoppedBeforeChanges, and the exit status is 1.
            report->outcome = OutcomeName(RunOutcome::StoppedBeforeChanges);
            return 1;
        }
    }
    ProgressReport progress(form.driver());
    progress.setForJson(line.json);
    // The observer sees only this run: it is set before the run button's handler and removed when
    // the handler returns.
    form.driver().setObserver(&progress);
    form.FormShow();
    form.AdvGlowButton1Click();
    form.driver().setObserver(nullptr);
    progress.finish();
    // Filled after finish(), so the report has the final counts and time.
    FillRunReport(form, progress, preflight, report);
    return UnattendedExitStatus(form.driver().lastOutcome());
}

// No counts, log or backup: nothing ran. The alias is the line's, or empty without one.
RunReport SettingsRefusedReport(const CommandLine &line)
{
    RunReport report;
    report.mode = line.preview ? QStringLiteral("preview") : QStringLiteral("run");
    report.alias = line.alias.value_or(QString());
    report.outcome = QStringLiteral("settings_refused");
    return report;
}
