#pragma once

#include "app/kitchen/json_read.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

// Feeds fuzzer bytes to the JSON parser and, when they make an object, to `decode`. A DecodeError is
// the expected answer to a bad body; any other exception aborts so libFuzzer reports it.
template <typename Decode>
int fuzzJsonObject(const uint8_t *data, size_t size, Decode &&decode)
{
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!doc.isObject())
        return 0;
    try {
        decode(doc.object());
    } catch (const DecodeError &e) {
        // The message must name a key; an empty one would leave the user without a clue.
        if (e.path().isEmpty() || e.reason().isEmpty()) {
            std::fprintf(stderr, "DecodeError without path or reason: %s\n", e.what());
            std::abort();
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "unexpected exception: %s\n", e.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "unexpected exception of unknown type\n");
        std::abort();
    }
    return 0;
}
