/*
 * Runs the Data Source inspector pane. Its widget tree is built in code and registered once under
 * DataSourceProperties. The constructor loads it, and awakeFromNib collects the outlets, wires
 * each control to its action and subscribes to graph-change notifications. updateDisplay reads the
 * inspected object's properties by key through answers and value, enables and fills the controls
 * and rebuilds the sheet menu. Each action writes one key through edit, which calls applyEdit with
 * follow-ups; runFollowUps turns the private bit into a delegate call, and performLayoutAndNotify
 * limits layout to elements.
 */
#include "QBTDataSourceInspector.h"

#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTDataSheetMenus.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTNestingContainerClip.h"
#include "QBTProjectNotifications.h"
#include "VivuInspectorDelegate.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWViewWithTag.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <mutex>

const QString QBTDataSourceInspector::kInterfaceFileName = QStringLiteral("DataSourceProperties");
const QString QBTDataSourceInspector::kOverriddenByPagingText = QStringLiteral("This setting is overridden by 'Paging'.");
const QString QBTDataSourceInspector::kScreenRowText =
    QStringLiteral("Use this setting to fill out this screen based on a specific row in a data sheet.");
const QString QBTDataSourceInspector::kElementText =
    QStringLiteral("When enabled, this element will be filled out dynamically using the sheet's contents.");

namespace {

using namespace QBTInterfaceFileBuilding;

constexpr int kViewWidth = 260;
constexpr int kViewHeight = 196;
// Tags for the data-slot items of this pane's own menu, separate from the ones QBTDataSheetMenus
// uses.
constexpr int kFirstDataSlotTag = 81000;

// Controls are placed by absolute rectangles. The row label and help text get no outlet names and
// are found later by their view tags.
QWidget* buildView(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->resize(kViewWidth, kViewHeight);
    make<QCheckBox>(root, "takeContentsFromSheetCheckbox", QRect(8, 4, 244, 18))->setText(QStringLiteral("Take contents from data sheet"));
    label(root, QStringLiteral("Sheet:"), QRect(8, 28, 44, 20));
    make<ZWPopUpButton>(root, "sourceSheetPopup", QRect(54, 26, 198, 24));
    ZWSetViewTag(label(root, QStringLiteral("Row:"), QRect(8, 56, 44, 20)), QBTDataSourceInspector::kRowLabelTag);
    make<QLineEdit>(root, "sourceRow", QRect(54, 54, 60, 22));
    QLabel* help = label(root, QString(), QRect(8, 80, 244, 30));
    help->setWordWrap(true);
    ZWSetViewTag(help, QBTDataSourceInspector::kHelpTextTag);

    // The refresh and query settings sit in their own box below the help text, inside the pane's
    // 196-pixel height.
    auto* extra = make<QWidget>(root, "extraSettingsBox", QRect(0, 112, kViewWidth, 80));
    make<QCheckBox>(extra, "refreshWhenEntersScreenCheckbox", QRect(8, 2, 244, 18))->setText(QStringLiteral("Refresh when screen is entered"));
    make<QCheckBox>(extra, "overrideQueryCheckbox", QRect(8, 26, 244, 18))->setText(QStringLiteral("Override query:"));
    make<QLineEdit>(extra, "queryField", QRect(8, 50, 244, 22));

    // The row from a data slot at run time: kept in the file, not offered.
    auto* dynamic = make<QWidget>(root, "dynamicRowSettingsBox", QRect(0, 196, kViewWidth, 60));
    // The box starts at y 196, the pane's full height, and is hidden, so it shows nothing while
    // its outlets still load.
    dynamic->hide();
    make<ZWPopUpButton>(dynamic, "dynamicRowSourcePopup", QRect(8, 2, 244, 24));
    label(dynamic, QString(), QRect(8, 30, 160, 20), "dynamicRowScriptInfo");
    make<QPushButton>(dynamic, "editDynamicRowScriptButton", QRect(172, 28, 80, 24))->setText(QStringLiteral("Edit…"));
    return root;
}

// std::call_once registers the file once per process. The first list names the outlets; the second
// holds the tags of the two unnamed labels.
void registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            QBTDataSourceInspector::kInterfaceFileName,
            {{QStringLiteral("takeContentsFromSheetCheckbox"), QStringLiteral("sourceSheetPopup"), QStringLiteral("sourceRow"),
              QStringLiteral("refreshWhenEntersScreenCheckbox"), QStringLiteral("overrideQueryCheckbox"),
              QStringLiteral("queryField"), QStringLiteral("extraSettingsBox"), QStringLiteral("dynamicRowSettingsBox"),
              QStringLiteral("dynamicRowSourcePopup"), QStringLiteral("dynamicRowScriptInfo"),
              QStringLiteral("editDynamicRowScriptButton")},
             {QBTDataSourceInspector::kRowLabelTag, QBTDataSourceInspector::kHelpTextTag}},
            buildView);
    });
}

} // namespace

