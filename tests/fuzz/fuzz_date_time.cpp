#include "app/kitchen/json_read.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The date-time parser on its own: any text either fails or gives a valid instant that reads back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QDateTime> parsed = kdsjson::parseDateTime(text);
    if (!parsed)
        return 0;
    const int year = parsed->toUTC().date().year();
    if (year < 1 || year > 9999)
        return 0; // outside what ISO text with four-digit years can say
    const QString back = parsed->toUTC().toString(Qt::ISODateWithMs);
    const std::optional<QDateTime> again = kdsjson::parseDateTime(back);
    if (!parsed->isValid() || !again || *again != *parsed) {
        std::fprintf(stderr, "parsed %s but it reads back as %s\n", qPrintable(text), qPrintable(back));
        std::abort();
    }
    return 0;
}
