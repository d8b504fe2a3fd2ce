// The stored queue's reader: any text, cut anywhere, gives back its complete entries and counts the
// rest, never failing or reading past the text.
#include "app/state/pending.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const StoredPending read = readPending(text);
    // What it read is written back whole, and reads back the same.
    const StoredPending again = readPending(encodePending(read.actions));
    if (again.unread != 0 || again.actions != read.actions)
        __builtin_trap();
    return 0;
}
