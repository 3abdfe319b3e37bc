/*
 * Builds the text layer panel from a registered interface file, shows the inspected layer's text
 * node and layer values in its controls, and turns the user's edits into property changes with
 * undo steps. The constructor loads the panel, and loadView finds each control by its object name
 * and connects its signal to an action. updateDisplay raises m_displaying while it fills the
 * controls, and the control handlers check that flag so the display's own changes never come back
 * as edits. Every edit except typing goes through editNode or editLayer, which record the old
 * value, set the new one and register that record for undo; the two undo handlers apply a record
 * and register the value it replaced in turn. Typing is grouped into bursts by m_typing and the
 * single-shot m_typingPause timer.
 */
#include "VivuTextLayerInspector.h"

#include "QBTDocument.h"
#include "QBTInterfaceFileBuilding.h"
#include "VivuInspectorDelegate.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWFont.h"
#include "ZWLog.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWWidgetDrawing.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTextEdit>
#include <cmath>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// The first three keys form an undo record; the others are property keys of the text node or, for
// the last two, of the layer.
const QString kTargetKey = QStringLiteral("target");
const QString kPropertyKey = QStringLiteral("property");
const QString kValueKey = QStringLiteral("value");
const QString kTextKey = QStringLiteral("text");
const QString kTextColorKey = QStringLiteral("textColor");
const QString kAlignmentKey = QStringLiteral("textAlignment");
const QString kLineHeightKey = QStringLiteral("lineHeight");
const QString kFontKey = QStringLiteral("font");
const QString kDynamicKey = QStringLiteral("isDynamic");
const QString kVariableKey = QStringLiteral("contentVariableName");

// Builder handed to registerFile; the object names given here are the names loadView looks up with
// outlet, so renaming one here or in the registered list leaves its outlet null.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 244));
    root->setObjectName(VivuTextLayerInspector::kInterfaceFileName);
    make<QTextEdit>(root, "_textView", QRect(8, 6, 244, 70));
    label(root, QStringLiteral("Color"), QRect(8, 86, 48, 17));
    make<ZWColorWell>(root, "_textColorWell", QRect(60, 83, 44, 23));
    label(root, QString(), QRect(8, 114, 172, 17), "_fontNameField");
    make<QPushButton>(root, "_fontPanelButton", QRect(184, 111, 68, 22))->setText(QStringLiteral("Font…"));
    label(root, QStringLiteral("Line height"), QRect(8, 142, 72, 17));
    make<QLineEdit>(root, "_lineHeightField", QRect(84, 140, 56, 20));
    segments(root, "_alignmentControl",
             {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"), QStringLiteral("Justify")},
             QRect(8, 166, 244, 20));
    make<QCheckBox>(root, "_dynamicCheckBox", QRect(8, 194, 140, 18))->setText(QStringLiteral("Dynamic text"));
    label(root, QStringLiteral("Export name"), QRect(8, 220, 76, 17));
    make<QLineEdit>(root, "_contentVariableNameField", QRect(88, 218, 164, 20));
    return root;
}

// Registration has to come before load; this runs inside the constructor's base initializer,
// before any member is set up.
QWidget* loadPanel()
{
    VivuTextLayerInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuTextLayerInspector::kInterfaceFileName);
}

// Whether a recorded value stands for "none": no value, no colour or no object.
bool isNone(const QVariant& value)
{
    if (!value.isValid())
        return true;
    // An invalid colour, an empty object pointer or an empty font pointer count as none; every
    // other valid variant, including 0, false or an empty string, is a real value and is recorded.
    if (value.metaType() == QMetaType::fromType<ZWColor>())
        return !value.value<ZWColor>().isValid();
    if (value.metaType() == QMetaType::fromType<ZWObjectPtr>())
        return !value.value<ZWObjectPtr>();
    if (value.metaType() == QMetaType::fromType<ZWFontPtr>())
        return !value.value<ZWFontPtr>();
    return false;
}

// The record of `target`'s value for `key` now, "value" left out when it has none.
QVariantMap recordOfCurrentValue(const QVariant& target, ZWObject* object, const QString& key)
{
    QVariantMap record{{kTargetKey, target}, {kPropertyKey, key}};
    const QVariant current = object->valueForKey(key);
    if (!isNone(current))
        record.insert(kValueKey, current);
    return record;
}

} // namespace

const QString VivuTextLayerInspector::kInterfaceFileName = QStringLiteral("TextLayerProperties");

