// Shapes documents (the styled shapes' JSON form): what reads writes again and reads back; the same bytes
// as clipboard text go through the paste path (trimming, the "[" check, decoding, pattern lookup against the
// shapes of a layer).

#include "PlinthFuzz.h"
#include "VivuPatternFavorites.h"
#include "VivuShapesFile.h"
#include "VivuTorvixPattern.h"
#include "ZWStyledShape.h"
#include "ZWTorvixFilterPlugin.h"

namespace {

// No favourites: a template name not used by the layer's shapes resolves to no pattern.
class NoFavorites : public VivuPatternFavorites {
public:
    QList<std::shared_ptr<ZWTorvixFilterPlugin>> torvixPatternPlugins() const override { return {}; }
};

// The shapes of the layer pasted into: one with the default pattern, so names of that template resolve.
const QList<ZWStyledShapePtr>& layerShapes()
{
    static const QList<ZWStyledShapePtr> shapes = [] {
        auto shape = std::make_shared<ZWStyledShape>();
        shape->appendLinearSegmentToPoint(QPointF(10, 10));
        shape->setFillStyle(ZWStyledShape::FillPattern);
        shape->setFillPattern(std::make_shared<VivuTorvixPattern>());
        return QList<ZWStyledShapePtr>{shape};
    }();
    return shapes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(PlinthFuzzBytes(data, size));
    static const NoFavorites favorites;
    ZWError pasteError;
    const VivuPastedShapes pasted = VivuShapesFromPastedText(text, layerShapes(), &favorites, &pasteError);
    if (!pasted.accepted && !pasted.shapes.isEmpty())
        PlinthFuzzFinding("refused clipboard text gave shapes", QString());
    for (const ZWStyledShapePtr& shape : pasted.shapes)
        if (!shape)
            PlinthFuzzFinding("a pasted shape is null", QString());

    QVariantList mapping;
    ZWError error;
    const QList<ZWStyledShapePtr> shapes = ZWStyledShape::decodeShapesFromJSON(text, &mapping, &error);
    if (shapes.isEmpty())
        return 0;
    const QString written = ZWStyledShape::encodeShapesToJSON(shapes);
    ZWError againError;
    if (ZWStyledShape::decodeShapesFromJSON(written, nullptr, &againError).size() != shapes.size())
        PlinthFuzzFinding("shapes did not read back as they were written:", againError.description);
    return 0;
}
