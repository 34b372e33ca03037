#pragma once

// Pieces every benchmark program shares: timing by medians, and an empty
// database in a temporary folder that the run's connection string names.

#include "store/globals.h"
#include "store/schema.h"

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench
{

inline double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The median time of work in milliseconds over `rounds` runs, after one run
// that warms the file cache, the allocator and the fonts.
inline double medianMillis(int rounds, const std::function<void()>& work)
{
    work();
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(samples);
}

// Makes an empty database at path and points ConnectionString at it; false
// (with a line on standard error) when it cannot.
inline bool makeDatabaseAt(const QString& path)
{
    QString error;
    if (!store::createDatabase(path, &error)) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    ConnectionString = store::networkConnectionString(path, QString::fromLatin1(store::kDatabasePassword));
    return true;
}

// The same for a data.mdb in dir, whose path it gives back.
inline bool makeDatabase(const QTemporaryDir& dir, QString* path)
{
    *path = dir.filePath(QStringLiteral("data.mdb"));
    return makeDatabaseAt(*path);
}

} // namespace bench
