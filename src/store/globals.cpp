/*
 * Defines the process-wide globals declared in the header, gives the translatable message for a
 * survey held elsewhere, and builds the connection string forms. Both file forms put the data
 * source and the database password between one fixed head and tail. The server form carries no
 * password.
 */
#include "store/globals.h"

#include <QCoreApplication>

QString ConnectionString;
QString DatabasePassword;
QString StartDirectory;
QString LockedSurveyMessage;
unsigned char NetworkMode = 0;
unsigned char AdminState = 0;

namespace store {

namespace {
// The tail ends with the password key, so the password is always appended last, after the data
// source.
const QString kConnectionHead = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source=");
const QString kConnectionTail = QStringLiteral(";Persist Security Info=True;Jet OLEDB:Database Password=");
} // namespace

QString lockedSurveyMessageText()
{
    // The \r characters break the message into lines.
    return QCoreApplication::translate(
        "store", "Το σύστημα έχει κλειδώσει αυτή την έρευνα διότι βρίσκεται υπό επεξεργασία\rαπό άλλο "
                 "χρήστη.\r\rΑν η έρευνα έχει μείνει κλειδωμένη χωρίς να είναι online άλλος χρήστης,\rζήτησε "
                 "από το διαχειριστή να την ξεκλειδώσει.");
}

QString localConnectionString(const QString& startDirectory, const QString& databasePassword)
{
    // The backslash is part of the stored text; the connection layer reads
    // it as a folder separator.
    return kConnectionHead + startDirectory + QStringLiteral("\\data.mdb") + kConnectionTail + databasePassword;
}

QString networkConnectionString(const QString& databasePath, const QString& databasePassword)
{
    // The chosen path is used whole; unlike the local form, no file name is added.
    return kConnectionHead + databasePath + kConnectionTail + databasePassword;
}

QString serverConnectionString(const QString& server)
{
    // No password part, unlike the file forms.
    return QStringLiteral("Provider=PostgreSQL;Data Source=") + server;
}

} // namespace store
