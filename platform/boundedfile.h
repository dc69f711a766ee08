#pragma once

#include <QByteArray>
#include <QString>

// Reads a small configuration file whole, refusing anything that is not a
// regular file (a FIFO would block, a device such as /dev/zero never ends) and
// anything larger than the limit. A symbolic link to a regular file is read.
struct BoundedFile {
    enum class Status {
        Read,       // bytes hold the whole file
        Missing,    // no such file
        NotRegular, // a folder, FIFO, device or socket
        TooLarge,   // more than the limit
        Unreadable, // exists, but could not be opened or read (see error); a
                    // link to nothing included
    };
    Status status = Status::Missing;
    QByteArray bytes;
    int error = 0;            // errno of an Unreadable file
    unsigned permissions = 0; // the mode bits (07777) of a file Read
};

constexpr qint64 BoundedFileLimit = 1 << 20;

BoundedFile readBoundedFile(const QString &path, qint64 limit = BoundedFileLimit);