QWidget* QBTDataSourceInspector::loadView()
{
    registerInterfaceFile();
    return QBTInterfaceFile::load(kInterfaceFileName);
}

// loadView is static and runs in the initializer so the base class receives the finished view;
// awakeFromNib then looks up outlets in it.
QBTDataSourceInspector::QBTDataSourceInspector() : VivuInspector(loadView())
{
    awakeFromNib();
}

QBTDataSourceInspector::~QBTDataSourceInspector() = default;

// The screen name replaces %1 in the first comment line; the script body returns input unchanged.
QString QBTDataSourceInspector::defaultDynamicRowScript(const QString& name)
{
    return QStringLiteral("// This function modifies the sheet row value of screen '%1'.\n"
                          "// There is a variable named 'input' that provides the sheet row value.\n"
                          "// The function must return an integer.\n"
                          "//\n"
                          "return input;\n")
        .arg(name);
}

void QBTDataSourceInspector::awakeFromNib()
{
    QWidget* root = view();
    m_takeContents = outlet<QCheckBox>(root, "takeContentsFromSheetCheckbox");
    m_sheetPopup = outlet<ZWPopUpButton>(root, "sourceSheetPopup");
    // The sourceRow line edit is handed over, and the number scrub field that comes back is what
    // m_sourceRow holds from here on.
    m_sourceRow = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "sourceRow"), 2);
    m_refresh = outlet<QCheckBox>(root, "refreshWhenEntersScreenCheckbox");
    m_overrideQuery = outlet<QCheckBox>(root, "overrideQueryCheckbox");
    m_queryField = outlet<QLineEdit>(root, "queryField");
    m_dynamicRowBox = outlet<QWidget>(root, "dynamicRowSettingsBox");
    m_dynamicRowPopup = outlet<ZWPopUpButton>(root, "dynamicRowSourcePopup");
    m_dynamicRowScriptInfo = outlet<QLabel>(root, "dynamicRowScriptInfo");
    m_editScriptButton = outlet<QPushButton>(root, "editDynamicRowScriptButton");

    // A step of 1 and no fraction digits make the field move through whole rows; its action signal
    // stores the row.
    if (m_sourceRow) {
        m_sourceRow->setInterfaceTint(1);
        m_sourceRow->setIncrement(1.0);
        m_sourceRow->setFractionDigits(0);
        m_sourceRow->setDelegate(this);
        connect(m_sourceRow, &ZWNumberScrubField::action, this, [this] { selectRowAction(); });
    }
    if (m_takeContents)
        connect(m_takeContents, &QCheckBox::clicked, this, [this] { toggleTakeContentsFromSheetAction(); });
    if (m_refresh)
        connect(m_refresh, &QCheckBox::clicked, this, [this] { toggleRefreshWhenEntersScreenAction(); });
    if (m_overrideQuery)
        connect(m_overrideQuery, &QCheckBox::clicked, this, [this] { toggleOverrideQueryAction(); });
    if (m_queryField)
        connect(m_queryField, &QLineEdit::editingFinished, this, [this] { setQueryAction(); });
    if (m_editScriptButton)
        connect(m_editScriptButton, &QPushButton::clicked, this, [this] { editDynamicRowValueTransformerScriptAction(); });

    // Any change of the project graph (sheets added, renamed or removed; this pane's own edits) redisplays.
    ZWNotificationCenter::defaultCenter().addObserver(
        ZWObjectRef(this), kQBTDocumentAppPatchWasModifiedNotification, {},
        [this](const ZWNotification& notification) { appPatchWasModified(notification); });
}

