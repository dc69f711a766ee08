/*
 * Maps file-name bytes to text and back so that any byte string survives the round trip. Valid
 * UTF-8 sequences decode normally, and each other byte at or above 0x80 becomes the lone surrogate
 * U+DC00 plus that byte. FileNameBytes encodes the runs of ordinary text as UTF-8 and writes each
 * escape back as its original byte.
 */
#include "platform/filenames.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at bytes[at], or 0.
int validSequence(const QByteArray &bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t value = 0;
    // The lead bytes C0, C1 and F5–FF never start a valid sequence and are escaped.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    const char32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
    // Overlong forms, values past U+10FFFF and encoded surrogates are rejected. E0 80 80 decodes
    // to 0, which is below 0x800, so E0 is escaped as U+DCE0 and the next two bytes are handled
    // one by one.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString FileNameFromBytes(const QByteArray &bytes)
{
    QString name;
    name.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes.at(at));
        if (lead < 0x80) {
            name += QChar(lead);
            ++at;
            continue;
        }
        const int length = validSequence(bytes, at);
        if (length == 0) {
            // Only the lead byte is escaped; the scan resumes at the very next byte, which may
            // start a valid sequence.
            name += QChar(char16_t(kEscapeBase + lead));
            ++at;
            continue;
        }
        name += QString::fromUtf8(bytes.constData() + at, length);
        at += length;
    }
    return name;
}

QByteArray FileNameBytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0; // of the run not yet encoded
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // A low surrogate right after a high one is half of a real character, not an escape.
        const bool paired = i > 0 && name.at(i - 1).isHighSurrogate();
        if (c < kEscapeBase + 0x80 || c > kEscapeBase + 0xFF || paired)
            continue;
        // The ordinary text since the last escape is encoded as UTF-8 before the escaped byte is
        // written.
        bytes += QStringView(name).mid(start, i - start).toUtf8();
        bytes += char(c - kEscapeBase);
        start = i + 1;
    }
    bytes += QStringView(name).mid(start).toUtf8();
    return bytes;
}
