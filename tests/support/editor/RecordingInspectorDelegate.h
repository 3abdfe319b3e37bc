/*
 * A test builds this around a document, gives it to the inspector as its delegate, acts, and then
 * compares `calls` with the words it expects. Questions never change state, so only notifications
 * show up in the log. `keyframeInfos` grows only on auto-keyframe reports. Its n-th entry
 * therefore belongs to the n-th "autoKeyframe" word, not to the n-th entry of `calls`.
 */
#pragma once

#include "VivuInspectorDelegate.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

class QBTDocument;

// An inspector's host for tests: answers every question from one document (its tiled patch as the patch
// in editing, no guides, no fonts, updates never disabled) and records what the inspector told it, one
// word per call in `calls`, with the information of each auto-keyframe report in `keyframeInfos`.
class RecordingInspectorDelegate : public VivuInspectorDelegate {
public:
    // The document defaults to null. Then documentForInspector answers null, and so does the patch
    // in editing.
    explicit RecordingInspectorDelegate(QBTDocument* document = nullptr) : document(document) {}

    // Public and never deleted here, so a test may point it at another document between steps, and
    // every later question sees the new one.
    QBTDocument* document;
    // Words are only appended, never cleared here; a test clears the list itself to check a later
    // stretch of calls.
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
    // This is the only notification whose argument is kept. The word goes to `calls` and the map
    // to `keyframeInfos`, in that order.
    void inspectorDidUpdateAutoKeyframeableProperties(VivuInspector*, const QVariantMap& info) override
    {
        calls << QStringLiteral("autoKeyframe");
        keyframeInfos << info;
    }
    // The keyframe and effect-editor notifications drop their flags, names and nodes; only the
    // word is recorded.
    void inspectorShowKeyframeEditor(VivuInspector*, bool, const QString&) override { calls << QStringLiteral("keyframeEditor"); }
    void inspectorToggleKeyframeForParameterNamed(VivuInspector*, const QString&) override { calls << QStringLiteral("toggleKeyframe"); }
    void inspectorDeleteAllKeyframesForParameterNamed(VivuInspector*, const QString&) override { calls << QStringLiteral("deleteKeyframes"); }
    void inspectorShowTorvixEditor(VivuInspector*, bool, const std::shared_ptr<TBNNode>&) override { calls << QStringLiteral("effectEditor"); }
    void inspectorHasTorvixUpdateForNode(VivuInspector*, const std::shared_ptr<TBNNode>&) override { calls << QStringLiteral("effectUpdate"); }
};
