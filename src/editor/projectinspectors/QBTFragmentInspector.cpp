/*
 * Runs the inspector for one screen block of a project. The constructor hands the base a view
 * loaded from an interface file, then binds its named outlets, swaps size fields for scrub fields
 * and adds the optional colour panel, and finally wires every control to an action. updateDisplay
 * shows or hides sections by the screen's kinds and stacks the shown ones. Most actions become
 * key-value edits through the base's applyEdit, carrying follow-up bits that runFollowUps performs
 * after the edit and again after its undo and redo. Page-count and autoexpand changes are set on
 * the screen directly; undo for them comes from before-and-after page-state snapshots registered
 * with the document's undo manager. An observer on app-patch modifications calls updateDisplay
 * when a change concerns the screen.
 */
#include "QBTFragmentInspector.h"

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTFragmentColorPanel.h"
#include "QBTFragmentLayoutAndNotify.h"
#include "QBTFragmentPropertiesFile.h"
#include "QBTGateFragment.h"
#include "QBTInterfaceFile.h"
#include "QBTLoginWebService.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTProjectNodeVisibility.h"
#include "QBTProjectNotifications.h"
#include "QBTSequenceFragment.h"
#include "QBTSequencePagesState.h"
#include "QBTTrack.h"
#include "QBTWidgetFragment.h"
#include "VivuInspectorDelegate.h"
#include "VivuTiledPatch.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWHighlightingIconButton.h"
#include "ZWLog.h"
#include "ZWMenuModel.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWPrompter.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

// The inspector's own follow-ups (stored with each step, run after the edit, its undo and its redo).
enum OwnFollowUp : int {
    // The host hears of a screen-level change.
    kTellsHost = kVivuInspectorFirstOwnFollowUp,
    // The content-properties notification names "contentSizeInPoints", "customCanvasSize" or
    // "fillScreenHorizontally".
    kPostsContentSize = kVivuInspectorFirstOwnFollowUp << 1,
    // Each value shifts the base's first own bit further left, so the bits combine with one
    // another and with the base's follow-ups in one int, and runFollowUps tests each one on its
    // own.
    kPostsCanvasSize = kVivuInspectorFirstOwnFollowUp << 2,
    kPostsFillWidth = kVivuInspectorFirstOwnFollowUp << 3,
    // The screen applies its format in editing (before the host hears of it and it is laid out).
    kAppliesScreenFormat = kVivuInspectorFirstOwnFollowUp << 4,
    // Every block of the project drops its cached preview image.
    kDropsPreviews = kVivuInspectorFirstOwnFollowUp << 5,
    // The host hears that the pages of a multi-page screen changed.
    kTellsPagesChanged = kVivuInspectorFirstOwnFollowUp << 6,
    // The content-properties notification names "sourceDataSheetForAutoexpandingSequence".
    kPostsSourceSheet = kVivuInspectorFirstOwnFollowUp << 7,
};

// The tab-bar colour choices: the theme colours by tag, the custom colour and the data slot.
constexpr int kCustomColorTag = 499;
constexpr int kDataSlotColorTag = 600;
// Maps each theme-colour button tag to the tabBarColorType value it stores;
// updateTabBarColorSection reads the table from type to tag, and setTabBarColorAction reads it
// from tag to type.
constexpr std::pair<int, quint64> kThemeColorTags[] = {{401, 2}, {402, 1}, {403, 0}, {404, 3}};
// Data-slot menu items are tagged from this base upward by their index in the patch, so the third
// slot gets 81002.
constexpr int kDataSlotItemBaseTag = 81000;
// Object names of the custom-colour info view and the data-slot pop-up, looked up with findChild
// inside the colour panel's view; either may be absent, and each use checks for null.
const QString kCustomColorInfoOutlet = QStringLiteral("customColorInfo");
const QString kColorDataSlotPopupOutlet = QStringLiteral("colorDataSlotPopup");

// The menu-format buttons carry kMenuFormatTagBase + format.
constexpr int kMenuFormatTagBase = 1000;
// Four formats give menu buttons tagged 1000 to 1003; a button's tag minus the base is the format
// value that gets stored and highlighted.
constexpr int kMenuFormatCount = 4;
// The size note is looked up by this tag inside the menu section only; it may be missing, and
// updateMenuSection checks it.
constexpr int kMenuSizeNoteTag = 81;
// The sizes a new drawer or custom tab bar gets when its stored one is 0 or less, in points.
constexpr double kNewDrawerWidth = 20;
constexpr double kNewCustomTabHeight = 10;

// Gives the menu section's explanatory text for a format; any format outside the four known ones
// gets an empty string, which clears the label.
QString menuFormatDescription(quint64 format)
{
    switch (format) {
    case QBTMenuFormatScreen:
        return QStringLiteral("Default menu type: takes over the entire screen.");
    case QBTMenuFormatDrawer:
        return QStringLiteral("A drawer is a pop-up menu that can be revealed by a swipe action or button tap.");
    case QBTMenuFormatTabBar:
        return QStringLiteral("A native tab bar switches between pages and looks like the device's built-in apps. "
                              "This kind of menu can only take buttons.");
    case QBTMenuFormatCustomTab:
        return QStringLiteral("A custom tab bar can be placed at the top or bottom of the screen. It can contain "
                              "any elements.");
    default:
        return QString();
    }
}

// The login gate section.
constexpr int kWebServiceNoteTag = 60;
// Web-service menu items are tagged from this base by their position among the listed services,
// not among all nodes of the patch.
constexpr int kWebServiceItemBaseTag = 6500;
// The sub-panel of the chosen gate type sits this far in from the section's left and right edges, and
// this far under the failure target.
constexpr int kGateSubpanelLeft = 30;
constexpr int kGateSubpanelRightInset = 6;
constexpr int kGateSubpanelGap = 4;

// The multi-page section.
constexpr int kDataSheetItemBaseTag = 14500;

// Drawer and custom tab bar each get their own positioning note; any other format gets the general
// note that size has no effect.
QString menuSizeNoteText(quint64 format)
{
    if (format == QBTMenuFormatDrawer)
        return QStringLiteral("Drawer can be positioned either left or right.");
    if (format == QBTMenuFormatCustomTab)
        return QStringLiteral("Positioned at top or bottom of screen.");
    return QStringLiteral("Size only affects drawer and custom tab bar configurations.");
}

// Wraps the inspector's own bits in the base's follow-up flags type, so they can be OR-ed with the
// base's named follow-ups.
VivuInspectorFollowUps own(int bits)
{
    return VivuInspectorFollowUps::fromInt(bits);
}

// Undo action name that editScreen uses when the caller gives none, and that registerPagesStep
// sets on its steps.
const QString kScreenPropertiesActionName = QStringLiteral("Set Block Properties");

// The properties file is registered before the interface file that needs it is loaded; the loaded
// widget becomes the base's root view.
QWidget* loadView()
{
    QBTRegisterFragmentPropertiesFile();
    return QBTInterfaceFile::load(QBTFragmentInspector::kInterfaceFileName);
}

// Finds a named outlet in the loaded view and casts it to the wanted widget type; a missing name
// or another type gives null.
template <typename W> W* outletOf(QWidget* root, const char* name)
{
    return qobject_cast<W*>(QBTInterfaceFile::outlet(root, QString::fromLatin1(name)));
}

// Swaps the line edit for a number scrub field; when a field comes back, its step is set to 1.0,
// otherwise null is returned as is.
ZWNumberScrubField* replaceByScrubField(QLineEdit* field)
{
    ZWNumberScrubField* scrub = ZWReplaceInputFieldWithNumberScrubField(field, 1);
    if (scrub)
        scrub->setIncrement(1.0);
    return scrub;
}

// Tells whether one modifiedNodes entry is this screen, whether the entry holds a strong object or
// an object reference; the strong form is tried first.
bool namesScreen(const QVariant& value, const QBTFragment* screen)
{
    if (const ZWObjectPtr object = ZWObjectFromVariant(value))
        return object.get() == screen;
    return value.value<ZWObjectRef>().zwObject() == screen;
}

} // namespace

// The interface file that loadView loads for every inspector instance.
const QString QBTFragmentInspector::kInterfaceFileName = QStringLiteral("FragmentProperties");

// The base receives the loaded view first; outlets must be bound before awakeFromNib swaps fields
// and connectActions wires them, since both read the bound pointers.
QBTFragmentInspector::QBTFragmentInspector() : VivuInspector(loadView())
{
    bindOutlets();
    awakeFromNib();
    connectActions();
}

QBTFragmentInspector::~QBTFragmentInspector() = default;

// Null when nothing is inspected or the inspected object is not a screen; the refreshes and
// actions below check it before doing anything.
QBTFragment* QBTFragmentInspector::inspectedFragment() const
{
    return dynamic_cast<QBTFragment*>(inspectedObject());
}

// Null when no colour-panel factory was installed; callers then skip the colour section entirely.
QWidget* QBTFragmentInspector::colorSectionView() const
{
    return m_colorProps ? m_colorProps->view() : nullptr;
}

// --- set-up

