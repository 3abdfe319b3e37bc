// Shapes documents (the styled shapes' JSON form): what reads writes again and reads back.

#include "PlinthFuzz.h"
#include "ZWStyledShape.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVariantList mapping;
    ZWError error;
    const QList<ZWStyledShapePtr> shapes =
        ZWStyledShape::decodeShapesFromJSON(QString::fromUtf8(PlinthFuzzBytes(data, size)), &mapping, &error);
    if (shapes.isEmpty())
        return 0;
    const QString written = ZWStyledShape::encodeShapesToJSON(shapes);
    ZWError againError;
    if (ZWStyledShape::decodeShapesFromJSON(written, nullptr, &againError).size() != shapes.size())
        PlinthFuzzFinding("shapes did not read back as they were written:", againError.description);
    return 0;
}
