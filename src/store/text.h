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

} // namespace store