void QBTFragmentInspector::bindOutlets()
{
    // Each outlet is looked up by its name in the loaded view; a name the interface file lacks
    // leaves that pointer null.
    QWidget* root = view();
    name = outletOf<QLineEdit>(root, "name");
    navBarSettingsView = outletOf<QWidget>(root, "navBarSettingsView");
    hasStatusBarCheckbox = outletOf<QCheckBox>(root, "hasStatusBarCheckbox");
    hasNavBarCheckbox = outletOf<QCheckBox>(root, "hasNavBarCheckbox");
    hasTitleInNavBarCheckbox = outletOf<QCheckBox>(root, "hasTitleInNavBarCheckbox");
    hasBackButtonInNavBarCheckbox = outletOf<QCheckBox>(root, "hasBackButtonInNavBarCheckbox");
    useCustomNavBarBackButtonCheckbox = outletOf<QCheckBox>(root, "useCustomNavBarBackButtonCheckbox");
    hasActionButtonInNavBarCheckbox = outletOf<QCheckBox>(root, "hasActionButtonInNavBarCheckbox");
    navBarTitleLinkage = outletOf<QLineEdit>(root, "navBarTitleLinkage");
    react_navBarRendersBelowForegroundItems = outletOf<QCheckBox>(root, "react_navBarRendersBelowForegroundItems");
    displayAndOrientationView = outletOf<QWidget>(root, "displayAndOrientationView");
    orientationSeg = outletOf<ZWSegmentedControl>(root, "orientationSeg");
    scrollDirectionSeg = outletOf<ZWSegmentedControl>(root, "scrollDirectionSeg");
    menuPropsView = outletOf<QWidget>(root, "menuPropsView");
    menuStyleInfo = outletOf<QLabel>(root, "menuStyleInfo");
    menuDisplayStyleSeg = outletOf<ZWSegmentedControl>(root, "menuDisplayStyleSeg");
    menuUnselectedColor = outletOf<ZWColorWell>(root, "menuUnselectedColor");
    // The size note is found by tag inside the menu section instead of by name.
    menuSizeNote = qobject_cast<QLabel*>(ZWViewWithTag(menuPropsView, kMenuSizeNoteTag));
    gatePropsView = outletOf<QWidget>(root, "gatePropsView");
    gateInfo = outletOf<QLabel>(root, "gateInfo");
    gateTypeSeg = outletOf<ZWSegmentedControl>(root, "gateTypeSeg");
    gatePopup_onSuccess = outletOf<ZWPopUpButton>(root, "gatePopup_onSuccess");
    gatePopup_onFailure = outletOf<ZWPopUpButton>(root, "gatePopup_onFailure");
    gateSubprops_simpleLogin = outletOf<QWidget>(root, "gateSubprops_simpleLogin");
    gateSubprops_webService = outletOf<QWidget>(root, "gateSubprops_webService");
    gateSimpleLoginPass = outletOf<QLineEdit>(root, "gateSimpleLoginPass");
    gateSimpleLoginElementPopup = outletOf<ZWPopUpButton>(root, "gateSimpleLoginElementPopup");
    gateWebServicePopup = outletOf<ZWPopUpButton>(root, "gateWebServicePopup");
    // Likewise the web-service note is found by tag inside the web-service sub-panel.
    gateWebServiceNote = qobject_cast<QLabel*>(ZWViewWithTag(gateSubprops_webService, kWebServiceNoteTag));
    seqPropsView = outletOf<QWidget>(root, "seqPropsView");
    seqAutoexpandCheckbox = outletOf<QCheckBox>(root, "seqAutoexpandCheckbox");
    seqAutoexpandSourcePopup = outletOf<ZWPopUpButton>(root, "seqAutoexpandSourcePopup");
    seqEnableSwipeGestureCheckbox = outletOf<QCheckBox>(root, "seqEnableSwipeGestureCheckbox");
    seqCurrentPageDataSlotPopup = outletOf<ZWPopUpButton>(root, "seqCurrentPageDataSlotPopup");
    nestablePropsView = outletOf<QWidget>(root, "nestablePropsView");
    nestableFillHorizCheckbox = outletOf<QCheckBox>(root, "nestableFillHorizCheckbox");
    nestableScrollDirectionSeg = outletOf<ZWSegmentedControl>(root, "nestableScrollDirectionSeg");
    plinthworkView = outletOf<QWidget>(root, "plinthworkView");
    reactResponsiveIsFluidCheckbox = outletOf<QCheckBox>(root, "reactResponsiveIsFluidCheckbox");
    reactCustomSizeForceContentToWidthCheckbox = outletOf<QCheckBox>(root, "reactCustomSizeForceContentToWidthCheckbox");
    // These two are scrub fields in the interface file already, so they are cast directly, whereas
    // the point-size and page-count fields are swapped in awakeFromNib.
    reactCustomSizeWidth = outletOf<ZWNumberScrubField>(root, "reactCustomSizeWidth");
    reactCustomSizeHeight = outletOf<ZWNumberScrubField>(root, "reactCustomSizeHeight");
}

void QBTFragmentInspector::awakeFromNib()
{
    QWidget* root = view();
    // The four size fields become scrub fields; each width field hands Tab on to its height field.
    pointSizeWidth = replaceByScrubField(outletOf<QLineEdit>(root, "pointSizeWidth"));
    pointSizeHeight = replaceByScrubField(outletOf<QLineEdit>(root, "pointSizeHeight"));
    nestablePointSizeWidth = replaceByScrubField(outletOf<QLineEdit>(root, "nestablePointSizeWidth"));
    nestablePointSizeHeight = replaceByScrubField(outletOf<QLineEdit>(root, "nestablePointSizeHeight"));
    // Only these four size fields take part in tabbing; startTabbingBetweenScrubFields and
    // endTabbingBetweenScrubFields walk this list.
    m_tabbableScrubFields = {pointSizeWidth, pointSizeHeight, nestablePointSizeWidth, nestablePointSizeHeight};
    for (ZWNumberScrubField* field : std::as_const(m_tabbableScrubFields))
        field->setDelegate(this);
    QWidget::setTabOrder(pointSizeWidth, pointSizeHeight);
    QWidget::setTabOrder(nestablePointSizeWidth, nestablePointSizeHeight);

    // The page count, in whole pages.
    seqDuration = replaceByScrubField(outletOf<QLineEdit>(root, "seqDuration"));
    // Zero fraction digits keep the page count a whole number on screen; setSequenceDurationAction
    // also truncates what is typed.
    seqDuration->setFractionDigits(0);

    // The tab-bar colour section, with its six choices and custom well wired to the colour action.
    m_colorProps = QBTFragmentColorPanel::make();
    if (QWidget* colors = colorSectionView()) {
        // Reparented into the inspector's view so layOutSections can stack it with the other
        // sections; it starts hidden and only a native tab bar menu screen shows it.
        colors->setParent(root);
        colors->setAutoFillBackground(true);
        colors->hide();
        // Each choice button found by tag passes itself to setTabBarColorAction, which reads its
        // tag; a tag with no view, or a view that is not a button, is skipped.
        for (int tag : QBTFragmentColorPanel::kChoiceTags) {
            if (auto* button = qobject_cast<QAbstractButton*>(ZWViewWithTag(colors, tag)))
                connect(button, &QAbstractButton::clicked, this, [this, button] { setTabBarColorAction(button); });
        }
        // Changing the custom well also goes through setTabBarColorAction, which stores the well's
        // colour whenever the custom choice is on.
        if (auto* well = colors->findChild<ZWColorWell*>(QBTFragmentColorPanel::kCustomColorWellOutlet))
            connect(well, &ZWColorWell::colorChanged, this, [this, well] { setTabBarColorAction(well); });
    }

    // The observer token is kept in m_appPatchToken; every app-patch modification reaches
    // appPatchWasModified, which decides whether to refresh.
    m_appPatchToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, {},
        [this](const ZWNotification& notification) { appPatchWasModified(notification); });
}

void QBTFragmentInspector::connectActions()
{
    // The name is committed when editing finishes, not on each keystroke.
    connect(name, &QLineEdit::editingFinished, this, &QBTFragmentInspector::setNameAction);
    // All nine checkboxes share one handler that finds the box in a table of keys; a box added to
    // this list also needs a row in toggleScreenPropertiesAction, or its clicks do nothing.
    for (QCheckBox* box : {hasStatusBarCheckbox, hasNavBarCheckbox, hasTitleInNavBarCheckbox, hasBackButtonInNavBarCheckbox,
                           useCustomNavBarBackButtonCheckbox, hasActionButtonInNavBarCheckbox,
                           reactCustomSizeForceContentToWidthCheckbox, reactResponsiveIsFluidCheckbox,
                           react_navBarRendersBelowForegroundItems})
        connect(box, &QCheckBox::clicked, this, [this, box] { toggleScreenPropertiesAction(box); });
    connect(navBarTitleLinkage, &QLineEdit::editingFinished, this, &QBTFragmentInspector::setNavBarTitleDataLinkageAction);
    connect(orientationSeg, &ZWSegmentedControl::action, this, &QBTFragmentInspector::setSupportedDeviceOrientationAction);
    // Both scroll-direction controls share one action, which reads segment 1 of whichever control
    // sent it.
    for (ZWSegmentedControl* control : {scrollDirectionSeg, nestableScrollDirectionSeg})
        connect(control, &ZWSegmentedControl::action, this, &QBTFragmentInspector::setScrollDirectionAction);
    // Six size fields share one action that tells them apart by pointer.
    for (ZWNumberScrubField* field : {pointSizeWidth, pointSizeHeight, nestablePointSizeWidth, nestablePointSizeHeight,
                                      reactCustomSizeWidth, reactCustomSizeHeight})
        connect(field, &ZWNumberScrubField::action, this, &QBTFragmentInspector::setFragmentSizeAction);
    connect(nestableFillHorizCheckbox, &QCheckBox::clicked, this,
            [this] { toggleFragmentSizePropertyAction(nestableFillHorizCheckbox); });
    // Menu-format buttons are found by tag 1000 plus the format; a missing tag leaves that format
    // without a wired button.
    for (int format = 0; format < kMenuFormatCount; ++format) {
        if (auto* button = qobject_cast<QAbstractButton*>(ZWViewWithTag(view(), kMenuFormatTagBase + format)))
            connect(button, &QAbstractButton::clicked, this, [this, button] { setMenuFormatAction(button); });
    }
    connect(seqEnableSwipeGestureCheckbox, &QCheckBox::clicked, this,
            [this] { setSequencePropertyAction(seqEnableSwipeGestureCheckbox); });
    connect(seqDuration, &ZWNumberScrubField::action, this, &QBTFragmentInspector::setSequenceDurationAction);
    connect(seqAutoexpandCheckbox, &QCheckBox::clicked, this, &QBTFragmentInspector::toggleSequenceAutoexpandAction);
    connect(gateTypeSeg, &ZWSegmentedControl::action, this, &QBTFragmentInspector::selectGateTypeAction);
    // The gate password is stored when editing of the field ends.
    connect(gateSimpleLoginPass, &QLineEdit::editingFinished, this,
            [this] { setGatePropertiesAction(gateSimpleLoginPass); });
    connect(menuDisplayStyleSeg, &ZWSegmentedControl::action, this, &QBTFragmentInspector::setMenuDisplayStyleAction);
    connect(menuUnselectedColor, &ZWColorWell::colorChanged, this, &QBTFragmentInspector::setMenuUnselectedColorAction);
}

