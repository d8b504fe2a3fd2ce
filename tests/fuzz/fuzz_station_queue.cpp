/*
 * Decodes fuzzed JSON objects as a StationQueue and drops the result.
 */
#include "app/kitchen/kitchen_task.h"

#include "fuzz_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzJsonObject(data, size, [](const QJsonObject &o) { (void)StationQueue::fromJson(o); });
}
