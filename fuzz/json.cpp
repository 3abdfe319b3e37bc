// JSON in both forms: what reads writes again and reads back to the same value.

#include "PlinthFuzz.h"
#include "ZWJSON.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = PlinthFuzzBytes(data, size);
    // Both readers run only to exercise their parsing; their results are dropped, so only a crash
    // shows a fault.
    dictionaryFromJSON(text);
    arrayFromJSON(text);
    const std::optional<nlohmann::ordered_json> json = ZWOrderedJSONFromText(text);
    if (!json)
        return 0;
    const QString written = ZWTextFromOrderedJSON(*json);
    const std::optional<nlohmann::ordered_json> back = ZWOrderedJSONFromText(written.toUtf8());
    // Text that read once must read again from its written form into an equal value, and a reread
    // that fails counts as a finding too.
    if (!back || *back != *json)
        PlinthFuzzFinding("JSON did not read back as it was written:", written);
    ZWJSON().stringWithObject(ZWVariantFromOrderedJSON(*json));
    return 0;
}
