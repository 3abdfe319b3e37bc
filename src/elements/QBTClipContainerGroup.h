#pragma once

#include "QBTClipContainer.h"
#include "QBTLayoutInputs.h"
#include "ZWObject.h"

#include <QList>
#include <QString>

// An ordered list of containers on a screen; the group decides whether its elements take part in the
// layout flow. The group owns its containers. A copy holds the name and the flag only: the screen
// fills its copied groups with its copied containers.
class QBTClipContainerGroup : public ZWObject {
    ZW_OBJECT(QBTClipContainerGroup, ZWObject)
public:
    QBTClipContainerGroup();
    ~QBTClipContainerGroup() override;
    static void defineProperties(ZWClassInfo& info);

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // Empty when the group was never given any (and then not archived).
    const QList<QBTClipContainerPtr>& contents() const { return m_contents; }
    void setContents(const QList<QBTClipContainerPtr>& contents)
    {
        m_contents = contents;
        QBTLayoutInputs::didChange();
    }
    bool placesClipsInLayoutFlow() const { return m_placesClipsInLayoutFlow; }
    void setPlacesClipsInLayoutFlow(bool value)
    {
        m_placesClipsInLayoutFlow = value;
        QBTLayoutInputs::didChange();
    }

    // The containers whose hiddenFromUIEditing is not set, in order.
    QList<QBTClipContainerPtr> contentsExcludingHiddenFromUIEditing() const;
    // Nothing for none or a container already in the group; an index outside 0 … count is refused with
    // a log line.
    void insertClipContainer(const QBTClipContainerPtr& container, qint64 index);
    // Nothing when the container is not in the group.
    void removeClipContainer(const QBTClipContainerPtr& container);

    ZWObjectPtr copyObject() const override { return copyWithProperties(); }
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    QString m_name;
    QList<QBTClipContainerPtr> m_contents;
    bool m_placesClipsInLayoutFlow = false;
};

using QBTClipContainerGroupPtr = std::shared_ptr<QBTClipContainerGroup>;
