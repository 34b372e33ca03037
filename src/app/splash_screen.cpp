#include "app/splash_screen.h"

#include "admin/first_password_form.h"
#include "admin/safekeeping_screens.h"
#include "app/home_screen.h"
#include "app/location_dialog.h"
#include "app/main_window.h"
#include "app/server_dialog.h"
#include "app/termination.h"
#include "store/globals.h"
#include "store/statements.h"
#include "ui/failure.h"
#include "ui/message_box.h"
#include "ui/navigation.h"
#include "ui/screen.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace app
{

bool databaseIsWritable(const QString& path)
{
    // SQLite writes a journal beside the file, so the folder counts too.
    const QFileInfo file(path);
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}

QString readOnlyDatabaseMessage()
{
    return QCoreApplication::translate("TForm5", "Προσοχή: το αρχείο data.mdb ή ο φάκελός του δεν επιτρέπει "
                                                 "εγγραφή.\rΟι εργασίες θα εμφανίζονται, αλλά καμία αλλαγή δεν θα "
                                                 "μπορεί να αποθηκευτεί.");
}

} // namespace app

namespace
{

// The part of a path after its last separator; a backslash counts too,
// since the connection string reads it as one.
QString fileNamePart(const QString& path)
{
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

// What the start-up adds to its own message when the file is not usable for
// a reason the user can act on.
QString reasonOf(const store::DbError& error)
{
    if (error.kind() == store::DbError::Newer)
        return QCoreApplication::translate("TForm5",
                                           "Το αρχείο data.mdb έχει δημιουργηθεί από νεότερη έκδοση του λογισμικού "
                                           "και δεν μπορεί να χρησιμοποιηθεί από αυτή την έκδοση.");
    return QString();
}

QString withReason(const QString& message, const store::DbError& error)
{
    const QString reason = reasonOf(error);
    return reason.isEmpty() ? message : message + QStringLiteral("\r\r") + reason;
}

enum class ServerOutcome { Connected, Back, Ended };

// Asks where the server is until a connection works; the user may go back
// to the choice of where the database is, or end the program.
ServerOutcome connectToServer(QWidget* mainWindow, store::Connection& connection)
{
    std::optional<TFormServer::Entries> typed;
    for (;;) {
        typed = TFormServer::ask(mainWindow, typed);
        if (!typed)
            return ServerOutcome::Back;

        store::setServerPassword(typed->password);
        ConnectionString = store::serverConnectionString(TFormServer::uri(*typed));
        try {
            // A distant or silent server may take seconds to answer.
            ui::WaitCursor wait;
            store::Operation operation(connection, ConnectionString);
        } catch (const store::DbError& error) {
            connection.close();
            ui::logFailure(QStringLiteral("connect to database server"), error);
            const QString again = QCoreApplication::translate("TForm5", "Νέα δοκιμή;");
            if (!ui::MessageBox::confirm(mainWindow,
                                         TFormServer::failureMessage(error) + QStringLiteral("\r\r") + again)) {
                app::terminateApplication();
                return ServerOutcome::Ended;
            }
            // A refused password is typed anew; the rest is offered as it was.
            if (error.kind() == store::DbError::Denied)
                typed->password.clear();
            continue;
        }
        return ServerOutcome::Connected;
    }
}

void drawBarChart(QPainter& p, const QRectF& box, const QList<double>& values, const QList<QColor>& colours)
{
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
    p.drawLine(box.bottomLeft(), box.bottomRight());
    p.drawLine(box.bottomLeft(), box.topLeft());
    const double slot = box.width() / values.size();
    for (int i = 0; i < values.size(); ++i) {
        const double h = box.height() * values.at(i);
        const QRectF bar(box.left() + i * slot + slot * 0.18, box.bottom() - h, slot * 0.64, h);
        // A thin side and top give the bars some depth.
        const double depth = slot * 0.16;
        QPolygonF side({bar.topRight(), bar.topRight() + QPointF(depth, -depth),
                        bar.bottomRight() + QPointF(depth, -depth), bar.bottomRight()});
        QPolygonF top({bar.topLeft(), bar.topLeft() + QPointF(depth, -depth), bar.topRight() + QPointF(depth, -depth),
                       bar.topRight()});
        const QColor c = colours.at(i % colours.size());
        p.setPen(Qt::NoPen);
        p.setBrush(c.darker(140));
        p.drawPolygon(side);
        p.setBrush(c.lighter(125));
        p.drawPolygon(top);
        p.setBrush(c);
        p.drawRect(bar);
    }
}

void drawHorizontalBars(QPainter& p, const QRectF& box, const QList<double>& values, const QList<QColor>& colours)
{
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
    p.drawLine(box.topLeft(), box.bottomLeft());
    const double slot = box.height() / values.size();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < values.size(); ++i) {
        p.setBrush(colours.at(i % colours.size()));
        p.drawRect(QRectF(box.left() + 1, box.top() + i * slot + slot * 0.2, box.width() * values.at(i), slot * 0.6));
    }
}

void drawPie(QPainter& p, const QRectF& box, const QList<double>& shares, const QList<QColor>& colours)
{
    // A darker rim below the disc makes it a flat cylinder.
    const QRectF rim = box.translated(0, box.height() * 0.12);
    double start = 90 * 16;
    for (int i = 0; i < shares.size(); ++i) {
        const double span = 360 * 16 * shares.at(i);
        p.setPen(Qt::NoPen);
        p.setBrush(colours.at(i % colours.size()).darker(150));
        p.drawPie(rim, int(start), int(span));
        start += span;
    }
    start = 90 * 16;
    for (int i = 0; i < shares.size(); ++i) {
        const double span = 360 * 16 * shares.at(i);
        p.setPen(QPen(QColor(255, 255, 255, 120), 1));
        p.setBrush(colours.at(i % colours.size()));
        p.drawPie(box, int(start), int(span));
        start += span;
    }
}

// A pane of frosted glass behind each small chart.
void drawPane(QPainter& p, const QRectF& box)
{
    QPainterPath path;
    path.addRoundedRect(box, 14, 14);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.2));
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawPath(path);
}

} // namespace

