/*
 * Builds and drives the editor for one edge rule. On first use it registers a widget layout under
 * the interface file name, then loads it and finds each control by object name. It swaps the three
 * offset line edits for number scrub fields and adds an override button beside the points field.
 * takeValuesFromLayoutRule fills the controls and remembers the shown segment, the base point
 * offset and an override object, and layoutRuleWithUIValues reads those remembered values back
 * when it builds a rule. Every user action ends in a delegate call, and the screen format and
 * keylines also come from the delegate; without one, the format is 0 and no keylines are listed.
 */
#include "QBTClipLayoutRuleViewController.h"

#include "QBTClipInspectorBase.h"
#include "QBTClipLayoutRuleViewControllerDelegate.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTScreenGuide.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWViewWithTag.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStringList>
#include <mutex>

const QString QBTClipLayoutRuleViewController::kInterfaceFileName = QStringLiteral("ClipLayoutRule");
const QString QBTClipLayoutRuleViewController::kPointOffsetProperty = QStringLiteral("pointOffsetFromConstrainer");

namespace {

using namespace QBTInterfaceFileBuilding;

// The size of the root widget; every control rectangle in buildView lies inside 260 by 128.
constexpr int kViewWidth = 260;
constexpr int kViewHeight = 128;
// How much wider the constrainer control is than in the file.
constexpr int kConstrainerExtraWidth = 30;
// The override button's distance from the points field's right edge.
constexpr int kOverrideButtonGap = 36;

// Also used by setInContainer to put segment 0's label back when the element is not in a
// container.
const QString kScreenLabel = QStringLiteral("Screen");
const QString kContainerLabel = QStringLiteral("Container");

// The object names given here must match the names registered in registerInterfaceFile and looked
// up with outlet in awakeFromNib, or that control stays null in the editor.
QWidget* buildView(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->resize(kViewWidth, kViewHeight);
    make<QCheckBox>(root, "titleCheckbox", QRect(8, 4, 74, 20))->setText(QStringLiteral("Edge:"));
    // The segment order must follow kScreenSegment, kFlowSegment and kKeylineSegment (0, 1, 2),
    // because segments are read and set by index.
    segments(root, "constrainerSel", {kScreenLabel, QStringLiteral("Flow"), QStringLiteral("Keyline")},
             QRect(84, 4, 138, 20));
    make<QCheckBox>(root, "centerCheckbox", QRect(8, 30, 74, 20))->setText(QStringLiteral("Centre"));
    make<ZWPopUpButton>(root, "guideSel", QRect(84, 28, 168, 22));
    label(root, QStringLiteral("Offset:"), QRect(20, 56, 62, 16));
    make<QLineEdit>(root, "offsetInPointsField", QRect(84, 54, 50, 20));
    label(root, QStringLiteral("pt"), QRect(138, 56, 28, 16));
    make<QLineEdit>(root, "offsetScreenPropField", QRect(84, 78, 50, 20));
    label(root, QStringLiteral("% of screen"), QRect(138, 80, 110, 16));
    make<QLineEdit>(root, "offsetGridPropField", QRect(84, 102, 50, 20));
    label(root, QStringLiteral("/100 grid"), QRect(138, 104, 110, 16));
    return root;
}

// std::call_once registers the file only on the first editor construction, even when several
// editors are built, as the inspector does with four.
void registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(QBTClipLayoutRuleViewController::kInterfaceFileName,
                                       {{QStringLiteral("titleCheckbox"), QStringLiteral("constrainerSel"),
                                         QStringLiteral("guideSel"), QStringLiteral("centerCheckbox"),
                                         QStringLiteral("offsetInPointsField"), QStringLiteral("offsetScreenPropField"),
                                         QStringLiteral("offsetGridPropField")},
                                        {}},
                                       buildView);
    });
}

