#pragma once

#include "ZWJSBridgeObject.h"

#include <QVariantMap>

class ZWCurveList;

// A curve list shown to scripts: the shapes a painter plug-in draws, each with its style attributes.
//
//   segmentCount     the number of segments
//   isClosed         whether the list is closed
//   segments         [{type, start, controlPoint1, controlPoint2, point4, end}…], points as [x, y];
//                    type 0 is a straight segment, every other type a cubic curve through its
//                    control points
//   closingSegment   the segment from the last end back to the first start (null when open)
//   fillStyle, strokeStyle, strokeWidth, fillColor, strokeColor
//                    the style attributes the host gave (undefined when not given); colours are
//                    web colour texts
//
// `new CurveList()` makes an empty list without attributes.
class ZWJSBridge_CurveList : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_CurveList, ZWJSBridgeObject)
public:
    // Shows `curveList` (an empty list for null) with the given attributes.
    explicit ZWJSBridge_CurveList(ZWJSContext* context = nullptr, ZWObject* owner = nullptr,
                                  std::shared_ptr<ZWCurveList> curveList = nullptr, QVariantMap styleAttributes = {});
    ~ZWJSBridge_CurveList() override;

    static QString staticConstructorName() { return QStringLiteral("CurveList"); }
    QString constructorName() const override { return staticConstructorName(); }

    std::shared_ptr<ZWCurveList> curveList() const { return m_curveList; }
    double segmentCount() const;
    bool isClosed() const;
    QVariantList segments() const;
    QVariant closingSegment() const; // the null marker when open
    QVariantMap styleAttributes() const { return m_styleAttributes; }

    // The keys of the style attributes scripts can read.
    static QStringList styleAttributeKeys();

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    std::shared_ptr<ZWCurveList> m_curveList;
    QVariantMap m_styleAttributes;
};
