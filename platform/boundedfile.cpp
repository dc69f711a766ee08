#include "platform/boundedfile.h"

#include "platform/filenames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

BoundedFile failed(BoundedFile::Status status, int error = 0)
{
    BoundedFile result;
    result.status = status;
    result.error = error;
    return result;
}

// Closes the descriptor however the read ends.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads to the end or to one byte past the limit, which tells a file that
// grew after fstat.
bool readAll(int fd, qint64 limit, QByteArray &bytes)
{
    char chunk[16384];
    while (bytes.size() <= limit) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        bytes.append(chunk, n);
    }
    return true;
}

// Nothing there at all; a link to nothing was put there by someone and is not
// taken for a missing file.
bool isAbsent(const QString &path, int error)
{
    struct stat info = {};
    return (error == ENOENT || error == ENOTDIR) &&
           ::lstat(FileNameBytes(path).constData(), &info) != 0;
}

} // namespace

BoundedFile readBoundedFile(const QString &path, qint64 limit)
{
    if (path.isEmpty())
        return failed(BoundedFile::Status::Missing);
    // Non-blocking, so that a FIFO's open returns at once; fstat refuses it.
    const Descriptor file{
        ::open(FileNameBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        const int error = errno;
        return failed(isAbsent(path, error) ? BoundedFile::Status::Missing
                                            : BoundedFile::Status::Unreadable,
                      error);
    }
    struct stat info = {};
    if (::fstat(file.fd, &info) != 0)
        return failed(BoundedFile::Status::Unreadable, errno);
    if (!S_ISREG(info.st_mode))
        return failed(BoundedFile::Status::NotRegular);
    if (info.st_size > limit)
        return failed(BoundedFile::Status::TooLarge);
    BoundedFile result;
    if (!readAll(file.fd, limit, result.bytes))
        return failed(BoundedFile::Status::Unreadable, errno);
    if (result.bytes.size() > limit)
        return failed(BoundedFile::Status::TooLarge);
    result.status = BoundedFile::Status::Read;
    result.permissions = unsigned(info.st_mode & 07777);
    return result;
}