// --- refreshing

void QBTFragmentInspector::updateDisplay()
{
    QBTFragment* screen = inspectedFragment();
    if (!screen)
        return;
    // A screen may be of several kinds at once; a menu screen here is a menu kind that is none of
    // gate, stencil or widget.
    auto* menuKind = dynamic_cast<QBTMenuFragment*>(screen);
    const bool gate = dynamic_cast<QBTGateFragment*>(screen) != nullptr;
    const bool stencil = dynamic_cast<QBTNestableFragment*>(screen) != nullptr;
    const bool widget = dynamic_cast<QBTWidgetFragment*>(screen) != nullptr;
    const bool menuScreen = menuKind && !gate && !stencil && !widget;
    const bool nativeTabBar = menuKind && menuKind->menuFormat() == QBTMenuFormatTabBar;
    // Multi-page covers sequence screens that are not plain menu screens.
    const bool multiPage = dynamic_cast<QBTSequenceFragment*>(screen) && !menuScreen;

    updateUpperPart(*screen);

    // The upper part's height depends on the kind: a native tab bar hides the nav-bar and display
    // parts, so the sections start at the smaller tab-bar height.
    int startHeight = kFullStartHeight;
    // Widgets and stencils show the scroll direction on the stencil section's own control, since
    // the display part is hidden.
    if (widget || stencil) {
        navBarSettingsView->hide();
        displayAndOrientationView->hide();
        showScrollDirection(*screen, nestableScrollDirectionSeg);
    } else if (menuScreen && nativeTabBar) {
        navBarSettingsView->hide();
        displayAndOrientationView->hide();
        startHeight = kTabBarStartHeight;
    } else {
        navBarSettingsView->show();
        displayAndOrientationView->show();
        showScrollDirection(*screen, scrollDirectionSeg);
        // Segment 0 is portrait and 1 landscape; both may be selected at once.
        orientationSeg->setSelected(screen->supportsPortraitLayouts(), 0);
        orientationSeg->setSelected(screen->supportsLandscapeLayouts(), 1);
    }

    // The colour panel shows only for a native tab bar menu screen, and only when a factory made
    // one.
    if (QWidget* colors = colorSectionView())
        showSection(colors, menuScreen && nativeTabBar);
    showSection(menuPropsView, menuScreen);
    if (menuScreen)
        updateMenuSection(*menuKind);
    if (menuScreen && nativeTabBar)
        updateTabBarColorSection(*menuKind);
    // Both gate target pop-ups are emptied on each refresh; updateGateSection refills them only
    // for a gate.
    for (ZWPopUpButton* popUp : {gatePopup_onSuccess, gatePopup_onFailure})
        popUp->setMenuModel(ZWMenuModel(QString()));
    showSection(gatePropsView, gate);
    if (gate)
        updateGateSection(static_cast<const QBTGateFragment&>(*screen));
    showSection(seqPropsView, multiPage);
    if (multiPage)
        updatePagesSection(static_cast<const QBTSequenceFragment&>(*screen));
    showSection(nestablePropsView, stencil);
    if (stencil) {
        const auto* nestable = static_cast<QBTNestableFragment*>(screen);
        nestablePointSizeWidth->setDoubleValue(nestable->contentSizeInPoints().width());
        nestablePointSizeHeight->setDoubleValue(nestable->contentSizeInPoints().height());
        nestableFillHorizCheckbox->setChecked(nestable->fillScreenHorizontally());
    }
    // The custom canvas size and the two export flags are shown for every kind of screen.
    const QSizeF canvas = screen->customCanvasSize();
    reactCustomSizeWidth->setDoubleValue(canvas.width());
    reactCustomSizeHeight->setDoubleValue(canvas.height());
    reactResponsiveIsFluidCheckbox->setChecked(screen->exportAsFluidContainer());
    reactCustomSizeForceContentToWidthCheckbox->setChecked(screen->exportWithForcedContentWidth());
    // Layout runs last, once every section's visibility is set, because it skips hidden sections.
    layOutSections(startHeight);
}

// Nav-bar options exist only on multi-page screens; on any other screen all five nav-bar boxes are
// cleared and disabled.
void QBTFragmentInspector::updateUpperPart(QBTFragment& screen)
{
    name->setText(screen.name());
    const QList<QCheckBox*> barItems{hasTitleInNavBarCheckbox, hasBackButtonInNavBarCheckbox,
                                     useCustomNavBarBackButtonCheckbox, hasActionButtonInNavBarCheckbox};
    if (const auto* pages = dynamic_cast<const QBTSequenceFragment*>(&screen)) {
        const bool bar = pages->hasNavBar();
        hasNavBarCheckbox->setEnabled(true);
        hasNavBarCheckbox->setChecked(bar);
        // Each option reads as off while the bar is off, whatever value is stored for it.
        hasTitleInNavBarCheckbox->setChecked(bar && pages->hasTitleInNavBar());
        hasBackButtonInNavBarCheckbox->setChecked(bar && pages->allowsBackNavigationInNavBar());
        useCustomNavBarBackButtonCheckbox->setChecked(bar && pages->useCustomNavBarBackButton());
        hasActionButtonInNavBarCheckbox->setChecked(bar && pages->hasNavBarButton());
        navBarTitleLinkage->setText(pages->navBarTitleDataLinkagePath());
        react_navBarRendersBelowForegroundItems->setChecked(bar && pages->navBarRendersBelowForegroundGroup());
        hasTitleInNavBarCheckbox->setEnabled(bar);
        hasBackButtonInNavBarCheckbox->setEnabled(bar);
        hasActionButtonInNavBarCheckbox->setEnabled(bar);
        // The custom back button needs both the bar and the back button; it reads the box set a
        // few lines above, so this line must stay after it.
        useCustomNavBarBackButtonCheckbox->setEnabled(bar && hasBackButtonInNavBarCheckbox->isChecked());
    } else {
        for (QCheckBox* box : barItems + QList<QCheckBox*>{hasNavBarCheckbox}) {
            box->setEnabled(false);
            box->setChecked(false);
        }
    }
    // The box shows the inverse of disablesStatusBar; toggleScreenPropertiesAction inverts it
    // again when storing.
    hasStatusBarCheckbox->setChecked(!screen.disablesStatusBar());
}

void QBTFragmentInspector::updateMenuSection(const QBTMenuFragment& menu)
{
    const quint64 format = menu.menuFormat();
    // Highlights the one format button whose tag minus 1000 equals the stored format; a stored
    // format of 2 lights the button tagged 1002 and dims the rest.
    for (int tag = kMenuFormatTagBase; tag < kMenuFormatTagBase + kMenuFormatCount; ++tag) {
        if (auto* button = qobject_cast<ZWHighlightingIconButton*>(ZWViewWithTag(view(), tag)))
            button->setContentHighlighted(quint64(tag - kMenuFormatTagBase) == format);
    }
    menuStyleInfo->setText(menuFormatDescription(format));
    const bool drawer = format == QBTMenuFormatDrawer;
    const bool customTab = format == QBTMenuFormatCustomTab;
    // Only a drawer's width and a custom tab bar's height can be edited, though both stored values
    // are always shown.
    pointSizeWidth->setEnabled(drawer);
    pointSizeHeight->setEnabled(customTab);
    pointSizeWidth->setDoubleValue(menu.contentSizeInPoints().width());
    pointSizeHeight->setDoubleValue(menu.contentSizeInPoints().height());
    menuDisplayStyleSeg->setEnabled(drawer);
    // Segment 1 shows overlay only for a drawer; any other format or style shows segment 0.
    menuDisplayStyleSeg->setSelectedSegment(drawer && menu.menuDisplayStyle() == QBTMenuDisplayStyleOverlay ? 1 : 0);
    if (menuSizeNote)
        menuSizeNote->setText(menuSizeNoteText(format));
    // The unselected colour can be changed only for a native tab bar, yet it shows the stored
    // colour for every format.
    menuUnselectedColor->setEnabled(format == QBTMenuFormatTabBar);
    menuUnselectedColor->setColor(ZWQColorFromColor(menu.tabBarUnselectedColor()));
}

