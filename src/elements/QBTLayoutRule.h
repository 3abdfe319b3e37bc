#pragma once

#include "QBTMobileScreenFormat.h"
#include "QBTLayoutInputs.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "ZWObject.h"

#include <QSizeF>

// An edge of an element, or of what it is measured from.
enum QBTLayoutEdge : quint64 {
    QBTLayoutEdgeNone = 0,
    QBTLayoutEdgeLeft = 1,
    QBTLayoutEdgeRight = 2,
    QBTLayoutEdgeTop = 3,
    QBTLayoutEdgeBottom = 4,
};

// What a rule's offset is measured from.
enum QBTLayoutConstrainer : quint64 {
    QBTLayoutConstrainerScreen = 0,     // the layout area's edge named by the constraining edge
    QBTLayoutConstrainerLayoutFlow = 1, // the flow position reached by the preceding flow elements
    QBTLayoutConstrainerCustom = 4096,  // the position of the custom constrainer (a screen guide)
};

// Places one edge of an element at an offset from a constrainer. The offset is the sum of a point
// part (which single screen formats can override), a fraction of the layout area and a number of grid
// units. Rules compare by identity.
class QBTLayoutRule : public ZWObject {
    ZW_OBJECT(QBTLayoutRule, ZWObject)
public:
    QBTLayoutRule();
    static void defineProperties(ZWClassInfo& info);

    static std::shared_ptr<QBTLayoutRule> layoutRuleForEdge(quint64 edge);
    // The edge pinned to the same edge of the screen at offset 0.
    static std::shared_ptr<QBTLayoutRule> layoutRuleForScreenEdge(quint64 edge);
    static QString stringForEdge(quint64 edge);
    static QString stringForConstrainer(quint64 constrainer, const ZWObjectPtr& customConstrainer);

    quint64 affectedEdge() const { return m_affectedEdge; }
    void setAffectedEdge(quint64 edge) { change(m_affectedEdge, edge); }
    quint64 constrainingEdge() const { return m_constrainingEdge; }
    void setConstrainingEdge(quint64 edge) { change(m_constrainingEdge, edge); }
    quint64 constrainer() const { return m_constrainer; }
    void setConstrainer(quint64 constrainer) { change(m_constrainer, constrainer); }
    ZWObjectPtr customConstrainer() const { return m_customConstrainer; }
    void setCustomConstrainer(const ZWObjectPtr& object) { change(m_customConstrainer, object); }
    double pointOffsetFromConstrainer() const { return m_pointOffset; }
    void setPointOffsetFromConstrainer(double points) { change(m_pointOffset, points); }
    double screenProportionalOffsetFromConstrainer() const { return m_screenProportionalOffset; }
    void setScreenProportionalOffsetFromConstrainer(double fraction) { change(m_screenProportionalOffset, fraction); }
    double gridProportionalOffsetFromConstrainer() const { return m_gridProportionalOffset; }
    void setGridProportionalOffsetFromConstrainer(double units) { change(m_gridProportionalOffset, units); }
    QBTScreenFormatPropertyOverridePtr pointOffsetFromConstrainerOverride() const { return m_pointOffsetOverride; }
    void setPointOffsetFromConstrainerOverride(const QBTScreenFormatPropertyOverridePtr& value)
    {
        change(m_pointOffsetOverride, value);
    }

    // The point part in effect for the format: the override's value when it holds one.
    double pointOffsetForScreenFormat(QBTMobileScreenFormat format) const;

    // The offset in pixels for the format, in a layout area of `area` pixels: each of the three parts
    // rounded on its own (halves away from zero), a part that is exactly 0 left out. The proportional
    // part takes the height when the constraining edge is top or bottom and the width otherwise; the
    // grid part always divides the width.
    double pixelOffsetForScreenFormat(QBTMobileScreenFormat format, const QSizeF& area) const;
    // The same with the pixels per point and the grid unit count given.
    double pixelOffset(QBTMobileScreenFormat format, const QSizeF& area, double pixelsPerPoint,
                       qint64 gridUnits) const;

    QString description() const override;
    // A copy: the enumerations, the offsets, a copy of the override, and the custom constrainer (the
    // same object) only when the constrainer is custom.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // The pixel offset of the three parts, as pixelOffset gives it for a rule holding them (`points`
    // being the point part in effect for the format).
    static double pixelOffsetOfParts(double points, double screenProportional, double gridProportional,
                                     quint64 constrainingEdge, const QSizeF& area, double pixelsPerPoint,
                                     qint64 gridUnits);

private:
    // Stores a changed value and tells the layout that its inputs changed.
    template <typename T> static void change(T& member, const T& value)
    {
        if (member == value)
            return;
        member = value;
        QBTLayoutInputs::didChange();
    }
    void encodeCustomConstrainer(ZWCoder& coder, const QString& key) const;
    void decodeCustomConstrainer(ZWCoder& coder, const QString& key);
    void decodePointOffsetOverride(ZWCoder& coder, const QString& key);

    quint64 m_affectedEdge = QBTLayoutEdgeNone;
    quint64 m_constrainingEdge = QBTLayoutEdgeNone;
    quint64 m_constrainer = QBTLayoutConstrainerScreen;
    ZWObjectPtr m_customConstrainer;
    double m_pointOffset = 0;
    double m_screenProportionalOffset = 0;
    double m_gridProportionalOffset = 0;
    QBTScreenFormatPropertyOverridePtr m_pointOffsetOverride;
};

using QBTLayoutRulePtr = std::shared_ptr<QBTLayoutRule>;
