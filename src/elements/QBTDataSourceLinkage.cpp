#include "QBTDataSourceLinkage.h"

#include "QBTElementValueSupport.h"
#include "ZWCoder.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTDataSourceLinkage, ZWObject)

namespace {

const QString kDataSourceKey = QStringLiteral("QBT::dataSource");
const QString kContainerKey = QStringLiteral("QBT::container");

} // namespace

QBTDataSourceLinkage::QBTDataSourceLinkage(const ZWObjectPtr& dataSource, const ZWObjectPtr& container)
    : m_dataSource(dataSource), m_container(container)
{
}

void QBTDataSourceLinkage::defineProperties(ZWClassInfo& info)
{
    info.addProperty("dataSource", &QBTDataSourceLinkage::dataSource, &QBTDataSourceLinkage::setDataSource);
    info.addProperty("container", &QBTDataSourceLinkage::container, &QBTDataSourceLinkage::setContainer);
    info.addProperty("name", &QBTDataSourceLinkage::name);
}

QString QBTDataSourceLinkage::name() const
{
    return QBTNameOfObject(m_dataSource.lock().get());
}

bool QBTDataSourceLinkage::isEqual(const ZWObject& other) const
{
    const auto* linkage = dynamic_cast<const QBTDataSourceLinkage*>(&other);
    if (!linkage)
        return false;
    return QBTIsSameReference(m_dataSource, linkage->m_dataSource)
           && QBTIsSameReference(m_container, linkage->m_container);
}

ZWObjectPtr QBTDataSourceLinkage::copyObject() const
{
    return std::make_shared<QBTDataSourceLinkage>(*this);
}

QString QBTDataSourceLinkage::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p -- source %@, container %@>"), className(), static_cast<const void*>(this),
                    dataSource(), container());
}

void QBTDataSourceLinkage::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    if (const ZWObjectPtr source = dataSource())
        coder.encodeObject(source, kDataSourceKey);
    if (const ZWObjectPtr holder = container())
        coder.encodeObject(holder, kContainerKey);
}

bool QBTDataSourceLinkage::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_dataSource = coder.decodeObject(kDataSourceKey);
    m_container = coder.decodeObject(kContainerKey);
    return true;
}
