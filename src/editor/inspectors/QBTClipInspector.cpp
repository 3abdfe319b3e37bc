/*
 * Shows and edits one element's properties as a header naming the element's type with an editing
 * hint, followed by a vertical stack of property panels. Each panel is built once in awakeFromNib,
 * either from a field list or from its own view controller. On each refresh, updateDisplay picks
 * the panels from the keys the element's class table answers, fills them from the element's values
 * and stacks the chosen ones top to bottom. Control actions, wired in connectActions once the
 * panels exist, become editElement calls carrying a key, a value, follow-ups and an undo name; a
 * few actions group several edits into one undo step. App-patch and metadata notifications request
 * a refresh, and the sub-panels' delegate requests are passed on to this inspector's own delegate.
 */
#include "QBTClipInspector.h"

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAssetFolderNode.h"
#include "QBTButtonClip.h"
#include "QBTButtonClipPropertiesViewController.h"
#include "QBTClipBaseElement.h"
#include "QBTClipColorPropertiesViewController.h"
#include "QBTClipDurationPropertiesViewController.h"
#include "QBTClipLocalizationPropertiesViewController.h"
#include "QBTCloudDynamicClipPropertiesViewController.h"
#include "QBTCroppableClipPropertiesViewController.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTFixedTextClipPropertiesViewController.h"
#include "QBTFragment.h"
#include "QBTFragmentContainment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTGridClipBlockPropertiesViewController.h"
#include "QBTGridClipPropertiesViewController.h"
#include "QBTImageClip.h"
#include "QBTImageClipPropertiesViewController.h"
#include "QBTInterfaceFile.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMapClipPropertiesViewController.h"
#include "QBTMultipartButtonClipPropertiesViewController.h"
#include "QBTNestingClipPropertiesViewController.h"
#include "QBTProgressIndicatorClipPropertiesViewController.h"
#include "QBTProjectNotifications.h"
#include "QBTScalableTextClipPropertiesViewController.h"
#include "QBTSequenceFragment.h"
#include "QBTSequenceNavClipPropertiesViewController.h"
#include "QBTTextAreaClipPropertiesViewController.h"
#include "QBTTextClipBase.h"
#include "QBTTextClipPropertiesViewController.h"
#include "QBTTextFieldClipPropertiesViewController.h"
#include "QBTVideoClipPropertiesViewController.h"
#include "QBTWebClipPropertiesViewController.h"
#include "VivuDocumentServices.h"
#include "VivuBitmapLayerInspector.h"
#include "VivuInspectorPanelBuilder.h"
#include "VivuLayer.h"
#include "ZWClassInfo.h"
#include "ZWHighlightingIconButton.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWPrompter.h"
#include "ZWRunLoop.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <cmath>

namespace {

using P = QBTClipInspectorPanel;

// The follow-ups most edits ask for: lay the screen out and notify, then refresh the pane so it
// shows the stored values.
const VivuInspectorFollowUps kLayoutAndRefresh = VivuInspectorFollowUp::LayoutAndNotify | VivuInspectorFollowUp::Refresh;

// Every project popup menu built here carries this title.
const QString kSourcesMenuTitle = QStringLiteral("<sources>");
// Shown in the popups for a project node whose name is empty.
const QString kUntitled = QStringLiteral("(untitled)");
// The label of the optional first item of the data-slot and block menus; that item has no
// represented object, so selectItemForValue picks it when the element holds nothing.
const QString kNoSelection = QStringLiteral("- No selection");

// Whether the element's class table has `key`.
bool answers(const ZWObject* element, const QString& key)
{
    // Only whether the class declares the property matters, not its current value; a null element
    // answers false for every key.
    return element && element->classInfo().findProperty(key);
}

// Like answers, but the property must also be writable, so keys checked this way are never set on
// a read-only property.
bool answersWritable(const ZWObject* element, const QString& key)
{
    const ZWPropertyAccessor* property = element ? element->classInfo().findProperty(key) : nullptr;
    return property && property->isWritable();
}

// Falls back to "(untitled)" so a nameless node still gives a readable menu item.
QString nodeTitle(const TBNNode& node)
{
    return node.name().isEmpty() ? kUntitled : node.name();
}

// Selects the first item standing for `object`; for none, the first choosable item without a represented
// object ("- No selection" where there is one). Nothing is selected when no item matches.
void selectItemForValue(ZWPopUpButton* popUp, const QVariant& object)
{
    // A value that holds an object is matched by represented object, so the chosen item follows
    // the node itself and not its position or tag.
    if (ZWObjectFromVariant(object)) {
        popUp->selectItemWithRepresentedObject(object);
        return;
    }
    // For an empty value, disabled items are skipped. That passes over the "(No … in this
    // project)" placeholders, which are added disabled, and stops at the "- No selection" item
    // where the menu has one.
    for (const ZWMenuItem& item : popUp->menuModel().items()) {
        if (item.isEnabled() && !item.representedObject().isValid()) {
            popUp->selectItemWithTag(item.tag());
            return;
        }
    }
}

// Pairs each row-option checkbox's object name with the element key it edits; fillGridPanel and
// setGridRowOptionAction both read this one table, so showing and setting a checkbox always use
// the same key. It is built on the first call and kept.
const QList<std::pair<QString, QString>>& gridRowOptions()
{
    static const QList<std::pair<QString, QString>> options{
        {QStringLiteral("reverseRowOrderEnabled"), QStringLiteral("rowOrderReversed")},
        {QStringLiteral("focusOnUpdatedRowEnabled"), QStringLiteral("focusesOnUpdatedRow")},
        {QStringLiteral("scrollIndicatorsDisabled"), QStringLiteral("scrollIndicatorsHidden")},
        {QStringLiteral("rowActionsEnabled"), QStringLiteral("showsRowActions")},
    };
    return options;
}

} // namespace

const QString QBTClipInspector::kInterfaceFileName = QStringLiteral("ClipProperties");
// fillPanels shows this help under the duration when the screen in editing is a sequence fragment,
// and the single-page text otherwise.
const QString QBTClipInspector::kMultiPageDurationHelp = QStringLiteral("Use this to make the element extend over multiple pages.");
const QString QBTClipInspector::kSinglePageDurationHelp = QStringLiteral("This value is only applicable within a multi-page screen.");
const QString QBTClipInspector::kEditTextAlertMessage = QStringLiteral("To edit a text element, double-click it in the Canvas view.");
const QString QBTClipInspector::kNoDataSourceAlertMessage = QStringLiteral("This list/grid doesn't have a data source set.\n");
const QString QBTClipInspector::kNoDataSourceAlertInformativeText = QStringLiteral(
    "The list doesn't currently display anything because its data source is not yet set. You can set it below "
    "in the section 'Data Source'.\n");
const QString QBTClipInspector::kUnreadableAddressAlertMessage = QStringLiteral("The address could not be read as a web address.");

// awakeFromNib must run before connectActions, because the actions are wired to controls found
// inside the panels that awakeFromNib builds.
QBTClipInspector::QBTClipInspector() : QBTClipInspectorBase(new QWidget)
{
    awakeFromNib();
    connectActions();
}

// The coded panels' view controllers are held by unique_ptr members and are released with the
// inspector.
QBTClipInspector::~QBTClipInspector() = default;

// --- the panel choice

