#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

namespace store
{
class DbError;
}

namespace ui
{
class Label;
}

// Where the database server is and who connects to it. It does not connect:
// the caller builds the address from what was typed and tries it. The last
// server, port, database and user are kept for the next start; the password
// only ever lives in this process.
class TFormServer : public QDialog
{
    Q_OBJECT
public:
    // What the fields hold: trimmed, except the password, which is the
    // server's and is taken exactly as typed.
    struct Entries {
        QString server; // a host name, an IP address, or a socket folder starting with '/'
        QString port;
        QString database;
        QString user;
        QString password;
        bool operator==(const Entries& other) const;
    };

    explicit TFormServer(QWidget* parent = nullptr);

    ui::Label* Label1; // Διακομιστής:
    ui::Label* Label2; // Θύρα:
    ui::Label* Label3; // Βάση δεδομένων:
    ui::Label* Label4; // Χρήστης:
    ui::Label* Label5; // Κωδικός:
    QLineEdit* EditServer;
    QLineEdit* EditPort;
    QLineEdit* EditDatabase;
    QLineEdit* EditUser;
    QLineEdit* EditPassword;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    // Checks the entries; when they will do, keeps all but the password for
    // the next start and closes accepted. Otherwise says what is wrong and
    // stays open.
    void ButtonOKClick();
    void ButtonCancelClick();

    Entries entries() const;
    void setEntries(const Entries& entries);

    // Creates the dialog, shows it modally and discards it. It offers
    // `offered` when given, else what was kept from the last start. Returns
    // what was accepted, or nothing when the user cancelled.
    static std::optional<Entries> ask(QWidget* parent, const std::optional<Entries>& offered = std::nullopt);

    // The libpq connection URI of accepted entries. The password is never
    // part of it.
    static QString uri(const Entries& entries);
    // What the user is told when connecting with them failed.
    static QString failureMessage(const store::DbError& error);

    // Test seam: the next ask() types these entries and presses OK (or
    // presses Cancel) instead of waiting for the user. When OK leaves the
    // dialog open, the next scripted answer acts on the same dialog; with
    // none left it is cancelled. offered() lists what each ask() showed
    // before that, and timesAsked() counts every ask() since the reset.
    static void setNextEntries(const Entries& entries);
    static void setNextCancel();
    static void clearScript();
    static int timesAsked();
    static QList<Entries> offered();

private:
    bool checkEntries();
    void remember(const Entries& entries) const;
};
