#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QMenu;
class QPushButton;

// The About box, shown modally over the home screen.
class TForm62 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm62(QWidget* parent = nullptr);

    QPushButton* Image1; // the badge; opens the maker's web page
    QLabel* Label1;      // product name
    QLabel* Label2;      // version
    QLabel* Label3;      // maker
    QLabel* Label4;      // web address
    QLabel* Label5;      // e-mail address
    QPushButton* Button1;
    QMenu* PopupMenu1;

    static QUrl webPage();
    static QUrl mailAddress();
    // The badge in the top left corner, drawn by the program.
    static QPixmap badge(int size);
};
