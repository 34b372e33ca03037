/*
 * Wraps QFileDialog for choosing a file to open, a file to save or a folder, with a queue of
 * scripted answers that replace the dialog. Every request is recorded in order, scripted or not.
 * Queued answers are used first-in-first-out. A scripted cancel returns an empty string, the same
 * result as a cancelled dialog.
 */
#include "ui/file_dialog.h"

#include <QFileDialog>
#include <QList>

#include <optional>

namespace ui
{

namespace
{
struct Script {
    QList<std::optional<QString>> answers; // nullopt = cancel
    QList<FileDialog::Request> requests;
};
Script& script()
{
    static Script instance;
    return instance;
}
} // namespace

namespace
{
// The scripted answer when a test set one, else the dialog's choice.
QString askFileName(QWidget* parent, const FileDialog::Request& request, QFileDialog::FileMode mode,
                    QFileDialog::AcceptMode accept)
{
    Script& s = script();
    // Recorded before answering, so tests can inspect the request whichever way it is answered.
    s.requests.append(request);
    if (!s.answers.isEmpty()) {
        const std::optional<QString> answer = s.answers.takeFirst();
        return answer.value_or(QString());
    }
    QFileDialog dialog(parent);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(request.directory);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.caption.isEmpty())
        dialog.setWindowTitle(request.caption);
    dialog.selectFile(request.fileName);
    // A cancelled dialog, or one with no selection, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
} // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const Request& request)
{
    return askFileName(parent, request, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
}

QString FileDialog::getSaveFileName(QWidget* parent, const Request& request)
{
    return askFileName(parent, request, QFileDialog::AnyFile, QFileDialog::AcceptSave);
}

QString FileDialog::getExistingDirectory(QWidget* parent, const Request& request)
{
    return askFileName(parent, request, QFileDialog::Directory, QFileDialog::AcceptOpen);
}

void FileDialog::setNextFileName(const QString& path) { script().answers.append(path); }
void FileDialog::setNextCancel() { script().answers.append(std::nullopt); }
// Clears both the queued answers and the recorded requests.
void FileDialog::clearScript() { script() = Script(); }
bool FileDialog::hasScriptedAnswer() { return !script().answers.isEmpty(); }
QList<FileDialog::Request> FileDialog::requests() { return script().requests; }

} // namespace ui
