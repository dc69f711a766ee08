/*
 * Detects and masks control characters and unpaired UTF-16 surrogates. Both replacing functions
 * share replaced, which copies the text and overwrites each offending unit with U+FFFD one for
 * one. The length and the position of every other character therefore stay the same.
 */
#include "platform/controlchars.h"

namespace {

constexpr QChar kReplacement(0xFFFD);

// A high surrogate needs a low one right after it, and a low surrogate needs a high one right
// before it.
bool isLoneSurrogate(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

} // namespace

bool IsControlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // Covers 0x00–0x1F, DEL at 0x7F and C1 from 0x80 to 0x9F.
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

bool HasControlCharacters(const QString &text)
{
    for (const QChar c : text) {
        if (IsControlCharacter(c))
            return true;
    }
    return false;
}

namespace {

QString replaced(const QString &text, bool keepLineBreaks)
{
    QString clean = text;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean.at(i);
        const bool kept = keepLineBreaks && (c == u'\t' || c == u'\n' || c == u'\r');
        // Pairing is checked against the unchanged input text, so replacements already written
        // into clean cannot affect the check.
        if ((IsControlCharacter(c) && !kept) || isLoneSurrogate(text, i))
            clean[i] = kReplacement;
    }
    return clean;
}

} // namespace

QString ReplaceControlCharacters(const QString &text)
{
    return replaced(text, false);
}

QString ReplaceControlCharactersButLineBreaks(const QString &text)
{
    return replaced(text, true);
}
