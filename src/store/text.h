#pragma once

#include <QString>

namespace store {

// Removes leading and trailing characters of code 32 or less: the way every
// single-line entry is trimmed before it is checked or stored, and the way
// stored credentials are compared.
QString trimBlanks(const QString& text);

// Length in characters as a person counts them (a Greek letter, or a
// character outside the basic plane, is one).
int characterCount(const QString& text);

// Characters a person can see: Unicode white space (no-break spaces
// included) and zero-width characters do not count. Required fields and
// minimum lengths are judged by this.
int visibleCharacterCount(const QString& text);

// The first `limit` characters of text, never ending in half a character.
QString limitCharacters(const QString& text, int limit);

// Text without control characters (tab, escape, delete, C1 controls) and
// without halves of characters. For one-line entries, where such a
// character can only be a slip or a paste.
QString dropControlCharacters(const QString& text);

// True when the text holds half of a character (a lone UTF-16 surrogate),
// which cannot be stored as UTF-8.
bool hasBrokenCharacter(const QString& text);

// Follows an SQL statement character by character and tells which
// characters belong to a quoted text or name ('…' or "…", the quotes
// included), where a '?' or a bracket is no marker.
class SqlQuotes
{
public:
    bool quoted(QChar ch)
    {
        if (!m_quote.isNull()) {
            if (ch == m_quote)
                m_quote = QChar();
            return true;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            m_quote = ch;
            return true;
        }
        return false;
    }

private:
    QChar m_quote;
};

} // namespace store