// Any constrainer other than screen or flow maps to the keyline segment, so
// QBTLayoutConstrainerCustom gives 2, as does any unknown value.
int segmentForConstrainer(quint64 constrainer)
{
    switch (constrainer) {
    case QBTLayoutConstrainerScreen:
        return QBTClipLayoutRuleViewController::kScreenSegment;
    case QBTLayoutConstrainerLayoutFlow:
        return QBTClipLayoutRuleViewController::kFlowSegment;
    default:
        return QBTClipLayoutRuleViewController::kKeylineSegment;
    }
}

// Any other index, such as -1 with no segment selected, maps to the screen constrainer.
quint64 constrainerForSegment(int segment)
{
    switch (segment) {
    case QBTClipLayoutRuleViewController::kFlowSegment:
        return QBTLayoutConstrainerLayoutFlow;
    case QBTClipLayoutRuleViewController::kKeylineSegment:
        return QBTLayoutConstrainerCustom;
    default:
        return QBTLayoutConstrainerScreen;
    }
}

// Lists the override's formats as numbers for the log, for example "(1, 3)"; a null override gives
// "()".
QString formatsDescription(const QBTScreenFormatPropertyOverridePtr& override)
{
    QStringList formats;
    for (const QBTMobileScreenFormat format : override ? override->overriddenScreenFormats() : QList<QBTMobileScreenFormat>())
        formats << QString::number(format);
    return QStringLiteral("(%1)").arg(formats.join(QStringLiteral(", ")));
}

} // namespace

QWidget* QBTClipLayoutRuleViewController::loadView()
{
    // Registration must come before the load, which looks the builder up by name.
    registerInterfaceFile();
    return QBTInterfaceFile::load(kInterfaceFileName);
}

// m_view is filled in the initialiser list because awakeFromNib reads it.
QBTClipLayoutRuleViewController::QBTClipLayoutRuleViewController() : m_view(loadView())
{
    awakeFromNib();
}

QBTClipLayoutRuleViewController::~QBTClipLayoutRuleViewController()
{
    // The owner may have put the view into its own; the editor still owns it.
    delete m_view.data();
}

void QBTClipLayoutRuleViewController::awakeFromNib()
{
    // Every outlet below may be null, and each later use checks for that before touching the
    // control.
    QWidget* root = m_view;
    m_titleCheckbox = outlet<QCheckBox>(root, "titleCheckbox");
    m_constrainerSel = outlet<ZWSegmentedControl>(root, "constrainerSel");
    m_guideSel = outlet<ZWPopUpButton>(root, "guideSel");
    m_centerCheckbox = outlet<QCheckBox>(root, "centerCheckbox");
    m_offsetInPointsField = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "offsetInPointsField"), 2);
    m_offsetScreenPropField = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "offsetScreenPropField"), 2);
    m_offsetGridPropField = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "offsetGridPropField"), 2);
    // All three offset fields step by 1 and report through setOffsetAction, which only notifies
    // the delegate.
    for (ZWNumberScrubField* field : {m_offsetInPointsField, m_offsetScreenPropField, m_offsetGridPropField}) {
        if (!field)
            continue;
        field->setIncrement(1.0);
        field->setInterfaceTint(1);
        connect(field, &ZWNumberScrubField::action, this, [this](ZWNumberScrubField* sent) { setOffsetAction(sent); });
    }
    // The button sits 36 past the points field's right edge, one pixel higher: with the field at x
    // 84 and width 50, its x is 170 and its y is 53.
    if (m_offsetInPointsField) {
        const QRect frame = m_offsetInPointsField->geometry();
        m_overrideButton = QBTClipInspectorBase::newOverrideButton(
            QRectF(frame.x() + frame.width() + kOverrideButtonGap, frame.y() - 1, 0, 0),
            m_offsetInPointsField->parentWidget());
        m_overrideButton->setSizePolicy(m_offsetInPointsField->sizePolicy());
        // The tag is how showOverrideMenuAction recognises this button as the point offset's.
        ZWSetViewTag(m_overrideButton, kOverrideButtonTag);
        connect(m_overrideButton, &ZWSegmentedControl::action, this,
                [this](ZWSegmentedControl* pressed) { showOverrideMenuAction(pressed); });
    }
    if (m_constrainerSel) {
        const QRect frame = m_constrainerSel->geometry();
        // Widens the segments by 30, so a 138-wide control becomes 168.
        m_constrainerSel->setGeometry(frame.x(), frame.y(), frame.width() + kConstrainerExtraWidth, frame.height());
        connect(m_constrainerSel, &ZWSegmentedControl::action, this,
                [this](ZWSegmentedControl* sent) { selectLayoutConstrainerAction(sent); });
    }
    if (m_titleCheckbox)
        connect(m_titleCheckbox, &QCheckBox::clicked, this, [this] { toggleEnabledAction(m_titleCheckbox); });
    if (m_centerCheckbox)
        connect(m_centerCheckbox, &QCheckBox::clicked, this, [this] { selectLayoutConstrainerAction(m_centerCheckbox); });
    // At construction no delegate is set yet, so the keyline menu comes out empty; it is rebuilt
    // when a rule is shown or the segment changes.
    populateGuidesPopup();
}

