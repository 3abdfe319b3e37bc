/*
 * Drives the keyline pane: name, direction, position as a percentage of the screen, origin,
 * per-device position overrides, and whether the keyline belongs to all screens. Positions are
 * stored in pixels and shown as percentages of the width or height of the relevant screen format.
 * Each action snapshots the guide with stateRecord, hands that snapshot to registerStep as the
 * undo record, changes the guide, and lays out the screen in editing with the guide named in the
 * notification. Undo replays a snapshot through _setGuideStateFromUndo, which registers the
 * reverse snapshot in turn. The pane refreshes when another sender lays out the edited screen's
 * guides.
 */
#include "QBTScreenGuideInspector.h"

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTFragmentLayoutAndNotify.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTScrollTriggerGuide.h"
#include "VivuDocumentServices.h"
#include "VivuInspectorDelegate.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWWidgetDrawing.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <mutex>

// This text is shown above the menu when the guide has no override in the mobile format range.
const QString QBTScreenGuideInspector::kInterfaceFileName = QStringLiteral("ScreenGuideProperties");
const QString QBTScreenGuideInspector::kNoOverridesLabel = QStringLiteral("Available devices for override:");
const QString QBTScreenGuideInspector::kSetKeylineActionName = QStringLiteral("Set Keyline Property");

namespace {

using namespace QBTInterfaceFileBuilding;

constexpr int kViewWidth = 260;
constexpr int kViewHeight = 214;
// These are the inclusive bounds of the formats listed in the overrides menu and counted in the
// summary label.
constexpr QBTMobileScreenFormat kFirstMobileFormat = 1;
constexpr QBTMobileScreenFormat kLastMobileFormat = 24;

// These are the keys of the snapshot built by stateRecord and read back by _setGuideStateFromUndo.
// The last one is also the userInfo key that marks a layout as touching screen guides.
const QString kGuideKey = QStringLiteral("guide");
const QString kNameKey = QStringLiteral("name");
const QString kAxisKey = QStringLiteral("isParallelToXAxis");
const QString kPositionKey = QStringLiteral("basePosition");
const QString kOriginKey = QStringLiteral("screenGuideOrigin");
const QString kOverrideKey = QStringLiteral("positionOverride");
const QString kMasterKey = QStringLiteral("master");
const QString kScreenKey = QStringLiteral("screen");
const QString kLayoutModifiedForScreenGuidesKey = QStringLiteral("layoutModifiedForScreenGuides");

QWidget* buildView(QWidget* parent)
{
    // The direction segments are ordered vertical then horizontal, matching segment 1 for a guide
    // parallel to the X axis. updateDisplay rewrites the outer labels of the origin segments to
    // suit the direction.
    auto* root = new QWidget(parent);
    root->resize(kViewWidth, kViewHeight);
    label(root, QStringLiteral("Name:"), QRect(8, 8, 60, 20));
    make<QLineEdit>(root, "name", QRect(70, 6, 182, 22));
    label(root, QStringLiteral("Direction:"), QRect(8, 36, 60, 20));
    segments(root, "positionSel", {QStringLiteral("Vertical"), QStringLiteral("Horizontal")}, QRect(70, 34, 182, 22));
    label(root, QStringLiteral("Position %:"), QRect(8, 64, 60, 20));
    make<QLineEdit>(root, "offsetField", QRect(70, 62, 60, 22));
    segments(root, "offsetOriginSel", {QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")},
             QRect(134, 62, 118, 22));
    QLabel* summary = make<QLabel>(root, "overrideLabel", QRect(8, 92, 244, 18));
    summary->setFont(ZWSystemFontOfSize(10));
    make<ZWPopUpButton>(root, "overridePopup", QRect(8, 112, 244, 22));
    make<QCheckBox>(root, "selOverrideEnabledCheckbox", QRect(8, 140, 120, 20))->setText(QStringLiteral("Override %:"));
    make<QLineEdit>(root, "selOverrideOffsetField", QRect(134, 139, 60, 22));
    QWidget* master = make<QWidget>(root, "masterContainer", QRect(0, 168, kViewWidth, 40));
    make<QCheckBox>(master, "masterCheckbox", QRect(8, 10, 244, 20))->setText(QStringLiteral("Master keyline (all screens)"));
    return root;
}

void registerInterfaceFile()
{
    // Registration happens once per process, however many panes are built.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            QBTScreenGuideInspector::kInterfaceFileName,
            {{QStringLiteral("name"), QStringLiteral("positionSel"), QStringLiteral("offsetField"),
              QStringLiteral("offsetOriginSel"), QStringLiteral("overrideLabel"), QStringLiteral("overridePopup"),
              QStringLiteral("selOverrideEnabledCheckbox"), QStringLiteral("selOverrideOffsetField"),
              QStringLiteral("masterContainer"), QStringLiteral("masterCheckbox")},
             {}},
            buildView);
    });
}

