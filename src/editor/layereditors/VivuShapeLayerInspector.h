#pragma once

#include "QBTInspectorEditCommandHandling.h"
#include "VivuInspector.h"
#include "VivuShapesTableDelegate.h"
#include "ZWStyledShape.h"

#include <QList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QIODevice;
class QLabel;
class QLineEdit;
class VivuLayer;
class VivuPatternFavorites;
class VivuShapeSelectionControlling;
class VivuShapesNode;
class VivuShapesTableViewController;
class ZWColorWell;
class ZWNumberScrubField;
class ZWSegmentedControl;
class ZWUndoManager;

// The "Shapes In This Layer" panel of a shape layer: the table of the layer's shapes, the style of the
// selected shape (fill and stroke colours, closed or open, solid, gradient or pattern fill, stroke style
// and width), and import, export, copy, paste, duplicate and delete of shapes.
//
// The canvas's shape control owns which shape is selected; the panel keeps only the indexes chosen in its
// table. A style edit puts a changed copy of the shape in the list, so undo puts the very object back;
// insertions and deletions are undone by their counterpart. Every change is one undo step, tells the
// shapes node, the layer (which records the content at the current frame) and the patch, and a replayed
// step tells the layer it was made on. A change of the selected shape is posted so that the inspector
// host shows the gradient or pattern panel of its fill. Main thread only.
class VivuShapeLayerInspector : public VivuInspector,
                                public VivuShapesTableDelegate,
                                public QBTInspectorEditCommandHandling {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ShapeLayerProperties"
    static void registerInterfaceFile();

    // Where pasted shapes find the patterns their template names ask for; none: the plug-in
    // controller's favourites. The caller keeps the object alive while it is set.
    static void setPatternFavorites(const VivuPatternFavorites* favorites);

    explicit VivuShapeLayerInspector(QObject* parent = nullptr);
    ~VivuShapeLayerInspector() override;

    bool wantsNodeObserverOnLayerOwner() const override { return true; }
    // The inspected layer (its source node is checked where it is used).
    VivuLayer* inspectedLayer() const;

    // --- controls
    VivuShapesTableViewController* shapesTable() const { return m_table.get(); }
    ZWColorWell* fillColorWell() const { return m_fillWell; }
    ZWColorWell* strokeColorWell() const { return m_strokeWell; }
    QCheckBox* closedCheckBox() const { return m_closedBox; }
    QCheckBox* hasPatternCheckBox() const { return m_patternBox; }
    ZWSegmentedControl* fillStyleControl() const { return m_fillStyle; }
    ZWSegmentedControl* strokeStyleControl() const { return m_strokeStyle; }
    ZWNumberScrubField* strokeWidthField() const { return m_strokeWidth; }
    QLabel* fillStyleInfoText() const { return m_info; }
    QWidget* styleBox() const { return m_styleBox; }
    // The informative text of the alert for a file that gave no shapes (advice for EPS files by the
    // path's extension).
    static QString noShapesImportedAdvice(const QString& path);
    // The colour wells show this while no shape is selected.
    static QColor disabledWellColor();

    void updateDisplay() override;
    void _updateShapeInfoUI();
    // The shape at the canvas's selected index, or none.
    ZWStyledShapePtr _selectedShape() const;
    // The indexes chosen in the table, as last stored.
    const QList<qint64>& selectedShapeIndexes() const { return m_selShapes; }

    // --- style actions
    void setColorAction(QObject* sender);
    void setClosedAction(QObject* sender);
    void setHasPatternAction(QObject* sender);
    void setFillStyleAction(QObject* sender);
    void setStrokeStyleAction(QObject* sender);
    void setStrokeWidthAction(QObject* sender);

    // --- the table's requests
    void shapesTableSelectionDidChange(VivuShapesTableViewController* table) override;
    void shapesTableImport(VivuShapesTableViewController* table) override;
    void shapesTableExport(VivuShapesTableViewController* table) override;
    void shapesTableCopySelection(VivuShapesTableViewController* table) override;
    void shapesTableCutSelection(VivuShapesTableViewController* table);
    void shapesTablePaste(VivuShapesTableViewController* table) override;
    void shapesTableDuplicateSelection(VivuShapesTableViewController* table) override;
    void shapesTableDeleteSelection(VivuShapesTableViewController* table) override;

    // Takes "copy:", "cut:" (which does nothing), "paste:", "delete:" and "duplicateSelected:" only while
    // the window's focus is on a table inside this panel.
    bool handleAction(const QString& selector, QObject* sender, QWidget* window) override;

    // --- undo replays
    void replaceShapeFromUndo(const QVariantMap& record);
    void deleteShapesFromUndo(const QVariantMap& record);
    void addShapesFromUndo(const QVariantMap& record);

protected:
    // Writes an export's bytes to the open file; false (with the device's error) when it fails.
    virtual bool writeExportBytes(QIODevice& file, const QByteArray& bytes);

private:
    void loadView();
    std::shared_ptr<VivuShapesNode> shapesNode() const;
    VivuShapeSelectionControlling* shapeControl() const;
    std::optional<qint64> selectedShapeIndex() const;
    ZWUndoManager* undoManager();
    QVariantMap _applyUpdateToSelectedShape(const ZWStyledShapePtr& shape);
    void _didModifyShapes(const std::shared_ptr<VivuShapesNode>& node, qint64 frame, ZWUndoManager* undoManager,
                          const std::shared_ptr<VivuLayer>& layer);
    void _notifyOfShapeSelectionChange();
    // Runs a style edit: `change` alters a copy of the selected shape, which replaces it as one step.
    void editSelectedShape(const std::function<void(ZWStyledShape&)>& change, const QString& actionName);
    // Inserts `shapes` at `indexes` (ascending, one per shape) as one step named `actionName`.
    void insertShapes(const QList<ZWStyledShapePtr>& shapes, const QList<qint64>& indexes, const QString& actionName);
    QVariantMap insertionRecord(const QList<qint64>& indexes);
    // The selected shapes as shapes-document text; none (logged) when it cannot be made.
    std::optional<QString> jsonOfSelectedShapes(VivuShapesTableViewController* table) const;
    void showAlert(const QString& message, const QString& informative, const QString& button = QStringLiteral("OK"));

    std::unique_ptr<VivuShapesTableViewController> m_table;
    ZWColorWell* m_fillWell = nullptr;
    ZWColorWell* m_strokeWell = nullptr;
    QCheckBox* m_closedBox = nullptr;
    QCheckBox* m_patternBox = nullptr;
    ZWSegmentedControl* m_fillStyle = nullptr;
    ZWSegmentedControl* m_strokeStyle = nullptr;
    ZWNumberScrubField* m_strokeWidth = nullptr;
    QLabel* m_info = nullptr;
    QWidget* m_styleBox = nullptr;
    QList<qint64> m_selShapes;
    bool m_displaying = false;
};
