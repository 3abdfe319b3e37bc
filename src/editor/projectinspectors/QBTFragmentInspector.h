#pragma once

#include "VivuInspector.h"
#include "ZWMenuModel.h"
#include "ZWNotificationToken.h"

#include <QList>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QBTFragment;
class QBTFragmentColorPanel;
class QBTGateFragment;
struct QBTSequencePagesState;
class QBTMenuFragment;
class QBTSequenceFragment;
class ZWColorWell;
class ZWNotification;
class ZWNumberScrubField;
class ZWPopUpButton;
class ZWSegmentedControl;

// The inspector of one screen or screen-like block (any QBTFragment kind), loaded from the interface
// file "FragmentProperties". Its view is a fixed upper part (name, status bar, navigation bar and its
// items, orientations and scroll direction) with the sections its kind adds stacked below it, top to
// bottom: tab-bar colours (native tab bars), menu (single-page screens), login gate, multi-page; a
// stencil's section lies over the upper part instead, kStencilSectionTop points below its top. Sections
// are added and removed only when the kind changes; the view is as tall as the upper part's start height
// (kFullStartHeight, or kTabBarStartHeight for a native tab bar) plus the sections shown.
//
// Every edit is one undo step through the edit path, with the screen-level follow-ups this class adds:
// the host hears of the screen-level change, the project graph rebuilds the links of screens (the
// navigation bar), the inspected screen is laid out for its format in editing, and the content-properties
// notification names a size or fill property. The web-variant section is built but never shown.
//
// Main thread only.
class QBTFragmentInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "FragmentProperties"
    static constexpr int kFullStartHeight = 470;
    static constexpr int kTabBarStartHeight = 60;
    static constexpr int kStencilSectionTop = 40;
    // Sizes are stored between these bounds, in points.
    static constexpr double kMinimumSize = 1;
    static constexpr double kMaximumSize = 10000;

    QBTFragmentInspector();
    ~QBTFragmentInspector() override;

    QBTFragment* inspectedFragment() const;

    // --- refreshing
    void updateDisplay() override;
    // The refresh rule of project-graph notifications: gates, stencils and widgets refresh on each one,
    // other screens only when "modifiedNodes" holds them.
    void appPatchWasModified(const ZWNotification& notification);
    // A script of a project object changed in the script editor.
    void editorDidUpdateScriptForProjectObject(QObject* editor, ZWObject* object);
    void startTabbingBetweenScrubFields() override;
    void endTabbingBetweenScrubFields() override;

    // --- actions (the sender is the control)
    void setNameAction();
    void toggleScreenPropertiesAction(QObject* sender);
    void setNavBarTitleDataLinkageAction();
    void setSupportedDeviceOrientationAction();
    void setScrollDirectionAction(ZWSegmentedControl* sender);
    void setFragmentSizeAction(ZWNumberScrubField* sender);
    void toggleFragmentSizePropertyAction(QObject* sender);
    // A menu-format button (tag 1000 + format): the format, with a usable drawer width (20 points) or
    // custom tab bar height (10 points) when the stored one is 0 or less.
    void setMenuFormatAction(QObject* sender);
    // Segment 0 stores the push style (2), segment 1 the overlay style (1), no selection 0.
    void setMenuDisplayStyleAction();
    void setMenuUnselectedColorAction();
    // A choice of the tab-bar colour section (tags 401-404 a theme colour, 499 the custom colour, 600 a
    // data slot) or its custom well: stores the choice (any other tag keeps it) and, while the custom
    // colour is chosen, the well's colour; lays the screen out, drops every block's cached preview and
    // rebuilds the links. One undo step.
    virtual void setTabBarColorAction(QObject* sender);
    // An item of the tab-bar colour's data-slot menu.
    void setTabBarColorSourceDataSlotAction(const ZWMenuItem& item);
    // The swipe check box: on lets the app's user swipe between pages.
    void setSequencePropertyAction(QObject* sender);
    // An item of the current-page menu: its slot, or none for "- No selection".
    void selectSequenceCurrentPageDataSlotAction(const ZWMenuItem& item);
    // "<sources>": one item per data slot of the project (tag 81000 + its position), or the disabled
    // "(No data slots in this project)".
    ZWMenuModel dataSlotsMenu(const ZWMenuItem::Action& action);

    // --- login gate
    // Segment 0 checks a password fixed in the project (type 0), segment 1 a web-service block (type 1).
    void selectGateTypeAction();
    // The password field: its text becomes the gate's password.
    void setGatePropertiesAction(QObject* sender);
    void selectGateTargetOnSuccessAction(const ZWMenuItem& item);
    void selectGateTargetOnFailureAction(const ZWMenuItem& item);
    // The element whose entered text is compared with the password.
    void selectLoginPasswordElementAction(const ZWMenuItem& item);
    // The block that checks logins. Choosing another block whose plug-in has a note for login gates
    // shows that note ("<block> activated.").
    void selectWebServiceTargetAction(const ZWMenuItem& item);
    // "<targets>": "Not set" (disabled), a separator, then the web-service blocks of the project that
    // are shown on the map and can log in (tag 6500 + position), or the disabled "(No targets in this
    // project)".
    ZWMenuModel webServiceTargetsMenu();

    // --- multi-page screens
    // The page count (whole pages, kept within 1…kMaximumPageCount): the page markers get it and every
    // other track is shortened so that nothing reaches past the last page. One undo step.
    void setSequenceDurationAction();
    // Shortens every track but the page markers to `pages` pages.
    void _setClipDurations(qint64 pages);
    // On: the pages follow the rows of the project's first data sheet (refused with an alert when the
    // project has none). Off: no sheet, one page. One undo step.
    void toggleSequenceAutoexpandAction();
    void selectSequenceSourceDataSheetAction(const ZWMenuItem& item);
    // "<sources>": one item per data sheet of the project (tag 14500 + its position), or the disabled
    // "(No data sheets in this project)".
    ZWMenuModel dataSheetsMenu();
    // The script that turns the current page into the value of its data slot: the stored one, or when it
    // is blank a commented default that returns the page unchanged. Nothing is stored or opened.
    QString editSequenceCurrentPageValueTransformerScriptAction();
    static constexpr qint64 kMaximumPageCount = 30000;

    // Lays the inspected screen out for its format in editing and posts the patch-modified notification
    // on its patch with {"sender": the inspector}.
    void _performClipLayoutAndNotify();
    // Has the project graph rebuild the connections of screen links and posts the project-graph
    // notification with {"modifiedNode": the screen}.
    void _fragmentLinksDidChange();

    // --- outlets
    QLineEdit* name = nullptr;
    QWidget* navBarSettingsView = nullptr;
    QCheckBox* hasStatusBarCheckbox = nullptr;
    QCheckBox* hasNavBarCheckbox = nullptr;
    QCheckBox* hasTitleInNavBarCheckbox = nullptr;
    QCheckBox* hasBackButtonInNavBarCheckbox = nullptr;
    QCheckBox* useCustomNavBarBackButtonCheckbox = nullptr;
    QCheckBox* hasActionButtonInNavBarCheckbox = nullptr;
    QLineEdit* navBarTitleLinkage = nullptr;
    QCheckBox* react_navBarRendersBelowForegroundItems = nullptr;
    QWidget* displayAndOrientationView = nullptr;
    ZWSegmentedControl* orientationSeg = nullptr;
    ZWSegmentedControl* scrollDirectionSeg = nullptr;
    QWidget* menuPropsView = nullptr;
    QLabel* menuStyleInfo = nullptr;
    ZWNumberScrubField* pointSizeWidth = nullptr;
    ZWNumberScrubField* pointSizeHeight = nullptr;
    ZWSegmentedControl* menuDisplayStyleSeg = nullptr;
    ZWColorWell* menuUnselectedColor = nullptr;
    // The size note under the size fields (tag 81).
    QLabel* menuSizeNote = nullptr;
    QWidget* gatePropsView = nullptr;
    QLabel* gateInfo = nullptr;
    ZWSegmentedControl* gateTypeSeg = nullptr;
    ZWPopUpButton* gatePopup_onSuccess = nullptr;
    ZWPopUpButton* gatePopup_onFailure = nullptr;
    QWidget* gateSubprops_simpleLogin = nullptr;
    QWidget* gateSubprops_webService = nullptr;
    QLineEdit* gateSimpleLoginPass = nullptr;
    ZWPopUpButton* gateSimpleLoginElementPopup = nullptr;
    ZWPopUpButton* gateWebServicePopup = nullptr;
    // The note of the web-service sub-panel (tag 60).
    QLabel* gateWebServiceNote = nullptr;
    QWidget* seqPropsView = nullptr;
    ZWNumberScrubField* seqDuration = nullptr;
    QCheckBox* seqAutoexpandCheckbox = nullptr;
    ZWPopUpButton* seqAutoexpandSourcePopup = nullptr;
    QCheckBox* seqEnableSwipeGestureCheckbox = nullptr;
    ZWPopUpButton* seqCurrentPageDataSlotPopup = nullptr;
    QWidget* nestablePropsView = nullptr;
    ZWNumberScrubField* nestablePointSizeWidth = nullptr;
    ZWNumberScrubField* nestablePointSizeHeight = nullptr;
    QCheckBox* nestableFillHorizCheckbox = nullptr;
    ZWSegmentedControl* nestableScrollDirectionSeg = nullptr;
    QWidget* plinthworkView = nullptr;
    QCheckBox* reactResponsiveIsFluidCheckbox = nullptr;
    QCheckBox* reactCustomSizeForceContentToWidthCheckbox = nullptr;
    ZWNumberScrubField* reactCustomSizeWidth = nullptr;
    ZWNumberScrubField* reactCustomSizeHeight = nullptr;

    // The tab-bar colour section's panel, or none without a panel factory.
    QBTFragmentColorPanel* colorProps() const { return m_colorProps.get(); }
    QWidget* colorSectionView() const;
    const QList<ZWNumberScrubField*>& tabbableScrubFields() const { return m_tabbableScrubFields; }

    // The screen-level follow-ups of the edits (see the class comment), then the kit's own.
    void runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps) override;
    // Lays out each target screen for its format in editing and posts the patch-modified notification.
    void performLayoutAndNotify(const QList<ZWObject*>& targets) override;