QBTMobileScreenFormat QBTClipLayoutRuleViewController::currentFormat()
{
    return m_delegate ? m_delegate->currentScreenFormatForClipLayoutController(this) : 0;
}

// Keeps what copyObject returns, not the pointer passed in, because layoutRuleWithUIValues writes
// into the object held here; null stays null.
void QBTClipLayoutRuleViewController::setOffsetInPointsOverride(const QBTScreenFormatPropertyOverridePtr& override)
{
    m_offsetInPointsOverride = override
                                   ? std::static_pointer_cast<QBTScreenFormatPropertyOverride>(override->copyObject())
                                   : nullptr;
}

void QBTClipLayoutRuleViewController::setFieldsEnabled(bool enabled)
{
    // The title and centre check boxes are left out, so they stay usable while the edge is off.
    for (QWidget* control : std::initializer_list<QWidget*>{m_constrainerSel, m_offsetInPointsField,
                                                            m_offsetScreenPropField, m_offsetGridPropField, m_guideSel})
        if (control)
            control->setEnabled(enabled);
}

void QBTClipLayoutRuleViewController::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_titleCheckbox)
        m_titleCheckbox->setChecked(enabled);
    setFieldsEnabled(enabled);
    // Turning on keeps whatever the controls show.
    if (enabled)
        return;
    if (m_constrainerSel)
        m_constrainerSel->setSelectedSegment(kScreenSegment);
    for (ZWNumberScrubField* field : {m_offsetInPointsField, m_offsetScreenPropField, m_offsetGridPropField})
        if (field)
            field->setDoubleValue(0);
    if (m_guideSel)
        m_guideSel->setCurrentIndex(-1);
    // Nothing of the rule shown last may reach a rule made when the edge is turned on again (it may
    // belong to another element).
    m_baseOffsetInPoints = 0;
    // A new override for the point offset rather than null, so rules built afterwards still carry
    // an override object.
    m_offsetInPointsOverride = QBTScreenFormatPropertyOverride::overrideWithPropertyName(kPointOffsetProperty);
}

void QBTClipLayoutRuleViewController::setInContainer(bool inContainer)
{
    m_inContainer = inContainer;
    if (m_constrainerSel)
        m_constrainerSel->setLabel(inContainer ? kContainerLabel : kScreenLabel, kScreenSegment);
}