QList<QBTClipInspectorPanel> QBTClipInspector::panelsForElement(const ZWObject* element)
{
    // Duration is shown for every element, and it is the whole list for a null element.
    QList<P> panels{P::Duration};
    if (!element)
        return panels;
    // Null when the object is not a clip base element; then the Localization panel is left out.
    const auto* clip = dynamic_cast<const QBTClipBaseElement*>(element);
    // The order of this table is the order of the stacked panels, because shown panels are
    // appended in it and stackPanels lays them out in list order. For example, an element
    // answering "webURL" and "clipColorType" gets Duration, Web, Color from top to bottom.
    // GridBlock needs both of its keys, and MultipartButton and FixedText need their keys
    // writable.
    const std::pair<P, bool> table[] = {
        {P::ProgressIndicator, answers(element, QStringLiteral("blocksUserInput"))},
        {P::Grid, answers(element, QStringLiteral("gridDisplayType"))},
        {P::Nesting, answers(element, QStringLiteral("nestedFragment"))},
        {P::GridBlock, answers(element, QStringLiteral("headFragment"))
                           && answers(element, QStringLiteral("showsHeadOnlyWhenListEmpty"))},
        {P::TextArea, answers(element, QStringLiteral("drawsBackground"))},
        {P::TextField, answers(element, QStringLiteral("placeholderText"))},
        {P::PluginParameters, false}, // no element kind carries plug-in parameters yet
        {P::Map, answers(element, QStringLiteral("googleMapsApiKey"))},
        {P::Web, answers(element, QStringLiteral("webURL"))},
        {P::Localization, clip && clip->supportsLocalization()},
        {P::ImageSource, dynamic_cast<const QBTImageClip*>(element) != nullptr},
        {P::CloudDynamic, answers(element, QStringLiteral("contentUpdateSourceDataSlot"))},
        {P::Crop, answers(element, QStringLiteral("cropMode"))},
        {P::ImageHeight, answers(element, QStringLiteral("maintainsAbsoluteImageHeight"))},
        {P::Video, answers(element, QStringLiteral("loopVideo"))},
        {P::Color, answers(element, QStringLiteral("clipColorType"))},
        {P::MultipartButton, answersWritable(element, QStringLiteral("buttonTitles"))},
        {P::Button, answers(element, QStringLiteral("iconPosition"))},
        {P::FixedText, answersWritable(element, QStringLiteral("fadeOutBottom"))},
        {P::Text, answers(element, QStringLiteral("clipTextStyle"))},
        {P::Navigation, answers(element, QStringLiteral("navVisualStyle"))},
    };
    for (const auto& [panel, shown] : table)
        if (shown)
            panels.append(panel);
    return panels;
}

// Text and button elements count as editable whatever they answer; others ask
// allowsContentEditing, and a null or non-clip object is not editable.
bool QBTClipInspector::elementIsEditable(const ZWObject* element)
{
    if (dynamic_cast<const QBTTextClipBase*>(element) || dynamic_cast<const QBTButtonClip*>(element))
        return true;
    const auto* clip = dynamic_cast<const QBTClipBaseElement*>(element);
    return clip && clip->allowsContentEditing();
}

// --- set-up

void QBTClipInspector::awakeFromNib()
{
    // The header is built first and its starting height is kept as m_viewBaseH; updateHeader later
    // shrinks the header from that height when the hint line is hidden.
    buildHeader();
    m_viewBaseH = m_header->height();

    // The registration order here only decides lookup in m_panelViews; the display order comes
    // from panelsForElement.
    addFieldPanel(P::Duration, QBTClipDurationPropertiesViewController::fieldList());
    m_textProps = std::make_unique<QBTTextClipPropertiesViewController>();
    addCodedPanel(P::Text, m_textProps->view());
    {
        // The scalable text panel is built and kept in m_fieldPanels, so fillPanels still updates
        // it. It is not registered in m_panelViews, though, so stackPanels neither places nor
        // hides it, and it starts hidden here.
        const QBTClipPropertiesFieldList list = QBTScalableTextClipPropertiesViewController::fieldList();
        std::unique_ptr<VivuInspectorPanel> panel = list.build(this, view());
        m_scalableTextView = panel->view();
        m_scalableTextView->hide();
        m_fieldPanels.push_back(std::move(panel));
    }
    addFieldPanel(P::FixedText, QBTFixedTextClipPropertiesViewController::fieldList());
    m_buttonProps = std::make_unique<QBTButtonClipPropertiesViewController>();
    addCodedPanel(P::Button, m_buttonProps->view());
    addFieldPanel(P::Navigation, QBTSequenceNavClipPropertiesViewController::fieldList());
    m_colorProps = std::make_unique<QBTClipColorPropertiesViewController>();
    addCodedPanel(P::Color, m_colorProps->view());
    addFieldPanel(P::ImageHeight, QBTImageClipPropertiesViewController::fieldList());
    addFieldPanel(P::Video, QBTVideoClipPropertiesViewController::fieldList());
    addFieldPanel(P::Crop, QBTCroppableClipPropertiesViewController::fieldList());
    m_cloudDynamicProps = std::make_unique<QBTCloudDynamicClipPropertiesViewController>();
    addCodedPanel(P::CloudDynamic, m_cloudDynamicProps->view());
    addFieldPanel(P::Localization, QBTClipLocalizationPropertiesViewController::fieldList());
    // The image source panel inspects the image's base picture layer.
    m_imageSourceProps = std::make_unique<VivuBitmapLayerInspector>();
    // With this inspector as delegate, bitmapLayerInspectorDidLoadContent and the document and
    // font requests of the image source panel come back here.
    m_imageSourceProps->setDelegate(this);
    addCodedPanel(P::ImageSource, m_imageSourceProps->view());
    m_webProps = std::make_unique<QBTWebClipPropertiesViewController>();
    addCodedPanel(P::Web, m_webProps->view());
    addFieldPanel(P::Map, QBTMapClipPropertiesViewController::fieldList());
    m_textFieldProps = std::make_unique<QBTTextFieldClipPropertiesViewController>();
    addCodedPanel(P::TextField, m_textFieldProps->view());
    addFieldPanel(P::Nesting, QBTNestingClipPropertiesViewController::fieldList());
    m_gridProps = std::make_unique<QBTGridClipPropertiesViewController>();
    addCodedPanel(P::Grid, m_gridProps->view());
    addFieldPanel(P::GridBlock, QBTGridClipBlockPropertiesViewController::fieldList());
    addFieldPanel(P::TextArea, QBTTextAreaClipPropertiesViewController::fieldList());
    addFieldPanel(P::ProgressIndicator, QBTProgressIndicatorClipPropertiesViewController::fieldList());
    m_multipartProps = std::make_unique<QBTMultipartButtonClipPropertiesViewController>();
    addCodedPanel(P::MultipartButton, m_multipartProps->view());

    // The duration's help text sits under its field.
    if (QWidget* duration = panelView(P::Duration)) {
        // The help label becomes the last row of the duration's form when its layout is a
        // QFormLayout; adjustSize then grows the panel, since stackPanels stacks each panel at its
        // own height.
        m_durationHelp = new QLabel(duration);
        m_durationHelp->setObjectName(QStringLiteral("durationHelp"));
        m_durationHelp->setWordWrap(true);
        QPalette palette = m_durationHelp->palette();
        // Black at half alpha, so the help reads as secondary text.
        palette.setColor(QPalette::WindowText, QColor(0, 0, 0, 128));
        m_durationHelp->setPalette(palette);
        if (auto* form = qobject_cast<QFormLayout*>(duration->layout()))
            form->addRow(m_durationHelp);
        duration->adjustSize();
    }

    // The pane starts 260 wide and as tall as the header alone; stackPanels sets the real height
    // on each refresh.
    view()->resize(260, m_viewBaseH);
    // The page markers' type shows each of its texts whole: the control is never narrower than its
    // segments, and it goes under its title when the panel is too narrow for both.
    if (QWidget* markers = panelView(P::Navigation)) {
        // The minimum width is taken from the size hint, which is the width the segments need.
        if (auto* type = control<ZWSegmentedControl>(P::Navigation, "navTypeSeg"))
            type->setMinimumWidth(type->sizeHint().width());
        if (auto* form = qobject_cast<QFormLayout*>(markers->layout())) {
            // WrapLongRows moves a field below its label when both do not fit on one row.
            form->setRowWrapPolicy(QFormLayout::WrapLongRows);
            const int width = view()->width();
            // The panel is given the height its form needs at the pane's width, because
            // stackPanels uses the panel height as it stands.
            markers->resize(width, form->hasHeightForWidth() ? form->heightForWidth(width) : markers->sizeHint().height());
        }
    }
    // Every registered panel starts hidden; stackPanels shows only the ones chosen for the
    // inspected element.
    for (const auto& [panel, panelView] : m_panelViews)
        panelView->hide();

    // The two observer tokens are kept in members; each handler decides for itself whether the
    // inspected element is concerned.
    auto& center = ZWNotificationCenter::defaultCenter();
    m_appPatchToken = center.observe(kQBTDocumentAppPatchWasModifiedNotification, {},
                                     [this](const ZWNotification& notification) { appPatchWasModified(notification); });
    m_patchToken = center.observe(kQBTDocumentPatchWasModifiedNotification, {},
                                  [this](const ZWNotification& notification) { documentPatchWasModified(notification); });
}