void QBTFragmentInspector::updateTabBarColorSection(const QBTMenuFragment& menu)
{
    QWidget* colors = colorSectionView();
    if (!colors)
        return;
    // The well, info view and pop-up are optional parts of the panel, and each is checked before
    // use.
    auto* well = colors->findChild<ZWColorWell*>(QBTFragmentColorPanel::kCustomColorWellOutlet);
    QWidget* info = colors->findChild<QWidget*>(kCustomColorInfoOutlet);
    auto* popUp = colors->findChild<ZWPopUpButton*>(kColorDataSlotPopupOutlet);
    const bool custom = menu.useCustomTabBarColor();
    // Custom wins over data slot when both flags are stored.
    const bool dataSlot = !custom && menu.useDataSlotTabBarColor();
    // 403 is the fallback choice; it stays when the stored theme type matches no entry of
    // kThemeColorTags.
    int chosen = 403;
    if (custom) {
        chosen = kCustomColorTag;
        // An invalid stored custom colour leaves the well showing whatever it had.
        if (well && menu.customTabBarColor().isValid())
            well->setColor(ZWQColorFromColor(menu.customTabBarColor()));
    } else if (dataSlot) {
        chosen = kDataSlotColorTag;
    } else {
        // The table's types are distinct, so at most one tag matches the stored type.
        for (const auto& [tag, type] : kThemeColorTags) {
            if (type == menu.tabBarColorType())
                chosen = tag;
        }
    }
    if (well)
        well->setEnabled(custom);
    if (info)
        info->setVisible(custom);
    if (popUp) {
        popUp->setEnabled(dataSlot);
        if (dataSlot) {
            // The slot menu is rebuilt only while the data-slot choice is on, then the stored slot
            // is selected by its object.
            popUp->setMenuModel(dataSlotsMenu([this](const ZWMenuItem& item) { setTabBarColorSourceDataSlotAction(item); }));
            popUp->selectItemWithRepresentedObject(ZWVariant(menu.tabBarColorSourceDataSlot()));
        }
    }
    // Exactly one of the six buttons ends up checked: the one whose tag equals chosen.
    for (int tag : QBTFragmentColorPanel::kChoiceTags) {
        if (auto* button = qobject_cast<QAbstractButton*>(ZWViewWithTag(colors, tag)))
            button->setChecked(tag == chosen);
    }
}

void QBTFragmentInspector::updateGateSection(const QBTGateFragment& gate)
{
    // Any gate type other than password counts as web service, which shows segment 1.
    const bool webService = gate.gateType() != QBTGateTypePassword;
    gateTypeSeg->setSelectedSegment(webService ? 1 : 0);
    gateInfo->setText(webService ? QStringLiteral("Login will be validated by a web server.")
                                 : QStringLiteral("User must enter password to proceed. The password is set below (no "
                                                  "server is required)."));
    // Each target pop-up is filled with go-to targets and then shows the stored target, matched by
    // represented object.
    populateGoToTargetsForPopupButton(gatePopup_onSuccess,
                                      [this](const ZWMenuItem& item) { selectGateTargetOnSuccessAction(item); });
    gatePopup_onSuccess->selectItemWithRepresentedObject(ZWVariant(gate.targetInProject_onSuccess()));
    populateGoToTargetsForPopupButton(gatePopup_onFailure,
                                      [this](const ZWMenuItem& item) { selectGateTargetOnFailureAction(item); });
    gatePopup_onFailure->selectItemWithRepresentedObject(ZWVariant(gate.targetInProject_onFailure()));
    populateElementsForPopupButton(gateSimpleLoginElementPopup, &gate,
                                   [this](const ZWMenuItem& item) { selectLoginPasswordElementAction(item); });
    gateSimpleLoginElementPopup->selectItemWithRepresentedObject(ZWVariant(gate.passwordProvidingClip()));

    // The sub-panel of the chosen type, right under the failure target.
    gateSubprops_simpleLogin->hide();
    gateSubprops_webService->hide();
    QWidget* subpanel = webService ? gateSubprops_webService : gateSubprops_simpleLogin;
    // With the failure pop-up's bottom at y 120, the sub-panel goes to y 125, 30 in from the left,
    // and as wide as the section less 36.
    const QRect failure = gatePopup_onFailure->geometry();
    subpanel->setGeometry(kGateSubpanelLeft, failure.bottom() + 1 + kGateSubpanelGap,
                          gatePropsView->width() - kGateSubpanelLeft - kGateSubpanelRightInset, subpanel->height());
    subpanel->show();

    if (gateWebServiceNote)
        gateWebServiceNote->setText(
            QStringLiteral("To add a web service plugin to your project, use the \"Add Block\" command.")
            + QStringLiteral("\nNote that the elements in the screen must be named as the plugin expects. Check "
                             "plugin's info for details."));
    gateSimpleLoginPass->setText(gate.singlePassword());

    // The service menu is rebuilt on each refresh; with no stored service, the disabled "Not set"
    // item is selected by its title.
    gateWebServicePopup->setMenuModel(webServiceTargetsMenu());
    gateWebServicePopup->setEnabled(true);
    if (const QBTProjectNodePtr service = gate.storedWebServiceInProject())
        gateWebServicePopup->selectItemWithRepresentedObject(ZWVariant(service));
    else
        gateWebServicePopup->selectItemWithTitle(QStringLiteral("Not set"));
}

ZWMenuModel QBTFragmentInspector::webServiceTargetsMenu()
{
    ZWMenuModel menu(QStringLiteral("<targets>"));
    // The disabled "Not set" item heads the menu and is what updateGateSection shows when no
    // service is stored.
    menu.addItem(QStringLiteral("Not set")).setEnabled(false);
    menu.addSeparator();
    QBTDocument* doc = document();
    int position = 0;
    // Without a document or app patch only the header and the no-targets notice are listed.
    if (QBTAppPatch* graph = doc ? doc->appPatch() : nullptr) {
        for (const TBNNodePtr& node : graph->allNodes()) {
            const QBTLoginWebService* service = QBTGateFragment::loginServiceOf(node);
            const auto* visibility = dynamic_cast<const QBTProjectNodeVisibility*>(node.get());
            // Only nodes with a login service that has login capability, and that are not hidden
            // from the user, are listed.
            if (!service || !service->hasLoginCapability() || (visibility && visibility->hiddenFromUser()))
                continue;
            const QString title = node->name().isEmpty() ? QStringLiteral("(untitled)") : node->name();
            // position counts listed services only, so tags run 6500, 6501 and on without gaps; it
            // also tells afterwards whether any was listed.
            ZWMenuItem& item = menu.addItem(title, kWebServiceItemBaseTag + position++);
            item.setRepresentedObject(ZWVariant(node));
            item.setAction([this](const ZWMenuItem& chosen) { selectWebServiceTargetAction(chosen); });
        }
    }
    if (position == 0)
        menu.addItem(QStringLiteral("(No targets in this project)")).setEnabled(false);
    return menu;
}

ZWMenuModel QBTFragmentInspector::dataSheetsMenu()
{
    ZWMenuModel menu(QStringLiteral("<sources>"));
    QBTDocument* doc = document();
    // An absent document or patch gives an empty list, hence only the disabled notice; sheet i
    // otherwise gets tag 14500 plus i.
    const QList<QBTDataSheetNodePtr> sheets = doc && doc->appPatch() ? doc->appPatch()->dataSheets() : QList<QBTDataSheetNodePtr>();
    for (int i = 0; i < sheets.size(); ++i) {
        const QString title = sheets[i]->name().isEmpty() ? QStringLiteral("(untitled)") : sheets[i]->name();
        ZWMenuItem& item = menu.addItem(title, kDataSheetItemBaseTag + i);
        item.setRepresentedObject(ZWVariant(sheets[i]));
        item.setAction([this](const ZWMenuItem& chosen) { selectSequenceSourceDataSheetAction(chosen); });
    }
    if (sheets.isEmpty())
        menu.addItem(QStringLiteral("(No data sheets in this project)")).setEnabled(false);
    return menu;
}

void QBTFragmentInspector::updatePagesSection(const QBTSequenceFragment& pages)
{
    // When pages come from a data sheet, the count is the sheet's row count and cannot be typed: a
    // 12-row sheet shows 12, a missing sheet shows 0.
    const bool autoexpands = pages.makesAutoexpandingSequenceFromDataSheet();
    seqDuration->setEnabled(!autoexpands);
    if (autoexpands) {
        const QBTDataSheetNodePtr sheet = pages.sourceDataSheet();
        seqDuration->setDoubleValue(double(sheet ? sheet->numberOfRows() : 0));
    } else {
        seqDuration->setDoubleValue(double(pages.durationInClipPoints()));
    }
    seqAutoexpandCheckbox->setChecked(autoexpands);
    seqAutoexpandSourcePopup->setMenuModel(dataSheetsMenu());
    // The source pop-up is always rebuilt but only enabled, and only set to the stored sheet,
    // while autoexpand is on.
    seqAutoexpandSourcePopup->setEnabled(autoexpands);
    if (autoexpands)
        seqAutoexpandSourcePopup->selectItemWithRepresentedObject(ZWVariant(pages.sourceDataSheet()));
    seqEnableSwipeGestureCheckbox->setChecked(!pages.pageSwipeGestureDisabled());
    // The slot items are copied behind a "- No selection" item and a separator; that item never
    // gets a represented object, and choosing it passes that along to the same action.
    ZWMenuModel slotsMenu = dataSlotsMenu([this](const ZWMenuItem& item) { selectSequenceCurrentPageDataSlotAction(item); });
    ZWMenuModel withNone(slotsMenu.title());
    withNone.addItem(QStringLiteral("- No selection")).setAction(
        [this](const ZWMenuItem& item) { selectSequenceCurrentPageDataSlotAction(item); });
    withNone.addSeparator();
    for (const ZWMenuItem& item : slotsMenu.items())
        withNone.addItem(item);
    seqCurrentPageDataSlotPopup->setMenuModel(withNone);
    // When the stored slot matches no item, including when none is stored, the no-selection item
    // is shown by title.
    if (!seqCurrentPageDataSlotPopup->selectItemWithRepresentedObject(ZWVariant(pages.currentPageDataSlot())))
        seqCurrentPageDataSlotPopup->selectItemWithTitle(QStringLiteral("- No selection"));
}

