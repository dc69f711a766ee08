#include "app/runlog.h"

#include "platform/appdir.h"
#include "platform/cp1250.h"
#include "platform/regional.h"

#include <QFile>

QString RunLogPath()
{
    return executableDir() + QLatin1String(RunLogFileName);
}

QString LogTimestamp(const QDateTime &localTime)
{
    QString stamp = regional::formatShortDate(localTime.date());
    const QTime time = localTime.time();
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        stamp += u' ' + regional::formatLongTime(time);
    return stamp;
}

bool AppendLogEntry(const QString &path, const QDateTime &localTime, const QString &message)
{
    try {
        const QByteArray entry =
            toCp1250(QStringLiteral("%1 | %2").arg(LogTimestamp(localTime), message)) + "\r\n";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        if (file.write(entry) != entry.size())
            return false;
        if (!file.flush())
            return false;
        file.close();
        return file.error() == QFileDevice::NoError;
    } catch (...) {
        return false;
    }
}