void QBTClipLayoutRuleViewController::takeValuesFromLayoutRule(const QBTLayoutRule& rule)
{
    // The segment is set before populateGuidesPopup because that call reads the selected segment
    // to decide whether keylines are listed.
    const int segment = segmentForConstrainer(rule.constrainer());
    if (m_constrainerSel)
        m_constrainerSel->setSelectedSegment(segment);
    // A vetoed segment change in selectLayoutConstrainerAction returns to this value.
    m_lastConstrainerValue = segment;
    populateGuidesPopup();
    if (m_guideSel) {
        const ZWObjectPtr guide = rule.customConstrainer();
        // The keyline shows only when the rule is a keyline rule, has a keyline, and the menu
        // contains it; otherwise nothing is selected.
        const bool shown = rule.constrainer() == QBTLayoutConstrainerCustom && guide
                           && m_guideSel->selectItemWithRepresentedObject(ZWVariant(guide));
        if (!shown)
            m_guideSel->setCurrentIndex(-1);
    }
    const QBTMobileScreenFormat format = currentFormat();
    // Starts from the base offset; getDouble replaces it when the override holds a value for the
    // current format: base 10 with 24 for this format shows 24 and selects the button, while the
    // base stays 10.
    double points = rule.pointOffsetFromConstrainer();
    m_baseOffsetInPoints = points;
    setOffsetInPointsOverride(rule.pointOffsetFromConstrainerOverride());
    const bool overridden = m_offsetInPointsOverride && m_offsetInPointsOverride->getDouble(&points, format);
    if (m_overrideButton)
        m_overrideButton->setSelected(overridden, 0);
    if (m_offsetInPointsField)
        m_offsetInPointsField->setDoubleValue(points);
    // Rules keep fractions and the fields show percent, so 0.25 shows as 25.
    if (m_offsetScreenPropField)
        m_offsetScreenPropField->setDoubleValue(rule.screenProportionalOffsetFromConstrainer() * 100);
    if (m_offsetGridPropField)
        m_offsetGridPropField->setDoubleValue(rule.gridProportionalOffsetFromConstrainer() * 100);
}

QBTLayoutRulePtr QBTClipLayoutRuleViewController::layoutRuleWithUIValues()
{
    auto rule = std::make_shared<QBTLayoutRule>();
    const int segment = m_constrainerSel ? m_constrainerSel->selectedSegment() : kScreenSegment;
    rule->setConstrainer(constrainerForSegment(segment));
    // A keyline rule gets a custom constrainer only when the menu has items; a selected item whose
    // object is absent gives null.
    if (rule->constrainer() == QBTLayoutConstrainerCustom && m_guideSel && m_guideSel->menuModel().count() > 0) {
        const ZWMenuItem* item = m_guideSel->selectedItem();
        rule->setCustomConstrainer(item ? ZWObjectFromVariant(item->representedObject()) : nullptr);
    }
    const QBTMobileScreenFormat format = currentFormat();
    const double typed = m_offsetInPointsField ? m_offsetInPointsField->doubleValue() : 0;
    // A null pointer makes getDouble only test whether the override holds a value for the format.
    const bool overridden = m_offsetInPointsOverride && m_offsetInPointsOverride->getDouble(nullptr, format);
    // Base 10, override 24 for this format, typed 30: the rule keeps 10 and the held override's
    // value for the format becomes 30. Without such a value, 30 goes straight into the rule.
    if (overridden) {
        rule->setPointOffsetFromConstrainer(m_baseOffsetInPoints);
        m_offsetInPointsOverride->setDouble(typed, format);
    } else {
        rule->setPointOffsetFromConstrainer(typed);
    }
    // The rule gets a copy, while the edited override stays with the editor, so later calls build
    // on it.
    if (m_offsetInPointsOverride)
        rule->setPointOffsetFromConstrainerOverride(
            std::static_pointer_cast<QBTScreenFormatPropertyOverride>(m_offsetInPointsOverride->copyObject()));
    if (overridden) {
        ZWLog(QStringLiteral("saving offset %.3f, base offset %.3f, rule %@"), typed, m_baseOffsetInPoints, rule);
        ZWLog(QStringLiteral("... overrides: %@"), formatsDescription(rule->pointOffsetFromConstrainerOverride()));
    }
    // Percent back to fractions: 25 becomes 0.25.
    rule->setScreenProportionalOffsetFromConstrainer(
        (m_offsetScreenPropField ? m_offsetScreenPropField->doubleValue() : 0) / 100);
    rule->setGridProportionalOffsetFromConstrainer((m_offsetGridPropField ? m_offsetGridPropField->doubleValue() : 0) / 100);
    return rule;
}

