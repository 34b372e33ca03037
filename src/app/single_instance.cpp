#include "app/single_instance.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace app
{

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
    const QString name = QLatin1String(kInstanceName) + QLatin1String(".lock");
    const QString testFolder = qEnvironmentVariable("POLVENA_LOCK_DIR");
    if (!testFolder.isEmpty())
        return QDir(testFolder).filePath(name);
    // One copy per user: another user of the same computer has a lock of
    // their own, in a folder only they can write.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(name);
    return QDir(QDir::tempPath())
        .filePath(QLatin1String(kInstanceName) + QStringLiteral("-%1.lock").arg(static_cast<qulonglong>(::getuid())));
}

} // namespace app
