#pragma once

#include "PlinthExportWriters.h"
#include "QBTAppDataKeysPublisher.h"
#include "QBTAppFragmentsProvider.h"
#include "QBTAppRootSettings.h"
#include "QBTColorable.h"
#include "QBTDataSlotValue.h"
#include "QBTInExportFlag.h"
#include "TBNMutablePatch.h"
#include "TBNNode.h"

#include <array>
#include <utility>

// Stand-ins for the project nodes the exporter reads, until the project graph's classes exist.

class TestRootNode : public TBNNode, public QBTAppRootSettings {
public:
    explicit TestRootNode(const QString& displayName = {}, const QString& copyright = {})
        : TBNNode(QStringLiteral("_root")), displayName(displayName), copyright(copyright)
    {
    }
    QString appDisplayName() const override { return displayName; }
    QString appShortCopyright() const override { return copyright; }

    QString displayName;
    QString copyright;
};

// A screen: a project node that keeps the in-export flag the exporter sets.
class TestFragment : public TBNNode, public QBTInExportFlag {
    ZW_OBJECT(TestFragment, TBNNode)
public:
    explicit TestFragment(const QString& name = {}) : TBNNode(name) {}
    void setInExport(bool value) override { inExport = value; }
    QStringList takeExportWarnings() override { return std::exchange(pendingWarnings, {}); }

    bool inExport = false;
    QStringList pendingWarnings; // what the screen met in export, for the exporter to take
};

// A screen of a kind derived from the plain screen (the screen a nested block shows).
class TestNestedFragment : public TestFragment {
    ZW_OBJECT(TestNestedFragment, TestFragment)
public:
    explicit TestNestedFragment(const QString& name = {}) : TestFragment(name) {}
};

// A project node without an in-export flag (a data sheet).
class TestDataSheetNode : public TBNNode {
    ZW_OBJECT(TestDataSheetNode, TBNNode)
public:
    explicit TestDataSheetNode(const QString& name = {}) : TBNNode(name) {}
};

// A project graph: its root node first; its screens are its TestFragment nodes, in graph order.
class TestAppPatch : public TBNMutablePatch, public QBTAppRootSettingsProvider, public QBTAppFragmentsProvider {
public:
    explicit TestAppPatch(const QString& displayName = {}, const QString& copyright = {})
        : root(std::make_shared<TestRootNode>(displayName, copyright))
    {
        addNode(root);
    }
    std::shared_ptr<QBTAppRootSettings> appRootSettings() const override { return root; }
    QList<TBNNodePtr> fragments() const override
    {
        QList<TBNNodePtr> screens;
        for (const TBNNodePtr& node : allNodes()) {
            if (dynamic_cast<TestFragment*>(node.get()))
                screens.append(node);
        }
        return screens;
    }

    std::shared_ptr<TestRootNode> root;
};

class TestDataSlotNode : public TBNNode, public QBTDataSlotValue {
public:
    explicit TestDataSlotNode(const QString& name, const QVariant& value = QString(), qint64 type = kQBTDataSlotTypeText)
        : TBNNode(name), value(value), type(type)
    {
    }
    qint64 slotType() const override { return type; }
    QVariant objectValue() const override { return value; }

    QVariant value;
    qint64 type;
};

class TestAppDataPublisherNode : public TBNNode, public QBTExportWriter, public QBTAppDataKeysPublisher {
    ZW_OBJECT(TestAppDataPublisherNode, TBNNode)
public:
    // The exporter asks the node's writer: the node is its own.
    TestAppDataPublisherNode(const QString& name, const QVariantMap& keys) : TBNNode(name), keys(keys)
    {
        PlinthRegisterSelfWriter<TestAppDataPublisherNode>();
    }
    QVariantMap appDataKeysForExporter(QBTAppExporter& exporter) const override
    {
        askedBy = &exporter;
        return keys;
    }

    QVariantMap keys;
    mutable const QBTAppExporter* askedBy = nullptr;
};

// A coloured element: every colour choice settable; app colours by role.
class TestColorable : public QBTColorable {
public:
    qint64 clipColorType() const override { return colorType; }
    bool useCustomColor() const override { return usesCustom; }
    ZWColor customColor() const override { return custom; }
    bool useDataSlotColor() const override { return usesSlot; }
    ZWObjectPtr colorSourceDataSlot() const override { return slot; }
    ZWColor appColorForClipColorType(qint64 type) const override
    {
        return type >= 0 && type < 4 ? appColors[size_t(type)] : ZWColor::black();
    }

    qint64 colorType = 0;
    bool usesCustom = false;
    ZWColor custom;
    bool usesSlot = false;
    ZWObjectPtr slot;
    std::array<ZWColor, 4> appColors;
};
