// Text property lists (Xcode project files): what reads writes again and reads back to the same value.

#include "PlinthFuzz.h"
#include "ZWOpenStepPropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QVariant value = ZWOpenStepPropertyList::propertyListFromData(PlinthFuzzBytes(data, size));
    if (!value.isValid())
        return 0;
    const QString written = ZWOpenStepPropertyList::textFromPropertyList(value);
    const QVariant back = ZWOpenStepPropertyList::propertyListFromData(written.toUtf8());
    if (back != value)
        PlinthFuzzFinding("a text property list did not read back as it was written:", written);
    return 0;
}
