#include "app/data_folder.h"

#include "store/schema.h"
#include "ui/message_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace app
{

namespace
{
const char* const kShippedFiles[] = {"FAQ.html", "REPORT.rav"};

// A dangling link counts as present too: it is the user's, not ours to
// replace.
bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

// The database is made under another name and renamed into place, so that
// a start cut short (no room, a crash) never leaves a half-made data.mdb
// that the next start would take for the user's data.
bool createDataFile(const QDir& folder, QString* why)
{
    const QString target = folder.filePath(QStringLiteral("data.mdb"));
    const QString partial = folder.filePath(QStringLiteral("data.mdb.new"));
    if (present(partial) && !QFile::remove(partial))
        return fail(why, QStringLiteral("%1: cannot remove the unfinished file of an earlier start").arg(partial));
    QString error;
    if (!store::createDatabase(partial, &error)) {
        QFile::remove(partial);
        return fail(why, error);
    }
    // Never over a data.mdb that appeared meanwhile.
    QFile made(partial);
    if (!made.rename(target)) {
        const QString reason = made.errorString();
        QFile::remove(partial);
        return fail(why, QStringLiteral("%1: %2").arg(target, reason));
    }
    return true;
}
} // namespace

QString shippedFilesFolder(const QString& programFolder)
{
    const QDir program(programFolder);
    const QString share = QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/polvena")));
    // Tests and CI run as root, who may write anywhere: the layout tells an
    // installed program as well as the rights do.
    const bool installedLayout = program.dirName() == QLatin1String("bin") &&
                                 QFileInfo::exists(QDir(share).filePath(QStringLiteral("REPORT.rav")));
    if (installedLayout || !QFileInfo(program.absolutePath()).isWritable())
        return share;
    return {};
}

QString userDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("polvena"));
}

bool prepareDataFolder(const QString& folder, const QString& shippedFolder, QString* why)
{
    std::error_code code;
    std::filesystem::create_directories(QFile::encodeName(folder).constData(), code);
    if (code)
        return fail(why, QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(code.message().c_str())));
    const QDir dir(folder);
    for (const char* name : kShippedFiles) {
        const QString target = dir.filePath(QLatin1String(name));
        const QString source = QDir(shippedFolder).filePath(QLatin1String(name));
        if (present(target) || !QFileInfo::exists(source))
            continue;
        // QFile::copy writes a temporary file and renames it into place.
        QFile file(source);
        if (!file.copy(target))
            return fail(why, QStringLiteral("%1: %2").arg(target, file.errorString()));
    }
    if (!present(dir.filePath(QStringLiteral("data.mdb"))))
        return createDataFile(dir, why);
    return true;
}

bool enterStartFolder()
{
    const QString shipped = shippedFilesFolder(QCoreApplication::applicationDirPath());
    if (shipped.isEmpty())
        return true;
    const QString folder = userDataFolder();
    QString why;
    if (prepareDataFolder(folder, shipped, &why) && QDir::setCurrent(folder))
        return true;
    if (why.isEmpty())
        why = QStringLiteral("%1: cannot change into the folder").arg(folder);
    std::fprintf(stderr, "polvena: prepare the data folder: %s\n", qPrintable(why));
    ui::MessageBox::error(nullptr, QCoreApplication::translate(
                                       "DataFolder", "Ο φάκελος δεδομένων του λογισμικού δεν μπορεί να ετοιμαστεί:"
                                                     "\r%1\r\rΊσως δεν υπάρχει χώρος στον δίσκο ή δεν επιτρέπεται "
                                                     "η εγγραφή σε αυτόν. Το λογισμικό θα τερματιστεί.")
                                       .arg(QDir::toNativeSeparators(folder)));
    return false;
}

} // namespace app
