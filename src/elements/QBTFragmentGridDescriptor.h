#pragma once

#include "QBTMobileScreenFormat.h"
#include "ZWObject.h"

// A column grid: the width of a screen format divided into equal columns, with a gutter between two
// columns and a margin before the first and after the last.
class QBTFragmentGridDescriptor : public ZWObject {
    ZW_OBJECT(QBTFragmentGridDescriptor, ZWObject)
public:
    QBTFragmentGridDescriptor() = default;
    static void defineProperties(ZWClassInfo& info);

    qint64 numberOfColumns() const { return m_numberOfColumns; }
    void setNumberOfColumns(qint64 count) { m_numberOfColumns = count; }
    double gutterWidthInPixels() const { return m_gutterWidthInPixels; }
    void setGutterWidthInPixels(double width) { m_gutterWidthInPixels = width; }
    double marginWidthInPixels() const { return m_marginWidthInPixels; }
    void setMarginWidthInPixels(double width) { m_marginWidthInPixels = width; }

    // Column width over the full pixel width of the format. A grid without columns (only an old or
    // damaged archive gives one) answers 0.
    double columnWidthForScreenFormat(QBTMobileScreenFormat format) const;
    // Left edge of a column; the margin for index 0 and below, and for every index of a grid without
    // columns.
    double positionOfColumnAtIndex(qint64 index, QBTMobileScreenFormat format) const;

    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    qint64 m_numberOfColumns = 5;
    double m_gutterWidthInPixels = 20.0;
    double m_marginWidthInPixels = 40.0;
};

using QBTFragmentGridDescriptorPtr = std::shared_ptr<QBTFragmentGridDescriptor>;