void QBTClipInspector::buildHeader()
{
    // The header has fixed geometry: a 24 by 24 icon at the top left, the bold type line to its
    // right, and the hint line below at y 34.
    m_header = new QWidget(view());
    m_header->setObjectName(kInterfaceFileName);
    m_header->setGeometry(0, 0, 260, kHeaderHeight);
    m_pluginIcon = new QLabel(m_header);
    m_pluginIcon->setObjectName(QStringLiteral("_pluginIcon"));
    m_pluginIcon->setGeometry(8, 8, 24, 24);
    m_type = new QLabel(m_header);
    m_type->setObjectName(QStringLiteral("_type"));
    m_type->setGeometry(36, 8, 216, 20);
    QFont bold = m_type->font();
    bold.setBold(true);
    m_type->setFont(bold);
    m_contentsInfo = new QLabel(m_header);
    m_contentsInfo->setObjectName(QStringLiteral("_contentsInfo"));
    m_contentsInfo->setGeometry(8, 34, 244, 18);
}

void QBTClipInspector::addFieldPanel(QBTClipInspectorPanel panel, const QBTClipPropertiesFieldList& list)
{
    // The panel's view is sized to its content before it is stored, so its height is ready for
    // stacking. The panel object itself lives in m_fieldPanels, where fillPanels updates it.
    std::unique_ptr<VivuInspectorPanel> built = list.build(this, view());
    built->view()->adjustSize();
    m_panelViews.emplace_back(panel, built->view());
    m_fieldPanels.push_back(std::move(built));
}

void QBTClipInspector::addCodedPanel(QBTClipInspectorPanel panel, QWidget* panelView)
{
    // A coded panel's view is only reparented and registered; its controller stays in its own
    // member, and the fill methods fill it, not the field-panel loop.
    panelView->setParent(view());
    m_panelViews.emplace_back(panel, panelView);
}

QWidget* QBTClipInspector::panelView(QBTClipInspectorPanel panel) const
{
    // This is a linear search over the registered panels. It answers null for a panel never
    // registered, such as PluginParameters, and stackPanels skips such panels.
    for (const auto& [kind, panelView] : m_panelViews)
        if (kind == panel)
            return panelView;
    return nullptr;
}

QWidget* QBTClipInspector::panelControl(QBTClipInspectorPanel panel, const QString& outlet) const
{
    // Lookup tries the interface file's outlet first and then a descendant with that object name;
    // it answers null when the panel is not registered.
    QWidget* root = panelView(panel);
    if (!root)
        return nullptr;
    if (QWidget* found = QBTInterfaceFile::outlet(root, outlet))
        return found;
    return root->findChild<QWidget*>(outlet);
}

// This cuts every connection from the field's control to the field object itself, so the field no
// longer writes the value on its own and only the inspector's action does. For a coded panel, or a
// panel with no such field, nothing is disconnected.
void QBTClipInspector::takeOverControl(QBTClipInspectorPanel panel, const QString& outlet)
{
    QWidget* root = panelView(panel);
    for (const std::unique_ptr<VivuInspectorPanel>& fieldPanel : m_fieldPanels) {
        if (fieldPanel->view() != root)
            continue;
        if (VivuInspectorField* field = fieldPanel->field(outlet))
            QObject::disconnect(field->control(), nullptr, field, nullptr);
    }
}

void QBTClipInspector::connectActions()
{
    // The duration: refused values are logged and put back.
    takeOverControl(P::Duration, QStringLiteral("duration"));
    // The lambda drops the signal's arguments; setDurationAction reads the field itself.
    if (auto* duration = control<ZWNumberScrubField>(P::Duration, "duration"))
        connect(duration, &ZWNumberScrubField::action, this, [this] { setDurationAction(); });

    // Web: the address, the embed type and the index file name.
    connect(m_webProps->urlField(), &QLineEdit::editingFinished, this, [this] { setWebPropertiesAction(m_webProps->urlField()); });
    // editingFinished fires on Return or when the line edit loses focus, so one typed value gives
    // one edit.
    connect(m_webProps->indexFileNameField(), &QLineEdit::editingFinished, this,
            [this] { setWebPropertiesAction(m_webProps->indexFileNameField()); });
    connect(m_webProps->webEmbedTypeSeg(), &ZWSegmentedControl::action, this,
            [this] { setWebPropertiesAction(m_webProps->webEmbedTypeSeg()); });

    // Text field.
    connect(m_textFieldProps->placeholder(), &QLineEdit::editingFinished, this,
            [this] { setTextFieldPropertiesAction(m_textFieldProps->placeholder()); });
    // The handler reads checkedId itself, so the clicked id is not passed on.
    connect(m_textFieldProps->fieldTypeMatrix(), &QButtonGroup::idClicked, this,
            [this] { setTextFieldPropertiesAction(m_textFieldProps->fieldTypeMatrix()); });
    // Each checkbox is captured in its lambda, and setTextFieldPropertiesAction tells them apart
    // by that pointer.
    for (QCheckBox* box : {m_textFieldProps->takeFocusOnEnterScreen(), m_textFieldProps->autoCorrectionEnabled(),
                           m_textFieldProps->plinthwork_useUIFrameworkStyle()})
        connect(box, &QCheckBox::clicked, this, [this, box] { setTextFieldPropertiesAction(box); });

    // Localization key: applied from the sheet or saved into it.
    takeOverControl(P::Localization, QStringLiteral("stringIdField"));
    if (auto* key = control<QLineEdit>(P::Localization, "stringIdField"))
        connect(key, &QLineEdit::editingFinished, this, [this] { setLocalizationStringIdAction(); });

    // Content from a data slot.
    connect(m_cloudDynamicProps->updateTypeSeg(), &ZWSegmentedControl::action, this, [this] { selectUpdateTypeAction(); });
    // clicked fires only on user input, so the setChecked calls in fillCloudDynamicPanel do not
    // start an edit.
    connect(m_cloudDynamicProps->saveContentToDataSlotButton(), &QCheckBox::clicked, this,
            [this] { setSaveContentEnabledAction(); });

    // Nested, head and tail blocks: their popups are the pane's (only blocks that may be nested).
    for (const QString& outlet : {QStringLiteral("nestedFragmentSel")})
        takeOverControl(P::Nesting, outlet);
    // The field panels' own handling of these popups is cut, so the menus filled in
    // fillBlockPopups and the select…Action methods alone decide what is listed and set.
    for (const QString& outlet : {QStringLiteral("headFragmentSel"), QStringLiteral("tailFragmentSel")})
        takeOverControl(P::GridBlock, outlet);

    // The project popups: the chosen item goes to the pane's action once the popup is done with it (a
    // refresh replaces the popup's menu).
    connectPopUp(m_webProps->assetFolderPopup(), &QBTClipInspector::selectAssetFolderAction);
    connectPopUp(m_cloudDynamicProps->sourceDataSlotPopup(), &QBTClipInspector::setContentUpdateDataSourceAction);
    connectPopUp(m_gridProps->filterSourceDataSlotPopup(), &QBTClipInspector::selectGridFilterSourceAction);
    connectPopUp(control<ZWPopUpButton>(P::Nesting, "nestedFragmentSel"), &QBTClipInspector::selectNestedFragmentAction);
    connectPopUp(control<ZWPopUpButton>(P::GridBlock, "headFragmentSel"), &QBTClipInspector::selectGridHeadFragmentAction);
    connectPopUp(control<ZWPopUpButton>(P::GridBlock, "tailFragmentSel"), &QBTClipInspector::selectGridTailFragmentAction);

    // List/grid.
    for (ZWHighlightingIconButton* button : {m_gridProps->typeButton_grid(), m_gridProps->typeButton_list(),
                                             m_gridProps->typeButton_horizontal()})
        connect(button, &QAbstractButton::clicked, this, [this, button] { setGridTypeAction(button); });
    // All three margin fields share one handler, which finds the key by the sending field.
    for (ZWNumberScrubField* margin : {m_gridProps->topMargin(), m_gridProps->bottomMargin(), m_gridProps->topMarginAndroid()})
        connect(margin, &ZWNumberScrubField::action, this, [this, margin] { setGridMarginAction(margin); });
    for (QCheckBox* box : {m_gridProps->reverseRowOrderEnabled(), m_gridProps->focusOnUpdatedRowEnabled(),
                           m_gridProps->scrollIndicatorsDisabled(), m_gridProps->rowActionsEnabled()})
        connect(box, &QCheckBox::clicked, this, [this, box] { setGridRowOptionAction(box); });
    connect(m_gridProps->filterTargetColumns(), &QLineEdit::editingFinished, this, [this] { setFilterTargetColumnsAction(); });

    // Page markers: the type's segments do not follow the types' order.
    takeOverControl(P::Navigation, QStringLiteral("navTypeSeg"));
    if (auto* navType = control<ZWSegmentedControl>(P::Navigation, "navTypeSeg"))
        connect(navType, &ZWSegmentedControl::action, this, [this, navType] { setNavPropertiesAction(navType); });

    connectTextActions();
    connectButtonActions();
}

