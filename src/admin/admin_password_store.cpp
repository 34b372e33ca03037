/*
 * Turns an administrator password into a self-describing salted PBKDF2-SHA-256 string, and checks
 * a typed password against either that string or an older plain value. It also runs the few
 * statements on the PASSWORD row through the caller's open store::Operation and store::Command.
 * derive is the one place the key is computed, so the iteration count and salt written into the
 * string are exactly what a later check runs again.
 */
#include "admin/admin_password_store.h"

#include "store/statements.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace admin
{

namespace
{
constexpr char kScheme[] = "pbkdf2-sha256";
// About a quarter of a second on a current computer: once per login.
constexpr int kIterations = 100000;
// This is the SHA-256 output size, so PBKDF2 computes a single block; a stored digest of any other
// length is refused by adminPasswordMatches.
constexpr int kDigestBytes = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kDigestBytes);
}

// Equal digests without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // OR-ing the XOR of every byte pair makes the loop run the full length once the sizes are
    // equal, so a mismatch in the first byte takes as long as one in the last.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}
} // namespace

QString digestAdminPassword(const QString& password)
{
    QByteArray salt(16, Qt::Uninitialized);
    // The 16 bytes are filled as four 32-bit words from the system generator; the salt size must
    // stay a multiple of 4, or the trailing bytes would be left unset.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(password, salt, kIterations).toBase64()));
}

bool isAdminPasswordDigest(const QString& stored)
{
    // Base64 never contains '$', so a string made by digestAdminPassword always splits into
    // exactly four parts.
    const QStringList parts = stored.split(QLatin1Char('$'));
    return parts.size() == 4 && parts.at(0) == QLatin1String(kScheme);
}

bool adminPasswordMatches(const QString& stored, const QString& typed)
{
    // A value without the digest shape is compared as plain text, trimmed first because it is read
    // untrimmed.
    if (!isAdminPasswordDigest(stored))
        return store::trimBlanks(stored) == typed;
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // A crafted count must not hang the check; nobody sets one this high.
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || expected.size() != kDigestBytes)
        return false;
    return sameBytes(derive(typed, salt, iterations), expected);
}

FirstSave saveFirstAdminPassword(store::Operation& operation, store::Command& command, const QString& password)
{
    operation.beginImmediate();
    const qint64 stored = operation.wholeNumber(command, QString::fromUtf8(sql::CountAdminPasswords));
    if (stored != 0)
        return FirstSave::AlreadySet; // the operation's end rolls the empty transaction back
    operation.execute(command, QString::fromUtf8(sql::InsertAdminPassword), {digestAdminPassword(password)});
    operation.commit();
    return FirstSave::Saved;
}

QString readAdminPassword(store::Operation& operation, store::Command& command)
{
    return operation.text(command, QString::fromUtf8(sql::SelectAdminPassword));
}

int convertAdminPassword(store::Operation& operation, store::Command& command, const QString& stored,
                         const QString& password)
{
    return operation.execute(command, QString::fromUtf8(sql::ConvertAdminPassword),
                             {digestAdminPassword(password), stored});
}

int changeAdminPassword(store::Operation& operation, store::Command& command, const QString& password)
{
    return operation.execute(command, QString::fromUtf8(sql::UpdateAdminPassword), {digestAdminPassword(password)});
}

} // namespace admin
