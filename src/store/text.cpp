/*
 * Helpers for entered text held as UTF-16: trimming blanks, counting characters by code point or
 * by what is visible, cutting to a number of characters, dropping control characters and finding
 * halves of characters. A character outside the basic plane is two code units (a surrogate pair),
 * and cutting, cleaning and checking each test pairs so that one is never split or counted twice.
 */
#include "store/text.h"

#include <QList>

namespace store {

QString trimBlanks(const QString& text)
{
    // Only codes up to 32 are trimmed, so a no-break space (0xA0) at either end stays; "\t ab \n"
    // becomes "ab".
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

int characterCount(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

namespace {
bool isInvisible(char32_t c)
{
    if (QChar::isSpace(c))
        return true;
    switch (c) {
    case 0x00AD: // soft hyphen
    case 0x034F: // combining grapheme joiner
    case 0x115F:
    case 0x1160: // Hangul fillers
    case 0x180E: // Mongolian vowel separator
    case 0x3164:
    case 0xFFA0: // Hangul fillers
    case 0xFEFF: // zero-width no-break space
        return true;
    default:
        break;
    }
    if (c >= 0x200B && c <= 0x200F) // zero-width space, joiners, direction marks
        return true;
    if (c >= 0x202A && c <= 0x202E) // direction embeddings
        return true;
    if (c >= 0x2060 && c <= 0x206F) // word joiner, invisible operators
        return true;
    if (c >= 0xFE00 && c <= 0xFE0F) // variation selectors
        return true;
    // Past the listed code points, control, format, surrogate and unassigned characters count as
    // invisible by their category.
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Other_Surrogate || category == QChar::Other_NotAssigned;
}
} // namespace

int visibleCharacterCount(const QString& text)
{
    int count = 0;
    for (const char32_t c : text.toUcs4()) {
        if (!isInvisible(c))
            ++count;
    }
    return count;
}

QString limitCharacters(const QString& text, int limit)
{
    // A negative limit keeps the whole text, and a limit of 0 gives an empty one.
    if (limit < 0)
        return text;
    qsizetype units = 0;
    int characters = 0;
    // Each step takes one character, two units for a surrogate pair: "a" + pair + "b" with limit 2
    // keeps 3 units.
    while (units < text.size() && characters < limit) {
        if (text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate())
            units += 2;
        else
            units += 1;
        ++characters;
    }
    return text.left(units);
}

QString dropControlCharacters(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar ch = text.at(at);
        const ushort u = ch.unicode();
        // C0 controls (tab and newline included), DEL and the C1 range 0x80 to 0x9F are all
        // dropped.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            continue;
        // Half a character left by a cut elsewhere goes too.
        if (ch.isSurrogate()) {
            // A high surrogate stays only when a low one follows it, and a low one only when a
            // high one precedes it.
            const bool paired = ch.isHighSurrogate() ? at + 1 < text.size() && text.at(at + 1).isLowSurrogate()
                                                     : at > 0 && text.at(at - 1).isHighSurrogate();
            if (!paired)
                continue;
        }
        clean.append(ch);
    }
    return clean;
}

bool hasBrokenCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            // Skips the low half of a valid pair, so any low surrogate met directly at the loop is
            // a lone one.
            ++i;
        } else if (ch.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

} // namespace store
