/*
 * Holds weak references to a data source element and its container, registered as archived weak
 * properties, plus a read-only name taken from the data source. Two linkages are equal only when
 * both references point at the same objects. Copying goes through the registered properties.
 */
#include "QBTDataSourceLinkage.h"

#include "QBTElementValueSupport.h"
#include "ZWCoder.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTDataSourceLinkage, ZWObject)

QBTDataSourceLinkage::QBTDataSourceLinkage(const ZWObjectPtr& dataSource, const ZWObjectPtr& container)
    : m_dataSource(dataSource), m_container(container)
{
}

void QBTDataSourceLinkage::defineProperties(ZWClassInfo& info)
{
    // a copy refers to the same elements
    using T = QBTDataSourceLinkage;
    info.addProperty("dataSource", &T::dataSource, &T::setDataSource)
        .archived("QBT::dataSource", ZWArchiveOption::WhenSet)
        .weak();
    info.addProperty("container", &T::container, &T::setContainer)
        .archived("QBT::container", ZWArchiveOption::WhenSet)
        .weak();
    // There is no setter and no archive key: the name is worked out from the data source on each
    // read.
    info.addProperty("name", &T::name);
}

QString QBTDataSourceLinkage::name() const
{
    return QBTNameOfObject(m_dataSource.lock().get());
}

bool QBTDataSourceLinkage::isEqual(const ZWObject& other) const
{
    const auto* linkage = dynamic_cast<const QBTDataSourceLinkage*>(&other);
    // Anything that is not a linkage compares unequal.
    if (!linkage)
        return false;
    return QBTIsSameReference(m_dataSource, linkage->m_dataSource)
           && QBTIsSameReference(m_container, linkage->m_container);
}

ZWObjectPtr QBTDataSourceLinkage::copyObject() const
{
    return copyWithProperties();
}

QString QBTDataSourceLinkage::description() const
{
    // Uses the locking accessors, so expired references reach the format as null pointers.
    return ZWFormat(QStringLiteral("<%@: %p -- source %@, container %@>"), className(), static_cast<const void*>(this),
                    dataSource(), container());
}

void QBTDataSourceLinkage::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTDataSourceLinkage::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
