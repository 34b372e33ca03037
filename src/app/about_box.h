#pragma once

#include <QDialog>

// The About box, shown modally over the home screen.
class TForm62 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm62(QWidget* parent = nullptr);
};