// A null popup is skipped, since control lookups may find none.
void QBTClipInspector::connectPopUp(ZWPopUpButton* popUp, void (QBTClipInspector::*action)(const ZWMenuItem&))
{
    if (!popUp)
        return;
    connect(popUp, &ZWPopUpButton::action, this, [this, action](ZWPopUpButton* button) {
        if (const ZWMenuItem* selected = button->selectedItem()) {
            // The selected item is copied before the action runs; the edit's refresh replaces the
            // popup's menu, which would leave a pointer into the old menu dangling. Nothing
            // happens when no item is selected.
            const ZWMenuItem item = *selected;
            (this->*action)(item);
        }
    });
}

// --- refreshing

QList<QBTClipInspectorPanel> QBTClipInspector::shownPanels() const
{
    // The panels stacked by the last stackPanels call; the list is empty before the first refresh.
    return m_shown;
}

int QBTClipInspector::headerHeight() const
{
    return m_header->height();
}

void QBTClipInspector::inspectObjects(const QList<ZWObject*>& objects)
{
    // The base call comes first, so inspectedObject already names the new selection.
    QBTClipInspectorBase::inspectObjects(objects);
    auto* image = dynamic_cast<QBTImageClip*>(inspectedObject());
    // The image source panel gets the image's base bitmap layer. For a non-image, an empty
    // selection or an image with no layer it gets an empty list, so it never keeps showing an
    // earlier element's layer.
    const std::shared_ptr<VivuLayer> layer = image && !objects.isEmpty() ? image->baseBitmapLayer() : nullptr;
    if (layer)
        m_imageSourceProps->inspectObjects({layer.get()});
    else
        m_imageSourceProps->inspectObjects({});
}

void QBTClipInspector::updateDisplay()
{
    // No refresh while the run loop is in event-tracking mode, so controls being dragged or
    // clicked are not rebuilt under the pointer.
    if (ZWRunLoop::currentMode() == ZWRunLoopMode::EventTracking)
        return;
    ZWObject* element = inspectedObject();
    QBTDocument* doc = document();
    // Without an element, a document or an app patch, the panels keep what they last showed.
    if (!element || !doc || !doc->appPatch())
        return;
    QBTAppPatch* graph = doc->appPatch();
    // A missing root node is logged with the patch's class and the class and name of every node,
    // and the refresh stops there.
    if (!graph->rootNode()) {
        QStringList nodes;
        for (const TBNNodePtr& node : graph->allNodes())
            nodes << node->className() + QLatin1Char(' ') + node->name();
        ZWLog(QStringLiteral("App patch root node is missing, project is misconfigured: %@, %@"), graph->className(),
              nodes.join(QStringLiteral(", ")));
        return;
    }
    // The supported fonts are fetched once, when a delegate exists; an empty answer is asked for
    // again on the next refresh.
    if (m_supportedFonts.isEmpty() && delegate())
        m_supportedFonts = delegate()->supportedFontsForInspector(this);

    // The header goes first because stackPanels starts stacking at the header's height. The panels
    // are filled before they are stacked.
    updateHeader(element);
    const QList<P> shown = panelsForElement(element);
    fillPanels(element, doc->fragmentInEditing());
    stackPanels(shown);
}

void QBTClipInspector::updateHeader(ZWObject* element)
{
    const bool editable = elementIsEditable(element);
    // The hint line is shown only for editable elements; the header then loses kHintHeight so no
    // empty band is left.
    m_contentsInfo->setVisible(editable);
    m_header->resize(view()->width(), editable ? m_viewBaseH : m_viewBaseH - kHintHeight);
    m_pluginIcon->clear();
    const auto* clip = dynamic_cast<const QBTClipBaseElement*>(element);
    // Non-clip objects fall back to their class name, so the line reads "<type> element" either
    // way.
    m_type->setText(QStringLiteral("%1 element").arg(clip ? clip->displayableTypeString() : element->className()));
    const bool textOrButton = dynamic_cast<const QBTTextClipBase*>(element) || dynamic_cast<const QBTButtonClip*>(element);
    m_contentsInfo->setText(textOrButton ? QStringLiteral("To edit, double-click in the Canvas.")
                                         : QStringLiteral("To edit, double-click in either the Canvas or Elements list."));
}

void QBTClipInspector::fillPanels(ZWObject* element, QBTFragment* screen)
{
    // Every field panel updates itself, hidden ones included, so a panel is already current when a
    // later refresh shows it.
    for (const std::unique_ptr<VivuInspectorPanel>& panel : m_fieldPanels)
        panel->updateDisplay();
    if (m_durationHelp) {
        // The help text depends on the screen being edited, not on the element.
        m_durationHelp->setText(dynamic_cast<QBTSequenceFragment*>(screen) ? kMultiPageDurationHelp : kSinglePageDurationHelp);
        if (auto* duration = control<ZWNumberScrubField>(P::Duration, "duration"))
            duration->setEnabled(true);
    }
    // Each fill method returns at once when the element lacks its panel's key, so calling all of
    // them is harmless.
    fillWebPanel(element);
    fillTextFieldPanel(element);
    fillCloudDynamicPanel(element);
    fillGridPanel(element);
    fillBlockPopups(element);
    fillColorPanel(element);
    fillButtonPanel(element);
    fillMultipartPanel(element);
    fillTextPanel(element, screen);
    // The stored navType is mapped to the segment that shows it: 2 gives segment 1, 3 gives
    // segment 2, and any other value gives segment 0. For example, a stored 3 selects the third
    // segment.
    if (auto* navType = control<ZWSegmentedControl>(P::Navigation, "navTypeSeg");
        navType && answers(element, QStringLiteral("navType"))) {
        const qint64 type = element->valueForKey(QStringLiteral("navType")).toLongLong();
        navType->setSelectedSegment(type == 2 ? 1 : (type == 3 ? 2 : 0));
    }
}

void QBTClipInspector::fillWebPanel(ZWObject* element)
{
    if (!answers(element, QStringLiteral("webURL")))
        return;
    // The embed type goes through the controller's setter, not straight into the segmented
    // control.
    m_webProps->setWebEmbedType(quint64(element->valueForKey(QStringLiteral("webEmbedType")).toLongLong()));
    const QUrl url = element->valueForKey(QStringLiteral("webURL")).toUrl();
    // An empty stored URL shows as an empty field rather than as the text of an empty URL.
    m_webProps->urlField()->setText(url.isEmpty() ? QString() : url.toString());
    m_webProps->indexFileNameField()->setText(element->valueForKey(QStringLiteral("indexFileName")).toString());
    ZWPopUpButton* folders = m_webProps->assetFolderPopup();
    // The folder menu is rebuilt on every refresh with an empty item action, so a choice reaches
    // the element only through connectPopUp.
    folders->setMenuModel(assetFolderMenu({}));
    selectItemForValue(folders, element->valueForKey(QStringLiteral("assetFolderNode")));
}

