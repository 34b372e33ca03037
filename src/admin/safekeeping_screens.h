#pragma once

#include "store/connection.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// What the user sees of the data file's safekeeping: copies taken and put
// back from the administrator's menu, and the start-up's checks.
namespace safekeeping
{

// The administrator's "copy now": asks for a folder (the last one is
// offered), writes a checked copy there and says where it is. On a server
// it says how the server's own tools take copies.
void backupNow(QWidget* parent);
// The administrator's "restore": asks for the administrator password and a
// copy, says what would be lost, and puts the copy back.
void restoreCopy(QWidget* parent);

// Where copies went last (kept per user), or the user's documents folder.
QString backupFolder();

// Start-up on a file. Each returns false when the program must not go on
// with the file (the user was told why).
// Whether the share's locks keep a second computer out of the file; a
// test that cannot run is no reason to refuse.
bool sharedFolderLocks(const QString& path);
// A damaged file is told as such, naming the newest copy, which the user
// may put back at once. True when the file is whole, or whole again. A
// shared file is read whole over the network for this, so each computer
// checks it at its first start of the day only.
bool fileIsWhole(QWidget* parent, const QString& path, bool shared = false);
// A damaged file met later, by an operation: the same offer.
bool offerRestoreOfDamaged(QWidget* parent, const QString& path, const QString& findings);
// The day's automatic copy beside a local file; a warning when it fails.
void takeDailyCopy(QWidget* parent, const QString& path);

// Texts, for tests.
QString damagedMessage(const QString& newestCopy);
QString unsafeShareMessage();

// Test seam: the locking through which the lock test holds the file
// (nullptr: the system's), to stand for a share whose locks do nothing.
void setLockTestVfs(const char* vfs);

} // namespace safekeeping

// Asks for the administrator password before a copy is put back.
class TFormRestorePassword : public QDialog
{
    Q_OBJECT
public:
    explicit TFormRestorePassword(QWidget* parent = nullptr);
    void Button1Click();

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;
};