bool QBTClipLayoutRuleViewController::hasCompleteRule() const
{
    // The screen and flow segments are always complete; keyline needs a selected item with a
    // non-null object.
    const bool keyline = m_constrainerSel && m_constrainerSel->selectedSegment() == kKeylineSegment;
    return !keyline || (m_guideSel && m_guideSel->selectedItem()
                        && ZWObjectFromVariant(m_guideSel->selectedItem()->representedObject()));
}

void QBTClipLayoutRuleViewController::populateGuidesPopup()
{
    if (!m_guideSel)
        return;
    // A fresh model each time replaces every old item.
    ZWMenuModel menu{QString()};
    const bool keyline = m_constrainerSel && m_constrainerSel->selectedSegment() == kKeylineSegment;
    m_guideSel->setEnabled(keyline);
    if (keyline && m_delegate) {
        for (const std::shared_ptr<QBTScreenGuide>& guide : m_delegate->validScreenGuidesForClipLayoutController(this)) {
            if (!guide)
                continue;
            ZWMenuItem& item = menu.addItem(guide->name());
            item.setRepresentedObject(ZWVariant(guide));
            // Picking a keyline reports through selectLayoutConstrainerAction with the pop-up as
            // sender, so only the delegate is told.
            item.setAction([this](const ZWMenuItem&) { selectLayoutConstrainerAction(m_guideSel); });
        }
    }
    m_guideSel->setMenuModel(menu);
    // A pop-up with items always has one chosen, as a menu button does; an empty one shows no title.
    if (menu.count() > 0)
        m_guideSel->setCurrentIndex(0);
}

void QBTClipLayoutRuleViewController::toggleEnabledAction(QObject* sender)
{
    // A sender that is not a check box turns the edge off.
    auto* box = qobject_cast<QCheckBox*>(sender);
    setEnabled(box && box->isChecked());
    // State is updated first, so the delegate reads the new isEnabled.
    if (m_delegate)
        m_delegate->clipLayoutControllerWasToggled(this);
}

void QBTClipLayoutRuleViewController::selectLayoutConstrainerAction(QObject* sender)
{
    // Only the segment control runs the veto and the offset reset; the centre box and the keyline
    // menu go straight to the delegate.
    if (sender && sender == m_constrainerSel) {
        const int segment = m_constrainerSel->selectedSegment();
        if (m_delegate && !m_delegate->clipLayoutControllerShouldSelectConstrainer(this, segment)) {
            // Returns before the delegate hears of any new values.
            m_constrainerSel->setSelectedSegment(m_lastConstrainerValue);
            return;
        }
        // Compared with the segment last shown, not the one last picked: shown flow (1), picked
        // keyline (2) clears the base offset and the points field to 0.
        if (segment != m_lastConstrainerValue) {
            m_baseOffsetInPoints = 0;
            if (m_offsetInPointsField)
                m_offsetInPointsField->setDoubleValue(0);
        }
        // Rebuilt before the delegate call, and a non-empty menu selects its first keyline, so a
        // rule built by the delegate already has a keyline.
        populateGuidesPopup();
    }
    if (m_delegate)
        m_delegate->clipLayoutControllerHasNewValues(this);
}

void QBTClipLayoutRuleViewController::setOffsetAction(QObject*)
{
    if (m_delegate)
        m_delegate->clipLayoutControllerHasNewValues(this);
}

void QBTClipLayoutRuleViewController::showOverrideMenuAction(QObject* sender)
{
    auto* button = qobject_cast<QWidget*>(sender);
    // Any button without tag 601 sends an empty property name.
    const QString property = ZWViewTag(button) == kOverrideButtonTag ? kPointOffsetProperty : QString();
    if (m_delegate)
        m_delegate->clipLayoutControllerShouldToggleOverrideForProperty(this, property, button);
}
