#pragma once

#include "QBTClipInspectorBase.h"
#include "VivuBitmapLayerInspectorDelegate.h"
#include "VivuInspectorDelegate.h"
#include "ZWMenuModel.h"
#include "ZWNotificationToken.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QBTButtonClipPropertiesViewController;
struct QBTClipPropertiesFieldList;
class QBTClipColorPropertiesViewController;
class QBTCloudDynamicClipPropertiesViewController;
class QBTFragment;
class QBTFragmentContainment;
class QBTGridClipPropertiesViewController;
class QBTMultipartButtonClipPropertiesViewController;
class QBTTextClipPropertiesViewController;
class QBTTextFieldClipPropertiesViewController;
class QBTWebClipPropertiesViewController;
class QLabel;
class VivuInspectorPanel;
class ZWNotification;
class ZWPopUpButton;

// The element pane's property panels, in the order they stack from the top of the pane (under the
// header) to the bottom. The text-fit panel is loaded but never shown.
enum class QBTClipInspectorPanel : int {
    Duration,
    ProgressIndicator,
    Grid,
    Nesting,
    GridBlock,
    TextArea,
    TextField,
    PluginParameters,
    Map,
    Web,
    Localization,
    ImageSource,
    CloudDynamic,
    Crop,
    ImageHeight,
    Video,
    Color,
    MultipartButton,
    Button,
    FixedText,
    Text,
    Navigation,
};

// The "Element" section of the inspector pane (interface file "ClipProperties"): a header (the element's
// type, a hint on how to edit its content, a plug-in's icon) over the property panels that fit the
// inspected element (the last selected). A panel shows when the element's class table has the key the
// panel edits, so the pane knows hardly any element class. All panels are made once; a refresh only
// shows, hides, fills and places them, top down in the order of QBTClipInspectorPanel.
//
// Every edit goes through the edit path (one undo step per gesture, several keys in one group) on the
// inspected element and lays its screen out again, also on undo. The project popups (asset folders, data
// slots, blocks that may be nested) are menu models; the block popups never offer a screen that shows
// the screen in editing, through any chain of nested, head or tail blocks.
//
// Main thread only.
class VivuBitmapLayerInspector;