// The caller's action is set on each slot item, so one list serves both the tab-bar colour pop-up
// and the current-page pop-up.
ZWMenuModel QBTFragmentInspector::dataSlotsMenu(const ZWMenuItem::Action& action)
{
    ZWMenuModel menu(QStringLiteral("<sources>"));
    QBTDocument* doc = document();
    const QList<QBTDataSlotNodePtr> dataSlots = doc && doc->appPatch() ? doc->appPatch()->dataSlots() : QList<QBTDataSlotNodePtr>();
    for (int i = 0; i < dataSlots.size(); ++i) {
        const QString title = dataSlots[i]->name().isEmpty() ? QStringLiteral("(untitled)") : dataSlots[i]->name();
        ZWMenuItem& item = menu.addItem(title, kDataSlotItemBaseTag + i);
        item.setRepresentedObject(ZWVariant(dataSlots[i]));
        item.setAction(action);
    }
    if (dataSlots.isEmpty())
        menu.addItem(QStringLiteral("(No data slots in this project)")).setEnabled(false);
    return menu;
}

void QBTFragmentInspector::showScrollDirection(const QBTFragment& screen, ZWSegmentedControl* control)
{
    // Segment 1 is horizontal and segment 0 vertical, on whichever control is passed.
    control->setSelectedSegment(screen.layoutIsHorizontal() ? 1 : 0);
}

void QBTFragmentInspector::showSection(QWidget* section, bool shown)
{
    section->setHidden(!shown);
}

void QBTFragmentInspector::layOutSections(int startHeight)
{
    // Top down: the upper part, then the shown sections in stacking order; a stencil's section lies over
    // the upper part and adds its height at the bottom.
    QWidget* root = view();
    const int width = root->width();
    int y = startHeight;
    // The colour panel is null when no factory is installed; null and hidden sections take no
    // space.
    for (QWidget* section : {colorSectionView(), menuPropsView, gatePropsView, seqPropsView}) {
        if (!section || section->isHidden())
            continue;
        // Each section keeps its own height and takes the view's full width.
        section->setGeometry(0, y, width, section->height());
        y += section->height();
    }
    // The stencil section sits at a fixed top over the upper part and is raised above it, while
    // its height still extends the total.
    if (!nestablePropsView->isHidden()) {
        y += nestablePropsView->height();
        nestablePropsView->setGeometry(0, kStencilSectionTop, width, nestablePropsView->height());
        nestablePropsView->raise();
    }
    const int before = root->height();
    // A start of 200 with a 150-high menu section and a 100-high gate section shown ends at y 450,
    // which becomes the view's height.
    root->resize(width, y);
    // The host wraps the view at its height: it wraps it again.
    if (y != before && delegate())
        delegate()->inspectorDidChangeViewSize(this);
}

void QBTFragmentInspector::appPatchWasModified(const ZWNotification& notification)
{
    QBTFragment* screen = inspectedFragment();
    if (!screen)
        return;
    // Gates, stencils and widgets refresh on every patch change; any other screen only when the
    // notification's modifiedNodes list names it.
    const bool everyChange = dynamic_cast<QBTGateFragment*>(screen) || dynamic_cast<QBTNestableFragment*>(screen)
                             || dynamic_cast<QBTWidgetFragment*>(screen);
    // A notification without the key gives an empty list, so it refreshes only the kinds above.
    const QVariantList modified = notification.userInfo().value(QStringLiteral("modifiedNodes")).toList();
    if (everyChange
        || std::any_of(modified.cbegin(), modified.cend(), [screen](const QVariant& v) { return namesScreen(v, screen); }))
        updateDisplay();
}

void QBTFragmentInspector::editorDidUpdateScriptForProjectObject(QObject*, ZWObject*)
{
    // Any script edit refreshes the display, whichever object the script belongs to.
    updateDisplay();
}

void QBTFragmentInspector::startTabbingBetweenScrubFields()
{
    // Adds Tab focus to each of the four size fields while keeping their other focus bits;
    // endTabbingBetweenScrubFields clears only that bit again.
    for (ZWNumberScrubField* field : std::as_const(m_tabbableScrubFields))
        field->setFocusPolicy(Qt::FocusPolicy(field->focusPolicy() | Qt::TabFocus));
}

void QBTFragmentInspector::endTabbingBetweenScrubFields()
{
    for (ZWNumberScrubField* field : std::as_const(m_tabbableScrubFields))
        field->setFocusPolicy(Qt::FocusPolicy(field->focusPolicy() & ~Qt::TabFocus));
}

// --- actions

bool QBTFragmentInspector::editScreen(ZWObject* target, const QString& key, const QVariant& value,
                                      VivuInspectorFollowUps followUps, const QString& actionName)
{
    // Edits one target's key through the base's applyEdit, whose result tells whether a change was
    // stored; an empty action name falls back to the screen-properties name.
    return applyEdit({target}, key, value, followUps,
                     actionName.isEmpty() ? kScreenPropertiesActionName : actionName);
}

void QBTFragmentInspector::setNameAction()
{
    QBTFragment* screen = inspectedFragment();
    QBTDocument* doc = document();
    QBTAppPatch* graph = doc ? doc->appPatch() : nullptr;
    const QString typed = name->text();
    // No screen or patch, empty text, or the unchanged name stores nothing, and the field is left
    // as typed.
    if (!screen || !graph || typed.isEmpty() || typed == screen->name())
        return;
    // The typed name stands unless another block has it (in any case); only then is it made unique.
    const QString folded = typed.toCaseFolded();
    const QList<TBNNodePtr> nodes = graph->allNodes();
    // Names are compared case-folded, so "Home" clashes with another block's "home"; the screen
    // itself is skipped, so changing only the case of its own name stands.
    const bool taken = std::any_of(nodes.cbegin(), nodes.cend(), [&](const TBNNodePtr& node) {
        return node.get() != static_cast<TBNNode*>(screen) && node->name().toCaseFolded() == folded;
    });
    // Only a clash asks the patch for a unique name in place of the typed one.
    const QString unique = taken ? graph->validateNodeName(typed, 0, screen) : typed;
    // A refused edit refreshes, putting the stored name back in the field.
    if (!applyEdit({screen}, QStringLiteral("name"), unique, VivuInspectorFollowUp::Refresh,
                   QStringLiteral("Set Block Name"))) {
        updateDisplay();
        return;
    }
    // A stored name is announced with this screen in modifiedNodes and this inspector as sender,
    // so observers, appPatchWasModified here among them, see the change.
    ZWNotificationCenter::defaultCenter().post(
        kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph),
        {{QStringLiteral("modifiedNodes"), QVariantList{strongVariant(screen)}},
         {QStringLiteral("sender"), QVariant::fromValue(ZWObjectRef(this))}});
}

void QBTFragmentInspector::toggleScreenPropertiesAction(QObject* sender)
{
    QBTFragment* screen = inspectedFragment();
    auto* box = qobject_cast<QCheckBox*>(sender);
    if (!screen || !box)
        return;
    struct Row {
        QCheckBox* box;
        const char* key;
        bool inverted;
    };
    // Each box maps to a key; an inverted row stores the opposite of the check state, so checking
    // the status-bar box stores disablesStatusBar as false.
    const Row rows[] = {
        {hasStatusBarCheckbox, "disablesStatusBar", true},
        {hasNavBarCheckbox, "hasNavBar", false},
        {hasTitleInNavBarCheckbox, "hasTitleInNavBar", false},
        {hasBackButtonInNavBarCheckbox, "allowsBackNavigationInNavBar", false},
        {useCustomNavBarBackButtonCheckbox, "useCustomNavBarBackButton", false},
        {hasActionButtonInNavBarCheckbox, "hasNavBarButton", false},
        {reactCustomSizeForceContentToWidthCheckbox, "exportWithForcedContentWidth", false},
        {reactResponsiveIsFluidCheckbox, "exportAsFluidContainer", false},
        {react_navBarRendersBelowForegroundItems, "navBarRendersBelowForegroundGroup", false},
    };
    // A sender not in the table changes nothing.
    const auto row = std::find_if(std::begin(rows), std::end(rows), [box](const Row& r) { return r.box == box; });
    if (row == std::end(rows))
        return;
    const QString key = QString::fromLatin1(row->key);
    // Every toggle tells the host, lays the screen out and refreshes the display.
    VivuInspectorFollowUps followUps = own(kTellsHost) | VivuInspectorFollowUp::LayoutAndNotify | VivuInspectorFollowUp::Refresh;
    // Only the navigation bar changes the links of screens (its back button navigates).
    if (box == hasNavBarCheckbox)
        followUps |= VivuInspectorFollowUp::ProjectMapLinksChanged;
    // A kind without the key (its class has it not writable) changes nothing; the display is put back.
    if (!editScreen(screen, key, row->inverted != box->isChecked(), followUps))
        updateDisplay();
}

