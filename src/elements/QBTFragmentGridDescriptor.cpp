/*
 * Stores a column grid's three settings, archives them under short keys, and derives column widths
 * and left edges from a format's pixel width. Copying, encoding and decoding all go through the
 * one property table, so a new setting needs only an entry there.
 */
#include "QBTFragmentGridDescriptor.h"

#include "ZWCoder.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTFragmentGridDescriptor, ZWObject)

void QBTFragmentGridDescriptor::defineProperties(ZWClassInfo& info)
{
    using T = QBTFragmentGridDescriptor;
    // The column count is archived as a 32-bit integer, while the two widths use the table's
    // default archiving.
    info.addProperty("numberOfColumns", &T::numberOfColumns, &T::setNumberOfColumns)
        .archived("numColumns", ZWArchiveOption::Int32);
    info.addProperty("gutterWidthInPixels", &T::gutterWidthInPixels, &T::setGutterWidthInPixels).archived("gutterWidth");
    info.addProperty("marginWidthInPixels", &T::marginWidthInPixels, &T::setMarginWidthInPixels).archived("marginWidth");
}

double QBTFragmentGridDescriptor::columnWidthForScreenFormat(QBTMobileScreenFormat format) const
{
    if (m_numberOfColumns <= 0)
        return 0;
    const double width = QBTMobileScreenFormatResolutionInPixels(format).width();
    const qint64 gutters = m_numberOfColumns - 1;
    // Example: a format 1080 pixels wide with the defaults (5 columns, 20 gutter, 40 margin) gives
    // (1080 - 80 - 20 * 4) / 5 = 184.
    return (width - 2 * m_marginWidthInPixels - m_gutterWidthInPixels * static_cast<double>(gutters))
           / static_cast<double>(m_numberOfColumns);
}

double QBTFragmentGridDescriptor::positionOfColumnAtIndex(qint64 index, QBTMobileScreenFormat format) const
{
    if (index <= 0 || m_numberOfColumns <= 0)
        return m_marginWidthInPixels;
    // With those numbers column 2 starts at 40 + (184 + 20) * 2 = 448; indexes past the last
    // column are not clamped and continue the same spacing.
    return m_marginWidthInPixels
           + (columnWidthForScreenFormat(format) + m_gutterWidthInPixels) * static_cast<double>(index);
}

ZWObjectPtr QBTFragmentGridDescriptor::copyObject() const
{
    return copyWithProperties();
}

void QBTFragmentGridDescriptor::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTFragmentGridDescriptor::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