bool isMobileFormat(QBTMobileScreenFormat format)
{
    // Example: with bounds 1 and 24, formats 0 and 25 both fall outside.
    return format >= kFirstMobileFormat && format <= kLastMobileFormat;
}

QList<QBTMobileScreenFormat> mobileOverrides(const QBTScreenGuide& guide)
{
    // Only overrides in the mobile range count toward the summary label.
    QList<QBTMobileScreenFormat> formats;
    for (QBTMobileScreenFormat format : guide.overriddenScreenFormats())
        if (isMobileFormat(format))
            formats.append(format);
    return formats;
}

} // namespace

QWidget* QBTScreenGuideInspector::loadView()
{
    registerInterfaceFile();
    return QBTInterfaceFile::load(kInterfaceFileName);
}

// The view is registered and loaded before the base class takes it, and the outlets are fetched
// right after.
QBTScreenGuideInspector::QBTScreenGuideInspector() : VivuInspector(loadView())
{
    awakeFromNib();
}

QBTScreenGuideInspector::~QBTScreenGuideInspector() = default;

double QBTScreenGuideInspector::referenceSize(bool horizontal, QBTMobileScreenFormat format)
{
    // A horizontal guide is measured along the height and a vertical one along the width. Example:
    // for a 400 by 800 pixel format, a horizontal guide at 200 pixels shows 25%. Callers check for
    // 0 before dividing.
    const QSizeF size = QBTMobileScreenFormatResolutionInPixels(format);
    return horizontal ? size.height() : size.width();
}

QString QBTScreenGuideInspector::overrideLabelText(qsizetype count)
{
    // Example: 1 gives "1 override, shown in blue in following list:" and 3 gives "3 overrides,
    // shown in blue in following list:".
    if (count == 0)
        return kNoOverridesLabel;
    return QStringLiteral("%1 override%2, shown in blue in following list:")
        .arg(count)
        .arg(count > 1 ? QStringLiteral("s") : QString());
}

