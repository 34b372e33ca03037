#include "admin/admin_password_store.h"

#include "store/statements.h"

namespace admin {

FirstSave saveFirstAdminPassword(store::Operation& operation, store::Command& command, const QString& password)
{
    operation.beginImmediate();
    const qint64 stored = operation.wholeNumber(command, QString::fromUtf8(sql::CountAdminPasswords));
    if (stored != 0)
        return FirstSave::AlreadySet; // the operation's end rolls the empty transaction back
    operation.execute(command, QString::fromUtf8(sql::InsertAdminPassword), {password});
    operation.commit();
    return FirstSave::Saved;
}

QString readAdminPassword(store::Operation& operation, store::Command& command)
{
    return operation.text(command, QString::fromUtf8(sql::SelectAdminPassword));
}

int changeAdminPassword(store::Operation& operation, store::Command& command, const QString& password)
{
    return operation.execute(command, QString::fromUtf8(sql::UpdateAdminPassword), {password});
}

} // namespace admin
