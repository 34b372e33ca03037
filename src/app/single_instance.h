#pragma once

#include <QLockFile>
#include <QString>

namespace app
{

// The name that tells running copies of the program apart from everything
// else on the computer; the blank after "OF" is part of it.
inline constexpr char kInstanceName[] = "UNIQUE_STRING_OF _YOUR_CHOICE";

// One running copy per computer: a lock file in the temporary folder. A copy
// that crashed leaves its file behind; the next start sees that the process
// written in it is gone and takes the lock over.
class SingleInstance
{
public:
    SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False only when another running copy holds the lock. When the lock
    // file cannot be written at all (a read-only temporary folder), the
    // program still runs: a missing guard is better than no program.
    bool acquire();
    bool isHeld() const { return m_lock.isLocked(); }

    // The lock file's path: in the user's runtime folder (or a per-user name
    // in the temporary folder), or in the folder named by POLVENA_LOCK_DIR,
    // so that tests can run copies of the program without disturbing a copy
    // that a user is running.
    static QString lockFilePath();

private:
    QLockFile m_lock;
};

} // namespace app
