#pragma once

#include "QBTElementContentsPane.h"
#include "ZWNotificationToken.h"
#include "ZWObject.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>
#include <vector>

class QBTElementContentsOutlineModel;
class QBTElementContentsRowDelegate;
class QBTSequenceOutlineView;
class VivuLayer;
class VivuPatch;
class VivuShapeLayer;
class VivuShapesNode;
class ZWNotification;
class ZWStyledShape;
class ZWUndoManager;

// The list of what the element in focus holds, over the track editor while the element is in focus:
// the layers of its focus patch, the sublayers of nested elements and the shapes of shape layers, as
// one outline (view "ElementContents": the shaded backdrop with the outline over it).
//
// Selecting rows publishes the document's layer selection (and, for shapes, the shape selection of the
// layer's on-screen control and the sub-object selection); a layer selection made elsewhere selects the
// rows without publishing it again. Delete removes the selected layers ("Layer Delete"); dragging moves
// top-level layers ("Move Layers") or shapes between shape layers ("Move Shapes"). Every edit is one
// undo step, registered with the controller as target, and posts the focus patch's modified
// notification.
class QBTElementContentsViewController : public QObject, public QBTElementContentsPane {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ElementContents"
    static const QString kRefusedShapeDropMessage;
    static const QString kRefusedShapeDropInformation;

    QBTElementContentsViewController();
    ~QBTElementContentsViewController() override;

    // --- the pane
    QWidget* view() const override { return m_view.data(); }
    void setDocument(QBTDocument* document) override;
    QBTDocument* document() const { return m_document; }
    void setElement(QBTClipBaseElement* element) override;
    bool handleAction(const QString& selector, QObject* sender, QWidget* window) override;

    void setClip(const std::shared_ptr<QBTClipBaseElement>& element);
    std::shared_ptr<QBTClipBaseElement> clip() const { return m_clip; }
    std::shared_ptr<VivuPatch> focusPatch() const;

    QBTSequenceOutlineView* outline() const { return m_outline.data(); }
    QBTElementContentsOutlineModel* outlineModel() const { return m_model; }
    QBTElementContentsRowDelegate* rowDelegate() const { return m_delegate; }

    // --- commands
    void deleteSelection();
    // The selected rows' layers, in row order.
    QList<std::shared_ptr<VivuLayer>> _selectedLayers() const;
    // The selected shapes that belong to the layer of the first selected shape (handed back), in row
    // order; none without a selected shape.
    QList<std::shared_ptr<ZWStyledShape>> _selectedShapesWithinLayer(std::shared_ptr<VivuShapeLayer>* layer) const;
    void _deleteSelectedLayers();
    void restoreLayersFromUndo(const QVariantMap& record);
    void deleteLayersFromUndo(const QVariantList& entries);
    // Clears the layers' caches and posts the patch modified (the focus patch when none is named).
    void _updateEntireCompAndNotify();
    void _updateEntireCompAndNotify(const std::shared_ptr<VivuPatch>& patch);

    // --- dragging: the tree rows of a drag, the item dropped on or into (none: the top level) and the
    // child index there (-1: onto the item); true when the drop was taken.
    bool acceptDrop(const QList<qint64>& treeRows, const ZWObjectPtr& target, int childIndex);

protected:
    // Delete and Backspace in the outline delete the selected layers.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void patchWasModified();
    void layerSelectionDidChange(const ZWNotification& notification);
    void outlineViewSelectionDidChange();
    void reloadOutline();
    void selectItems(const QList<ZWObject*>& items);
    void postPatchModified(const QVariantMap& extra);
    void postPatchModified(const std::shared_ptr<VivuPatch>& patch, const QVariantMap& extra);
    ZWUndoManager* undoManager() const;
    void removeUndoSteps();
    bool dropLayers(const QList<std::shared_ptr<VivuLayer>>& layers, const ZWObjectPtr& target, int childIndex);
    bool dropShapes(const QList<std::shared_ptr<ZWStyledShape>>& shapes, const ZWObjectPtr& target, int childIndex);
    void registerLayerOrder(const std::shared_ptr<VivuPatch>& patch, const QList<std::shared_ptr<VivuLayer>>& order);
    // `patch`: the patch of the element the shapes were moved in, notified by the step.
    void registerShapeLists(const QList<QPair<std::shared_ptr<VivuShapesNode>, QList<std::shared_ptr<ZWStyledShape>>>>& lists,
                            const std::shared_ptr<VivuPatch>& patch);

    bool m_withinSelChange = false;
    bool m_reloading = false;
    QList<std::shared_ptr<VivuLayer>> m_selectedLayers;
    QPointer<QWidget> m_view;
    QPointer<QBTSequenceOutlineView> m_outline;
    QBTElementContentsOutlineModel* m_model = nullptr;
    QBTElementContentsRowDelegate* m_delegate = nullptr;
    QBTDocument* m_document = nullptr;
    std::shared_ptr<QBTClipBaseElement> m_clip;
    std::vector<ZWNotificationToken> m_observations;
};
