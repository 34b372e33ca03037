#include "export/file_writer.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace exporting
{

namespace
{

QString failure(const QString& fileName, int code)
{
    return QStringLiteral("%1: %2").arg(fileName, qt_error_string(code));
}

// The permissions a new file gets here: those of the file it replaces, or
// what the umask leaves of read and write for all.
mode_t newFileMode(const struct stat* replaced)
{
    if (replaced)
        return replaced->st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, next, static_cast<size_t>(left));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (done == 0) {
            errno = ENOSPC;
            return false;
        }
        next += done;
        left -= done;
    }
    return true;
}

} // namespace

bool replaceFile(const QString& fileName, const QByteArray& data, QString* error)
{
    const QByteArray path = QFile::encodeName(fileName);
    auto fail = [&](int code) {
        if (error)
            *error = failure(fileName, code);
        return false;
    };

    struct stat old;
    bool replacesFile = false;
    if (::lstat(path.constData(), &old) == 0) {
        // rename() would refuse it anyway; saying so before a temporary
        // file is made keeps the folder clean.
        if (S_ISDIR(old.st_mode))
            return fail(EISDIR);
        replacesFile = S_ISREG(old.st_mode);
    } else if (errno != ENOENT) {
        return fail(errno);
    }

    // Beside the final name, so that the rename stays on one file system;
    // mkostemp creates it with O_EXCL, so no link planted there is followed.
    const QFileInfo info(fileName);
    QByteArray temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    auto abandon = [&](int code, bool open) {
        if (open)
            ::close(fd);
        ::unlink(temporary.constData());
        return fail(code);
    };
    if (::fchmod(fd, newFileMode(replacesFile ? &old : nullptr)) != 0)
        return abandon(errno, true);
    if (!writeAll(fd, data))
        return abandon(errno, true);
    // A file system that cannot sync (EINVAL) has nothing to report; any
    // other failure means the data may not be there.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return abandon(errno, true);
    // A network file system reports a full disk or quota as late as here.
    if (::close(fd) != 0)
        return abandon(errno, false);
    if (::rename(temporary.constData(), path.constData()) != 0)
        return abandon(errno, false);
    return true;
}

} // namespace exporting