// call_once makes registration happen once, however many inspectors are built; the names listed
// must match the object names buildPanel gives.
void VivuTextLayerInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("_textView"), QStringLiteral("_textColorWell"), QStringLiteral("_fontNameField"),
              QStringLiteral("_fontPanelButton"), QStringLiteral("_lineHeightField"), QStringLiteral("_alignmentControl"),
              QStringLiteral("_dynamicCheckBox"), QStringLiteral("_contentVariableNameField")},
             {}},
            buildPanel);
    });
}

// Stored codes 1 and 2 sit in the opposite order on the control: code 1 (right) is segment 2 and
// code 2 (centre) is segment 1, while 0 and 3 map to themselves. For codes 0 to 3 the two
// functions undo each other, e.g. alignmentForSegment(segmentForAlignment(1)) =
// alignmentForSegment(2) = 1.
int VivuTextLayerInspector::segmentForAlignment(qint64 alignment)
{
    switch (alignment) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 3;
    default:
        return 0;
    }
}

// A segment outside 0 to 3 gives code 0; setTextAlignmentAction never passes the -1 of "no
// selection".
qint64 VivuTextLayerInspector::alignmentForSegment(int segment)
{
    switch (segment) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 3;
    default:
        return 0;
    }
}

// asprintf formats the size with a dot whatever the locale, e.g. display name "Serif" at size 12
// gives "Serif - 12.0 px".
QString VivuTextLayerInspector::fontDescription(const ZWFont& font)
{
    return QStringLiteral("%1 - %2 px").arg(font.displayName(), QString::asprintf("%.1f", font.pointSize()));
}

// The timer is single-shot and restarted on each change, so it only fires after a full
// kTypingPauseMs with no change, and that ends the burst.
VivuTextLayerInspector::VivuTextLayerInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(kTypingPauseMs);
    connect(&m_typingPause, &QTimer::timeout, this, &VivuTextLayerInspector::endTypingBurst);
    loadView();
}

// m_fontPanel is a QPointer, so if the dialog was already destroyed along with its parent window
// this deletes a null pointer and does nothing.
VivuTextLayerInspector::~VivuTextLayerInspector()
{
    delete m_fontPanel.data();
}

// Any outlet that is not found stays null, which is why each connection below, and every later
// use, checks its control first.
void VivuTextLayerInspector::loadView()
{
    QWidget* root = view();
    m_text = outlet<QTextEdit>(root, "_textView");
    m_colorWell = outlet<ZWColorWell>(root, "_textColorWell");
    m_fontName = outlet<QLabel>(root, "_fontNameField");
    m_fontButton = outlet<QAbstractButton>(root, "_fontPanelButton");
    m_lineHeight = outlet<QLineEdit>(root, "_lineHeightField");
    m_alignment = outlet<ZWSegmentedControl>(root, "_alignmentControl");
    m_dynamicBox = outlet<QCheckBox>(root, "_dynamicCheckBox");
    m_varName = outlet<QLineEdit>(root, "_contentVariableNameField");
    if (m_text) {
        // The text's undo lives on the document's undo manager, not in the text view.
        m_text->setUndoRedoEnabled(false);
        // Pasted rich text arrives as plain text, matching the node, which stores only plain text.
        m_text->setAcceptRichText(false);
        // The filter lets eventFilter end the typing burst when the text view loses focus.
        m_text->installEventFilter(this);
        connect(m_text, &QTextEdit::textChanged, this, [this] {
            // setPlainText in updateDisplay also emits textChanged; without this check, showing a
            // layer would write the node and open an undo step.
            if (!m_displaying)
                textDidChange();
        });
    }
    if (m_alignment) {
        m_alignment->setFixedImageSize(QSize(14, 12));
        m_alignment->setFixedImageSizeEnabled(true);
        connect(m_alignment, &ZWSegmentedControl::action, this, [this] { setTextAlignmentAction(m_alignment); });
    }
    if (m_colorWell)
        connect(m_colorWell, &ZWColorWell::colorChanged, this, [this] { setTextColorAction(m_colorWell); });
    if (m_fontButton)
        connect(m_fontButton, &QAbstractButton::clicked, this, [this] { openFontPanelAction(m_fontButton); });
    if (m_lineHeight)
        connect(m_lineHeight, &QLineEdit::editingFinished, this, [this] {
            // editingFinished fires on Return and on focus loss; isModified skips the case where
            // the field lost focus without being edited since its text was last set.
            if (!m_displaying && m_lineHeight->isModified())
                setLineHeightAction(m_lineHeight);
        });
    if (m_dynamicBox)
        connect(m_dynamicBox, &QAbstractButton::clicked, this, [this] { setDynamicAction(m_dynamicBox); });
    if (m_varName)
        connect(m_varName, &QLineEdit::editingFinished, this, [this] {
            if (!m_displaying && m_varName->isModified())
                setContentVariableNameAction(m_varName);
        });
}

