#pragma once

#include "VivuInspector.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class VivuBitmapLayer;
class VivuPatch;
class ZWPopUpButton;

// The "Image" panel of a picture layer: where its picture comes from (tab 0: a file, shown with the home
// folder as "~", loaded from the path field or an open panel; tab 1: a project asset chosen by tag), the
// fixed size the picture is stretched to, and whether the content is dynamic with the name of the
// variable that supplies it.
//
// Every edit but a load is one undo step; undo and redo notify the content node again, and an asset
// choice applies the current time to the layer's element so that it takes the asset's picture. A fixed
// side below 1 or above the graphics hardware's largest texture changes nothing. A file that cannot be
// read brings an alert and leaves the layer as it was. Main thread only.
class VivuBitmapLayerInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "BitmapLayerProperties"
    static void registerInterfaceFile();
    // The image file types the open panel allows (the pixel-buffer loader's).
    static QStringList acceptedImageFileTypes();

    explicit VivuBitmapLayerInspector(QObject* parent = nullptr);
    ~VivuBitmapLayerInspector() override;

    VivuBitmapLayer* inspectedLayer() const;

    // --- controls (outlets of the interface file)
    QTabWidget* sourceTabView() const { return m_tabs; }
    QLineEdit* pathField() const { return m_path; }
    QLabel* infoField() const { return m_info; }
    QAbstractButton* browseButton() const { return m_browse; }
    ZWPopUpButton* assetsPopUp() const { return m_assets; }
    QCheckBox* fixedSizeCheckBox() const { return m_fixedBox; }
    QLineEdit* fixedWidthField() const { return m_fixedWidth; }
    QLineEdit* fixedHeightField() const { return m_fixedHeight; }
    QCheckBox* dynamicCheckBox() const { return m_dynamicBox; }
    QLineEdit* contentVariableNameField() const { return m_varName; }

    void updateDisplay() override;
    // For the layer's content node the layer first records the new content at the current frame.
    void notifyOfModifiedNode(const std::shared_ptr<TBNNode>& node, bool isSpatialChangeOnly) override;
    void runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps) override;

    // --- actions
    void browseForFileAction(QObject* sender);
    void setPathAction(QObject* sender);
    void selectAssetAction(qint64 tag);
    void setFixedSizeAction(QObject* sender);
    void setDynamicAction(QObject* sender);
    void setContentVariableNameAction(QObject* sender);
    void tabViewDidSelectTabViewItem(int index);

    // The path shown for `path`: the home folder at its start as "~".
    static QString displayPath(const QString& path);
    // The path a path field holds: its text trimmed, a "~" at its start read as the home folder.
    static QString pathFromField(const QString& text);

private:
    void loadView();
    bool _loadFromPath(const QString& path);
    void _populateAssetsMenu();
    void _applyCurrentTimeToParentElementOfLayer(VivuBitmapLayer* layer);
    VivuPatch* patchInEditing();
    void edit(const QString& key, const QVariant& value, const QString& actionName, bool appliesTime = false);

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_path = nullptr;
    QLabel* m_info = nullptr;
    QAbstractButton* m_browse = nullptr;
    ZWPopUpButton* m_assets = nullptr;
    QCheckBox* m_fixedBox = nullptr;
    QLineEdit* m_fixedWidth = nullptr;
    QLineEdit* m_fixedHeight = nullptr;
    QCheckBox* m_dynamicBox = nullptr;
    QLineEdit* m_varName = nullptr;
    bool m_displaying = false;
};
