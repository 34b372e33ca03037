#pragma once

#include <QtGlobal>

namespace kit
{

// The answer an interview of the recorder tool chooses for one question: an
// index into the question's answers as the interview screen lists them.
// Depends only on its arguments, so a test can work out the expected counts
// of a run without talking to the processes that made it.
inline int chosenAnswer(quint64 seed, quint64 interview, quint64 question, int answerCount)
{
    quint64 x = seed * 0x9E3779B97F4A7C15ull + interview * 0xBF58476D1CE4E5B9ull + question * 0x94D049BB133111EBull;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return answerCount > 0 ? static_cast<int>(x % static_cast<quint64>(answerCount)) : 0;
}

} // namespace kit