class QBTClipInspector : public QBTClipInspectorBase,
                         public VivuInspectorDelegate,
                         public VivuBitmapLayerInspectorDelegate {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ClipProperties"
    // The header's height with the hint; without it, kHintHeight less.
    static constexpr int kHeaderHeight = 64;
    static constexpr int kHintHeight = 18;
    static constexpr qint64 kMinimumDuration = 1;
    static constexpr qint64 kMaximumDuration = 30000;
    static constexpr qint64 kMaximumHeight = 30000;
    // The first tags of the project popups' node items.
    static constexpr int kAssetFolderBaseTag = 71000;
    static constexpr int kDataSlotBaseTag = 81000;
    static constexpr int kNestedFragmentBaseTag = 21000;

    static const QString kMultiPageDurationHelp;  // "Use this to make the element extend over multiple pages."
    static const QString kSinglePageDurationHelp; // "This value is only applicable within a multi-page screen."
    static const QString kEditTextAlertMessage;   // "To edit a text element, double-click it in the Canvas view."
    static const QString kNoDataSourceAlertMessage;
    static const QString kNoDataSourceAlertInformativeText;
    static const QString kUnreadableAddressAlertMessage; // "The address could not be read as a web address."

    QBTClipInspector();
    ~QBTClipInspector() override;

    // The panels `element` shows, top down (always the duration panel first). A pure function of the
    // element's class table and kind.
    static QList<QBTClipInspectorPanel> panelsForElement(const ZWObject* element);
    // Whether the element's content is edited in place (text and button elements, and any element that
    // allows content editing); the header shows its hint only then.
    static bool elementIsEditable(const ZWObject* element);

    // --- what is shown
    QList<QBTClipInspectorPanel> shownPanels() const;
    QWidget* panelView(QBTClipInspectorPanel panel) const;
    int headerHeight() const;
    QLabel* typeLabel() const { return m_type; }
    QLabel* contentsInfo() const { return m_contentsInfo; }
    QLabel* pluginIcon() const { return m_pluginIcon; }
    QLabel* durationHelp() const { return m_durationHelp; }
    // The control named `outlet` in a panel, or null.
    template <class T> T* control(QBTClipInspectorPanel panel, const char* outlet) const
    {
        return qobject_cast<T*>(panelControl(panel, QString::fromLatin1(outlet)));
    }
    QWidget* panelControl(QBTClipInspectorPanel panel, const QString& outlet) const;
    QBTWebClipPropertiesViewController* webPanel() const { return m_webProps.get(); }
    QBTCloudDynamicClipPropertiesViewController* cloudDynamicPanel() const { return m_cloudDynamicProps.get(); }
    QBTGridClipPropertiesViewController* gridPanel() const { return m_gridProps.get(); }
    QBTTextFieldClipPropertiesViewController* textFieldPanel() const { return m_textFieldProps.get(); }
    // The stand-in of the image source inspector: it inspects the image element's base picture layer.
    VivuBitmapLayerInspector* imageSourceInspector() const { return m_imageSourceProps.get(); }
    // Screens whose elements the last refresh's block popups read (each screen at most once).
    int lastContainmentVisitCount() const { return m_lastContainmentVisits; }

    // --- refreshing
    void updateDisplay() override;
    void inspectObjects(const QList<ZWObject*>& objects) override;
    void appPatchWasModified(const ZWNotification& notification);
    void documentPatchWasModified(const ZWNotification& notification);

    // --- project popups
    // "<sources>" menus of the project graph's nodes in node order, titled by name ("(untitled)" for none).
    ZWMenuModel assetFolderMenu(const ZWMenuItem::Action& action) const;
    ZWMenuModel sourceDataSlotMenu(const ZWMenuItem::Action& action, bool hasNoSelection) const;
    // The screens that do not show the screen in editing (nor are it), tagged from 21000 + `tagOffset`.
    ZWMenuModel nestedFragmentMenu(const ZWMenuItem::Action& action, bool hasNoSelection, int tagOffset) const;

    // --- frame-level actions
    void setDurationAction();
    void setClipHeightAction(double value);
    void editContentsAction();

    // --- actions of the image, video, web and map panels
    void setWebPropertiesAction(QObject* sender);
    void selectAssetFolderAction(const ZWMenuItem& item);

    // --- actions of the text input, localization and data-slot panels
    void setTextFieldPropertiesAction(QObject* sender);
    void setLocalizationStringIdAction();
    void selectUpdateTypeAction();
    void setContentUpdateDataSourceAction(const ZWMenuItem& item);
    void setSaveContentEnabledAction();
    void setDataLinkageAction(const QString& text);

    // --- actions of the list, grid and nested block panels
    void selectNestedFragmentAction(const ZWMenuItem& item);
    void setGridTypeAction(QObject* sender);
    void setGridMarginAction(QObject* sender);
    void selectGridFilterSourceAction(const ZWMenuItem& item);
    void setGridRowOptionAction(QObject* sender);
    void setFilterTargetColumnsAction();
    void selectGridHeadFragmentAction(const ZWMenuItem& item);
    void selectGridTailFragmentAction(const ZWMenuItem& item);

    // --- answers to the panels (the pane is their delegate): each question goes on to the pane's own host
    QBTDocument* documentForInspector(VivuInspector* inspector) override;
    bool updatesAreDisabledForInspector(VivuInspector* inspector) override;
    VivuPatch* patchInEditingForInspector(VivuInspector* inspector) override;
    QList<std::shared_ptr<QBTScreenGuide>> screenGuidesInEffectForInspector(VivuInspector* inspector) override;
    QStringList supportedFontsForInspector(VivuInspector* inspector) override;
    void startPickingSessionForInspector(VivuInspector* inspector) override;
    void endPickingSessionForInspector(VivuInspector* inspector) override;
    void inspectorDidChangeClipPositionsInSequence(VivuInspector* inspector) override;
    void inspectorDidChangeFragmentLevelLayoutProperties(VivuInspector* inspector) override;
    void inspectorDidUpdateProjectLevelVisualProperties(VivuInspector* inspector) override;
    void inspectorNeedsLayout(VivuInspector* inspector) override;
    void inspectorDidChangeViewSize(VivuInspector* inspector) override;
    void inspectorDidUpdateAutoKeyframeableProperties(VivuInspector* inspector, const QVariantMap& info) override;
    void inspectorShowKeyframeEditor(VivuInspector* inspector, bool show, const QString& parameter) override;
    void inspectorToggleKeyframeForParameterNamed(VivuInspector* inspector, const QString& parameter) override;
    void inspectorDeleteAllKeyframesForParameterNamed(VivuInspector* inspector, const QString& parameter) override;
    void inspectorShowTorvixEditor(VivuInspector* inspector, bool show, const std::shared_ptr<TBNNode>& node) override;
    void inspectorHasTorvixUpdateForNode(VivuInspector* inspector, const std::shared_ptr<TBNNode>& node) override;
    // The image source inspector loaded a new picture: the element reloads its content and is laid out.
    void bitmapLayerInspectorDidLoadContent(VivuBitmapLayerInspector* inspector) override;

    // The pane's own follow-ups, then the kit's.
    void runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps) override;

