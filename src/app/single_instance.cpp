#include "app/single_instance.h"

#include <QDir>

namespace app {

SingleInstance::SingleInstance() : m_lock(lockFilePath())
{
    // The lock lasts as long as the program runs, often for hours: only a
    // dead owner makes it stale, never its age.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::acquire()
{
    if (m_lock.tryLock(0))
        return true;
    return m_lock.error() != QLockFile::LockFailedError;
}

QString SingleInstance::lockFilePath()
{
    QString folder = qEnvironmentVariable("POLVENA_LOCK_DIR");
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QLatin1String(kInstanceName) + QLatin1String(".lock"));
}

} // namespace app
