#include "platform/cp1250.h"

#include <QHash>
#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// The native byte order matches the memory behind text.utf16(), so no units need swapping.
constexpr const char *Utf16 = "UTF-16LE";
#else
constexpr const char *Utf16 = "UTF-16BE";
#endif

constexpr const char *Cp1250 = "CP1250";

// iconv descriptors are costly to open; each serves one caller at a time.
class Converters {
public:
    ~Converters()
    {
        for (iconv_t cd : std::as_const(m_open))
            iconv_close(cd);
    }

    // The key joins the target and source names. A cached descriptor is reset to its initial shift
    // state before reuse, so one call's state does not carry into the next.
    iconv_t get(const char *to, const char *from)
    {
        const QByteArray key = QByteArray(to) + '<' + from;
        auto it = m_open.constFind(key);
        if (it != m_open.constEnd()) {
            iconv(*it, nullptr, nullptr, nullptr, nullptr);
            return *it;
        }
        iconv_t cd = iconv_open(to, from);
        // A failed open is not cached, so an unknown name goes back to iconv_open on every call.
        if (cd == iconv_t(-1))
            return cd;
        m_open.insert(key, cd);
        return cd;
    }

private:
    QHash<QByteArray, iconv_t> m_open;
};

// Shared under a lock and never destroyed: texts are still converted while
// the process exits.
std::mutex convertersMutex;

iconv_t converter(const char *to, const char *from)
{
    // The static pointer is initialised once, thread-safely by the language's rules; every use
    // must hold convertersMutex.
    static auto *converters = new Converters;
    return converters->get(to, from);
}

bool isCp1250(const char *charset)
{
    // The comparison ignores case, so "cp1250" also gets the undefined-byte pass-through.
    return qstricmp(charset, Cp1250) == 0;
}

// Bytes that code page 1250 leaves undefined; they stand for themselves.
bool isUndefinedCp1250(unsigned code)
{
    return code == 0x81 || code == 0x83 || code == 0x88 || code == 0x90 || code == 0x98;
}

QByteArray encodeWith(iconv_t cd, const QString &text, bool cp1250)
{
    QByteArray out;
    // The buffer starts at one byte per UTF-16 unit plus slack; multi-byte targets such as UTF-8
    // grow on E2BIG.
    out.resize(text.size() + 16);
    char *in = const_cast<char *>(reinterpret_cast<const char *>(text.utf16()));
    size_t inLeft = size_t(text.size()) * 2;
    char *dst = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        // A result other than -1 means all input was consumed.
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            // The buffer grows to double plus 16 and keeps what was already written; dst is
            // recomputed because resize may move the data.
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2 + 16);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        // A character the target lacks, or a broken surrogate pair.
        if (outLeft < 1) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2 + 16);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
        }
        // After an EILSEQ or EINVAL failure, iconv leaves in pointing at the rejected unit. A
        // CP1250 target keeps an undefined code as its own byte (U+0090 becomes 0x90); anything
        // else becomes '?'.
        const char16_t unit = *reinterpret_cast<const char16_t *>(in);
        *dst++ = (cp1250 && isUndefinedCp1250(unit)) ? char(unit) : '?';
        --outLeft;
        size_t skip = 2;
        // A valid surrogate pair is skipped as one character, so it yields a single '?' rather
        // than two.
        if (QChar::isHighSurrogate(unit) && inLeft >= 4 &&
            QChar::isLowSurrogate(*reinterpret_cast<const char16_t *>(in + 2)))
            skip = 4;
        skip = std::min(skip, inLeft);
        in += skip;
        inLeft -= skip;
        // The shift state is reset after the hand-written byte before iconv resumes.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(dst - out.data());
    return out;
}

QString decodeWith(iconv_t cd, const QByteArray &bytes, bool cp1250)
{
    QString out;
    out.resize(bytes.size() + 16);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *dst = reinterpret_cast<char *>(out.data());
    size_t outLeft = size_t(out.size()) * 2;
    auto grow = [&] {
        // grow counts used in UTF-16 units, while dst and outLeft are in bytes, hence the halving
        // and doubling.
        const qsizetype used = (dst - reinterpret_cast<char *>(out.data())) / 2;
        out.resize(out.size() * 2 + 16);
        dst = reinterpret_cast<char *>(out.data()) + used * 2;
        outLeft = size_t(out.size() - used) * 2;
    };
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            grow();
            continue;
        }
        if (outLeft < 2)
            grow();
        const unsigned char byte = static_cast<unsigned char>(*in);
        // With CP1250, an undecodable byte becomes the code unit of the same value (0x98 becomes
        // U+0098), which encodeWith turns back into 0x98; other charsets give U+FFFD.
        const char16_t replacement = cp1250 ? char16_t(byte) : char16_t(0xFFFD);
        *reinterpret_cast<char16_t *>(dst) = replacement;
        dst += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize((dst - reinterpret_cast<char *>(out.data())) / 2);
    return out;
}

} // namespace

QByteArray encodeText(const QString &text, const char *charset)
{
    // Empty input returns an empty, non-null array without taking the lock or opening a
    // descriptor.
    if (text.isEmpty())
        return QByteArray("");
    std::lock_guard lock(convertersMutex);
    iconv_t cd = converter(charset, Utf16);
    bool cp1250 = isCp1250(charset);
    if (cd == iconv_t(-1)) {
        cd = converter(Cp1250, Utf16);
        cp1250 = true;
    }
    return encodeWith(cd, text, cp1250);
}

QString decodeText(const QByteArray &bytes, const char *charset)
{
    if (bytes.isEmpty())
        return QStringLiteral("");
    std::lock_guard lock(convertersMutex);
    iconv_t cd = converter(Utf16, charset);
    bool cp1250 = isCp1250(charset);
    if (cd == iconv_t(-1)) {
        cd = converter(Utf16, Cp1250);
        cp1250 = true;
    }
    return decodeWith(cd, bytes, cp1250);
}

QByteArray toCp1250(const QString &text)
{
    return encodeText(text, Cp1250);
}

QString fromCp1250(const QByteArray &bytes)
{
    return decodeText(bytes, Cp1250);
}

bool fitsCp1250(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    // Pure ASCII passes at once. Otherwise the text must survive a round trip, which fails as soon
    // as any character came back as '?'.
    return ascii || fromCp1250(toCp1250(text)) == text;
}
