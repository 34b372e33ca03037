#include "store/text.h"

#include <QList>

namespace store {

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

int characterCount(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

} // namespace store
