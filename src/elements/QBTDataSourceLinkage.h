#pragma once

#include "ZWObject.h"

// Pairs an element that supplies data with the nested-block element that holds it. Send-data steps
// keep linkages in their `dataCollectionSourceLinkages`.
//
// Both elements belong to their screens and are not retained here.
class QBTDataSourceLinkage : public ZWObject {
    ZW_OBJECT(QBTDataSourceLinkage, ZWObject)
public:
    QBTDataSourceLinkage() = default;
    QBTDataSourceLinkage(const ZWObjectPtr& dataSource, const ZWObjectPtr& container);
    static void defineProperties(ZWClassInfo& info);

    ZWObjectPtr dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const ZWObjectPtr& element) { m_dataSource = element; }
    ZWObjectPtr container() const { return m_container.lock(); }
    void setContainer(const ZWObjectPtr& element) { m_container = element; }
    // The data source's name.
    QString name() const;

    // Equal when both refer to the very same data source and container.
    bool isEqual(const ZWObject& other) const override;
    // A copy refers to the same elements.
    ZWObjectPtr copyObject() const override;
    QString description() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    std::weak_ptr<ZWObject> m_dataSource;
    std::weak_ptr<ZWObject> m_container;
};

using QBTDataSourceLinkagePtr = std::shared_ptr<QBTDataSourceLinkage>;