QImage TForm5::picture()
{
    QImage image(1024, 768, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Deep blue to teal, with a few soft rings and a wave of dots.
    QLinearGradient sky(0, 0, 1024, 768);
    sky.setColorAt(0, QColor(12, 34, 84));
    sky.setColorAt(0.55, QColor(24, 86, 140));
    sky.setColorAt(1, QColor(20, 140, 150));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    const struct {
        QPointF centre;
        double radius;
        QColor colour;
    } rings[] = {{{860, 120}, 260, QColor(120, 200, 255, 40)},
                 {{150, 660}, 300, QColor(90, 230, 200, 35)},
                 {{520, 400}, 420, QColor(255, 255, 255, 18)},
                 {{980, 700}, 180, QColor(255, 210, 120, 40)}};
    for (const auto& ring : rings) {
        QRadialGradient glow(ring.centre, ring.radius);
        glow.setColorAt(0, ring.colour);
        glow.setColorAt(1, QColor(ring.colour.red(), ring.colour.green(), ring.colour.blue(), 0));
        p.setBrush(glow);
        p.drawEllipse(ring.centre, ring.radius, ring.radius);
    }
    for (int i = 0; i < 64; ++i) {
        const double x = 16.0 * i + 8;
        const double y = 300 + 46 * std::sin(i / 6.0) + 18 * std::sin(i / 2.3);
        p.setBrush(QColor(255, 255, 255, 40 + (i % 5) * 14));
        p.drawEllipse(QPointF(x, y), 2.6, 2.6);
    }

    // The product name.
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(118);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QRectF(4, 86, 1024, 160), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Polvena"));
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 80, 1024, 160), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Polvena"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(30);
    p.setFont(subtitle);
    p.setPen(QColor(220, 236, 255));
    p.drawText(QRectF(0, 236, 1024, 44), Qt::AlignHCenter | Qt::AlignVCenter,
               QCoreApplication::translate("TForm5", "Έρευνες γνώμης με συνεντεύξεις"));
    QFont maker(QStringLiteral("DejaVu Sans"));
    maker.setPixelSize(22);
    maker.setItalic(true);
    p.setFont(maker);
    p.setPen(QColor(190, 215, 240));
    p.drawText(QRectF(0, 690, 1000, 40), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("by Darnholt  ·  Version 1.0.0"));

    // Three small result charts.
    const QList<QColor> colours = {QColor(255, 196, 61), QColor(239, 96, 96), QColor(120, 220, 140),
                                   QColor(110, 170, 255), QColor(200, 140, 255)};
    const QRectF panes[3] = {QRectF(70, 400, 270, 230), QRectF(377, 400, 270, 230), QRectF(684, 400, 270, 230)};
    for (const QRectF& pane : panes)
        drawPane(p, pane);
    drawBarChart(p, panes[0].adjusted(30, 40, -34, -28), {0.55, 0.9, 0.35, 0.7, 0.45}, colours);
    drawPie(p, QRectF(panes[1].center().x() - 95, panes[1].top() + 42, 190, 130), {0.42, 0.26, 0.18, 0.14}, colours);
    drawHorizontalBars(p, panes[2].adjusted(30, 30, -30, -30), {0.85, 0.6, 0.4, 0.72, 0.25}, colours);
    return image;
}

TForm5::TForm5(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TForm5"));
    // Not visible without a border, but it names the window to the system.
    setWindowTitle(tr("Polvena by Darnholt"));
    setFont(ui::screenFont());
    setFixedSize(798, 712);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(p);

    Image1 = new ui::Label(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 782, 696);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap::fromImage(picture()));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1700);
    connect(Timer1, &QTimer::timeout, this, &TForm5::Timer1Timer);

    OpenDialog1.fileName = QStringLiteral("data.mdb");
    OpenDialog1.filter = QStringLiteral("*.mdb");
    OpenDialog1.defaultSuffix = QStringLiteral("mdb");

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TForm5::closeEvent(QCloseEvent* event)
{
    ADOConnection1.close();
    QWidget::closeEvent(event);
}

