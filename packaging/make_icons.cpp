// Writes the installed icons, drawn by the same code as the window's icon:
//   make_icons FOLDER  ->  FOLDER/icon-48.png, icon-256.png, icon.svg

#include "ui/program_icon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Gives the SVG painter a real default font to write into the file.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const int size : {48, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ui::paintProgramIcon(painter, size);
        painter.end();
        const QString path = folder.filePath(QStringLiteral("icon-%1.png").arg(size));
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    QSvgGenerator svg;
    svg.setFileName(folder.filePath(QStringLiteral("icon.svg")));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(QStringLiteral("Polvena"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::fprintf(stderr, "make_icons: cannot write the SVG icon\n");
        return 1;
    }
    ui::paintProgramIcon(painter, 256);
    return painter.end() ? 0 : 1;
}