void QBTScreenGuideInspector::awakeFromNib()
{
    QWidget* root = view();
    m_name = outlet<QLineEdit>(root, "name");
    m_positionSel = outlet<ZWSegmentedControl>(root, "positionSel");
    // Both percentage fields are swapped for number scrub fields, and the pane keeps the returned
    // scrub field, which may be null.
    m_offsetField = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "offsetField"), 2);
    m_offsetOriginSel = outlet<ZWSegmentedControl>(root, "offsetOriginSel");
    m_overrideLabel = outlet<QLabel>(root, "overrideLabel");
    m_overridePopup = outlet<ZWPopUpButton>(root, "overridePopup");
    m_selOverrideEnabledCheckbox = outlet<QCheckBox>(root, "selOverrideEnabledCheckbox");
    m_selOverrideOffsetField = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "selOverrideOffsetField"), 2);
    m_masterContainer = QBTInterfaceFile::outlet(root, QStringLiteral("masterContainer"));
    m_masterCheckbox = outlet<QCheckBox>(root, "masterCheckbox");
    // Each scrub field steps by 1 percent and has this pane as its delegate.
    for (ZWNumberScrubField* field : {m_offsetField, m_selOverrideOffsetField}) {
        if (!field)
            continue;
        field->setIncrement(1.0);
        field->setInterfaceTint(1);
        field->setDelegate(this);
    }
    // No override format is chosen until the user picks one from the menu, so the override check
    // box starts disabled.
    m_selectedOverrideFormat = kNoFormat;

    if (m_name)
        connect(m_name, &QLineEdit::editingFinished, this, [this] { setNameAction(m_name); });
    if (m_positionSel)
        connect(m_positionSel, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* s) { selectPositionAction(s); });
    if (m_offsetField)
        connect(m_offsetField, &ZWNumberScrubField::action, this, [this](ZWNumberScrubField* f) { setOffsetAction(f); });
    if (m_offsetOriginSel)
        connect(m_offsetOriginSel, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* s) { setOffsetAction(s); });
    if (m_selOverrideEnabledCheckbox)
        connect(m_selOverrideEnabledCheckbox, &QCheckBox::clicked, this,
                [this] { setOverrideEnabledAction(m_selOverrideEnabledCheckbox); });
    if (m_selOverrideOffsetField)
        connect(m_selOverrideOffsetField, &ZWNumberScrubField::action, this,
                [this](ZWNumberScrubField* f) { setOverrideOffsetAction(f); });
    if (m_masterCheckbox)
        connect(m_masterCheckbox, &QCheckBox::clicked, this, [this] { toggleMasterAction(m_masterCheckbox); });

    // Every patch-modified notification reaches patchWasModified, which filters out the ones that
    // do not concern this pane.
    m_patchToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, {},
        [this](const ZWNotification& notification) { patchWasModified(notification); });
}

QBTScreenGuide* QBTScreenGuideInspector::inspectedGuide() const
{
    // This is null when nothing, or something other than a screen guide, is inspected; every
    // action starts here.
    return dynamic_cast<QBTScreenGuide*>(inspectedObject());
}

QBTFragment* QBTScreenGuideInspector::screenInEditing()
{
    QBTDocument* doc = document();
    return doc ? doc->fragmentInEditing() : nullptr;
}

bool QBTScreenGuideInspector::isMasterGuide(const QBTScreenGuide& guide)
{
    // A guide counts as master when the app patch root lists it by identity; with no document or
    // root, it counts as not master.
    QBTDocument* doc = document();
    const QBTAppPatchRootNode* root = doc && doc->appPatch() ? doc->appPatch()->rootNode() : nullptr;
    if (!root)
        return false;
    for (const QBTScreenGuidePtr& master : root->screenGuides())
        if (master.get() == &guide)
            return true;
    return false;
}

void QBTScreenGuideInspector::patchWasModified(const ZWNotification& notification)
{
    // Only changes to the tiled patch of the screen in editing are handled. Of those,
    // notifications sent with this pane as sender, and those without the screen-guide layout key,
    // are skipped.
    QBTFragment* screen = screenInEditing();
    if (!screen || notification.object() != ZWObjectRef(screen->tiledPatch()))
        return;
    const QVariantMap& info = notification.userInfo();
    if (info.value(QStringLiteral("sender")).value<ZWObjectRef>() == ZWObjectRef(this)
        || !info.contains(kLayoutModifiedForScreenGuidesKey))
        return;
    updateDisplay();
}