void QBTFragmentInspector::setNavBarTitleDataLinkageAction()
{
    auto* pages = dynamic_cast<QBTSequenceFragment*>(inspectedFragment());
    if (!pages)
        return;
    // Surrounding spaces are dropped; when the trimmed text equals the stored path, only the field
    // is tidied and nothing is stored.
    const QString trimmed = navBarTitleLinkage->text().trimmed();
    if (trimmed == pages->navBarTitleDataLinkagePath()) {
        navBarTitleLinkage->setText(trimmed);
        return;
    }
    // Empty text is stored as a null string.
    editScreen(pages, QStringLiteral("navBarTitleDataLinkagePath"), trimmed.isEmpty() ? QString() : trimmed,
               own(kTellsHost) | VivuInspectorFollowUp::Refresh);
}

void QBTFragmentInspector::setSupportedDeviceOrientationAction()
{
    QBTFragment* screen = inspectedFragment();
    if (!screen)
        return;
    const bool portrait = orientationSeg->isSelectedForSegment(0);
    const bool landscape = orientationSeg->isSelectedForSegment(1);
    // A screen supports at least one orientation: deselecting both is refused.
    if (!portrait && !landscape) {
        updateDisplay();
        return;
    }
    // The screen's edits are registered first so that their undo, which runs last, lays out once the
    // app's flags are back too.
    const VivuInspectorFollowUps followUps = own(kTellsHost) | VivuInspectorFollowUp::LayoutAndNotify;
    // The screen stores both flags; each edit carries the host and layout follow-ups.
    editScreen(screen, QStringLiteral("supportsPortraitLayouts"), portrait, followUps);
    editScreen(screen, QStringLiteral("supportsLandscapeLayouts"), landscape, followUps);
    // The app's orientations grow with its screens' and never shrink here.
    QBTDocument* doc = document();
    if (QBTAppPatchRootNode* root = doc && doc->appPatch() ? doc->appPatch()->rootNode() : nullptr) {
        // An app with portrait only, given a screen set to landscape only, ends with both on; the
        // root's edits carry no follow-ups of their own.
        editScreen(root, QStringLiteral("supportsPortraitLayouts"), root->supportsPortraitLayouts() || portrait, {});
        editScreen(root, QStringLiteral("supportsLandscapeLayouts"), root->supportsLandscapeLayouts() || landscape, {});
    }
}

void QBTFragmentInspector::setScrollDirectionAction(ZWSegmentedControl* sender)
{
    QBTFragment* screen = inspectedFragment();
    if (!screen || !sender)
        return;
    // The sender's segment 1 means horizontal, so either control stores the same key on the
    // inspected screen.
    editScreen(screen, QStringLiteral("layoutIsHorizontal"), sender->isSelectedForSegment(1),
               own(kTellsHost) | VivuInspectorFollowUp::LayoutAndNotify | VivuInspectorFollowUp::Refresh);
}

void QBTFragmentInspector::setFragmentSizeAction(ZWNumberScrubField* sender)
{
    QBTFragment* screen = inspectedFragment();
    if (!screen || !sender)
        return;
    // Width fields are told apart from height fields by pointer; the Tab check and the axis chosen
    // below both rest on this.
    const bool widthField = sender == pointSizeWidth || sender == nestablePointSizeWidth || sender == reactCustomSizeWidth;
    // Tab from a width field moves on to its height field and stores nothing. The field keeps the typed
    // text over the stored value, so that committing the same text later still stores it.
    if (widthField && sender->lastCommitWasTab()) {
        const QString typed = sender->text();
        QSizeF stored = screen->customCanvasSize();
        // For the point-size fields the stored size is the menu's content size; for the
        // custom-size field it is the canvas size.
        if (auto* menu = dynamic_cast<QBTMenuFragment*>(screen); menu && sender != reactCustomSizeWidth)
            stored = menu->contentSizeInPoints();
        sender->setDoubleValue(stored.width());
        sender->setText(typed);
        return;
    }
    // Typed values are held between kMinimumSize and kMaximumSize before they are stored.
    const double value = std::clamp(sender->doubleValue(), kMinimumSize, kMaximumSize);
    const VivuInspectorFollowUps followUps = own(kTellsHost) | VivuInspectorFollowUp::Refresh;
    bool changed = false;
    if (sender == pointSizeWidth || sender == pointSizeHeight || sender == nestablePointSizeWidth
        || sender == nestablePointSizeHeight) {
        // The four point-size fields edit the menu content size; on a screen that is not a menu
        // kind nothing is stored.
        auto* menu = dynamic_cast<QBTMenuFragment*>(screen);
        if (!menu)
            return;
        QSizeF size = menu->contentSizeInPoints();
        (widthField ? size.rwidth() : size.rheight()) = value;
        changed = editScreen(menu, QStringLiteral("contentSizeInPoints"), size, followUps | own(kPostsContentSize));
    } else if (sender == reactCustomSizeWidth || sender == reactCustomSizeHeight) {
        QSizeF size = screen->customCanvasSize();
        (widthField ? size.rwidth() : size.rheight()) = value;
        changed = editScreen(screen, QStringLiteral("customCanvasSize"), size, followUps | own(kPostsCanvasSize));
    } else {
        return;
    }
    // An unchanged size (a value clamped to what is stored) still tells the host and shows the stored size.
    if (!changed)
        runFollowUps({screen}, followUps);
}

void QBTFragmentInspector::toggleFragmentSizePropertyAction(QObject* sender)
{
    auto* stencil = dynamic_cast<QBTNestableFragment*>(inspectedFragment());
    // A stored fill-width change runs its follow-ups through the edit; any other case still tells
    // the host directly.
    if (stencil && sender == nestableFillHorizCheckbox
        && editScreen(stencil, QStringLiteral("fillScreenHorizontally"), nestableFillHorizCheckbox->isChecked(),
                      own(kTellsHost | kPostsFillWidth)))
        return;
    if (delegate())
        delegate()->inspectorDidChangeFragmentLevelLayoutProperties(this);
}

void QBTFragmentInspector::setMenuFormatAction(QObject* sender)
{
    auto* menu = dynamic_cast<QBTMenuFragment*>(inspectedFragment());
    auto* button = qobject_cast<QWidget*>(sender);
    // The format is the sender's tag minus 1000; a sender that is not a widget, or a tag under
    // 1000, is ignored.
    const int format = button ? ZWViewTag(button) - kMenuFormatTagBase : -1;
    if (!menu || format < 0)
        return;
    // The format and the size it needs are one step (one gesture); each edit carries the layout, so
    // that undo and redo lay the screen out once both values are back, in either order.
    QSizeF size = menu->contentSizeInPoints();
    // Switching to a custom tab bar with a stored height of 0 sets it to 10; switching to a drawer
    // with a width of -5 sets it to 20.
    if (format == QBTMenuFormatCustomTab && size.height() <= 0)
        size.setHeight(kNewCustomTabHeight);
    if (format == QBTMenuFormatDrawer && size.width() <= 0)
        size.setWidth(kNewDrawerWidth);
    const VivuInspectorFollowUps followUps = own(kAppliesScreenFormat | kTellsHost)
                                             | VivuInspectorFollowUp::LayoutAndNotify | VivuInspectorFollowUp::Refresh;
    bool changed = editScreen(menu, QStringLiteral("menuFormat"), quint64(format), followUps);
    // The size is edited only when a default was filled in, and its result joins the format's, so
    // either change counts as a change.
    if (size != menu->contentSizeInPoints())
        changed = editScreen(menu, QStringLiteral("contentSizeInPoints"), size, followUps | own(kPostsContentSize)) || changed;
    // Choosing the current format still lays the screen out and shows it again.
    if (!changed)
        runFollowUps({menu}, followUps);
}

void QBTFragmentInspector::setMenuDisplayStyleAction()
{
    auto* menu = dynamic_cast<QBTMenuFragment*>(inspectedFragment());
    if (!menu)
        return;
    // Segment 0 stores push and segment 1 overlay; with neither selected the default style is
    // stored.
    quint64 style = QBTMenuDisplayStyleDefault;
    if (menuDisplayStyleSeg->isSelectedForSegment(0))
        style = QBTMenuDisplayStylePush;
    else if (menuDisplayStyleSeg->isSelectedForSegment(1))
        style = QBTMenuDisplayStyleOverlay;
    editScreen(menu, QStringLiteral("menuDisplayStyle"), style,
               own(kAppliesScreenFormat | kTellsHost) | VivuInspectorFollowUp::LayoutAndNotify | VivuInspectorFollowUp::Refresh);
}

void QBTFragmentInspector::setMenuUnselectedColorAction()
{
    // Stored with no follow-ups, so no layout or refresh runs after it.
    if (auto* menu = dynamic_cast<QBTMenuFragment*>(inspectedFragment()))
        editScreen(menu, QStringLiteral("tabBarUnselectedColor"),
                   QVariant::fromValue(ZWColorFromQColor(menuUnselectedColor->color())), {});
}

