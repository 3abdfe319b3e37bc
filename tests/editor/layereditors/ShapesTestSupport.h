#pragma once

#include "VivuLayerUIControlling.h"
#include "VivuShapeSelectionControlling.h"
#include "ZWColor.h"
#include "ZWStyledShape.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <optional>

// The shape control as the shapes panel sees it: it answers the selected index it was given and records
// the indexes the panel chooses (one index selects that shape, any other count none).
class RecordingShapeControl : public VivuLayerUIControlling, public VivuShapeSelectionControlling {
public:
    void setRepresentedObject(const std::weak_ptr<VivuLayer>&) override {}
    std::optional<qint64> selectedShapeIndex() const override { return selected; }
    void setSelectedShapeIndexesFromInspector(const QList<qint64>& indexes) override
    {
        told.append(indexes);
        selected = indexes.size() == 1 ? std::optional<qint64>(indexes.first()) : std::nullopt;
    }

    std::optional<qint64> selected;
    QList<QList<qint64>> told;
};

// A closed square of `side` at (x, y), filled with `fill`.
inline ZWStyledShapePtr makeSquare(double x, double y, double side, const ZWColor& fill)
{
    auto shape = std::make_shared<ZWStyledShape>();
    shape->appendLinearSegmentToPoint(QPointF(x, y));
    shape->appendLinearSegmentToPoint(QPointF(x + side, y));
    shape->appendLinearSegmentToPoint(QPointF(x + side, y + side));
    shape->appendLinearSegmentToPoint(QPointF(x, y + side));
    shape->close();
    shape->setFillColor(fill);
    return shape;
}

// The pixel of `image` under the point `p` (points, at the image's device pixel ratio).
inline QColor pixelAtPoint(const QImage& image, QPointF p)
{
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(int(p.x() * ratio), int(p.y() * ratio));
}