void QBTClipInspector::fillTextFieldPanel(ZWObject* element)
{
    if (!answers(element, QStringLiteral("placeholderText")))
        return;
    // The placeholder field's signals are blocked while its text is set.
    const QSignalBlocker blockPlaceholder(m_textFieldProps->placeholder());
    m_textFieldProps->placeholder()->setText(element->valueForKey(QStringLiteral("placeholderText")).toString());
    const bool typed = answers(element, QStringLiteral("textFieldType"));
    const qint64 type = typed ? element->valueForKey(QStringLiteral("textFieldType")).toLongLong() : 0;
    // Without a textFieldType key the type buttons are disabled, and only the one with id 0, if
    // any, is checked.
    for (QAbstractButton* button : m_textFieldProps->fieldTypeMatrix()->buttons()) {
        button->setEnabled(typed);
        button->setChecked(m_textFieldProps->fieldTypeMatrix()->id(button) == type);
    }
    // A missing key leaves the checkbox disabled and unchecked. When inverted is true, the box
    // shows the opposite of the stored bool.
    const auto showFlag = [element](QCheckBox* box, const QString& key, bool inverted = false) {
        const bool has = answers(element, key);
        box->setEnabled(has);
        box->setChecked(has && (element->valueForKey(key).toBool() != inverted));
    };
    showFlag(m_textFieldProps->takeFocusOnEnterScreen(), QStringLiteral("takesFocusWhenEnterScreen"));
    showFlag(m_textFieldProps->plinthwork_useUIFrameworkStyle(), QStringLiteral("usesReactUIFrameworkStyle"));
    QCheckBox* autoCorrection = m_textFieldProps->autoCorrectionEnabled();
    // Types 1 to 5 force auto-correction off and disable its box. Otherwise the box shows the
    // negation of autoCorrectionDisabled: type 0 with autoCorrectionDisabled false shows a
    // checked, enabled box.
    if (typed && type >= 1 && type <= 5) {
        autoCorrection->setEnabled(false);
        autoCorrection->setChecked(false);
    } else {
        autoCorrection->setEnabled(true);
        autoCorrection->setChecked(!element->valueForKey(QStringLiteral("autoCorrectionDisabled")).toBool());
    }
}

void QBTClipInspector::fillCloudDynamicPanel(ZWObject* element)
{
    if (!answers(element, QStringLiteral("contentUpdateSourceDataSlot")))
        return;
    const bool fromSlot = element->valueForKey(QStringLiteral("updatesContentFromDataSlot")).toBool();
    // Segment 1 means the content comes from a data slot, and segment 0 means it does not.
    m_cloudDynamicProps->updateTypeSeg()->setSelectedSegment(fromSlot ? 1 : 0);
    ZWPopUpButton* slotPopUp = m_cloudDynamicProps->sourceDataSlotPopup();
    // The slot popup's container, not just the popup, is shown only in data-slot mode. The cloud
    // info line is hidden in both modes.
    slotPopUp->parentWidget()->setVisible(fromSlot);
    m_cloudDynamicProps->cloudInfo()->hide();
    QCheckBox* saves = m_cloudDynamicProps->saveContentToDataSlotButton();
    // Without data-slot content the save checkbox is hidden and the slot menu is not rebuilt.
    if (!fromSlot) {
        saves->hide();
        return;
    }
    // This menu has no "- No selection" item, so an element without a slot has nothing selected in
    // it.
    slotPopUp->setMenuModel(sourceDataSlotMenu({}, false));
    selectItemForValue(slotPopUp, element->valueForKey(QStringLiteral("contentUpdateSourceDataSlot")));
    // The save checkbox appears only when the element also declares savesContentToDataSlot.
    const bool savable = answers(element, QStringLiteral("savesContentToDataSlot"));
    saves->setVisible(savable);
    if (savable)
        saves->setChecked(element->valueForKey(QStringLiteral("savesContentToDataSlot")).toBool());
}

void QBTClipInspector::fillGridPanel(ZWObject* element)
{
    if (!answers(element, QStringLiteral("gridDisplayType")))
        return;
    static const QString helps[] = {
        QStringLiteral("In a grid, the blocks are placed side-by-side to fill the container."),
        QStringLiteral("In a list, the blocks expand to fill the container horizontally."),
        QStringLiteral("In a horizontal list, the blocks are placed side-by-side horizontally (iOS only)."),
    };
    ZWHighlightingIconButton* buttons[] = {m_gridProps->typeButton_grid(), m_gridProps->typeButton_list(),
                                           m_gridProps->typeButton_horizontal()};
    // All three type buttons are cleared first, so at most one is highlighted afterwards.
    for (ZWHighlightingIconButton* button : buttons)
        button->setContentHighlighted(false);
    const qint64 type = element->valueForKey(QStringLiteral("gridDisplayType")).toLongLong();
    // Types 0 to 2 index both the buttons and the help texts: 1 highlights the list button and
    // shows the list help. Any other value highlights none and clears the help.
    if (type >= 0 && type <= 2) {
        buttons[type]->setContentHighlighted(true);
        m_gridProps->typeInfo()->setText(helps[type]);
    } else {
        m_gridProps->typeInfo()->setText(QString());
    }
    m_gridProps->topMargin()->setDoubleValue(element->valueForKey(QStringLiteral("gridTopMargin")).toDouble());
    m_gridProps->bottomMargin()->setDoubleValue(element->valueForKey(QStringLiteral("gridBottomMargin")).toDouble());
    m_gridProps->topMarginAndroid()->setDoubleValue(element->valueForKey(QStringLiteral("gridTopMarginAndroid")).toDouble());
    ZWPopUpButton* filter = m_gridProps->filterSourceDataSlotPopup();
    // The filter menu starts with "- No selection", which selectItemForValue picks when the
    // element has no filter slot.
    filter->setMenuModel(sourceDataSlotMenu({}, true));
    selectItemForValue(filter, element->valueForKey(QStringLiteral("filterSourceDataSlot")));
    {
        // The block is scoped to this one setText.
        const QSignalBlocker block(m_gridProps->filterTargetColumns());
        m_gridProps->filterTargetColumns()->setText(element->valueForKey(QStringLiteral("filterTargetColumns")).toString());
    }
    // A checkbox that is not found under the grid view is skipped.
    for (const auto& [outlet, key] : gridRowOptions()) {
        if (auto* box = m_gridProps->view()->findChild<QCheckBox*>(outlet))
            box->setChecked(element->valueForKey(key).toBool());
    }
}

void QBTClipInspector::fillBlockPopups(ZWObject* element)
{
    const bool nests = answers(element, QStringLiteral("nestedFragment"));
    const bool lists = answers(element, QStringLiteral("headFragment"));
    if (!nests && !lists)
        return;
    QBTDocument* doc = document();
    // One containment object serves all three menus of this refresh, and afterwards its visit
    // count is kept.
    QBTFragmentContainment containment(doc ? doc->fragmentInEditing() : nullptr);
    if (nests) {
        if (auto* popUp = control<ZWPopUpButton>(P::Nesting, "nestedFragmentSel")) {
            // The nested block menu has no "- No selection" item, while the head and tail menus
            // below have one.
            popUp->setMenuModel(nestedFragmentMenu({}, false, 0, containment));
            popUp->setEnabled(true);
            selectItemForValue(popUp, element->valueForKey(QStringLiteral("nestedFragment")));
        }
    }
    if (lists) {
        const std::pair<const char*, QString> blocks[] = {{"headFragmentSel", QStringLiteral("headFragment")},
                                                          {"tailFragmentSel", QStringLiteral("tailFragment")}};
        for (const auto& [outlet, key] : blocks) {
            auto* popUp = control<ZWPopUpButton>(P::GridBlock, outlet);
            if (!popUp)
                continue;
            // The head and tail menus are built separately, each with tag offset 0.
            popUp->setMenuModel(nestedFragmentMenu({}, true, 0, containment));
            popUp->setEnabled(true);
            selectItemForValue(popUp, element->valueForKey(key));
        }
    }
    m_lastContainmentVisits = containment.visitedCount();
}

void QBTClipInspector::stackPanels(const QList<QBTClipInspectorPanel>& shown)
{
    // The shown list is saved for shownPanels before any layout happens.
    m_shown = shown;
    const int width = view()->width();
    int y = m_header->height();
    // Registered panels that are not chosen are hidden first, so a panel shown for the previous
    // element disappears.
    for (const auto& [panel, panelView] : m_panelViews) {
        if (!shown.contains(panel))
            panelView->hide();
    }
    // Panels are laid out in list order at full width, each at its own height, starting under the
    // header. With a 60-high header, Duration at 40 and Web at 120, Duration goes at y 60, Web at
    // y 100, and the pane becomes 220 high.
    for (QBTClipInspectorPanel panel : shown) {
        QWidget* panelView = this->panelView(panel);
        if (!panelView)
            continue;
        panelView->setGeometry(0, y, width, panelView->height());
        panelView->show();
        y += panelView->height();
    }
    // The pane's height becomes the bottom of the last shown panel.
    view()->resize(width, y);
}

