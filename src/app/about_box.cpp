/*
 * Builds the modal About box: a button carrying a badge drawn in code, name, version and maker
 * labels, two clickable link labels, an OK button and a right-click menu. The badge, the link
 * labels and the menu entries all open their targets through QDesktopServices, using the static
 * webPage and mailAddress URLs. Widgets sit at fixed geometries inside a fixed window size.
 */
#include "app/about_box.h"

#include "ui/screen.h"
#include "ui/widgets.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace
{
const char kWeb[] = "www.example.com/darnholt";
const char kMail[] = "polvena@example.com";

QLabel* linkLabel(QWidget* parent, const char* name, const QString& text, const QUrl& target)
{
    // The visible text is HTML-escaped while the target's string goes into the href, so a link's
    // text and address can differ.
    auto* label =
        new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toString(), text.toHtmlEscaped()), parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    label->setCursor(Qt::PointingHandCursor);
    // The link string handed over by the label is opened, rather than the target captured here.
    QObject::connect(label, &QLabel::linkActivated, parent,
                     [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    return label;
}
} // namespace

QUrl TForm62::webPage() { return QUrl(QStringLiteral("https://") + QLatin1String(kWeb)); }
QUrl TForm62::mailAddress() { return QUrl(QStringLiteral("mailto:") + QLatin1String(kMail)); }

QPixmap TForm62::badge(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel on each side so the antialiased edge stays inside the pixmap.
    const QRectF box(1, 1, size - 2, size - 2);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor(24, 86, 140));
    fill.setColorAt(1, QColor(20, 140, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, size / 6.0, size / 6.0);
    // A small pie of results.
    const QRectF pie = box.adjusted(size * 0.2, size * 0.2, -size * 0.2, -size * 0.2);
    const QColor colours[3] = {QColor(255, 196, 61), QColor(239, 96, 96), QColor(120, 220, 140)};
    // Spans are in degrees and scaled by 16 because QPainter measures angles in sixteenths; 170 +
    // 110 + 80 make a full circle starting at the top.
    const int spans[3] = {170, 110, 80};
    int start = 90 * 16;
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colours[i]);
        p.drawPie(pie, start, spans[i] * 16);
        start += spans[i] * 16;
    }
    return pixmap;
}

TForm62::TForm62(QWidget* parent) : QDialog(parent, ui::kDialogFlags)
{
    ui::setupWindow(this, QStringLiteral("TForm62"), tr("About Polvena"), QSize(360, 232));

    Image1 = new QPushButton(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFlat(true);
    Image1->setFocusPolicy(Qt::NoFocus);
    Image1->setCursor(Qt::PointingHandCursor);
    // The same drawing routine serves here at 64 pixels, matching the icon size set next.
    Image1->setIcon(QIcon(badge(64)));
    Image1->setIconSize(QSize(64, 64));
    Image1->setGeometry(20, 20, 72, 72);
    connect(Image1, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(webPage()); });

    Label1 = new ui::Label(QStringLiteral("Polvena"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont large = ui::screenFont();
    large.setPointSize(22);
    large.setBold(true);
    Label1->setFont(large);
    Label1->setGeometry(108, 20, 232, 44);

    Label2 = new ui::Label(tr("Version 1.0.0"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(110, 66, 230, 18);

    Label3 = new ui::Label(tr("© Darnholt. All rights reserved."), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(20, 112, 320, 18);

    Label4 = linkLabel(this, "Label4", QLatin1String(kWeb), webPage());
    Label4->setGeometry(20, 136, 320, 18);
    Label5 = linkLabel(this, "Label5", QLatin1String(kMail), mailAddress());
    Label5->setGeometry(20, 158, 320, 18);

    Button1 = new QPushButton(tr("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(140, 192, 80, 27);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // QDialog already makes Esc reject, which closes the box as OK does.

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QLatin1String(kWeb), this, [] { QDesktopServices::openUrl(webPage()); });
    PopupMenu1->addAction(QLatin1String(kMail), this, [] { QDesktopServices::openUrl(mailAddress()); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The click point is widget-relative, so it is mapped to screen coordinates before the menu
    // pops up.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
}
