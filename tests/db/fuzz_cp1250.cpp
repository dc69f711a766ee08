// libFuzzer target: the code page 1250 conversion. Any byte string survives
// a round trip; any text converts without loss exactly when fitsCp1250 says
// so; other character sets never fail.
#include "platform/cp1250.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString decoded = fromCp1250(bytes);
    require(decoded.size() == bytes.size());
    require(toCp1250(decoded) == bytes);
    require(fitsCp1250(decoded));

    // The same bytes as UTF-16 text, broken surrogates and all.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    const QByteArray encoded = toCp1250(text);
    require(fitsCp1250(text) == (fromCp1250(encoded) == text));
    const QString utf8 = QString::fromUtf8(bytes);
    require(fromCp1250(toCp1250(utf8)).size() <= utf8.size());

    for (const char *charset : {"UTF-8", "ISO-8859-2", "no-such-charset"}) {
        const QString back = decodeText(encodeText(text, charset), charset);
        require(back.size() <= text.size() * 2 + 1);
        decodeText(bytes, charset);
    }
    return 0;
}
