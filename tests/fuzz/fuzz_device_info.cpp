/*
 * Builds a DeviceInfo from fuzzed JSON objects and also asks for its title.
 */
#include "app/kitchen/device_info.h"

#include "fuzz_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzJsonObject(data, size, [](const QJsonObject &o) { (void)DeviceInfo::fromJson(o).title(QString(), QString()); });
}
