#pragma once

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class QBTDocument;
class QBTScreenGuide;
class TBNNode;
class VivuInspector;
class VivuPatch;

// What an inspector asks of its host. Every question is asked without a check, so a host answers all of
// them; the first argument is always the asking inspector.
class VivuInspectorDelegate {
public:
    virtual ~VivuInspectorDelegate() = default;

    // The document whose selection is inspected (its undo manager, project graph and current frame).
    virtual QBTDocument* documentForInspector(VivuInspector* inspector) = 0;
    // The patch being edited: the focused element's sub-patch, else the edited screen's patch.
    virtual VivuPatch* patchInEditingForInspector(VivuInspector* inspector) = 0;
    // The guides of the edited screen, master guides included.
    virtual QList<std::shared_ptr<QBTScreenGuide>> screenGuidesInEffectForInspector(VivuInspector* inspector) = 0;
    // The font families the document's export target supports.
    virtual QStringList supportedFontsForInspector(VivuInspector* inspector) = 0;
    // While true the inspector leaves its controls alone.
    virtual bool updatesAreDisabledForInspector(VivuInspector* inspector) = 0;
    virtual void startPickingSessionForInspector(VivuInspector* inspector) = 0;
    virtual void endPickingSessionForInspector(VivuInspector* inspector) = 0;
    virtual void inspectorDidChangeClipPositionsInSequence(VivuInspector* inspector) = 0;
    virtual void inspectorDidChangeFragmentLevelLayoutProperties(VivuInspector* inspector) = 0;
    virtual void inspectorDidUpdateProjectLevelVisualProperties(VivuInspector* inspector) = 0;
    virtual void inspectorNeedsLayout(VivuInspector* inspector) = 0;
    virtual void inspectorDidChangeViewSize(VivuInspector* inspector) = 0;
    // `info` holds "modifiedNode" and, when known, "modifiedProperties".
    virtual void inspectorDidUpdateAutoKeyframeableProperties(VivuInspector* inspector, const QVariantMap& info) = 0;
    virtual void inspectorShowKeyframeEditor(VivuInspector* inspector, bool show, const QString& parameter) = 0;
    virtual void inspectorToggleKeyframeForParameterNamed(VivuInspector* inspector, const QString& parameter) = 0;
    virtual void inspectorDeleteAllKeyframesForParameterNamed(VivuInspector* inspector, const QString& parameter) = 0;
    virtual void inspectorShowTorvixEditor(VivuInspector* inspector, bool show, const std::shared_ptr<TBNNode>& node) = 0;
    virtual void inspectorHasTorvixUpdateForNode(VivuInspector* inspector, const std::shared_ptr<TBNNode>& node) = 0;
};
