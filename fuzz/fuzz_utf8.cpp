// The lossy UTF-8 decoder: valid UTF-8 round-trips exactly; anything decodes to well-formed UTF-16 no longer than
// the input; decoding is idempotent once the replacement characters are in; on valid input it agrees with Qt's
// strict decoder, and invalid input always shows a replacement character.

#include "FuzzCheck.h"

#include "rules/Utf8.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = Utf8::decodeLossy(bytes);

    FUZZ_CHECK(text.size() <= bytes.size());
    FUZZ_CHECK(text.isValidUtf16());

    QStringDecoder strict(QStringDecoder::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString strictText = strict.decode(bytes);
    if (!strict.hasError()) {
        FUZZ_CHECK(text == strictText);
        FUZZ_CHECK(text.toUtf8() == bytes);
    } else {
        FUZZ_CHECK(text.contains(QChar(QChar::ReplacementCharacter)));
    }
    FUZZ_CHECK(Utf8::decodeLossy(text.toUtf8()) == text);
    return 0;
}