private:
    void awakeFromNib();
    void buildHeader();
    void addFieldPanel(QBTClipInspectorPanel panel, const QBTClipPropertiesFieldList& list);
    void addCodedPanel(QBTClipInspectorPanel panel, QWidget* view);
    void connectActions();
    void connectPopUp(ZWPopUpButton* popUp, void (QBTClipInspector::*action)(const ZWMenuItem&));
    // Takes a generated field's control away from its field: the pane's action edits instead.
    void takeOverControl(QBTClipInspectorPanel panel, const QString& outlet);
    void updateHeader(ZWObject* element);
    void fillPanels(ZWObject* element, QBTFragment* screen);
    void fillWebPanel(ZWObject* element);
    void fillTextFieldPanel(ZWObject* element);
    void fillCloudDynamicPanel(ZWObject* element);
    void fillGridPanel(ZWObject* element);
    void fillBlockPopups(ZWObject* element);
    void stackPanels(const QList<QBTClipInspectorPanel>& shown);
    // One edit of the inspected element through the edit path.
    bool editElement(const QString& key, const QVariant& value, VivuInspectorFollowUps followUps,
                     const QString& actionName = {});
    void selectBlock(const QString& key, const ZWMenuItem& item);
    ZWMenuModel nestedFragmentMenu(const ZWMenuItem::Action& action, bool hasNoSelection, int tagOffset,
                                   QBTFragmentContainment& containment) const;
    void beginGroup();
    void endGroup(const QString& actionName);

    QLabel* m_type = nullptr;
    QLabel* m_contentsInfo = nullptr;
    QLabel* m_pluginIcon = nullptr;
    QLabel* m_durationHelp = nullptr;
    QWidget* m_header = nullptr;
    int m_viewBaseH = kHeaderHeight;
    QStringList m_supportedFonts;

    std::vector<std::unique_ptr<VivuInspectorPanel>> m_fieldPanels;
    std::vector<std::pair<QBTClipInspectorPanel, QWidget*>> m_panelViews;
    QWidget* m_scalableTextView = nullptr;
    std::unique_ptr<QBTTextClipPropertiesViewController> m_textProps;
    std::unique_ptr<QBTButtonClipPropertiesViewController> m_buttonProps;
    std::unique_ptr<QBTClipColorPropertiesViewController> m_colorProps;
    std::unique_ptr<QBTCloudDynamicClipPropertiesViewController> m_cloudDynamicProps;
    std::unique_ptr<QBTWebClipPropertiesViewController> m_webProps;
    std::unique_ptr<QBTTextFieldClipPropertiesViewController> m_textFieldProps;
    std::unique_ptr<QBTGridClipPropertiesViewController> m_gridProps;
    std::unique_ptr<QBTMultipartButtonClipPropertiesViewController> m_multipartProps;
    std::unique_ptr<VivuBitmapLayerInspector> m_imageSourceProps;
    QList<QBTClipInspectorPanel> m_shown;
    int m_lastContainmentVisits = 0;
    ZWNotificationToken m_appPatchToken;
    ZWNotificationToken m_patchToken;
};
