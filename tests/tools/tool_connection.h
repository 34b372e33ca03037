#pragma once

// The database a tool works on, from its first argument: a data.mdb path
// (as a computer on the shared folder opens it) or a whole connection
// string, for a database server.

#include "store/globals.h"

#include <QString>

namespace tools
{

inline QString connectionStringOf(const QString& argument)
{
    if (argument.startsWith(QLatin1String("Provider="), Qt::CaseInsensitive))
        return argument;
    return store::networkConnectionString(argument, QString::fromLatin1(store::kDatabasePassword));
}

} // namespace tools