void QBTScreenGuideInspector::updateDisplay()
{
    // Nothing is written to the controls when no guide is inspected.
    QBTScreenGuide* guide = inspectedGuide();
    if (!guide)
        return;
    const bool horizontal = guide->isParallelToXAxis();
    if (m_masterCheckbox)
        m_masterCheckbox->setChecked(isMasterGuide(*guide));
    if (m_name)
        m_name->setText(guide->name());
    if (m_positionSel) {
        m_positionSel->setSelectedSegment(horizontal ? 1 : 0);
        // The direction cannot be changed for scroll-trigger guides.
        m_positionSel->setEnabled(!dynamic_cast<QBTScrollTriggerGuide*>(guide));
    }
    if (m_offsetField) {
        const double reference = referenceSize(horizontal, guide->baseFormat());
        // The base position in pixels is shown as a percentage of the base format's size, or as 0
        // when that size is 0.
        m_offsetField->setDoubleValue(reference != 0 ? guide->basePosition() / reference * 100.0 : 0.0);
    }
    if (m_offsetOriginSel) {
        // Segments 0 and 2 read Top and Bottom for a horizontal guide and Left and Right for a
        // vertical one; segment 1 keeps its label.
        m_offsetOriginSel->setLabel(horizontal ? QStringLiteral("Top") : QStringLiteral("Left"), 0);
        m_offsetOriginSel->setLabel(horizontal ? QStringLiteral("Bottom") : QStringLiteral("Right"), 2);
        m_offsetOriginSel->setSelectedSegment(int(guide->screenGuideOrigin()));
    }
    // The menu and summary are rebuilt before the override controls read m_selectedOverrideFormat.
    _populateOverridesMenu();

    const bool chosen = m_selectedOverrideFormat != kNoFormat;
    double overridePosition = 0;
    // hasOverride needs both a chosen format and an override stored for that format. The check box
    // is enabled as soon as any format is chosen, but the field only when an override exists.
    const bool hasOverride = chosen && guide->getOverridePosition(&overridePosition, QBTMobileScreenFormat(m_selectedOverrideFormat));
    if (m_selOverrideEnabledCheckbox) {
        m_selOverrideEnabledCheckbox->setChecked(hasOverride);
        m_selOverrideEnabledCheckbox->setEnabled(chosen);
    }
    if (m_selOverrideOffsetField) {
        m_selOverrideOffsetField->setEnabled(hasOverride);
        // Example: an override of 400 pixels for a horizontal guide on an 800-pixel-high format
        // shows 50.
        const double reference = hasOverride ? referenceSize(horizontal, QBTMobileScreenFormat(m_selectedOverrideFormat)) : 0;
        m_selOverrideOffsetField->setDoubleValue(reference != 0 ? overridePosition / reference * 100.0 : 0.0);
    }
    if (m_masterContainer) {
        const QBTFragment* screen = screenInEditing();
        // The master option is hidden unless a screen is in editing and that screen supports
        // master guides.
        m_masterContainer->setHidden(!screen || !screen->supportsMasterScreenGuides());
    }
}

ZWMenuModel QBTScreenGuideInspector::overridesMenu()
{
    ZWMenuModel menu{QString()};
    QBTScreenGuide* guide = inspectedGuide();
    const QList<QBTMobileScreenFormat> overridden = guide ? guide->overriddenScreenFormats() : QList<QBTMobileScreenFormat>();
    // Titles are drawn at the pop-up's own point size, or at 11 when there is no pop-up or its
    // font is sized in pixels, in which case pointSizeF returns -1.
    const double pointSize = m_overridePopup && m_overridePopup->font().pointSizeF() > 0 ? m_overridePopup->font().pointSizeF() : 11;
    // There is one item per format from first to last inclusive, tagged with the format, so
    // selectOverrideAction can read the format back from the tag.
    for (QBTMobileScreenFormat format = kFirstMobileFormat; format <= kLastMobileFormat; ++format) {
        const bool isOverridden = overridden.contains(format);
        const QString title = (isOverridden ? QStringLiteral("✓ ") : QString())
                              + QStringLiteral("%1 %2").arg(QBTLocalizedDeviceNameForMobileScreenFormat(format),
                                                            QBTLocalizedScreenInfoForMobileScreenFormat(format));
        ZWMenuItem& item = menu.addItem(title, int(format));
        // Overridden formats get a check-mark prefix and a blue run, so the count in the summary
        // label matches the blue items here.
        item.setRuns({{title, pointSize, false, isOverridden ? ZWRGBColor(0, 0.3, 0.9, 1) : ZWGreyColor(0, 0.9)}});
        item.setAction([this](const ZWMenuItem& chosen) { selectOverrideAction(chosen); });
    }
    return menu;
}