void QBTClipInspector::appPatchWasModified(const ZWNotification&)
{
    ZWObject* element = inspectedObject();
    // Only elements whose popups list app-patch nodes (blocks, asset folders, data slots) refresh
    // on this notification; with no element, every answers call is false.
    if (answers(element, QStringLiteral("nestedFragment")) || answers(element, QStringLiteral("assetFolderNode"))
        || answers(element, QStringLiteral("updatesContentFromDataSlot")))
        requestRefresh();
}

void QBTClipInspector::documentPatchWasModified(const ZWNotification& notification)
{
    ZWObject* element = inspectedObject();
    if (!element)
        return;
    // A missing key gives an empty list and so no refresh.
    const QVariant clips = notification.userInfo().value(QStringLiteral("metadataModifiedForClips"));
    for (const QVariant& clip : clips.toList()) {
        const ZWObjectPtr object = ZWObjectFromVariant(clip);
        // An entry may hold the object itself or a ZWObjectRef to it; either form matching the
        // inspected element requests one refresh and ends the scan.
        if (object.get() == element || clip.value<ZWObjectRef>().zwObject() == element) {
            requestRefresh();
            return;
        }
    }
}

// --- project popups

ZWMenuModel QBTClipInspector::assetFolderMenu(const ZWMenuItem::Action& action) const
{
    ZWMenuModel menu(kSourcesMenuTitle);
    // document() is not const, so the const menu builders cast it away to read the project.
    QBTDocument* doc = const_cast<QBTClipInspector*>(this)->document();
    int index = 0;
    if (doc && doc->appPatch()) {
        for (const TBNNodePtr& node : doc->appPatch()->allNodes()) {
            // Only asset-folder nodes are listed, in the app patch's node order. Their tags count
            // up from kAssetFolderBaseTag, and each item represents its node.
            if (!dynamic_cast<QBTAssetFolderNode*>(node.get()))
                continue;
            ZWMenuItem& item = menu.addItem(nodeTitle(*node), kAssetFolderBaseTag + index++);
            item.setRepresentedObject(ZWVariant(node));
            item.setAction(action);
        }
    }
    // The placeholder is disabled, so it cannot be chosen and selectItemForValue passes over it.
    if (index == 0)
        menu.addItem(QStringLiteral("(No asset folders in this project)")).setEnabled(false);
    return menu;
}

ZWMenuModel QBTClipInspector::sourceDataSlotMenu(const ZWMenuItem::Action& action, bool hasNoSelection) const
{
    ZWMenuModel menu(kSourcesMenuTitle);
    // With hasNoSelection the menu starts with "- No selection" (tag 0, no represented object) and
    // a separator. Two data slots then follow as kDataSlotBaseTag and kDataSlotBaseTag + 1.
    if (hasNoSelection) {
        menu.addItem(kNoSelection, 0).setAction(action);
        menu.addSeparator();
    }
    QBTDocument* doc = const_cast<QBTClipInspector*>(this)->document();
    int index = 0;
    if (doc && doc->appPatch()) {
        for (const TBNNodePtr& node : doc->appPatch()->allNodes()) {
            if (!dynamic_cast<QBTDataSlotNode*>(node.get()))
                continue;
            ZWMenuItem& item = menu.addItem(nodeTitle(*node), kDataSlotBaseTag + index++);
            item.setRepresentedObject(ZWVariant(node));
            item.setAction(action);
        }
    }
    // The disabled placeholder is added when there are no slots, even when "- No selection" is
    // already present.
    if (index == 0)
        menu.addItem(QStringLiteral("(No data slots in this project)")).setEnabled(false);
    return menu;
}

ZWMenuModel QBTClipInspector::nestedFragmentMenu(const ZWMenuItem::Action& action, bool hasNoSelection, int tagOffset) const
{
    QBTDocument* doc = const_cast<QBTClipInspector*>(this)->document();
    // This overload makes a fresh containment for the fragment in editing; the other one lets a
    // caller share one containment among several menus, as fillBlockPopups does.
    QBTFragmentContainment containment(doc ? doc->fragmentInEditing() : nullptr);
    return nestedFragmentMenu(action, hasNoSelection, tagOffset, containment);
}

ZWMenuModel QBTClipInspector::nestedFragmentMenu(const ZWMenuItem::Action& action, bool hasNoSelection, int tagOffset,
                                                 QBTFragmentContainment& containment) const
{
    // The tag offset lets menus of the same kind take different tag ranges.
    const int baseTag = kNestedFragmentBaseTag + tagOffset;
    ZWMenuModel menu(kSourcesMenuTitle);
    if (hasNoSelection) {
        menu.addItem(kNoSelection, baseTag).setAction(action);
        menu.addSeparator();
    }
    QBTDocument* doc = const_cast<QBTClipInspector*>(this)->document();
    int index = 0;
    if (doc && doc->appPatch()) {
        for (const TBNNodePtr& node : doc->appPatch()->allNodes()) {
            const auto* screen = dynamic_cast<const QBTFragment*>(node.get());
            // Only fragments are listed, and a fragment for which the containment's
            // fragmentContains answers true is left out.
            if (!screen || containment.fragmentContains(screen))
                continue;
            ZWMenuItem& item = menu.addItem(nodeTitle(*node), baseTag + index++);
            item.setRepresentedObject(ZWVariant(node));
            item.setAction(action);
        }
    }
    if (index == 0)
        menu.addItem(QStringLiteral("(No nestable blocks in this project)")).setEnabled(false);
    return menu;
}

// --- edits

bool QBTClipInspector::editElement(const QString& key, const QVariant& value, VivuInspectorFollowUps followUps,
                                   const QString& actionName)
{
    ZWObject* element = inspectedObject();
    // With nothing inspected, nothing is edited and false is returned. Otherwise applyEdit's
    // answer is passed on, and setLocalizationStringIdAction stops on false.
    if (!element)
        return false;
    return applyEdit({element}, key, value, followUps, actionName);
}

void QBTClipInspector::beginGroup()
{
    // Must be paired with endGroup; with no document, neither call does anything.
    if (QBTDocument* doc = document())
        doc->undoManager()->beginUndoGrouping();
}

void QBTClipInspector::endGroup(const QString& actionName)
{
    if (QBTDocument* doc = document()) {
        // The action name is set before the group closes, so it names the whole grouped step.
        doc->undoManager()->setActionName(actionName);
        doc->undoManager()->endUndoGrouping();
    }
}


void QBTClipInspector::setDurationAction()
{
    auto* field = control<ZWNumberScrubField>(P::Duration, "duration");
    ZWObject* element = inspectedObject();
    if (!field || !element)
        return;
    const double typed = field->doubleValue();
    // The typed value is rounded to the nearest whole number, and a non-finite value becomes 0,
    // which the bounds check below then judges. For example, 12.6 becomes 13.
    const qint64 value = std::isfinite(typed) ? qint64(std::llround(typed)) : 0;
    if (value < kMinimumDuration || value > kMaximumDuration) {
        ZWLog(QStringLiteral("** %s: out of bounds: %ld"), ZW_METHOD_NAME, value);
        // A refused value is logged, and the field is set back to the stored duration, with no
        // edit made.
        field->setDoubleValue(element->valueForKey(QStringLiteral("durationInClipPoints")).toDouble());
        return;
    }
    // Besides the refresh, this asks for the follow-up that tells the host about changed
    // positions.
    editElement(QStringLiteral("durationInClipPoints"), value,
                VivuInspectorFollowUps::fromInt(kTellsHostOfPositionsFollowUp) | VivuInspectorFollowUp::Refresh,
                QStringLiteral("Set Duration"));
}

void QBTClipInspector::setClipHeightAction(double typed)
{
    ZWObject* element = inspectedObject();
    // Elements without a writable heightInPoints are left alone.
    if (!answersWritable(element, QStringLiteral("heightInPoints")))
        return;
    // A non-finite value becomes -1, which is always refused.
    const qint64 value = std::isfinite(typed) ? qint64(std::llround(typed)) : -1;
    if (value < 0 || value > kMaximumHeight) {
        ZWLog(QStringLiteral("** %s: out of bounds: %ld"), ZW_METHOD_NAME, value);
        // A refused height asks for a refresh rather than writing to a field, so the pane shows
        // the stored height again.
        requestRefresh();
        return;
    }
    // The rounded height is stored as a double, with no action name given.
    editElement(QStringLiteral("heightInPoints"), double(value), kLayoutAndRefresh);
}