private:
    void awakeFromNib();
    void bindOutlets();
    void connectActions();
    void updateUpperPart(QBTFragment& screen);
    void updateMenuSection(const QBTMenuFragment& menu);
    void updateTabBarColorSection(const QBTMenuFragment& menu);
    void updatePagesSection(const QBTSequenceFragment& pages);
    void updateGateSection(const QBTGateFragment& gate);
    // Registers the undo step that puts the pages back as `before`, running `followUps` on undo and redo.
    void registerPagesStep(QBTSequenceFragment& pages, const QBTSequencePagesState& before,
                           VivuInspectorFollowUps followUps);
    void replayPagesStep(const std::weak_ptr<QBTSequenceFragment>& pages, const QBTSequencePagesState& state,
                         VivuInspectorFollowUps followUps);
    // The last entry of the page-markers track gets `pages` pages and is marked for layout.
    static void setPageMarkersDuration(QBTSequenceFragment& pages, qint64 count);
    void showScrollDirection(const QBTFragment& screen, ZWSegmentedControl* control);
    void showSection(QWidget* section, bool shown);
    void layOutSections(int startHeight);
    // One edit of a screen-level key through the edit path.
    bool editScreen(ZWObject* target, const QString& key, const QVariant& value, VivuInspectorFollowUps followUps,
                    const QString& actionName = {});

    std::unique_ptr<QBTFragmentColorPanel> m_colorProps;
    QList<ZWNumberScrubField*> m_tabbableScrubFields;
    ZWNotificationToken m_appPatchToken;
};