// Both tagged labels are searched for in the row field's parent. They are found only while the row
// field exists and shares that parent, as buildView places them.
QLabel* QBTDataSourceInspector::rowLabel() const
{
    QWidget* superview = m_sourceRow ? m_sourceRow->parentWidget() : nullptr;
    return qobject_cast<QLabel*>(ZWViewWithTag(superview, kRowLabelTag));
}

QLabel* QBTDataSourceInspector::helpText() const
{
    QWidget* superview = m_sourceRow ? m_sourceRow->parentWidget() : nullptr;
    return qobject_cast<QLabel*>(ZWViewWithTag(superview, kHelpTextTag));
}

// True only when an object is inspected and its class declares a property named key; this is how
// the pane tells which settings an object supports.
bool QBTDataSourceInspector::answers(const char* key) const
{
    ZWObject* object = inspectedObject();
    return object && object->classInfo().findProperty(QString::fromLatin1(key));
}

// Reads through key-value access only after answers succeeds, so an unsupported key gives an
// invalid QVariant instead of a lookup on the object.
QVariant QBTDataSourceInspector::value(const char* key) const
{
    ZWObject* object = inspectedObject();
    return answers(key) ? object->valueForKey(QString::fromLatin1(key)) : QVariant();
}

// Notifications that arrive while nothing is inspected are ignored.
void QBTDataSourceInspector::appPatchWasModified(const ZWNotification&)
{
    if (inspectedObject())
        requestRefresh();
}

// Built afresh on every updateDisplay, so added or renamed sheets show up; choosing an item runs
// selectSourceDataSheetAction.
ZWMenuModel QBTDataSourceInspector::dataSheetsMenu()
{
    QBTDocument* doc = document();
    return QBTDataSheetMenus::sheets(doc ? doc->appPatch() : nullptr,
                                     [this](const ZWMenuItem& item) { selectSourceDataSheetAction(item); });
}

ZWMenuModel QBTDataSourceInspector::dataSlotsMenu(const ZWMenuItem::Action& action)
{
    ZWMenuModel menu(QStringLiteral("<sources>"));
    // This first item has no represented object; when selectDynamicRowDataSlotAction is the
    // action, choosing it stores no slot.
    menu.addItem(QStringLiteral("- No selection")).setAction(action);
    menu.addSeparator();
    QBTDocument* doc = document();
    const QList<QBTDataSlotNodePtr> found = doc && doc->appPatch() ? doc->appPatch()->dataSlots() : QList<QBTDataSlotNodePtr>();
    for (int i = 0; i < found.size(); ++i) {
        const QString title = found[i]->name().isEmpty() ? QStringLiteral("(untitled)") : found[i]->name();
        ZWMenuItem& item = menu.addItem(title, kFirstDataSlotTag + i);
        item.setRepresentedObject(ZWVariant(found[i]));
        item.setAction(action);
    }
    if (found.isEmpty())
        menu.addItem(QStringLiteral("(No data slots in this project)")).setEnabled(false);
    return menu;
}