void QBTClipInspector::editContentsAction()
{
    ZWObject* element = inspectedObject();
    // Expanding text elements get only an informational alert and are never put in focus from
    // here.
    if (dynamic_cast<QBTExpandingTextClip*>(element)) {
        ZWAlert alert;
        alert.style = ZWAlertStyle::Informational;
        alert.messageText = kEditTextAlertMessage;
        alert.buttons = {QStringLiteral("Ok")};
        ZWPrompter::current()->runAlert(alert);
        return;
    }
    auto* clip = dynamic_cast<QBTClipBaseElement*>(element);
    QBTDocument* doc = document();
    // Other elements need a document and must allow content editing.
    if (!clip || !doc || !clip->allowsContentEditing())
        return;
    // The element in focus is set on the document, and then the focus-change notification is
    // posted with the document.
    doc->setClipInFocus(clip);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(doc));
}

void QBTClipInspector::setWebPropertiesAction(QObject* sender)
{
    ZWObject* element = inspectedObject();
    if (!answers(element, QStringLiteral("webURL")))
        return;
    // The sending control decides which key is edited; a sender matching none of the three
    // controls does nothing.
    if (sender == m_webProps->urlField()) {
        QString text = m_webProps->urlField()->text().trimmed();
        if (!text.contains(QLatin1String("://")))
            text.prepend(QStringLiteral("http://"));
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid()) {
            // Nothing is stored: the field shows the stored address again, and the user hears why.
            const QUrl stored = element->valueForKey(QStringLiteral("webURL")).toUrl();
            m_webProps->urlField()->setText(stored.isEmpty() ? QString() : stored.toString());
            ZWAlert alert;
            alert.style = ZWAlertStyle::Warning;
            alert.messageText = kUnreadableAddressAlertMessage;
            alert.informativeText = text;
            ZWPrompter::current()->runAlert(alert);
            return;
        }
        // On success the field shows the completed text, so the added scheme becomes visible.
        m_webProps->urlField()->setText(text);
        editElement(QStringLiteral("webURL"), url, kLayoutAndRefresh, QStringLiteral("Set Web Address"));
    } else if (sender == m_webProps->webEmbedTypeSeg()) {
        // The selected segment index is stored as the embed type.
        editElement(QStringLiteral("webEmbedType"), qint64(m_webProps->webEmbedTypeSeg()->selectedSegment()), kLayoutAndRefresh,
                    QStringLiteral("Set Web Content Type"));
    } else if (sender == m_webProps->indexFileNameField()) {
        // The index file name is stored trimmed.
        editElement(QStringLiteral("indexFileName"), m_webProps->indexFileNameField()->text().trimmed(), kLayoutAndRefresh,
                    QStringLiteral("Set Index File Name"));
    }
}

void QBTClipInspector::selectAssetFolderAction(const ZWMenuItem& item)
{
    // Setting the folder also asks for the ProjectMapLinksChanged follow-up.
    editElement(QStringLiteral("assetFolderNode"), item.representedObject(),
                kLayoutAndRefresh | VivuInspectorFollowUp::ProjectMapLinksChanged, QStringLiteral("Set Asset Folder"));
}

void QBTClipInspector::setTextFieldPropertiesAction(QObject* sender)
{
    const VivuInspectorFollowUps followUps = kLayoutAndRefresh;
    if (sender == m_textFieldProps->placeholder()) {
        // The placeholder is the only value here whose edit also asks for the
        // LocalizationSheetChanged follow-up.
        editElement(QStringLiteral("placeholderText"), m_textFieldProps->placeholder()->text(),
                    followUps | VivuInspectorFollowUp::LocalizationSheetChanged, QStringLiteral("Set Placeholder"));
    } else if (sender == m_textFieldProps->fieldTypeMatrix()) {
        // The checked button's id is stored as the field type; with no button checked,
        // QButtonGroup answers -1.
        editElement(QStringLiteral("textFieldType"), qint64(m_textFieldProps->fieldTypeMatrix()->checkedId()), followUps,
                    QStringLiteral("Set Field Type"));
    } else if (sender == m_textFieldProps->takeFocusOnEnterScreen()) {
        editElement(QStringLiteral("takesFocusWhenEnterScreen"), m_textFieldProps->takeFocusOnEnterScreen()->isChecked(),
                    followUps);
    } else if (sender == m_textFieldProps->autoCorrectionEnabled()) {
        // The checkbox reads "enabled", while the key stores the opposite.
        editElement(QStringLiteral("autoCorrectionDisabled"), !m_textFieldProps->autoCorrectionEnabled()->isChecked(),
                    followUps);
    } else if (sender == m_textFieldProps->plinthwork_useUIFrameworkStyle()) {
        editElement(QStringLiteral("usesReactUIFrameworkStyle"),
                    m_textFieldProps->plinthwork_useUIFrameworkStyle()->isChecked(), followUps);
    }
}

void QBTClipInspector::setLocalizationStringIdAction()
{
    auto* field = control<QLineEdit>(P::Localization, "stringIdField");
    auto* element = dynamic_cast<QBTClipBaseElement*>(inspectedObject());
    QBTDocument* doc = document();
    if (!field || !element || !doc)
        return;
    // A refused edit stops here, so the localization sheet is never touched for a key that was not
    // stored.
    if (!editElement(QStringLiteral("localizationKey"), field->text(), kLayoutAndRefresh, QStringLiteral("Set Localization Key")))
        return;
    // Without a localization sheet, the stored key is all that changes.
    QBTLocalizationSheetNode* sheet = doc->appPatch() ? doc->appPatch()->localizationSheet() : nullptr;
    if (!sheet)
        return;
    // When the sheet's data can be applied to the element, the screen is laid out and notified.
    // Otherwise the LocalizationSheetChanged follow-up runs for the element.
    if (sheet->applyLocalizationDataToClip(*element))
        performClipLayoutAndNotify();
    else
        QBTClipInspectorBase::runFollowUps({element}, VivuInspectorFollowUp::LocalizationSheetChanged);
}

void QBTClipInspector::selectUpdateTypeAction()
{
    ZWObject* element = inspectedObject();
    ZWSegmentedControl* control = m_cloudDynamicProps->updateTypeSeg();
    if (!element)
        return;
    const int segment = control->selectedSegment();
    const QString actionName = QStringLiteral("Set Content Source");
    // Every edit below goes into one undo step named "Set Content Source", and the group is closed
    // even when nothing was edited.
    beginGroup();
    if (answersWritable(element, QStringLiteral("contentUpdateSourceDataSlot"))) {
        // Leaving data-slot mode also clears the chosen slot.
        editElement(QStringLiteral("updatesContentFromDataSlot"), segment == 1, kLayoutAndRefresh, actionName);
        if (segment != 1)
            editElement(QStringLiteral("contentUpdateSourceDataSlot"), QVariant(), kLayoutAndRefresh, actionName);
    } else if (segment == 1) {
        // An element that cannot take a source slot gets its segment put back to 0 when data-slot
        // mode is chosen.
        control->setSelectedSegment(0);
    }
    // Each change of mode turns saving off where the element can store that flag.
    if (answersWritable(element, QStringLiteral("savesContentToDataSlot")))
        editElement(QStringLiteral("savesContentToDataSlot"), false, kLayoutAndRefresh, actionName);
    endGroup(actionName);
}

void QBTClipInspector::setContentUpdateDataSourceAction(const ZWMenuItem& item)
{
    editElement(QStringLiteral("contentUpdateSourceDataSlot"), item.representedObject(), kLayoutAndRefresh,
                QStringLiteral("Set Content Data Slot"));
}

void QBTClipInspector::setSaveContentEnabledAction()
{
    editElement(QStringLiteral("savesContentToDataSlot"), m_cloudDynamicProps->saveContentToDataSlotButton()->isChecked(),
                kLayoutAndRefresh);
}

void QBTClipInspector::setDataLinkageAction(const QString& typed)
{
    ZWObject* element = inspectedObject();
    if (!element)
        return;
    const QString text = typed.trimmed();
    const auto* layer = dynamic_cast<const VivuLayer*>(element);
    // Empty text, or text equal to the layer's own name, clears the path by storing an empty
    // QVariant.
    const bool clears = text.isEmpty() || (layer && text == layer->name());
    editElement(QStringLiteral("contentsDataLinkagePath"), clears ? QVariant() : QVariant(text), VivuInspectorFollowUp::Refresh,
                QStringLiteral("Set Data Linkage"));
}

