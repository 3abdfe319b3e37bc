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
#include <functional>
#include <vector>

class QBTButtonClipPropertiesViewController;
struct QBTClipPropertiesFieldList;
class QBTClipColorPropertiesViewController;
class QBTClipShadowPropertiesViewController;
struct QBTColorSource;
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
    // The refusal of a font edit of an element with an app-wide text style.
    static const QString kCustomTextStyleAlertMessage; // "To modify the font, change this element's text style to Custom."
    static const QString kCustomTextStyleAlertInformativeText;
    // A picture or icon file that could not be read.
    static const QString kImportFailedAlertMessage;         // "The file could not be imported."
    static const QString kImportFailedAlertInformativeText; // with the error for "%1"
    // The button's help texts by style: text, icon, title and icon, picture, hot spot.
    static const QString kButtonStyleHelpTexts[5];

    // The text panel's heights: the panel is the base height over the font-style box, which is short
    // without shadow controls, taller with them and taller again while a shadow is chosen.
    static constexpr int kTextPanelBaseHeight = 230;
    static constexpr int kFontStyleBoxHeight = 185;
    static constexpr int kFontStyleBoxHeightWithShadow = 230;
    static constexpr int kShadowDetailsHeight = 85;
    // A button whose icon sits above its title is this much taller.
    static constexpr double kIconAboveTitleHeight = 12;
    // Shrinking back by kIconAboveTitleHeight happens only above this height.
    static constexpr double kIconAboveTitleShrinkThreshold = 14.399999999999999;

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
    QBTTextClipPropertiesViewController* textPanel() const { return m_textProps.get(); }
    QBTButtonClipPropertiesViewController* buttonPanel() const { return m_buttonProps.get(); }
    QBTClipColorPropertiesViewController* colorPanel() const { return m_colorProps.get(); }
    QBTMultipartButtonClipPropertiesViewController* multipartPanel() const { return m_multipartProps.get(); }
    QBTTextFieldClipPropertiesViewController* textFieldPanel() const { return m_textFieldProps.get(); }
    // The stand-in of the image source inspector: it inspects the image element's base picture layer.
    VivuBitmapLayerInspector* imageSourceInspector() const { return m_imageSourceProps.get(); }
    // Screens whose elements the last refresh's block popups read (each screen at most once).
    int lastContainmentVisitCount() const { return m_lastContainmentVisits; }

    // --- value mappings of the text and button panels
    // The style choice's tag: 299 for an own style, else 201–203 for the app styles 0–2 (299 for others).
    static int textStyleTagForElement(const ZWObject* element);
    // Alignment segments (left, centre, right, justified) and the text node's alignment values.
    static int alignmentSegmentForNodeAlignment(qint64 alignment);
    static qint64 nodeAlignmentForSegment(int segment);
    // Button style segments: 1–4 for the styles 0–3, 0 for the hot spot (and any other style).
    static int buttonStyleSegmentForStyle(quint64 style);
    static quint64 buttonStyleForSegment(int segment);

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

    // --- actions of the text panels
    void selectTextStyleAction(int tag);
    void selectFontTypeAction();
    void selectFontAction(QObject* sender);
    void setTextLineSpacingAction();
    void setTextKerningAction();
    void setTextShadowPropertiesAction(QObject* sender);
    void setTextLayoutPropertiesAction(QObject* sender);
    void setAllowsHTMLContentAction(bool allowed);
    // The override menu of the size, line spacing or kerning override button.
    void showOverrideMenuAction(QObject* sender) override;

    // --- actions of the colour, button, multipart and shadow panels
    // Every selected element takes the colour source chosen (one undo step for all).
    void setClipColorAction(QObject* sender);
    void setColorSourceDataSlotAction(const ZWMenuItem& item);
    // `item`: the chosen item of one of the panel's popups (the sender).
    void setButtonPropertiesAction(QObject* sender, const ZWMenuItem* item = nullptr);
    void editButtonImageAction();
    // Asks for an SVG file and makes its shapes the button's icon.
    void importButtonImageAction();
    // A button properties panel chose a new style.
    void reactUIButtonClipPropertiesHasNewButtonStyle(quint64 style);
    void setMultipartButtonPropertiesAction(QObject* sender);
    // The page markers' type: segments 0, 1, 2 stand for the types 0, 2, 3.
    void setNavPropertiesAction(QObject* sender);
    // The element shadow, from the controls of a shadow panel an interface provides.
    void setClipShadowPropertiesAction(QBTClipShadowPropertiesViewController* panel, QObject* sender);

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
    // The pane's own follow-ups: the host hears that an element's pages changed; the element's text node is announced (so the canvas draws the text
    // again); text elements measure their content again; a button draws its icon again.
    static constexpr int kTellsHostOfPositionsFollowUp = kVivuInspectorFirstOwnFollowUp;
    static constexpr int kAnnouncesTextNode = kVivuInspectorFirstOwnFollowUp << 1;
    static constexpr int kUpdatesContentInLayout = kVivuInspectorFirstOwnFollowUp << 2;
    static constexpr int kRendersIconAgain = kVivuInspectorFirstOwnFollowUp << 3;
    static VivuInspectorFollowUps layoutAndRefresh()
    {
        return VivuInspectorFollowUp::LayoutAndNotify | VivuInspectorFollowUp::Refresh;
    }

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
    void fillTextPanel(ZWObject* element, QBTFragment* screen);
    void fillColorPanel(ZWObject* element);
    void fillButtonPanel(ZWObject* element);
    void fillMultipartPanel(ZWObject* element);
    void connectTextActions();
    void connectButtonActions();
    // Whether the inspected element uses its own text style; if not, the user hears why and the controls
    // show the model again.
    bool checkForCustomTextStyle();
    // Sets a per-format length: the override's value for the format in editing when it holds one, else
    // the property itself.
    bool editOverridableLength(const QString& key, double value, VivuInspectorFollowUps followUps,
                               const QString& actionName);
    // Snapshot edit: records `keys` of their objects, runs `change`, and registers one undo step that
    // puts back every recorded value that changed (and its redo), running `followUps` each time.
    bool editWithSnapshot(const QList<std::pair<ZWObject*, QString>>& keys, const std::function<void()>& change,
                          VivuInspectorFollowUps followUps, const QString& actionName);
    void replaySnapshot(const QVariantMap& step);
    // Sets the text of the element's title and its cached text as one step; false when there is no
    // title or it reads `text` already.
    bool setElementTitle(ZWObject* element, const QString& text);
    // The element whose text layer draws `node` (among the selection and the screen's elements), or null.
    ZWObject* elementShowingNode(const ZWObject* node) const;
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
