#pragma once

#include "ClipElementTestDoubles.h"
#include "QBTDataSlotNode.h"
#include "VivuInspector.h"
#include "VivuInspectorDelegate.h"
#include "ZWObject.h"

#include <QStringList>
#include <memory>

class QBTDocument;

// A model class with one property of each kind a generated field shows.
class InspectedThing : public ZWObject {
    ZW_OBJECT(InspectedThing, ZWObject)
public:
    static void defineProperties(ZWClassInfo& info);

    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    qint64 alignment() const { return m_alignment; }
    void setAlignment(qint64 alignment) { m_alignment = alignment; }
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing) { m_spacing = spacing; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    std::shared_ptr<QBTDataSlotNode> slot() const { return m_slot; }
    void setSlot(const std::shared_ptr<QBTDataSlotNode>& slot) { m_slot = slot; }
    QVariant note() const { return m_note; }
    void setNote(const QVariant& note) { m_note = note; }
    qint64 flags() const { return m_flags; }
    void setFlags(qint64 flags) { m_flags = flags; }

private:
    bool m_locked = false;
    qint64 m_alignment = 0;
    double m_spacing = 2.0;
    QString m_caption;
    std::shared_ptr<QBTDataSlotNode> m_slot;
    QVariant m_note;
    qint64 m_flags = 0;
};

// A class with the caption only: the other fields show disabled for it.
class CaptionOnlyThing : public ZWObject {
    ZW_OBJECT(CaptionOnlyThing, ZWObject)
public:
    static void defineProperties(ZWClassInfo& info);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }

private:
    QString m_caption;
};

// An inspector that counts its refreshes.
class CountingInspector : public VivuInspector {
public:
    using VivuInspector::VivuInspector;
    void updateDisplay() override
    {
        ++refreshes;
        if (onRefresh)
            onRefresh();
    }
    int refreshes = 0;
    std::function<void()> onRefresh;
};

// A host that answers every question from one document and records what it was told.
class RecordingInspectorDelegate : public VivuInspectorDelegate {
public:
    explicit RecordingInspectorDelegate(QBTDocument* document = nullptr) : document(document) {}

    QBTDocument* document;
    QStringList calls;
    QList<QVariantMap> keyframeInfos;

    QBTDocument* documentForInspector(VivuInspector*) override { return document; }
    VivuPatch* patchInEditingForInspector(VivuInspector*) override;
    QList<std::shared_ptr<QBTScreenGuide>> screenGuidesInEffectForInspector(VivuInspector*) override { return {}; }
    QStringList supportedFontsForInspector(VivuInspector*) override { return {}; }
    bool updatesAreDisabledForInspector(VivuInspector*) override { return false; }
    void startPickingSessionForInspector(VivuInspector*) override { calls << QStringLiteral("startPicking"); }
    void endPickingSessionForInspector(VivuInspector*) override { calls << QStringLiteral("endPicking"); }
    void inspectorDidChangeClipPositionsInSequence(VivuInspector*) override { calls << QStringLiteral("positions"); }
    void inspectorDidChangeFragmentLevelLayoutProperties(VivuInspector*) override { calls << QStringLiteral("layout"); }
    void inspectorDidUpdateProjectLevelVisualProperties(VivuInspector*) override { calls << QStringLiteral("visual"); }
    void inspectorNeedsLayout(VivuInspector*) override { calls << QStringLiteral("needsLayout"); }
    void inspectorDidChangeViewSize(VivuInspector*) override { calls << QStringLiteral("viewSize"); }
    void inspectorDidUpdateAutoKeyframeableProperties(VivuInspector*, const QVariantMap& info) override
    {
        calls << QStringLiteral("autoKeyframe");
        keyframeInfos << info;
    }
    void inspectorShowKeyframeEditor(VivuInspector*, bool, const QString&) override { calls << QStringLiteral("keyframeEditor"); }
    void inspectorToggleKeyframeForParameterNamed(VivuInspector*, const QString&) override { calls << QStringLiteral("toggleKeyframe"); }
    void inspectorDeleteAllKeyframesForParameterNamed(VivuInspector*, const QString&) override { calls << QStringLiteral("deleteKeyframes"); }
    void inspectorShowTorvixEditor(VivuInspector*, bool, const std::shared_ptr<TBNNode>&) override { calls << QStringLiteral("effectEditor"); }
    void inspectorHasTorvixUpdateForNode(VivuInspector*, const std::shared_ptr<TBNNode>&) override { calls << QStringLiteral("effectUpdate"); }
};

class QLineEdit;
// Types `text` over a field's whole text, as a user who clicked into it, and commits it with `commit`.
void TypeIntoField(QLineEdit* field, const QString& text, Qt::Key commit = Qt::Key_Return);

// Runs the event loop until the undo manager's implicit group of this turn has closed.
void SettleUndoGroups();

// An element that offers its content as a data source.
class DataSourceTestClip : public TestClip {
    ZW_OBJECT(DataSourceTestClip, TestClip)
public:
    bool isDataCollectionSource() const override { return true; }
};