void QBTScreenGuideInspector::_populateOverridesMenu()
{
    QBTScreenGuide* guide = inspectedGuide();
    if (m_overridePopup) {
        // Signals are blocked while the menu is swapped and reselected, so the rebuild emits
        // nothing from the pop-up.
        const QSignalBlocker quiet(m_overridePopup);
        m_overridePopup->setMenuModel(overridesMenu());
        // The chosen format stays selected across rebuilds.
        if (m_selectedOverrideFormat != kNoFormat)
            m_overridePopup->selectItemWithTag(int(m_selectedOverrideFormat));
    }
    if (m_overrideLabel)
        m_overrideLabel->setText(overrideLabelText(guide ? mobileOverrides(*guide).size() : 0));
}

// --- undo

QVariantMap QBTScreenGuideInspector::stateRecord(QBTScreenGuide& guide)
{
    // The snapshot holds identity, name, axis, base position and origin; a copy of the override
    // object, so later edits to the guide leave the record as it was; master membership; and the
    // screen in editing at the time.
    const QBTScreenFormatPropertyOverridePtr override = guide.positionOverride();
    return {{kGuideKey, strongVariant(&guide)},
            {kNameKey, guide.name()},
            {kAxisKey, guide.isParallelToXAxis()},
            {kPositionKey, guide.basePosition()},
            {kOriginKey, guide.screenGuideOrigin()},
            {kOverrideKey, override ? ZWVariant(override->copyObject()) : QVariant()},
            {kMasterKey, isMasterGuide(guide)},
            {kScreenKey, QVariant::fromValue(ZWObjectRef(screenInEditing()))}};
}

void QBTScreenGuideInspector::registerStep(const QVariantMap& before, const QString& key)
{
    QBTDocument* doc = document();
    ZWUndoManager* undo = doc ? doc->undoManager() : nullptr;
    const ZWObjectRef guide(ZWObjectFromVariant(before.value(kGuideKey)));
    // With no undo manager, no step is taken. When m_dragStep reports that this guide and key
    // continue the step already registered, nothing new is registered, so the first snapshot of
    // such a run is the one undone to.
    if (!undo || m_dragStep.continuesStep(undo, guide, key))
        return;
    undo->registerUndo(this, &QBTScreenGuideInspector::_setGuideStateFromUndo, before);
    undo->setActionName(kSetKeylineActionName);
    // The guide and key are remembered, so following changes can be matched against them.
    m_dragStep.didRegister(undo, guide, key);
}

void QBTScreenGuideInspector::_setGuideStateFromUndo(const QVariantMap& record)
{
    const auto guide = ZWObjectFromVariant<QBTScreenGuide>(record.value(kGuideKey));
    if (!guide)
        return;
    // The current state is captured before anything is applied and becomes the reverse record. It
    // keeps the screen of the incoming record rather than the screen now in editing.
    QVariantMap reverse = stateRecord(*guide);
    reverse.insert(kScreenKey, record.value(kScreenKey));
    guide->setName(record.value(kNameKey).toString());
    guide->setIsParallelToXAxis(record.value(kAxisKey).toBool());
    guide->setBasePosition(record.value(kPositionKey).toDouble());
    guide->setScreenGuideOrigin(record.value(kOriginKey).toULongLong());
    // Overrides are rebuilt only when the record carries an override object: every current format
    // is cleared, then each stored format's position is set again.
    if (const auto overrides = ZWObjectFromVariant<QBTScreenFormatPropertyOverride>(record.value(kOverrideKey))) {
        for (QBTMobileScreenFormat format : guide->overriddenScreenFormats())
            guide->clearOverridePositionForScreenFormat(format);
        for (QBTMobileScreenFormat format : overrides->overriddenScreenFormats()) {
            double position = 0;
            if (overrides->getDouble(&position, format))
                guide->setOverridePosition(position, format);
        }
    }
    // List membership is restored against the screen the snapshot was taken on. moveGuide changes
    // nothing when the guide is already where the record puts it.
    moveGuide(guide, record.value(kMasterKey).toBool(), record.value(kScreenKey).value<ZWObjectRef>().as<QBTFragment>());

    QBTFragment* screen = screenInEditing();
    // The screen now in editing is laid out with this guide named as modified. The display is then
    // refreshed only when the restored guide is the one shown.
    if (screen)
        QBTPerformClipLayoutAndNotify(*screen, QVariant::fromValue(ZWObjectRef(this)), std::nullopt,
                                      {{kLayoutModifiedForScreenGuidesKey, QVariantList{ZWVariant(guide)}}});
    if (guide.get() == inspectedGuide())
        updateDisplay();
    // The reverse record is registered as the opposite step of this one.
    if (QBTDocument* doc = document(); doc && doc->undoManager())
        doc->undoManager()->registerUndo(this, &QBTScreenGuideInspector::_setGuideStateFromUndo, reverse);
}