VivuTextLayer* VivuTextLayerInspector::inspectedLayer() const
{
    return dynamic_cast<VivuTextLayer*>(inspectedObject());
}

std::shared_ptr<VivuTextNode> VivuTextLayerInspector::textNode() const
{
    VivuTextLayer* layer = inspectedLayer();
    return layer ? layer->textNode() : nullptr;
}

void VivuTextLayerInspector::inspectObject(ZWObject* object)
{
    endTypingBurst();
    VivuInspector::inspectObject(object);
}

// Events are always passed on to the base filter after the focus check.
bool VivuTextLayerInspector::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::FocusOut)
        endTypingBurst();
    return VivuInspector::eventFilter(watched, event);
}

// --- display

void VivuTextLayerInspector::updateDisplay()
{
    VivuTextLayer* layer = inspectedLayer();
    // A delegate can hold back refreshes; nothing is shown then and the controls keep their old
    // contents.
    if (!layer || (delegate() && delegate()->updatesAreDisabledForInspector(this)))
        return;
    const std::shared_ptr<VivuTextNode> node = layer->textNode();
    if (!node) {
        // The layer has no text node, so none of its values can be shown.
        ZWLog(QStringLiteral("*** %s: invalid source: %@"), ZW_METHOD_NAME,
              layer->sourceNode() ? layer->sourceNode()->className() : QStringLiteral("(none)"));
        return;
    }
    m_displaying = true;
    if (m_fontName)
        m_fontName->setText(fontDescription(*node->font()));
    if (m_text) {
        m_text->setFont(ZWSystemFontOfSize(10));
        // Text that is already shown stays as it is, with its cursor.
        if (m_text->toPlainText() != node->text())
            m_text->setPlainText(node->text());
        // This shown text is the "before" value that the next burst's undo record captures.
        m_shownText = m_text->toPlainText();
    }
    if (m_colorWell) {
        const QSignalBlocker block(m_colorWell);
        // A node with no stored colour shows white in the well.
        m_colorWell->setColor(node->storedTextColor().isValid() ? ZWQColorFromColor(node->storedTextColor())
                                                                : QColor(Qt::white));
    }
    if (m_lineHeight)
        m_lineHeight->setText(node->lineHeight() > 0 ? QString::number(node->lineHeight()) : QString());
    if (m_alignment)
        m_alignment->setSelectedSegment(segmentForAlignment(node->textAlignment()));
    if (m_dynamicBox)
        m_dynamicBox->setChecked(layer->isDynamic());
    if (m_varName)
        m_varName->setText(layer->contentVariableName());
    m_displaying = false;
}

// --- typing

void VivuTextLayerInspector::textDidChange()
{
    // m_shownText is updated only after the undo is registered, so the record holds the text from
    // before this change. Example: shown "Hi", the user types "!" then "?" within a second; the
    // first change registers a step back to "Hi", the second only restarts the timer, and one undo
    // returns to "Hi".
    const std::shared_ptr<VivuTextNode> node = textNode();
    if (!node || !m_text)
        return;
    if (!m_typing) {
        // The burst's one step: back to the text from before its first change.
        m_typing = true;
        QBTDocument* doc = document();
        // With no document or undo manager the burst is still marked open, but no step is
        // recorded.
        if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr) {
            const QVariantMap record{
                {kTargetKey, strongVariant(node.get())}, {kPropertyKey, kTextKey}, {kValueKey, m_shownText}};
            undo->registerUndo(this, &VivuTextLayerInspector::setNodePropertyFromUndo, QVariant(record));
            undo->setActionName(QStringLiteral("Typing"));
        }
    }
    m_typingPause.start();
    m_shownText = m_text->toPlainText();
    _reallySetText(m_shownText);
}

void VivuTextLayerInspector::endTypingBurst()
{
    // Stopping the timer keeps a pending timeout from firing after the burst has already ended
    // another way.
    m_typingPause.stop();
    m_typing = false;
}

void VivuTextLayerInspector::_reallySetText(const QString& text)
{
    const std::shared_ptr<VivuTextNode> node = textNode();
    if (!node)
        return;
    node->setText(text);
    // Text changes are announced as spatial-only changes.
    notifyOfModifiedNode(node, true);
}