void QBTDataSourceInspector::updateDisplay()
{
    ZWObject* object = inspectedObject();
    if (!object)
        return;
    // The pane starts active only if the object has sourceDataSheet at all; paging, checked below,
    // can still switch it off.
    bool active = answers("sourceDataSheet");
    const auto* block = dynamic_cast<const QBTNestingContainerClip*>(object);
    const bool multi = block && block->displaysMultipleRowsFromSourceDataSheet();
    const bool pagingCapable = answers("makesAutoexpandingSequenceFromDataSheet");
    const bool answersRefresh = answers("refreshDataSheet");
    const bool answersQuery = answers("overrideDataSheetQuery");

    // The popup gets its menu before the early return, so even an inactive pane lists the current
    // sheets.
    if (m_sheetPopup)
        m_sheetPopup->setMenuModel(dataSheetsMenu());

    // Example: a screen with makesAutoexpandingSequenceFromDataSheet set has paging true, so
    // active becomes false and the help text says Paging overrides the setting.
    const bool paging = pagingCapable && value("makesAutoexpandingSequenceFromDataSheet").toBool();
    if (paging)
        active = false;

    m_takeContents->setEnabled(active);
    m_sheetPopup->setEnabled(active);
    // A block that shows many rows has no single row, so the row field is disabled and both it and
    // its label are hidden.
    m_sourceRow->setEnabled(active && !multi);
    // Reset first so that an inactive pane or a multi-row block never shows a stale row number.
    m_sourceRow->setDoubleValue(0);
    m_sourceRow->setHidden(multi);
    if (QLabel* label = rowLabel())
        label->setHidden(multi);
    m_refresh->setEnabled(active && answersRefresh);
    m_overrideQuery->setEnabled(active && answersQuery);
    m_queryField->setEnabled(active && answersQuery);

    // Only objects that answer the paging key get the paging or screen-row text; all others get
    // the element text.
    if (QLabel* help = helpText()) {
        if (pagingCapable)
            help->setText(paging ? kOverriddenByPagingText : kScreenRowText);
        else
            help->setText(kElementText);
    }
    // An inactive pane keeps its controls disabled and reads none of the remaining keys.
    if (!active)
        return;

    const bool takes = value("takeContentsFromDataSheet").toBool();
    m_takeContents->setChecked(takes);
    // If no popup item stands for the stored sheet (none is set, or it is no longer listed), index
    // -1 clears the selection.
    if (!m_sheetPopup->selectItemWithRepresentedObject(value("sourceDataSheet")))
        m_sheetPopup->setCurrentIndex(-1);
    m_refresh->setChecked(value("refreshDataSheet").toBool());
    m_overrideQuery->setChecked(value("overrideDataSheetQuery").toBool());
    m_queryField->setText(value("dataSheetQuery").toString());

    // A multi-row block keeps the 0 set above in its hidden field.
    if (takes) {
        if (!multi)
            m_sourceRow->setDoubleValue(double(value("sourceDataRow").toLongLong()));
    } else {
        // When contents are not taken from the sheet, every control except the checkbox is
        // disabled again, overriding the enabling above.
        for (QWidget* control : std::initializer_list<QWidget*>{m_sheetPopup, m_sourceRow, m_refresh, m_overrideQuery, m_queryField})
            control->setEnabled(false);
    }
}

// Returns false when nothing is inspected; otherwise passes on applyEdit's answer, which the
// toggle action uses to restore the display.
bool QBTDataSourceInspector::edit(const char* key, const QVariant& newValue, VivuInspectorFollowUps followUps,
                                  const QString& actionName)
{
    ZWObject* object = inspectedObject();
    if (!object)
        return false;
    return applyEdit({object}, QString::fromLatin1(key), newValue, followUps, actionName);
}

// The pane's own bit is acted on first, then all follow-ups go to the base class.
void QBTDataSourceInspector::runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps)
{
    if ((followUps.toInt() & kTellFragmentLayoutChanged) && delegate())
        delegate()->inspectorDidChangeFragmentLevelLayoutProperties(this);
    VivuInspector::runFollowUps(targets, followUps);
}

// Targets that are not QBTClipBaseElement are dropped, and when none remain the base class is not
// called at all.
void QBTDataSourceInspector::performLayoutAndNotify(const QList<ZWObject*>& targets)
{
    QList<ZWObject*> elements;
    for (ZWObject* target : targets)
        if (dynamic_cast<QBTClipBaseElement*>(target))
            elements.append(target);
    if (!elements.isEmpty())
        VivuInspector::performLayoutAndNotify(elements);
}

namespace {

// Merges a pane-private bit into the standard follow-ups through their integer form.
VivuInspectorFollowUps withOwn(VivuInspectorFollowUps followUps, int own)
{
    return VivuInspectorFollowUps::fromInt(followUps.toInt() | own);
}

} // namespace

