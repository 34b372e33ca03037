#include "app/program.h"

#include "app/data_folder.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/termination.h"
#include "store/safekeeping.h"
#include "store/schema.h"
#include "store/server.h"
#include "ui/message_box.h"
#include "ui/program_icon.h"
#include "ui/translation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace app
{

namespace
{
int createDatabaseCommand(const char* path)
{
    static int argc = 0;
    QCoreApplication app(argc, nullptr);
    QString error;
    if (!store::createDatabase(QString::fromLocal8Bit(path), &error)) {
        QTextStream(stderr) << "polvena: " << error << Qt::endl;
        return 1;
    }
    return 0;
}

// Test facility: with POLVENA_MESSAGE_LOG set to a file path, message boxes
// are not shown. Information and error boxes count as answered OK,
// confirmations as answered No, and every text is appended to that file
// (UTF-8, one text per line) when the program ends. This lets tests run real
// copies of the program without anyone to press the buttons.
class MessageLog
{
public:
    MessageLog() : m_path(qEnvironmentVariable("POLVENA_MESSAGE_LOG"))
    {
        if (!m_path.isEmpty()) {
            ui::MessageBox::setScripted(true);
            std::fprintf(stderr,
                         "polvena: test facility POLVENA_MESSAGE_LOG is set: message boxes are not shown, "
                         "their texts go to %s\n",
                         qPrintable(m_path));
        }
    }
    ~MessageLog()
    {
        if (m_path.isEmpty())
            return;
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        for (const QString& text : ui::MessageBox::shownTexts())
            file.write(text.toUtf8() + '\n');
    }

private:
    QString m_path;
};

int windowedRun(int argc, char* argv[])
{
    // Taken before anything else exists: a refused second copy creates
    // nothing but its message.
    if (qEnvironmentVariableIsSet("POLVENA_LOCK_DIR"))
        std::fprintf(stderr, "polvena: test facility POLVENA_LOCK_DIR is set: the one-copy lock is kept in %s\n",
                     qPrintable(qEnvironmentVariable("POLVENA_LOCK_DIR")));
    SingleInstance instance;
    const bool onlyCopy = instance.acquire();

    QApplication application(argc, argv);
    ui::installQtTranslation(&application);
    QCoreApplication::setApplicationName(QStringLiteral("Polvena by Darnholt"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.polvena"));
    QApplication::setWindowIcon(ui::programIcon());
    MessageLog log;

    if (!onlyCopy) {
        ui::MessageBox::error(nullptr, QCoreApplication::translate(
                                           "Program", "Δεν επιτρέπεται περισσότερο από ένα φόρτωμα του λογισμικού "
                                                      "ταυτόχρονα."));
        return 1;
    }
    // The main window takes the current folder as its start folder.
    if (!enterStartFolder())
        return 1;

    TForm1 window;
    // The screen resolution answer may already have ended the program.
    if (terminationRequested())
        return 0;
    window.show();
    const int code = application.exec();
    // Server connections end politely, before the drivers go.
    store::server::closeIdle();
    return code;
}
} // namespace

int run(int argc, char* argv[])
{
    // polvena --create-database PATH: an empty database, no window, no lock.
    if (argc >= 2 && std::strcmp(argv[1], "--create-database") == 0) {
        if (argc != 3) {
            std::fprintf(stderr, "usage: polvena --create-database PATH | postgresql://URI\n");
            return 2;
        }
        return createDatabaseCommand(argv[2]);
    }
    // polvena --probe-lock PATH: the second computer of the shared
    // folder's lock test (exit 0: kept out, 1: got in, 2: cannot tell).
    if (argc == 3 && std::strcmp(argv[1], "--probe-lock") == 0)
        return store::safekeeping::probeLock(QString::fromLocal8Bit(argv[2]));
    return windowedRun(argc, argv);
}

} // namespace app