// Only a QTextEdit or QLineEdit sender has an effect; this path neither registers an undo step nor
// touches the typing burst.
void VivuTextLayerInspector::setTextAction(QObject* sender)
{
    if (auto* view = qobject_cast<QTextEdit*>(sender))
        _reallySetText(view->toPlainText());
    else if (auto* field = qobject_cast<QLineEdit*>(sender))
        _reallySetText(field->text());
}

// --- node edits

void VivuTextLayerInspector::editNode(const QString& key, const QVariant& value, const QString& actionName)
{
    // Ending the burst first means typing after this edit starts its own undo step instead of
    // joining the earlier one.
    endTypingBurst();
    const std::shared_ptr<VivuTextNode> node = textNode();
    if (!node)
        return;
    // The old value must be captured before setValueForKey, since the undo record restores it.
    const QVariantMap record = recordOfCurrentValue(strongVariant(node.get()), node.get(), key);
    node->setValueForKey(value, key);
    notifyOfModifiedNode(node, true);
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr) {
        undo->registerUndo(this, &VivuTextLayerInspector::setNodePropertyFromUndo, QVariant(record));
        undo->setActionName(actionName);
    }
}

void VivuTextLayerInspector::setTextColorAction(QObject*)
{
    if (m_colorWell)
        editNode(kTextColorKey, QVariant::fromValue(ZWColorFromQColor(m_colorWell->color())),
                 QStringLiteral("Set Text Color"));
}

void VivuTextLayerInspector::setTextAlignmentAction(QObject*)
{
    // A control with no segment selected (-1) changes nothing.
    if (m_alignment && m_alignment->selectedSegment() >= 0)
        editNode(kAlignmentKey, QVariant::fromValue(alignmentForSegment(m_alignment->selectedSegment())),
                 QStringLiteral("Set Text Alignment"));
}

void VivuTextLayerInspector::setLineHeightAction(QObject*)
{
    if (!m_lineHeight)
        return;
    const QString text = m_lineHeight->text().trimmed();
    double height = 0;
    if (!text.isEmpty()) {
        bool ok = false;
        // C locale parsing expects a dot whatever the user's locale, e.g. "1.5" gives 1.5 while
        // "1,5" fails and the stored value is shown again. Surrounding spaces were trimmed, and an
        // empty field means 0.
        height = QLocale::c().toDouble(text, &ok);
        // Text that is no finite number changes nothing: the stored height shows again.
        if (!ok || !std::isfinite(height)) {
            updateDisplay();
            return;
        }
    }
    editNode(kLineHeightKey, height, QStringLiteral("Set Text Line Height"));
    // Redisplaying shows the height as the node now reports it, written by QString::number, which
    // also clears the field's modified flag.
    updateDisplay();
}

void VivuTextLayerInspector::openFontPanelAction(QObject*)
{
    const std::shared_ptr<VivuTextNode> node = textNode();
    if (!node)
        return;
    // The dialog is created once and reused, parented to the panel's window when there is one.
    if (!m_fontPanel) {
        m_fontPanel = new QFontDialog(view() ? view()->window() : nullptr);
        m_fontPanel->setOption(QFontDialog::DontUseNativeDialog);
        m_fontPanel->setOption(QFontDialog::NoButtons);
        m_fontPanel->setModal(false);
        m_fontPanel->setWindowTitle(QStringLiteral("Fonts"));
        // The text takes neither strike-through nor underline: the dialog offers no effects.
        for (QGroupBox* group : m_fontPanel->findChildren<QGroupBox*>())
            group->hide();
        // Each font change in the dialog becomes an edit at once, applied to whatever layer is
        // inspected at that moment.
        connect(m_fontPanel, &QFontDialog::currentFontChanged, this, [this](const QFont& font) {
            if (!m_displaying)
                changeFont(font);
        });
    }
    // The dialog is seeded from the node's family, size and bold and italic traits; m_displaying
    // keeps that seeding from coming back through currentFontChanged as an edit.
    const ZWFontPtr font = node->font();
    QFont shown(font->familyName());
    shown.setPointSizeF(font->pointSize());
    shown.setBold(font->traitMask() & ZWFontConfiguration::kBoldTrait);
    shown.setItalic(font->traitMask() & ZWFontConfiguration::kItalicTrait);
    m_displaying = true;
    m_fontPanel->setCurrentFont(shown);
    m_displaying = false;
    m_fontPanel->show();
    m_fontPanel->raise();
}