// --- relayout

void QBTScreenGuideInspector::_performClipLayoutAndNotify()
{
    // This logs and stops when no screen is in editing. Otherwise it lays the screen out with this
    // pane as sender and, when a guide is inspected, names that guide under the screen-guides key.
    QBTFragment* screen = screenInEditing();
    if (!screen) {
        ZWLog(QStringLiteral("** %s: no screen in editing"), ZW_METHOD_NAME);
        return;
    }
    QVariantMap info;
    if (QBTScreenGuide* guide = inspectedGuide())
        info.insert(kLayoutModifiedForScreenGuidesKey, QVariantList{strongVariant(guide)});
    QBTPerformClipLayoutAndNotify(*screen, QVariant::fromValue(ZWObjectRef(this)), std::nullopt, info);
}

// --- actions

void QBTScreenGuideInspector::setNameAction(QObject* sender)
{
    QBTScreenGuide* guide = inspectedGuide();
    auto* field = qobject_cast<QLineEdit*>(sender);
    if (!guide || !field)
        return;
    QString name = field->text();
    // An overlong name is cut to kMaxNameLength, and the field shows the cut text.
    if (name.size() > kMaxNameLength) {
        name.truncate(kMaxNameLength);
        field->setText(name);
    }
    // An unchanged name registers no undo step.
    if (name == guide->name())
        return;
    registerStep(stateRecord(*guide), kNameKey);
    guide->setName(name);
    // The delegate is told after the change; a rename runs no layout.
    if (delegate())
        delegate()->inspectorDidChangeFragmentLevelLayoutProperties(this);
}

void QBTScreenGuideInspector::selectPositionAction(QObject* sender)
{
    QBTScreenGuide* guide = inspectedGuide();
    auto* control = qobject_cast<ZWSegmentedControl*>(sender);
    if (!guide || !control)
        return;
    // Segment 1 means horizontal; any other value means vertical.
    const bool horizontal = control->selectedSegment() == 1;
    if (horizontal != guide->isParallelToXAxis()) {
        registerStep(stateRecord(*guide), kAxisKey);
        guide->setIsParallelToXAxis(horizontal);
    }
    // The display is refreshed even without a change, so the origin labels match the direction,
    // and then the screen is laid out.
    updateDisplay();
    _performClipLayoutAndNotify();
}

void QBTScreenGuideInspector::setOffsetAction(QObject* sender)
{
    QBTScreenGuide* guide = inspectedGuide();
    if (!guide)
        return;
    // The snapshot is taken before either branch changes the guide.
    const QVariantMap before = stateRecord(*guide);
    if (sender == m_offsetField) {
        const double reference = referenceSize(guide->isParallelToXAxis(), guide->baseFormat());
        if (reference == 0) {
            // Without a reference size no percentage can be taken.
            updateDisplay();
            return;
        }
        // Example: 25 in the field with an 800-pixel reference stores 200 pixels; a value equal to
        // the current one registers nothing.
        const double position = m_offsetField->doubleValue() / 100.0 * reference;
        if (position != guide->basePosition()) {
            registerStep(before, kPositionKey);
            guide->setBasePosition(position);
        }
    } else if (sender == m_offsetOriginSel) {
        const int segment = m_offsetOriginSel->selectedSegment();
        // A negative segment (none selected), or the current origin, leaves the guide and the undo
        // stack untouched; the layout still runs.
        if (segment >= 0 && quint64(segment) != guide->screenGuideOrigin()) {
            registerStep(before, kOriginKey);
            guide->setScreenGuideOrigin(quint64(segment));
        }
    }
    _performClipLayoutAndNotify();
}