void TForm5::Timer1Timer()
{
    Timer1->stop();
    if (m_ran)
        return;
    m_ran = true;

    TForm1* mainWindow = app::mainWindow();
    if (mainWindow)
        mainWindow->showMaximized();
    AdminState = 3;

    const QString notChosen = tr("Δεν έχεις επιλέξει το αρχείο της βάσης δεδομένων.\r\rΝέα δοκιμή;");
    for (;;) {
        hide();
        if (TForm4::ask(mainWindow) == TForm4::Exit)
            return; // the choice dialog has ended the program

        if (NetworkMode == 0) {
            // The local file is not looked at before the count below.
            ConnectionString = store::localConnectionString(StartDirectory, DatabasePassword);
            break;
        }

        if (NetworkMode == 2) {
            const ServerOutcome outcome = connectToServer(mainWindow, ADOConnection1);
            if (outcome == ServerOutcome::Back)
                continue;
            if (outcome == ServerOutcome::Ended)
                return;
            break;
        }

        // "Στo": the "o" is a Latin letter in this text.
        ui::MessageBox::information(mainWindow, tr("Στo επόμενο παράθυρο να δείξετε τη διαδρομή δικτύου στην οποία "
                                                   "βρίσκεται η βάση δεδομένων data.mdb"));
        OpenDialog1.directory = StartDirectory;
        const QString chosen = ui::FileDialog::getOpenFileName(mainWindow, OpenDialog1);
        // Exactly data.mdb, case included: another name, even of a good
        // database, is taken as no choice at all.
        if (chosen.isEmpty() || fileNamePart(chosen) != QLatin1String("data.mdb")) {
            if (ui::MessageBox::confirm(mainWindow, notChosen))
                continue;
            app::terminateApplication();
            return;
        }

        ADOConnection1.close();
        ConnectionString = store::networkConnectionString(chosen, DatabasePassword);
        ADOConnection1.setConnectionString(ConnectionString);
        try {
            ADOConnection1.close();
            ADOConnection1.open();
            ADOConnection1.close();
        } catch (const store::DbError& error) {
            ADOConnection1.close();
            // A damaged file is caught by the check below, with its own offer.
            if (error.kind() != store::DbError::Damaged) {
                ui::logFailure(QStringLiteral("open network database"), error);
                ui::MessageBox::error(mainWindow, withReason(tr("Παρουσιάστηκε σφάλμα με τη βάση δεδομένων."), error));
                app::terminateApplication();
                return;
            }
        }
        // Two computers writing at once through a share that does not lock
        // would damage the file without a word: such a share is not used.
        if (!safekeeping::sharedFolderLocks(chosen)) {
            if (ui::MessageBox::confirm(mainWindow,
                                        safekeeping::unsafeShareMessage() + QStringLiteral("\r\r") + tr("Νέα δοκιμή;")))
                continue;
            app::terminateApplication();
            return;
        }
        break;
    }

    const QString filePath = NetworkMode == 2 ? QString() : store::parseConnectionString(ConnectionString).filePath;
    // Damaged pages found now are told as such, with the newest copy to put
    // back, rather than as whatever statement first trips over them.
    if (NetworkMode != 2 && !safekeeping::fileIsWhole(mainWindow, filePath, NetworkMode == 1)) {
        app::terminateApplication();
        return;
    }

    qint64 passwords = 0;
    for (bool restored = false;;) {
        try {
            store::Operation operation(ADOConnection1);
            passwords = operation.wholeNumber(ADOCommand1, QString::fromUtf8(sql::CountAdminPasswords));
        } catch (const store::DbError& error) {
            AdminState = 3;
            if (error.kind() == store::DbError::Damaged && NetworkMode != 2 && !restored) {
                restored = safekeeping::offerRestoreOfDamaged(mainWindow, filePath, error.text());
                if (restored)
                    continue;
            } else {
                ui::logFailure(QStringLiteral("open database and count administrator passwords"), error);
                ui::MessageBox::error(mainWindow, withReason(tr("Παρουσιάστηκε σφάλμα."), error));
            }
            app::terminateApplication();
            return;
        }
        break;
    }

    // Everything the user does would fail at its first save: say so now.
    // The server answers for its own permissions.
    if (NetworkMode != 2 && !app::databaseIsWritable(filePath))
        ui::MessageBox::error(mainWindow, app::readOnlyDatabaseMessage());
    // The day's copy of this computer's own file. A shared file's copies are
    // the administrator's to take, not every interviewer's at every start;
    // a file that cannot change needs none.
    else if (NetworkMode == 0)
        safekeeping::takeDailyCopy(mainWindow, filePath);

    // Two computers saving a first password at once can leave more than
    // one row; any stored password means the administrator exists. The
    // count is judged whole, before it could wrap in the one-byte state.
    AdminState = passwords == 0 ? 0 : 1;
    if (AdminState == 1)
        ui::showScreen(new TForm3);
    else
        ui::showScreen(new TForm19);
    if (QTimer* clock = app::clockTimer())
        clock->start();
    ui::destroyScreen(this);
}
