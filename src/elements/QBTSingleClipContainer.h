#pragma once

#include "QBTClipContainer.h"

// A container of one element (or none). A new one is named "Item" unless named otherwise and, given
// an element class, makes an element of that class named like itself. Renaming the container renames
// its element.
class QBTSingleClipContainer : public QBTClipContainer {
    ZW_OBJECT(QBTSingleClipContainer, QBTClipContainer)
public:
    QBTSingleClipContainer();
    // Retires the element that is still held (as setClip with none would).
    ~QBTSingleClipContainer() override;
    static void defineProperties(ZWClassInfo& info);

    void initWithName(const QString& name, const ZWClassInfo* preferredClipClass, const ZWObjectPtr& plugin) override;
    // The base's steps, then the element is retired.
    void teardown() override;

    QBTClipBaseElementPtr clip() const { return m_clip; }
    // A different current element is retired (willDeleteClip); the new one (or none) is stored, takes
    // this container as its container and takes scene tags from the document. Setting the same element
    // again repeats only the last step.
    void setClip(const QBTClipBaseElementPtr& element);

    QList<QBTClipBaseElementPtr> clipsAndGaps() const override;
    QBTClipBaseElementPtr firstActualClip() const override { return m_clip; }
    qint64 durationInClipPoints() const override { return 0; }
    // The container's name, then the element's.
    void setName(const QString& name) override;

    // The base's copy, holding a copy of the element.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    // The element from "QBT::clip" (none when missing) takes the container's name.
    bool initWithCoder(ZWCoder& coder) override;

private:
    QBTClipBaseElementPtr m_clip;
};

using QBTSingleClipContainerPtr = std::shared_ptr<QBTSingleClipContainer>;