void QBTFragmentInspector::setTabBarColorAction(QObject* sender)
{
    auto* menu = dynamic_cast<QBTMenuFragment*>(inspectedFragment());
    auto* control = qobject_cast<QWidget*>(sender);
    if (!menu || !control)
        return;
    // Each edit carries the follow-ups, so that undo and redo lay out and refresh whatever their order.
    const VivuInspectorFollowUps followUps = own(kDropsPreviews | kTellsHost) | VivuInspectorFollowUp::LayoutAndNotify
                                             | VivuInspectorFollowUp::ProjectMapLinksChanged
                                             | VivuInspectorFollowUp::Refresh;
    bool changed = false;
    // Tags 401 to 499 and 600 set the choice: a theme tag also stores its type, and both flags are
    // rewritten, so 402 stores type 1 with custom and data slot off, while 499 turns custom on.
    const int tag = ZWViewTag(control);
    if ((tag > 400 && tag < 500) || tag == kDataSlotColorTag) {
        for (const auto& [themeTag, type] : kThemeColorTags) {
            if (themeTag == tag)
                changed = editScreen(menu, QStringLiteral("tabBarColorType"), type, followUps) || changed;
        }
        changed = editScreen(menu, QStringLiteral("useCustomTabBarColor"), tag == kCustomColorTag, followUps) || changed;
        changed = editScreen(menu, QStringLiteral("useDataSlotTabBarColor"), tag == kDataSlotColorTag, followUps) || changed;
    }
    QWidget* colors = colorSectionView();
    auto* well = colors ? colors->findChild<ZWColorWell*>(QBTFragmentColorPanel::kCustomColorWellOutlet) : nullptr;
    // The well's colour is stored whenever custom is now on, whether a button or the well sent the
    // action.
    if (menu->useCustomTabBarColor() && well)
        changed = editScreen(menu, QStringLiteral("customTabBarColor"), QVariant::fromValue(ZWColorFromQColor(well->color())),
                             followUps)
                  || changed;
    // An action that changed nothing still lays out, refreshes and tells the host.
    if (!changed)
        runFollowUps({menu}, followUps);
}

void QBTFragmentInspector::setTabBarColorSourceDataSlotAction(const ZWMenuItem& item)
{
    auto* menu = dynamic_cast<QBTMenuFragment*>(inspectedFragment());
    if (!menu)
        return;
    const VivuInspectorFollowUps followUps = own(kDropsPreviews | kTellsHost) | VivuInspectorFollowUp::LayoutAndNotify
                                             | VivuInspectorFollowUp::ProjectMapLinksChanged;
    // The item's represented object is stored as the colour source; an unchanged slot still runs
    // the follow-ups, which here ask for no refresh.
    if (!editScreen(menu, QStringLiteral("tabBarColorSourceDataSlot"), item.representedObject(), followUps))
        runFollowUps({menu}, followUps);
}

void QBTFragmentInspector::setSequencePropertyAction(QObject* sender)
{
    auto* pages = dynamic_cast<QBTSequenceFragment*>(inspectedFragment());
    // The box shows swiping as enabled, so its opposite is stored as pageSwipeGestureDisabled.
    if (pages && sender == seqEnableSwipeGestureCheckbox)
        editScreen(pages, QStringLiteral("pageSwipeGestureDisabled"), !seqEnableSwipeGestureCheckbox->isChecked(),
                   VivuInspectorFollowUp::Refresh);
}

void QBTFragmentInspector::selectSequenceCurrentPageDataSlotAction(const ZWMenuItem& item)
{
    // Whatever object the item carries is stored, including the no-selection item's.
    if (auto* pages = dynamic_cast<QBTSequenceFragment*>(inspectedFragment()))
        editScreen(pages, QStringLiteral("currentPageDataSlot"), item.representedObject(), VivuInspectorFollowUp::Refresh);
}

void QBTFragmentInspector::selectGateTypeAction()
{
    // A selected segment above 0 stores the web-service type, otherwise password.
    if (auto* gate = dynamic_cast<QBTGateFragment*>(inspectedFragment()))
        editScreen(gate, QStringLiteral("gateType"),
                   quint64(gateTypeSeg->selectedSegment() > 0 ? QBTGateTypeWebService : QBTGateTypePassword),
                   VivuInspectorFollowUp::LayoutAndNotify | VivuInspectorFollowUp::Refresh);
}

void QBTFragmentInspector::setGatePropertiesAction(QObject* sender)
{
    auto* gate = dynamic_cast<QBTGateFragment*>(inspectedFragment());
    // The password is stored with no follow-ups.
    if (gate && sender == gateSimpleLoginPass)
        editScreen(gate, QStringLiteral("singlePassword"), gateSimpleLoginPass->text(), {});
}

void QBTFragmentInspector::selectGateTargetOnSuccessAction(const ZWMenuItem& item)
{
    // An unchanged success target still rebuilds the project-map links by running that follow-up
    // itself.
    if (auto* gate = dynamic_cast<QBTGateFragment*>(inspectedFragment()))
        if (!editScreen(gate, QStringLiteral("targetInProject_onSuccess"), item.representedObject(),
                        VivuInspectorFollowUp::ProjectMapLinksChanged))
            _fragmentLinksDidChange();
}

void QBTFragmentInspector::selectGateTargetOnFailureAction(const ZWMenuItem& item)
{
    // Same as the success target, for the failure target.
    if (auto* gate = dynamic_cast<QBTGateFragment*>(inspectedFragment()))
        if (!editScreen(gate, QStringLiteral("targetInProject_onFailure"), item.representedObject(),
                        VivuInspectorFollowUp::ProjectMapLinksChanged))
            _fragmentLinksDidChange();
}

void QBTFragmentInspector::selectLoginPasswordElementAction(const ZWMenuItem& item)
{
    // The chosen element is stored with no follow-ups.
    if (auto* gate = dynamic_cast<QBTGateFragment*>(inspectedFragment()))
        editScreen(gate, QStringLiteral("passwordProvidingClip"), item.representedObject(), {});
}

void QBTFragmentInspector::selectWebServiceTargetAction(const ZWMenuItem& item)
{
    auto* gate = dynamic_cast<QBTGateFragment*>(inspectedFragment());
    if (!gate)
        return;
    // The service stored before the edit is kept so the alert appears only when the choice
    // actually changes.
    const QBTProjectNodePtr before = gate->storedWebServiceInProject();
    if (!editScreen(gate, QStringLiteral("webServiceInProject"), item.representedObject(),
                    VivuInspectorFollowUp::ProjectMapLinksChanged)) {
        _fragmentLinksDidChange();
        return;
    }
    // A newly chosen block's plug-in may have a word for the designer about gates.
    const QBTProjectNodePtr chosen = gate->storedWebServiceInProject();
    const QBTLoginWebService* service = QBTGateFragment::loginServiceOf(chosen);
    // No alert for a node without a login service or for an unchanged choice, and none either when
    // the activation text is empty.
    if (!service || chosen == before)
        return;
    const QString text = service->activationTextForLoginGate();
    if (text.isEmpty())
        return;
    ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, QStringLiteral("%1 activated.").arg(chosen->displayName()),
                                    text, {QStringLiteral("Ok")}, view());
}

void QBTFragmentInspector::setPageMarkersDuration(QBTSequenceFragment& pages, qint64 count)
{
    // Sets the last entry of the page-markers track to count pages and marks it for layout; with
    // no track, no entries or a null last entry nothing changes.
    const QBTClipContainerPtr markers = pages.pageMarkersTrack();
    const QList<QBTClipBaseElementPtr> entries = markers ? markers->clipsAndGaps() : QList<QBTClipBaseElementPtr>();
    // A gap is one page long.
    if (entries.isEmpty() || !entries.constLast())
        return;
    entries.constLast()->setDurationInClipPoints(count);
    entries.constLast()->setNeedsLayout(true);
}

void QBTFragmentInspector::_setClipDurations(qint64 count)
{
    auto* pages = dynamic_cast<QBTSequenceFragment*>(inspectedFragment());
    // Counts below 1 do nothing; the page-markers track is left to setPageMarkersDuration, and
    // containers that are not tracks are left alone.
    if (!pages || count < 1)
        return;
    // Every track is cut at the last page, not only its first entry: a longer track would bring the
    // old count back at the screen's next recount.
    const QBTClipContainerPtr markers = pages->pageMarkersTrack();
    for (const QBTClipContainerPtr& container : pages->tracks()) {
        if (auto* track = dynamic_cast<QBTTrack*>(container.get()); track && container != markers)
            track->truncateToDuration(count);
    }
}

void QBTFragmentInspector::setSequenceDurationAction()
{
    auto* pages = dynamic_cast<QBTSequenceFragment*>(inspectedFragment());
    if (!pages)
        return;
    // Whole pages, at least one, at most what an element can span.
    const double typed = seqDuration->doubleValue();
    // 3.7 becomes 3, zero or less becomes 1, and NaN or infinity gives 1; counts above
    // kMaximumPageCount are cut to it.
    const qint64 count =
        std::isfinite(typed) ? qint64(std::clamp(std::trunc(typed), 1.0, double(kMaximumPageCount))) : 1;
    // The pages state is captured before the direct changes, which bypass applyEdit, so
    // registerPagesStep can undo back to it.
    const QBTSequencePagesState before = QBTSequencePagesState::of(*pages);
    setPageMarkersDuration(*pages, count);
    _setClipDurations(count);
    const VivuInspectorFollowUps followUps = own(kTellsPagesChanged) | VivuInspectorFollowUp::Refresh;
    registerPagesStep(*pages, before, followUps);
    // The follow-ups run once here, and again on each undo and redo through replayPagesStep.
    runFollowUps({pages}, followUps);
}

