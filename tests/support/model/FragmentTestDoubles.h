#pragma once

#include "QBTAppPatch.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTSingleClipContainer.h"
#include "VivuDocumentServices.h"

#include <QSet>

// A document that hands out tags 8192, 8193, … and counts what comes back.
class CountingTagDocument : public VivuDocumentServices {
public:
    QSet<qint64> held;
    int releases = 0;
    qint64 next = 8192;
    qint64 retainAvailableTag() override
    {
        held.insert(next);
        return next++;
    }
    void releaseTag(qint64 tag) override
    {
        ++releases;
        held.remove(tag);
    }
    qint32 drawRandomInteger(qint32 low, qint32) override { return low; }
};

// An element with the answers the screen's queries read.
class ScreenTestClip : public QBTClipBaseElement {
    ZW_OBJECT(ScreenTestClip, QBTClipBaseElement)
public:
    bool dataSource = false;
    bool isDataCollectionSource() const override { return dataSource; }
};

// A nesting element.
class NestingTestClip : public ScreenTestClip, public QBTNestedFragmentHolding {
    ZW_OBJECT(NestingTestClip, ScreenTestClip)
public:
    std::weak_ptr<QBTFragment> nested;
    std::shared_ptr<QBTFragment> nestedFragment() const override { return nested.lock(); }
    void setNestedFragment(const std::shared_ptr<QBTFragment>& fragment) override { nested = fragment; }
};

// A web-service node that names screens for any send-data step.
class NamingServiceNode : public QBTProjectNode, public QBTLinkedScreenNaming {
    ZW_OBJECT(NamingServiceNode, QBTProjectNode)
public:
    QStringList names;
    std::optional<QStringList> linkedScreenNamesForInstanceId(const QString&) const override { return names; }
};

// A screen kind that keeps a plain list of containers, copies and archives them.
class ListFragment : public QBTFragment {
    ZW_OBJECT(ListFragment, QBTFragment)
public:
    explicit ListFragment(const QString& name = QString()) : QBTFragment(name) {}
    static void defineProperties(ZWClassInfo& info);

    QList<QBTClipContainerPtr> containers;
    QBTClipContainerPtr statusBar;
    QBTClipContainerPtr navBar;
    int layouts = 0;

    QList<QBTClipContainerPtr> containerList() const { return containers; }
    void setContainerList(const QList<QBTClipContainerPtr>& list) { containers = list; }
    QList<QBTClipContainerPtr> clipContainers() const override { return containers; }
    QBTClipContainerPtr deviceStatusBarClipContainer() const override { return statusBar; }
    QBTClipContainerPtr navBarClipContainer() const override { return navBar; }
    void performClipLayoutForFormat(QBTMobileScreenFormat) override { ++layouts; }

    // A single container holding a new element, appended to the list and to the group named.
    QBTSingleClipContainerPtr addElement(const QString& name, const QString& groupName = QString(),
                                         const ZWClassInfo* clipClass = nullptr);

    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
};
using ListFragmentPtr = std::shared_ptr<ListFragment>;

// A project graph that gives its screens in a link-depth order set by the test.
class OrderedAppPatch : public QBTAppPatch {
    ZW_OBJECT(OrderedAppPatch, QBTAppPatch)
public:
    QList<TBNNodePtr> order;
    QList<TBNNodePtr> fragmentsSortedByLinkDepth() const override { return order; }
};

void RegisterScreenTestTypes();