void VivuTextLayerInspector::changeFont(const QFont& chosen)
{
    const std::shared_ptr<VivuTextNode> node = textNode();
    if (!node)
        return;
    quint64 traits = 0;
    if (chosen.bold())
        traits |= ZWFontConfiguration::kBoldTrait;
    if (chosen.italic())
        traits |= ZWFontConfiguration::kItalicTrait;
    // QFont reports a point size of -1 when its size was set in pixels; in that case the node
    // keeps its current size.
    const double size = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : node->font()->pointSize();
    // First tries the family with the chosen traits, then the family name alone; if neither yields
    // a font, the node is left unchanged.
    ZWFontPtr font = ZWFont::fontWithFamilyAndTraits(chosen.family(), traits, size);
    if (!font)
        font = ZWFont::fontWithName(chosen.family(), size);
    if (!font)
        return;
    editNode(kFontKey, ZWVariant(std::static_pointer_cast<ZWObject>(font)), QStringLiteral("Set Text Layer Font"));
    updateDisplay();
}

// --- layer edits

void VivuTextLayerInspector::editLayer(const QString& key, const QVariant& value, const QString& actionName)
{
    // Same steps as editNode, except that there is no node change to announce and the undo goes to
    // setLayerPropertyFromUndo.
    endTypingBurst();
    VivuTextLayer* layer = inspectedLayer();
    if (!layer)
        return;
    const QVariantMap record = recordOfCurrentValue(strongVariant(layer), layer, key);
    layer->setValueForKey(value, key);
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr) {
        undo->registerUndo(this, &VivuTextLayerInspector::setLayerPropertyFromUndo, QVariant(record));
        undo->setActionName(actionName);
    }
}

void VivuTextLayerInspector::setDynamicAction(QObject*)
{
    if (m_dynamicBox)
        editLayer(kDynamicKey, m_dynamicBox->isChecked(), QStringLiteral("Set Text Is Dynamic"));
}

void VivuTextLayerInspector::setContentVariableNameAction(QObject*)
{
    if (m_varName)
        editLayer(kVariableKey, m_varName->text(), QStringLiteral("Set Text Export Name"));
}

// --- undo

void VivuTextLayerInspector::setNodePropertyFromUndo(const QVariantMap& record)
{
    // The record's target has to be a TBNNode. Before applying the value, this captures the value
    // it replaces and registers that record with the same handler, so the next undo or redo of the
    // step restores it. Example: undoing the burst "Hi" → "Hi!?" sets "Hi" and registers a record
    // holding "Hi!?".
    endTypingBurst();
    const ZWObjectPtr held = ZWObjectFromVariant(record.value(kTargetKey));
    const auto node = std::dynamic_pointer_cast<TBNNode>(held);
    if (!node)
        return;
    ZWObject* target = held.get();
    const QString key = record.value(kPropertyKey).toString();
    const QVariantMap reverse = recordOfCurrentValue(strongVariant(target), target, key);
    target->setValueForKey(record.value(kValueKey), key);
    notifyOfModifiedNode(node, true);
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr)
        undo->registerUndo(this, &VivuTextLayerInspector::setNodePropertyFromUndo, QVariant(reverse));
    // Refreshing after the undo puts the restored value in the controls; restored text differs
    // from what is shown, so it is replaced while m_displaying is set.
    updateDisplay();
}

void VivuTextLayerInspector::setLayerPropertyFromUndo(const QVariantMap& record)
{
    // Same as the node handler, but the target may be any object and no node change is announced.
    endTypingBurst();
    const ZWObjectPtr held = ZWObjectFromVariant(record.value(kTargetKey));
    ZWObject* target = held.get();
    if (!target)
        return;
    const QString key = record.value(kPropertyKey).toString();
    const QVariantMap reverse = recordOfCurrentValue(strongVariant(target), target, key);
    target->setValueForKey(record.value(kValueKey), key);
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr)
        undo->registerUndo(this, &VivuTextLayerInspector::setLayerPropertyFromUndo, QVariant(reverse));
    updateDisplay();
}

void VivuTextLayerInspector::notifyOfModifiedNode(const std::shared_ptr<TBNNode>& node, bool isSpatialChangeOnly)
{
    VivuTextLayer* layer = inspectedLayer();
    // This compares pointers: only a change to the inspected layer's own text node makes the layer
    // record new content at the current frame. The base notification runs in every case.
    if (layer && node && node == std::static_pointer_cast<TBNNode>(layer->textNode())) {
        QBTDocument* doc = document();
        layer->contentWasUpdatedInUIActionAtFrame(currentFrameInLayer(), doc ? doc->undoManager() : nullptr, nullptr);
    }
    VivuInspector::notifyOfModifiedNode(node, isSpatialChangeOnly);
}
