#include "QBTFragmentGridDescriptor.h"

#include "ZWCoder.h"

#include <algorithm>
#include <limits>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTFragmentGridDescriptor, ZWObject)

namespace {

const QString kColumnsKey = QStringLiteral("numColumns");
const QString kGutterKey = QStringLiteral("gutterWidth");
const QString kMarginKey = QStringLiteral("marginWidth");

} // namespace

void QBTFragmentGridDescriptor::defineProperties(ZWClassInfo& info)
{
    info.addProperty("numberOfColumns", &QBTFragmentGridDescriptor::numberOfColumns,
                     &QBTFragmentGridDescriptor::setNumberOfColumns);
    info.addProperty("gutterWidthInPixels", &QBTFragmentGridDescriptor::gutterWidthInPixels,
                     &QBTFragmentGridDescriptor::setGutterWidthInPixels);
    info.addProperty("marginWidthInPixels", &QBTFragmentGridDescriptor::marginWidthInPixels,
                     &QBTFragmentGridDescriptor::setMarginWidthInPixels);
}

double QBTFragmentGridDescriptor::columnWidthForScreenFormat(QBTMobileScreenFormat format) const
{
    if (m_numberOfColumns <= 0)
        return 0;
    const double width = QBTMobileScreenFormatResolutionInPixels(format).width();
    const qint64 gutters = m_numberOfColumns - 1;
    return (width - 2 * m_marginWidthInPixels - m_gutterWidthInPixels * static_cast<double>(gutters))
           / static_cast<double>(m_numberOfColumns);
}

double QBTFragmentGridDescriptor::positionOfColumnAtIndex(qint64 index, QBTMobileScreenFormat format) const
{
    if (index <= 0 || m_numberOfColumns <= 0)
        return m_marginWidthInPixels;
    return m_marginWidthInPixels
           + (columnWidthForScreenFormat(format) + m_gutterWidthInPixels) * static_cast<double>(index);
}

ZWObjectPtr QBTFragmentGridDescriptor::copyObject() const
{
    return std::make_shared<QBTFragmentGridDescriptor>(*this);
}

void QBTFragmentGridDescriptor::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    // the column count is archived as a 32-bit number
    const qint64 columns = std::clamp<qint64>(m_numberOfColumns, std::numeric_limits<qint32>::min(),
                                              std::numeric_limits<qint32>::max());
    coder.encodeInt32(static_cast<qint32>(columns), kColumnsKey);
    coder.encodeDouble(m_gutterWidthInPixels, kGutterKey);
    coder.encodeDouble(m_marginWidthInPixels, kMarginKey);
}

bool QBTFragmentGridDescriptor::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_numberOfColumns = coder.decodeInt32(kColumnsKey);
    m_gutterWidthInPixels = coder.decodeDouble(kGutterKey);
    m_marginWidthInPixels = coder.decodeDouble(kMarginKey);
    return true;
}