void QBTDataSourceInspector::toggleTakeContentsFromSheetAction()
{
    if (!m_takeContents)
        return;
    // The screen-level delegate call is requested only when a sheet is already chosen.
    const bool hasSheet = ZWObjectFromVariant(value("sourceDataSheet")) != nullptr;
    VivuInspectorFollowUps followUps = VivuInspectorFollowUp::ProjectMapLinksChanged | VivuInspectorFollowUp::LayoutAndNotify
                                       | VivuInspectorFollowUp::Refresh;
    if (hasSheet)
        followUps = withOwn(followUps, kTellFragmentLayoutChanged);
    // If the edit is refused, redisplaying puts the checkbox back to the stored state.
    if (!edit("takeContentsFromDataSheet", m_takeContents->isChecked(), followUps,
              QStringLiteral("Set Take Contents From Data Sheet")))
        updateDisplay();
}

void QBTDataSourceInspector::selectSourceDataSheetAction(const ZWMenuItem& item)
{
    const auto sheet = ZWObjectFromVariant<QBTDataSheetNode>(item.representedObject());
    // An item whose represented object is not a data sheet is logged and changes nothing.
    if (!sheet) {
        ZWLog(QStringLiteral("** %s: invalid object: %@"), ZW_METHOD_NAME, item.representedObject().toString());
        return;
    }
    // A new sheet changes project-map links and layout, and the own bit tells the delegate of a
    // screen-level change.
    edit("sourceDataSheet", ZWVariant(sheet),
         withOwn(VivuInspectorFollowUp::ProjectMapLinksChanged | VivuInspectorFollowUp::LayoutAndNotify,
                 kTellFragmentLayoutChanged),
         QStringLiteral("Set Source Data Sheet"));
}

void QBTDataSourceInspector::selectRowAction()
{
    if (!m_sourceRow)
        return;
    // Whole rows from the top of the sheet: a fraction is cut toward zero, and there is no row before the
    // first.
    const double typed = m_sourceRow->doubleValue();
    // Examples: 3.7 stores 3; -2.4 truncates to -2 and is raised to 0; NaN or infinity store 0.
    const qint64 row = std::isfinite(typed) ? std::max<qint64>(0, qint64(std::trunc(typed))) : 0;
    edit("sourceDataRow", QVariant::fromValue(row),
         withOwn(VivuInspectorFollowUp::LayoutAndNotify, kTellFragmentLayoutChanged), QStringLiteral("Set Source Data Row"));
    // The field shows what was stored, not what was typed.
    updateDisplay();
}

// This setting and the two query settings below are stored with no follow-ups.
void QBTDataSourceInspector::toggleRefreshWhenEntersScreenAction()
{
    if (m_refresh)
        edit("refreshDataSheet", m_refresh->isChecked(), {}, QStringLiteral("Set Refresh Data Sheet"));
}

void QBTDataSourceInspector::toggleOverrideQueryAction()
{
    if (m_overrideQuery)
        edit("overrideDataSheetQuery", m_overrideQuery->isChecked(), {}, QStringLiteral("Set Override Data Sheet Query"));
}

void QBTDataSourceInspector::setQueryAction()
{
    if (m_queryField)
        edit("dataSheetQuery", m_queryField->text(), {}, QStringLiteral("Set Data Sheet Query"));
}

void QBTDataSourceInspector::selectDynamicRowDataSlotAction(const ZWMenuItem& item)
{
    // An item without an object, such as "- No selection", stores an invalid QVariant, so no slot
    // is set.
    edit("sourceDataRowDataSlot", ZWObjectFromVariant(item.representedObject()) ? item.representedObject() : QVariant(), {},
         QStringLiteral("Set Dynamic Row Data Slot"));
}

QString QBTDataSourceInspector::editDynamicRowValueTransformerScriptAction()
{
    const QString script = value("sourceDataRowValueTransformerScript").toString();
    // A stored script made only of whitespace counts as none; the default is then built from the
    // object's name key.
    if (script.trimmed().isEmpty())
        return defaultDynamicRowScript(value("name").toString());
    return script;
}

// Only redisplays; unlike the linkage pane, it posts nothing and does not tell the delegate.
void QBTDataSourceInspector::editorDidUpdateScriptForProjectObject(ZWObject*)
{
    updateDisplay();
}