void QBTScreenGuideInspector::selectOverrideAction(const ZWMenuItem& item)
{
    // The item tag is the format number that overridesMenu set.
    m_selectedOverrideFormat = quint64(item.tag());
    // The pop-up is still running the chosen item: its menu is rebuilt once it has finished.
    QMetaObject::invokeMethod(this, [this] { updateDisplay(); }, Qt::QueuedConnection);
}

void QBTScreenGuideInspector::setOverrideEnabledAction(QObject* sender)
{
    QBTScreenGuide* guide = inspectedGuide();
    auto* box = qobject_cast<QCheckBox*>(sender);
    // A chosen format is required, and the check box is disabled without one.
    if (!guide || !box || m_selectedOverrideFormat == kNoFormat)
        return;
    const auto format = QBTMobileScreenFormat(m_selectedOverrideFormat);
    // Passing null only asks whether an override exists.
    const bool has = guide->getOverridePosition(nullptr, format);
    if (box->isChecked() != has) {
        registerStep(stateRecord(*guide), kOverrideKey);
        // A new override starts at 0 pixels, so the field then shows 0.
        if (box->isChecked())
            guide->setOverridePosition(0.0, format);
        else
            guide->clearOverridePositionForScreenFormat(format);
    }
    updateDisplay();
    _performClipLayoutAndNotify();
}

void QBTScreenGuideInspector::setOverrideOffsetAction(QObject* sender)
{
    QBTScreenGuide* guide = inspectedGuide();
    auto* field = qobject_cast<ZWNumberScrubField*>(sender);
    if (!guide || !field || m_selectedOverrideFormat == kNoFormat)
        return;
    const auto format = QBTMobileScreenFormat(m_selectedOverrideFormat);
    // The percentage is converted against the chosen format's size, not the base format's; a zero
    // size only refreshes the display.
    const double reference = referenceSize(guide->isParallelToXAxis(), format);
    if (reference == 0) {
        updateDisplay();
        return;
    }
    // A step goes to registerStep for every edit of the field, where m_dragStep may fold it into
    // the current step.
    registerStep(stateRecord(*guide), kOverrideKey);
    guide->setOverridePosition(field->doubleValue() / 100.0 * reference, format);
    _performClipLayoutAndNotify();
}

bool QBTScreenGuideInspector::moveGuide(const QBTScreenGuidePtr& guide, bool toMaster, QBTFragment* screen)
{
    QBTDocument* doc = document();
    // This needs a document with a root and a screen, and it returns true only when the guide
    // changed lists.
    QBTAppPatchRootNode* root = doc && doc->appPatch() ? doc->appPatch()->rootNode() : nullptr;
    if (!guide || !root || !screen)
        return false;
    const bool isMaster = root->screenGuides().contains(guide);
    // Moving to master takes the guide out of the screen's list and adds it to the root's.
    if (toMaster && !isMaster) {
        screen->removeScreenGuide(guide);
        root->addScreenGuide(guide);
        return true;
    }
    // Moving to a screen takes the guide out of the root's list and adds it to the screen's,
    // unless the screen already holds it. In every other case, such as moving a master guide to
    // master, nothing changes.
    if (!toMaster && !screen->screenGuides().contains(guide)) {
        root->removeScreenGuide(guide);
        screen->addScreenGuide(guide);
        return true;
    }
    return false;
}

void QBTScreenGuideInspector::toggleMasterAction(QObject* sender)
{
    auto* box = qobject_cast<QCheckBox*>(sender);
    QBTScreenGuide* shown = inspectedGuide();
    if (!box || !shown)
        return;
    // The pane's own reference keeps the keyline alive between leaving one list and joining the other.
    const QBTScreenGuidePtr guide = shown->sharedAs<QBTScreenGuide>();
    // The snapshot is taken before the move. The step is registered only when the guide actually
    // moved, while the layout runs either way.
    const QVariantMap before = stateRecord(*guide);
    if (moveGuide(guide, box->isChecked(), screenInEditing()))
        registerStep(before, kMasterKey);
    _performClipLayoutAndNotify();
}
