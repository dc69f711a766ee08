#include "app/password_file.h"

#include "app/headless.h"
#include "platform/boundedfile.h"
#include "platform/cp1250.h"
#include "platform/profile.h"

#include <QStringDecoder>
#include <cstring>
#include <sys/stat.h>

namespace {

// More than any password; a file this long is not a password file.
constexpr qint64 kReadLimit = 64 * 1024;

PasswordFile Refused(const QString &path, const QString &reason)
{
    return {std::nullopt,
            QStringLiteral("Heslo nelze vzít ze souboru %1: %2. Program se k databázi "
                           "nepřipojil, nic se nezměnilo.")
                .arg(WithoutControlCharacters(path), reason)};
}

QString ProblemOf(const BoundedFile &file)
{
    switch (file.status) {
    case BoundedFile::Status::Read:
        return {};
    case BoundedFile::Status::Missing:
        return QStringLiteral("soubor neexistuje");
    case BoundedFile::Status::NotRegular:
        return QStringLiteral("není to obyčejný soubor");
    case BoundedFile::Status::TooLarge:
        return QStringLiteral("soubor je příliš velký");
    case BoundedFile::Status::Unreadable:
        break;
    }
    return QString::fromLocal8Bit(strerror(file.error));
}

} // namespace

PasswordFile ReadPasswordFile(const QString &path)
{
    // Never waits for a FIFO's writer; only a regular file is read.
    const BoundedFile file = readBoundedFile(path, kReadLimit);
    if (file.status != BoundedFile::Status::Read)
        return Refused(path, ProblemOf(file));
    // The mode of the file read, not of a name that might since point
    // elsewhere.
    if (file.permissions & (S_IRGRP | S_IROTH)) {
        return Refused(path, QStringLiteral("soubor smí číst i jiní než jeho vlastník (práva "
                                            "%1); nastavte je příkazem chmod 600 %2")
                                 .arg(QString::number(file.permissions, 8).rightJustified(4, u'0'),
                                      WithoutControlCharacters(path)));
    }
    // Files are UTF-8 when they decode as such, code page 1250 otherwise, as
    // DIZ.ini is.
    const qsizetype end = file.bytes.indexOf('\n');
    QByteArray line = end < 0 ? file.bytes : file.bytes.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return Refused(path, QStringLiteral("první řádek souboru je prázdný"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString password = utf8(line);
    if (utf8.hasError())
        password = fromCp1250(line);
    // Cut as DIZ.ini's Password value would be.
    return {password.left(ProfileValueMaxLength), QString()};
}