void QBTClipInspector::selectBlock(const QString& key, const ZWMenuItem& item)
{
    // The head, tail and nested block choices all store the menu item's node, with the same
    // follow-ups and the undo name "Set Block".
    editElement(key, item.representedObject(), kLayoutAndRefresh | VivuInspectorFollowUp::ProjectMapLinksChanged,
                QStringLiteral("Set Block"));
}

void QBTClipInspector::selectNestedFragmentAction(const ZWMenuItem& item)
{
    selectBlock(QStringLiteral("nestedFragment"), item);
    const auto* list = dynamic_cast<const QBTListFragmentHolding*>(inspectedObject());
    const auto* source = dynamic_cast<const QBTDataSheetSourcing*>(inspectedObject());
    // The alert comes after the edit, for an element that holds list fragments and sources from a
    // data sheet but does not take its contents from one.
    if (list && source && !source->takeContentsFromDataSheet()) {
        ZWAlert alert;
        alert.style = ZWAlertStyle::Informational;
        alert.messageText = kNoDataSourceAlertMessage;
        alert.informativeText = kNoDataSourceAlertInformativeText;
        alert.buttons = {QStringLiteral("Ok")};
        ZWPrompter::current()->runAlert(alert);
    }
}

void QBTClipInspector::selectGridHeadFragmentAction(const ZWMenuItem& item)
{
    selectBlock(QStringLiteral("headFragment"), item);
}

void QBTClipInspector::selectGridTailFragmentAction(const ZWMenuItem& item)
{
    selectBlock(QStringLiteral("tailFragment"), item);
}

void QBTClipInspector::setGridTypeAction(QObject* sender)
{
    // The values follow fillGridPanel's button order: list gives 1, horizontal gives 2, and any
    // other sender gives 0.
    const qint64 type = sender == m_gridProps->typeButton_list() ? 1 : sender == m_gridProps->typeButton_horizontal() ? 2 : 0;
    editElement(QStringLiteral("gridDisplayType"), type, kLayoutAndRefresh, QStringLiteral("Set List Type"));
}

void QBTClipInspector::setGridMarginAction(QObject* sender)
{
    const std::pair<ZWNumberScrubField*, QString> margins[] = {
        {m_gridProps->topMargin(), QStringLiteral("gridTopMargin")},
        {m_gridProps->bottomMargin(), QStringLiteral("gridBottomMargin")},
        {m_gridProps->topMarginAndroid(), QStringLiteral("gridTopMarginAndroid")},
    };
    // Only the margin field that sent the action is stored.
    for (const auto& [field, key] : margins)
        if (field == sender)
            editElement(key, field->doubleValue(), kLayoutAndRefresh, QStringLiteral("Set Margin"));
}

void QBTClipInspector::selectGridFilterSourceAction(const ZWMenuItem& item)
{
    editElement(QStringLiteral("filterSourceDataSlot"), item.representedObject(), kLayoutAndRefresh,
                QStringLiteral("Set Filter Data Slot"));
}

void QBTClipInspector::setGridRowOptionAction(QObject* sender)
{
    // The sender is matched by object name against the same table fillGridPanel reads; a
    // non-checkbox sender matches nothing.
    for (const auto& [outlet, key] : gridRowOptions()) {
        auto* box = qobject_cast<QCheckBox*>(sender);
        if (box && box->objectName() == outlet)
            editElement(key, box->isChecked(), kLayoutAndRefresh);
    }
}

void QBTClipInspector::setFilterTargetColumnsAction()
{
    editElement(QStringLiteral("filterTargetColumns"), m_gridProps->filterTargetColumns()->text(), kLayoutAndRefresh,
                QStringLiteral("Set Filter Columns"));
}

// --- answers to the panels

QBTDocument* QBTClipInspector::documentForInspector(VivuInspector*)
{
    // Each request from a sub-panel goes to this inspector's delegate with this inspector as the
    // asker. Without a delegate the answer is null, false or an empty list, and notifications are
    // dropped.
    return delegate() ? delegate()->documentForInspector(this) : nullptr;
}

bool QBTClipInspector::updatesAreDisabledForInspector(VivuInspector*)
{
    return delegate() && delegate()->updatesAreDisabledForInspector(this);
}

VivuPatch* QBTClipInspector::patchInEditingForInspector(VivuInspector*)
{
    return delegate() ? delegate()->patchInEditingForInspector(this) : nullptr;
}

QList<std::shared_ptr<QBTScreenGuide>> QBTClipInspector::screenGuidesInEffectForInspector(VivuInspector*)
{
    return delegate() ? delegate()->screenGuidesInEffectForInspector(this) : QList<std::shared_ptr<QBTScreenGuide>>{};
}

QStringList QBTClipInspector::supportedFontsForInspector(VivuInspector*)
{
    return delegate() ? delegate()->supportedFontsForInspector(this) : QStringList{};
}

void QBTClipInspector::startPickingSessionForInspector(VivuInspector*)
{
    if (delegate())
        delegate()->startPickingSessionForInspector(this);
}

void QBTClipInspector::endPickingSessionForInspector(VivuInspector*)
{
    if (delegate())
        delegate()->endPickingSessionForInspector(this);
}

void QBTClipInspector::inspectorDidChangeClipPositionsInSequence(VivuInspector*)
{
    if (delegate())
        delegate()->inspectorDidChangeClipPositionsInSequence(this);
}

void QBTClipInspector::inspectorDidChangeFragmentLevelLayoutProperties(VivuInspector*)
{
    if (delegate())
        delegate()->inspectorDidChangeFragmentLevelLayoutProperties(this);
}

void QBTClipInspector::inspectorDidUpdateProjectLevelVisualProperties(VivuInspector*)
{
    if (delegate())
        delegate()->inspectorDidUpdateProjectLevelVisualProperties(this);
}

void QBTClipInspector::inspectorNeedsLayout(VivuInspector*)
{
    if (delegate())
        delegate()->inspectorNeedsLayout(this);
}

void QBTClipInspector::inspectorDidChangeViewSize(VivuInspector*)
{
    if (delegate())
        delegate()->inspectorDidChangeViewSize(this);
}

void QBTClipInspector::inspectorDidUpdateAutoKeyframeableProperties(VivuInspector*, const QVariantMap& info)
{
    if (delegate())
        delegate()->inspectorDidUpdateAutoKeyframeableProperties(this, info);
}

void QBTClipInspector::inspectorShowKeyframeEditor(VivuInspector*, bool show, const QString& parameter)
{
    if (delegate())
        delegate()->inspectorShowKeyframeEditor(this, show, parameter);
}

void QBTClipInspector::inspectorToggleKeyframeForParameterNamed(VivuInspector*, const QString& parameter)
{
    if (delegate())
        delegate()->inspectorToggleKeyframeForParameterNamed(this, parameter);
}

void QBTClipInspector::inspectorDeleteAllKeyframesForParameterNamed(VivuInspector*, const QString& parameter)
{
    if (delegate())
        delegate()->inspectorDeleteAllKeyframesForParameterNamed(this, parameter);
}

void QBTClipInspector::inspectorShowTorvixEditor(VivuInspector*, bool show, const std::shared_ptr<TBNNode>& node)
{
    if (delegate())
        delegate()->inspectorShowTorvixEditor(this, show, node);
}

void QBTClipInspector::inspectorHasTorvixUpdateForNode(VivuInspector*, const std::shared_ptr<TBNNode>& node)
{
    if (delegate())
        delegate()->inspectorHasTorvixUpdateForNode(this, node);
}

void QBTClipInspector::bitmapLayerInspectorDidLoadContent(VivuBitmapLayerInspector*)
{
    auto* element = dynamic_cast<QBTClipBaseElement*>(inspectedObject());
    if (!element)
        return;
    // The focus hooks run back to back, entering and then leaving focus, before the layout pass.
    element->clipWillEnterFocus();
    element->clipWillExitFocus();
    ZWLog(QStringLiteral("%s, clip %@"), ZW_METHOD_NAME, element->displayableTypeString());
    // Layout and notify runs only for clip base elements; other inspected objects return above.
    performClipLayoutAndNotify();
}