void QBTFragmentInspector::toggleSequenceAutoexpandAction()
{
    auto* pages = dynamic_cast<QBTSequenceFragment*>(inspectedFragment());
    if (!pages)
        return;
    const QBTSequencePagesState before = QBTSequencePagesState::of(*pages);
    if (seqAutoexpandCheckbox->isChecked()) {
        // The menu is made afresh: a sheet added since the last refresh counts.
        seqAutoexpandSourcePopup->setMenuModel(dataSheetsMenu());
        QBTDataSheetNodePtr sheet;
        // The first item carrying a data sheet is picked, which is the first sheet listed from the
        // patch.
        for (const ZWMenuItem& item : seqAutoexpandSourcePopup->menuModel().items()) {
            if ((sheet = ZWObjectFromVariant<QBTDataSheetNode>(item.representedObject())))
                break;
        }
        if (!sheet) {
            ZWPrompter::current()->runAlert(
                ZWAlertStyle::Informational, QStringLiteral("No data sheets in this project."),
                QStringLiteral("To use this feature, there needs to be a Data Sheet in your project. Use 'Add Block' to "
                               "create one."),
                {QStringLiteral("Ok")}, view());
            // With no sheet, the box and pop-up are put back off and no step is registered.
            seqAutoexpandCheckbox->setChecked(false);
            seqAutoexpandSourcePopup->setEnabled(false);
            return;
        }
        // These setters act on the screen directly; the step registered below compares the state
        // captured before them.
        pages->setMakesAutoexpandingSequenceFromDataSheet(true);
        pages->setSourceDataSheet(sheet);
        ZWLog(QStringLiteral("did set autoexpand sheet %@ for %@"), sheet->name(), pages->name());
        seqAutoexpandSourcePopup->setEnabled(true);
    } else {
        pages->setMakesAutoexpandingSequenceFromDataSheet(false);
        pages->setSourceDataSheet(nullptr);
        // Turning autoexpand off cuts the screen back to one page and recounts its track duration.
        setPageMarkersDuration(*pages, 1);
        _setClipDurations(1);
        pages->_recalcTrackDuration();
    }
    const VivuInspectorFollowUps followUps =
        own(kTellsHost) | VivuInspectorFollowUp::ProjectMapLinksChanged | VivuInspectorFollowUp::Refresh;
    registerPagesStep(*pages, before, followUps);
    runFollowUps({pages}, followUps);
}

void QBTFragmentInspector::selectSequenceSourceDataSheetAction(const ZWMenuItem& item)
{
    auto* pages = dynamic_cast<QBTSequenceFragment*>(inspectedFragment());
    if (!pages)
        return;
    // An item that holds no data sheet is logged with its object's class name, or "(null)", and
    // nothing is stored.
    const QBTDataSheetNodePtr sheet = ZWObjectFromVariant<QBTDataSheetNode>(item.representedObject());
    if (!sheet) {
        const ZWObjectPtr object = ZWObjectFromVariant(item.representedObject());
        ZWLog(QStringLiteral("** %s: object is %@"), ZW_METHOD_NAME,
              object ? object->className() : QStringLiteral("(null)"));
        return;
    }
    const VivuInspectorFollowUps followUps =
        own(kPostsSourceSheet | kTellsHost) | VivuInspectorFollowUp::ProjectMapLinksChanged;
    // An unchanged sheet still posts the source-sheet notification and rebuilds the links.
    if (!editScreen(pages, QStringLiteral("sourceDataSheet"), item.representedObject(), followUps))
        runFollowUps({pages}, followUps);
}

QString QBTFragmentInspector::editSequenceCurrentPageValueTransformerScriptAction()
{
    auto* pages = dynamic_cast<QBTSequenceFragment*>(inspectedFragment());
    if (!pages)
        return QString();
    // Returns the stored script unless it is blank after trimming; the starter text names the
    // screen, and nothing is stored here.
    const QString script = pages->currentPageValueTransformerScript();
    if (!script.trimmed().isEmpty())
        return script;
    return QStringLiteral("// This function modifies the state value of screen '%1'.\n"
                          "// There is a variable named 'input' that provides the state value.\n"
                          "// The function must return an integer.\n"
                          "//\n"
                          "return input;\n")
        .arg(pages->name());
}

void QBTFragmentInspector::registerPagesStep(QBTSequenceFragment& pages, const QBTSequencePagesState& before,
                                             VivuInspectorFollowUps followUps)
{
    QBTDocument* doc = document();
    ZWUndoManager* undo = doc ? doc->undoManager() : nullptr;
    // No step without an undo manager or when the state did not change, so a page edit that
    // changes nothing adds no undo entry.
    if (!undo || before == QBTSequencePagesState::of(pages))
        return;
    // The screen must be shared-owned; the step captures a weak pointer, so it does not keep the
    // screen alive, and a QPointer, so it does nothing once this inspector is gone.
    const std::shared_ptr<QBTSequenceFragment> screen = pages.sharedAs<QBTSequenceFragment>();
    if (!screen)
        return;
    const std::weak_ptr<QBTSequenceFragment> weak = screen;
    QPointer<QBTFragmentInspector> self(this);
    undo->registerUndo(ZWObjectRef(screen), [self, weak, before, followUps](const QVariant&) {
        if (self)
            self->replayPagesStep(weak, before, followUps);
    });
    undo->setActionName(kScreenPropertiesActionName);
}

void QBTFragmentInspector::replayPagesStep(const std::weak_ptr<QBTSequenceFragment>& weak,
                                           const QBTSequencePagesState& state, VivuInspectorFollowUps followUps)
{
    const std::shared_ptr<QBTSequenceFragment> pages = weak.lock();
    if (!pages)
        return;
    // The current state is captured before restoring the saved one and registered as the inverse,
    // so undo registers a redo and redo registers an undo again.
    const QBTSequencePagesState now = QBTSequencePagesState::of(*pages);
    state.applyTo(*pages);
    registerPagesStep(*pages, now, followUps);
    runFollowUps({pages.get()}, followUps);
}

// --- follow-ups

void QBTFragmentInspector::runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps)
{
    // Own bits are read from the int form, while base bits are tested on the flags type.
    const int bits = followUps.toInt();
    // Runs ahead of the host call and of the base's follow-ups at the end of this method.
    if (bits & kAppliesScreenFormat) {
        for (ZWObject* target : targets) {
            if (auto* screen = dynamic_cast<QBTFragment*>(target))
                screen->applyScreenFormat(screen->screenFormatInEditing());
        }
    }
    // Clears the thumbnail of every block in the patch, not only of the targets.
    if (bits & kDropsPreviews) {
        QBTDocument* doc = document();
        if (QBTAppPatch* graph = doc ? doc->appPatch() : nullptr) {
            for (const TBNNodePtr& node : graph->allNodes()) {
                if (auto* block = dynamic_cast<QBTFragment*>(node.get()))
                    block->setThumbnailImage(QImage());
            }
        }
    }
    if ((bits & kTellsHost) && delegate())
        delegate()->inspectorDidChangeFragmentLevelLayoutProperties(this);
    if ((bits & kTellsPagesChanged) && delegate())
        delegate()->inspectorDidChangeClipPositionsInSequence(this);
    auto& center = ZWNotificationCenter::defaultCenter();
    for (ZWObject* target : targets) {
        auto* screen = dynamic_cast<QBTFragment*>(target);
        if (!screen)
            continue;
        // For each target screen the links are rebuilt and the patch-modified notification posted,
        // naming that screen under modifiedNode.
        if (followUps & VivuInspectorFollowUp::ProjectMapLinksChanged) {
            QBTDocument* doc = document();
            if (QBTAppPatch* graph = doc ? doc->appPatch() : nullptr) {
                graph->recreateConnectionsForFragmentLinks();
                center.post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph),
                            {{QStringLiteral("modifiedNode"), strongVariant(screen)}});
            }
        }
        // Each content-property bit posts its own notification, naming the property and this
        // inspector as sender, once per target screen.
        for (const auto& [bit, property] : {std::pair{kPostsContentSize, "contentSizeInPoints"},
                                            std::pair{kPostsCanvasSize, "customCanvasSize"},
                                            std::pair{kPostsFillWidth, "fillScreenHorizontally"},
                                            std::pair{kPostsSourceSheet, "sourceDataSheetForAutoexpandingSequence"}}) {
            if (bits & bit)
                center.post(kQBTFragmentContentPropertiesDidChangeNotification, ZWObjectRef(screen),
                            {{QStringLiteral("propertyName"), QString::fromLatin1(property)},
                             {QStringLiteral("sender"), QVariant::fromValue(ZWObjectRef(this))}});
        }
    }
    // ProjectMapLinksChanged was handled above and is removed; the remaining bits go to the base.
    VivuInspector::runFollowUps(targets, followUps & ~VivuInspectorFollowUps(VivuInspectorFollowUp::ProjectMapLinksChanged));
}

void QBTFragmentInspector::performLayoutAndNotify(const QList<ZWObject*>& targets)
{
    // Lays out each target screen with this inspector as sender; targets that are not screens are
    // skipped.
    for (ZWObject* target : targets) {
        if (auto* screen = dynamic_cast<QBTFragment*>(target))
            QBTPerformClipLayoutAndNotify(*screen, QVariant::fromValue(ZWObjectRef(this)), std::nullopt);
    }
}

void QBTFragmentInspector::_performClipLayoutAndNotify()
{
    if (QBTFragment* screen = inspectedFragment())
        performLayoutAndNotify({screen});
}

void QBTFragmentInspector::_fragmentLinksDidChange()
{
    // Rebuilds the project-map links for the inspected screen without an edit, for target choices
    // that stored nothing.
    if (QBTFragment* screen = inspectedFragment())
        runFollowUps({screen}, VivuInspectorFollowUp::ProjectMapLinksChanged);
}
