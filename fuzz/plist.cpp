// Property lists, XML and binary: whatever parses can be written again.

#include "PlinthFuzz.h"
#include "ZWPropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZWPropertyListFormat format = ZWPropertyListFormat::XML;
    ZWError error;
    const QVariant value = ZWPropertyList::propertyListFromData(PlinthFuzzBytes(data, size), &format, &error);
    if (!value.isValid()) {
        // A parse that yields no value must leave an error, and one that fails silently is a
        // finding.
        if (error.isNull())
            PlinthFuzzFinding("a property list failed without an error");
        return 0;
    }
    // Whatever parsed must be writable as binary; the output is dropped, so only a crash shows a
    // fault.
    ZWPropertyList::dataFromPropertyList(value, ZWPropertyListFormat::Binary);
    return 0;
}
