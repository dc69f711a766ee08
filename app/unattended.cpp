/*
 * Sends what an unattended run tells to standard error; tell keeps only its report line and drops
 * the message.
 */
#include "app/unattended.h"

#include "app/headless.h"

void UnattendedOperator::tell(const QString &, const QString &reportLine)
{
    report(reportLine);
}

void UnattendedOperator::report(const QString &line)
{
    WriteToStandardError(line);
}

void UnattendedOperator::showLogPlace(const QString &path)
{
    report(QStringLiteral("Velmora DA Ruvaruvi 2022: protokol běhu se zapisuje do %1").arg(path));
}
