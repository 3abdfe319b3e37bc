#pragma once

#include "QBTClipBaseElement.h"

// The box element, so far as the screens' layout needs it: its paddings and its child elements in
// layout order, and where its children's content starts. Its drawing and its own sizing from the
// children come with the element itself.
class QBTExpandingBoxClip : public QBTClipBaseElement {
    ZW_OBJECT(QBTExpandingBoxClip, QBTClipBaseElement)
public:
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Box"); }

    double leftPaddingInPoints() const { return m_leftPaddingInPoints; }
    void setLeftPaddingInPoints(double value) { m_leftPaddingInPoints = value; }
    double rightPaddingInPoints() const { return m_rightPaddingInPoints; }
    void setRightPaddingInPoints(double value) { m_rightPaddingInPoints = value; }
    double topPaddingInPoints() const { return m_topPaddingInPoints; }
    void setTopPaddingInPoints(double value) { m_topPaddingInPoints = value; }
    double bottomPaddingInPoints() const { return m_bottomPaddingInPoints; }
    void setBottomPaddingInPoints(double value) { m_bottomPaddingInPoints = value; }

    // The child elements in layout order, set by the screen that orders its elements (held).
    const QList<QBTClipBaseElementPtr>& subclips() const { return m_subclips; }
    void setSubclips(const QList<QBTClipBaseElementPtr>& clips) { m_subclips = clips; }

    // Where the children's content starts, in the format's pixels, relative to the box's own rules:
    // x is the position of the vertical screen guide that holds the box's left rule (0 for any other
    // constrainer), plus that rule's offset over the format's full resolution, plus the left padding;
    // y likewise from the top rule, a horizontal guide and the top padding.
    QPointF computedOffsetForChildrenWithFormat(QBTMobileScreenFormat format) const;

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    double m_leftPaddingInPoints = 2;
    double m_rightPaddingInPoints = 2;
    double m_topPaddingInPoints = 2;
    double m_bottomPaddingInPoints = 2;
    QList<QBTClipBaseElementPtr> m_subclips;
};

using QBTExpandingBoxClipPtr = std::shared_ptr<QBTExpandingBoxClip>;
