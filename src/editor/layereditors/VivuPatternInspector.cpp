/*
 * Edits the fill pattern of the selected styled shape: its tile size and offset, extend mode,
 * colours, and a design tree chosen from favourites or made in the Torvix editor. Each edit goes
 * through edit() or setTree(). These change the pattern, notify the containing node through
 * _didModifyPattern, and register an undo record {target, property, value, plus extra keys}.
 * setPatternPropertyFromUndo replays that record and registers its reverse. m_displaying is raised
 * while the code itself sets controls, so the action handlers ignore those changes. The design
 * menu is built from the favourites source and rebuilt whenever
 * kVivuFavoritesWereUpdatedNotification is posted, which saving a favourite does.
 */
#include "VivuPatternInspector.h"

#include "GlyvexTree.h"
#include "QBTDocument.h"
#include "QBTGraphicsBaseNode.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTPluginController.h"
#include "VivuInspectorDelegate.h"
#include "VivuPatternFavorites.h"
#include "VivuShapesNode.h"
#include "VivuTorvixPattern.h"
#include "ZWColorHelpers.h"
#include "ZWCoder.h"
#include "ZWColorWell.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWPrompter.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWStyledShape.h"
#include "ZWTorvixFilterPlugin.h"
#include "ZWUndoManager.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPushButton>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

// Posted after a favourite is saved. Every pattern inspector observes it from its constructor and
// rebuilds its design menu.
const QString kVivuFavoritesWereUpdatedNotification = QStringLiteral("VivuFavoritesWereUpdatedNotification");

namespace {

// Keys of the undo records. Extra properties changed by the same gesture are stored under their
// own key names, beside these.
const QString kTargetKey = QStringLiteral("target");
const QString kPropertyKey = QStringLiteral("property");
const QString kValueKey = QStringLiteral("value");
const QString kSizeKey = QStringLiteral("patternSize");
const QString kOffsetKey = QStringLiteral("patternOffset");
const QString kExtendKey = QStringLiteral("extendMode");
const QString kBackgroundKey = QStringLiteral("backgroundColor");
const QString kForegroundKey = QStringLiteral("foregroundColor");
const QString kTreeKey = QStringLiteral("renderTree");
const QString kTemplateNameKey = QStringLiteral("templateName");

// A function-local static returned by reference, so setPatternFavorites can assign it. While it is
// null, patternFavorites falls back to the shared plugin controller.
VivuPatternFavorites*& installedFavorites()
{
    static VivuPatternFavorites* favorites = nullptr;
    return favorites;
}

// These object names must match the outlet list in registerInterfaceFile and the lookups in
// loadView.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 196));
    root->setObjectName(VivuPatternInspector::kInterfaceFileName);
    label(root, QString(), QRect(8, 6, 244, 17), "_infoText");
    label(root, QStringLiteral("Size"), QRect(8, 32, 40, 17));
    make<QLineEdit>(root, "_widthField", QRect(52, 30, 56, 20));
    make<QLineEdit>(root, "_heightField", QRect(112, 30, 56, 20));
    label(root, QStringLiteral("Offset"), QRect(8, 58, 40, 17));
    make<QLineEdit>(root, "_xField", QRect(52, 56, 56, 20));
    make<QLineEdit>(root, "_yField", QRect(112, 56, 56, 20));
    make<QPushButton>(root, "_matchSizeButton", QRect(8, 82, 160, 22))->setText(QStringLiteral("Match size to shape"));
    segments(root, "_extendControl",
             {QStringLiteral("Repeat"), QStringLiteral("Reflect"), QStringLiteral("Pad"), QStringLiteral("None")},
             QRect(8, 110, 244, 20));
    make<ZWPopUpButton>(root, "_designPopUp", QRect(8, 136, 160, 22));
    make<QPushButton>(root, "_editorButton", QRect(172, 136, 80, 22))->setText(QStringLiteral("Edit…"));
    make<ZWColorWell>(root, "_backgroundWell", QRect(8, 166, 44, 23));
    make<ZWColorWell>(root, "_foregroundWell", QRect(60, 166, 44, 23));
    make<QPushButton>(root, "_saveFavoriteButton", QRect(112, 166, 140, 22))->setText(QStringLiteral("Save as Favorite…"));
    return root;
}

QWidget* loadPanel()
{
    VivuPatternInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuPatternInspector::kInterfaceFileName);
}

// Wraps a tree as a ZWObject variant for an undo record; a null tree gives an invalid QVariant.
// Constness is cast away only to fit the ZWObject pointer type.
QVariant treeVariant(const std::shared_ptr<const GlyvexTree>& tree)
{
    return tree ? ZWVariant(std::static_pointer_cast<ZWObject>(std::const_pointer_cast<GlyvexTree>(tree))) : QVariant();
}

} // namespace

const QString VivuPatternInspector::kInterfaceFileName = QStringLiteral("PatternProperties");

void VivuPatternInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("_infoText"), QStringLiteral("_widthField"), QStringLiteral("_heightField"),
              QStringLiteral("_xField"), QStringLiteral("_yField"), QStringLiteral("_matchSizeButton"),
              QStringLiteral("_extendControl"), QStringLiteral("_designPopUp"), QStringLiteral("_editorButton"),
              QStringLiteral("_backgroundWell"), QStringLiteral("_foregroundWell"), QStringLiteral("_saveFavoriteButton")},
             {}},
            buildPanel);
    });
}

void VivuPatternInspector::setPatternFavorites(VivuPatternFavorites* favorites)
{
    installedFavorites() = favorites;
}

VivuPatternFavorites* VivuPatternInspector::patternFavorites()
{
    // An installed favourites object takes precedence over the plugin controller.
    return installedFavorites() ? installedFavorites() : QBTPluginController::sharedController();
}

// The segments run Repeat, Reflect, Pad, None, so modes 1, 2, 3 and 0 map to segments 0, 1, 2 and
// 3. Any other mode shows as segment 0.
int VivuPatternInspector::segmentForExtendMode(quint64 mode)
{
    switch (mode) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 0:
        return 3;
    default:
        return 0;
    }
}

// The inverse of segmentForExtendMode, e.g. segment 3 gives mode 0. Segment 0 and any out-of-range
// segment give mode 1.
quint64 VivuPatternInspector::extendModeForSegment(int segment)
{
    switch (segment) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 0;
    default:
        return 1;
    }
}

VivuPatternInspector::VivuPatternInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    // The outlets and the design menu must exist before a favourites notification can arrive and
    // rebuild that menu.
    loadView();
    m_favoritesToken = ZWNotificationCenter::defaultCenter().observe(
        kVivuFavoritesWereUpdatedNotification, ZWObjectRef(), [this](const ZWNotification&) { favoritesWereUpdated(); });
}

VivuPatternInspector::~VivuPatternInspector() = default;

void VivuPatternInspector::loadView()
{
    QWidget* root = view();
    m_info = outlet<QLabel>(root, "_infoText");
    // Each text field is swapped for a number scrub field, and the members keep the replacements,
    // so these pointers are the live controls.
    m_width = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "_widthField"), 2);
    m_height = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "_heightField"), 2);
    m_x = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "_xField"), 2);
    m_y = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "_yField"), 2);
    m_match = outlet<QAbstractButton>(root, "_matchSizeButton");
    m_extend = outlet<ZWSegmentedControl>(root, "_extendControl");
    m_design = outlet<ZWPopUpButton>(root, "_designPopUp");
    m_editor = outlet<QAbstractButton>(root, "_editorButton");
    m_background = outlet<ZWColorWell>(root, "_backgroundWell");
    m_foreground = outlet<ZWColorWell>(root, "_foregroundWell");
    m_save = outlet<QAbstractButton>(root, "_saveFavoriteButton");
    // Width and height share setSizeAction, which tells them apart by comparing the sender with
    // m_width; x and y work the same way with m_x.
    for (ZWNumberScrubField* field : {m_width, m_height})
        if (field)
            connect(field, &ZWNumberScrubField::action, this, [this, field] { setSizeAction(field); });
    for (ZWNumberScrubField* field : {m_x, m_y})
        if (field)
            connect(field, &ZWNumberScrubField::action, this, [this, field] { setOffsetAction(field); });
    if (m_match)
        connect(m_match, &QAbstractButton::clicked, this, [this] { matchSizeToContentAction(m_match); });
    if (m_extend)
        connect(m_extend, &ZWSegmentedControl::action, this, [this] { selectExtendStyleAction(m_extend); });
    if (m_editor)
        connect(m_editor, &QAbstractButton::clicked, this, [this] { openTorvixEditorAction(m_editor); });
    for (ZWColorWell* well : {m_background, m_foreground})
        if (well)
            connect(well, &ZWColorWell::colorChanged, this, [this, well] { setPatternColorAction(well); });
    // The save button stays hidden until the Torvix editor has produced a tree; updateDisplay
    // shows it from m_torvixEditorHasModifs.
    if (m_save) {
        m_save->hide();
        connect(m_save, &QAbstractButton::clicked, this, [this] { saveTorvixFavoriteAction(m_save); });
    }
    _populateTorvixFavoritesMenu();
}

VivuTorvixPattern* VivuPatternInspector::inspectedPattern() const
{
    // Null unless the inspected object is a styled shape whose fill pattern is a
    // VivuTorvixPattern. The pointer comes from the shape's shared pointer and is not owned here.
    auto* shape = dynamic_cast<ZWStyledShape*>(inspectedObject());
    return shape ? dynamic_cast<VivuTorvixPattern*>(shape->fillPattern().get()) : nullptr;
}

// --- design menu

void VivuPatternInspector::_populateTorvixFavoritesMenu()
{
    if (!m_design)
        return;
    // "Custom..." comes first with kCustomDesignTag, and favourite i follows with
    // kFirstFavoriteTag + i. selectTorvixFavoriteAction turns a tag back into an index into
    // torvixPatternPlugins, so the list order must match between building and choosing.
    ZWMenuModel menu(QStringLiteral("<torvixFavorites>"));
    const auto choose = [this](const ZWMenuItem& item) { selectTorvixFavoriteAction(item.tag()); };
    ZWMenuItem custom(QStringLiteral("Custom..."), kCustomDesignTag);
    custom.setAction(choose);
    menu.addItem(custom);
    const VivuPatternFavorites* favorites = patternFavorites();
    const QList<std::shared_ptr<ZWTorvixFilterPlugin>> plugins =
        favorites ? favorites->torvixPatternPlugins() : QList<std::shared_ptr<ZWTorvixFilterPlugin>>();
    for (qsizetype i = 0; i < plugins.size(); ++i) {
        ZWMenuItem item(plugins[i]->pluginName(), kFirstFavoriteTag + int(i));
        item.setRepresentedObject(ZWVariant(std::static_pointer_cast<ZWObject>(plugins[i])));
        item.setAction(choose);
        menu.addItem(item);
    }
    // Raised so that any selection change made by setMenuModel is ignored by
    // selectTorvixFavoriteAction.
    m_displaying = true;
    m_design->setMenuModel(menu);
    m_displaying = false;
}

void VivuPatternInspector::favoritesWereUpdated()
{
    _populateTorvixFavoritesMenu();
    updateDisplay();
}

// --- display

void VivuPatternInspector::updateDisplay()
{
    // While the delegate holds updates back, every control keeps its state.
    if (delegate() && delegate()->updatesAreDisabledForInspector(this))
        return;
    ZWObject* object = inspectedObject();
    auto* shape = dynamic_cast<ZWStyledShape*>(object);
    // For a non-shape only the info text is cleared; the other controls keep their values and
    // enabled state.
    if (!shape) {
        if (m_info)
            m_info->setText(QString());
        return;
    }
    if (m_info)
        m_info->setText(QStringLiteral("Showing fill pattern for selected shape"));
    if (m_match)
        m_match->setText(QStringLiteral("Match size to shape"));
    VivuTorvixPattern* pattern = inspectedPattern();
    // While this is raised, edit() and selectTorvixFavoriteAction return at once, so setting field
    // values does not record edits. The colour wells also have their signals blocked.
    m_displaying = true;
    if (pattern) {
        const QSizeF size = pattern->patternSize();
        const QPointF offset = pattern->patternOffset();
        const std::pair<ZWNumberScrubField*, double> values[] = {
            {m_width, size.width()}, {m_height, size.height()}, {m_x, offset.x()}, {m_y, offset.y()}};
        for (const auto& [field, value] : values)
            if (field)
                field->setDoubleValue(value);
        if (m_extend)
            m_extend->setSelectedSegment(segmentForExtendMode(pattern->extendMode()));
        if (m_background) {
            const QSignalBlocker block(m_background);
            m_background->setColor(ZWQColorFromColor(pattern->backgroundColor()));
        }
        if (m_foreground) {
            const QSignalBlocker block(m_foreground);
            m_foreground->setColor(ZWQColorFromColor(pattern->foregroundColor()));
        }
        if (m_design) {
            const ZWMenuModel& menu = m_design->menuModel();
            // Starts at 1 to skip "Custom...". The first favourite whose title equals the
            // pattern's template name is selected; if none matches, the current selection stays.
            for (int i = 1; i < menu.count(); ++i) {
                if (menu.itemAt(i).title() == pattern->templateName()) {
                    m_design->selectItemWithTag(menu.itemAt(i).tag());
                    break;
                }
            }
        }
    }
    // Every control is enabled only when the shape's fill is a Torvix pattern, so a plain fill
    // shows greyed controls.
    for (QWidget* control : std::initializer_list<QWidget*>{m_width, m_height, m_x, m_y, m_extend, m_background,
                                                            m_foreground, m_design, m_match, m_editor})
        if (control)
            control->setEnabled(pattern != nullptr);
    if (m_save)
        m_save->setVisible(m_torvixEditorHasModifs);
    m_displaying = false;
}

// --- edits

void VivuPatternInspector::_didModifyPattern()
{
    // The node is reached through the object's weak_from_this. If the object is gone or is not a
    // TBNNode, nothing is notified.
    ZWObject* object = m_containingNode.zwObject();
    const auto node = object ? std::dynamic_pointer_cast<TBNNode>(object->weak_from_this().lock()) : nullptr;
    if (!node)
        return;
    // Graphics nodes are told their content changed before the modified-node notification goes
    // out.
    if (auto* graphics = dynamic_cast<QBTGraphicsBaseNode*>(node.get()))
        graphics->contentWasUpdated();
    notifyOfModifiedNode(node, true);
}

void VivuPatternInspector::edit(const QString& key, const QVariant& value, const QString& actionName,
                                const QVariantMap& extra)
{
    VivuTorvixPattern* pattern = inspectedPattern();
    if (m_displaying || !pattern)
        return;
    // The record keeps the pattern itself as target, so undo reaches it even after the selection
    // moves to another shape, together with the value before the change.
    QVariantMap record{{kTargetKey, strongVariant(pattern)}, {kPropertyKey, key}, {kValueKey, pattern->valueForKey(key)}};
    pattern->setValueForKey(value, key);
    // Further properties the same gesture changes: recorded beside, so that undo puts them back too.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        // Each extra key's old value is stored under that key. setPatternPropertyFromUndo reads
        // back only the offset and template-name keys.
        record.insert(it.key(), pattern->valueForKey(it.key()));
        pattern->setValueForKey(it.value(), it.key());
    }
    _didModifyPattern();
    QBTDocument* doc = document();
    // Without a document or undo manager the change still happens, but no undo step is recorded.
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr) {
        undo->registerUndo(this, &VivuPatternInspector::setPatternPropertyFromUndo, QVariant(record));
        undo->setActionName(actionName);
    }
}

void VivuPatternInspector::setSizeAction(QObject* sender)
{
    VivuTorvixPattern* pattern = inspectedPattern();
    auto* field = qobject_cast<ZWNumberScrubField*>(sender);
    if (!pattern || !field)
        return;
    // Starting from the current size keeps the other dimension, e.g. a size of 20×30 with the
    // width field set to 40 gives 40×30.
    QSizeF size = pattern->patternSize();
    if (field == m_width)
        size.setWidth(field->doubleValue());
    else
        size.setHeight(field->doubleValue());
    edit(kSizeKey, size, QStringLiteral("Set Pattern Size"));
}

void VivuPatternInspector::setOffsetAction(QObject* sender)
{
    VivuTorvixPattern* pattern = inspectedPattern();
    auto* field = qobject_cast<ZWNumberScrubField*>(sender);
    if (!pattern || !field)
        return;
    QPointF offset = pattern->patternOffset();
    if (field == m_x)
        offset.setX(field->doubleValue());
    else
        offset.setY(field->doubleValue());
    edit(kOffsetKey, offset, QStringLiteral("Set Pattern Offset"));
}

void VivuPatternInspector::matchSizeToContentAction(QObject*)
{
    auto* shape = dynamic_cast<ZWStyledShape*>(inspectedObject());
    if (!shape || !inspectedPattern()) {
        ZWLog(QStringLiteral("** %s: can't calculate bounds for: %@"), ZW_METHOD_NAME, QStringLiteral("(none)"));
        return;
    }
    const QRectF bounds = VivuShapesNode::boundsForCurveList(shape);
    // Bounds under 1 in either dimension are rejected, and the pattern stays as it was.
    if (bounds.width() < 1 || bounds.height() < 1) {
        ZWLog(QStringLiteral("shape bounds is zero"));
        return;
    }
    // Size and offset change in one undo step, e.g. bounds at (10, 20) sized 100×50 give a size of
    // 100×50 and an offset of (10, 20).
    edit(kSizeKey, bounds.size(), QStringLiteral("Set Pattern Size"), {{kOffsetKey, bounds.topLeft()}});
    updateDisplay();
}

void VivuPatternInspector::selectExtendStyleAction(QObject*)
{
    // A selected segment of -1 means nothing is selected, and no edit is made.
    if (m_extend && m_extend->selectedSegment() >= 0)
        edit(kExtendKey, QVariant::fromValue(extendModeForSegment(m_extend->selectedSegment())),
             QStringLiteral("Set Pattern Extend Style"));
}

void VivuPatternInspector::setPatternColorAction(QObject* sender)
{
    auto* well = qobject_cast<ZWColorWell*>(sender);
    if (!well)
        return;
    // Any well other than the foreground well edits the background colour.
    edit(well == m_foreground ? kForegroundKey : kBackgroundKey, QVariant::fromValue(ZWColorFromQColor(well->color())),
         QStringLiteral("Set Pattern Color"));
    updateDisplay();
}

void VivuPatternInspector::setTree(const std::shared_ptr<GlyvexTree>& tree, const QString& templateName,
                                   const QString& actionName, bool recordsName)
{
    VivuTorvixPattern* pattern = inspectedPattern();
    if (!pattern)
        return;
    // The value key is left out when the pattern has no tree yet. setPatternPropertyFromUndo
    // treats the tree key on its own rather than through valueForKey.
    QVariantMap record{{kTargetKey, strongVariant(pattern)}, {kPropertyKey, kTreeKey}};
    if (pattern->renderTree())
        record.insert(kValueKey, treeVariant(pattern->renderTree()));
    // The old template name is recorded beside the tree, so one undo restores both.
    if (recordsName)
        record.insert(kTemplateNameKey, pattern->templateName());
    pattern->setRenderTree(tree);
    pattern->setTemplateName(templateName);
    _didModifyPattern();
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr) {
        undo->registerUndo(this, &VivuPatternInspector::setPatternPropertyFromUndo, QVariant(record));
        undo->setActionName(actionName);
    }
}

void VivuPatternInspector::selectTorvixFavoriteAction(int tag)
{
    if (m_displaying || !inspectedPattern())
        return;
    // Tags below kFirstFavoriteTag (the "Custom..." item) load the plain template and clear the
    // template name.
    if (tag < kFirstFavoriteTag) {
        ZWError error;
        const std::shared_ptr<GlyvexTree> tree =
            GlyvexTree::treeFromTemplateResource(QStringLiteral("Plain noise template pattern"), &error);
        if (!tree) {
            ZWLog(QStringLiteral("** could not read the plain pattern template: %@"), error.description);
            return;
        }
        setTree(tree, QString(), QStringLiteral("Select Pattern Design"), true);
    } else {
        const VivuPatternFavorites* favorites = patternFavorites();
        const QList<std::shared_ptr<ZWTorvixFilterPlugin>> plugins =
            favorites ? favorites->torvixPatternPlugins() : QList<std::shared_ptr<ZWTorvixFilterPlugin>>();
        // The favourites list is read again here, so a tag past its end returns without changing
        // anything.
        const qsizetype index = tag - kFirstFavoriteTag;
        if (index >= plugins.size())
            return;
        const std::shared_ptr<ZWTorvixFilterPlugin>& favorite = plugins[index];
        if (!favorite->torvixTree()) {
            ZWLog(QStringLiteral("** selected favorite doesn't have a tree (%@)"), favorite->pluginName());
            return;
        }
        // The favourite's display name becomes the pattern's template name.
        setTree(favorite->torvixTree(), favorite->displayName(), QStringLiteral("Select Pattern Design"), true);
    }
    updateDisplay();
}

void VivuPatternInspector::openTorvixEditorAction(QObject*)
{
    // The node handed to the delegate can be null when the containing object has gone.
    ZWObject* object = m_containingNode.zwObject();
    const auto node = object ? std::dynamic_pointer_cast<TBNNode>(object->weak_from_this().lock()) : nullptr;
    if (delegate() && inspectedPattern())
        delegate()->inspectorShowTorvixEditor(this, true, node);
}

void VivuPatternInspector::torvixEditorHasNewTree(const std::shared_ptr<GlyvexTree>& tree,
                                                  const std::shared_ptr<TBNNode>&, const std::shared_ptr<GlyvexTree>&)
{
    if (!inspectedPattern() || !tree)
        return;
    setTree(tree, QString(), QStringLiteral("Edit Pattern in Torvix Editor"), true);
    // This flag makes updateDisplay show the save-as-favourite button.
    m_torvixEditorHasModifs = true;
    updateDisplay();
    // This comes after updateDisplay, so "Custom..." replaces whatever the template-name match
    // selected.
    if (m_design)
        m_design->selectItemWithTag(kCustomDesignTag);
}

void VivuPatternInspector::setPatternPropertyFromUndo(const QVariantMap& record)
{
    // The pattern is taken from the record and not from the selection, so undo applies to the
    // shape that was edited.
    const auto pattern = ZWObjectFromVariant<VivuTorvixPattern>(record.value(kTargetKey));
    if (!pattern)
        return;
    const QString key = record.value(kPropertyKey).toString();
    // The reverse record captures the current values before they are overwritten, and it is
    // registered in turn so the step can be replayed back.
    QVariantMap reverse{{kTargetKey, record.value(kTargetKey)}, {kPropertyKey, key}};
    // The tree goes through setRenderTree and not valueForKey; a record without a value key hands
    // over an invalid variant.
    if (key == kTreeKey) {
        if (pattern->renderTree())
            reverse.insert(kValueKey, treeVariant(pattern->renderTree()));
        pattern->setRenderTree(ZWObjectFromVariant<GlyvexTree>(record.value(kValueKey)));
    } else {
        reverse.insert(kValueKey, pattern->valueForKey(key));
        pattern->setValueForKey(record.value(kValueKey), key);
    }
    // What the gesture changed beside the property comes back too.
    for (const QString& extra : {kOffsetKey, kTemplateNameKey}) {
        // An extra key that equals the main property is skipped, so an offset recorded as the main
        // key is not applied twice.
        if (extra == key || !record.contains(extra))
            continue;
        reverse.insert(extra, pattern->valueForKey(extra));
        pattern->setValueForKey(record.value(extra), extra);
    }
    _didModifyPattern();
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr)
        undo->registerUndo(this, &VivuPatternInspector::setPatternPropertyFromUndo, QVariant(reverse));
    // The panel is refreshed only when the restored pattern is still the one being inspected.
    if (pattern.get() == inspectedPattern())
        updateDisplay();
}

// --- saving the design as a favourite

void VivuPatternInspector::saveTorvixFavoriteAction(QObject*)
{
    VivuTorvixPattern* pattern = inspectedPattern();
    if (!pattern)
        return;
    // The dialog is built once, parented to the view, and reused on later saves.
    if (!m_saveDialog) {
        m_saveDialog = new QDialog(view());
        m_saveDialog->setObjectName(QStringLiteral("SavePresetDialog"));
        m_saveDialog->setWindowTitle(QStringLiteral("Save Pattern as Favorite"));
        auto* layout = new QVBoxLayout(m_saveDialog);
        layout->addWidget(new QLabel(QStringLiteral("Name of the new favorite:"), m_saveDialog));
        m_saveName = new QLineEdit(m_saveDialog);
        layout->addWidget(m_saveName);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        m_cancelButton = new QPushButton(QStringLiteral("Cancel"), m_saveDialog);
        m_saveButton = new QPushButton(QStringLiteral("Save"), m_saveDialog);
        m_saveButton->setDefault(true);
        buttons->addWidget(m_cancelButton);
        buttons->addWidget(m_saveButton);
        layout->addLayout(buttons);
        connect(m_cancelButton, &QPushButton::clicked, m_saveDialog, &QDialog::reject);
        connect(m_saveButton, &QPushButton::clicked, m_saveDialog, &QDialog::accept);
        // Save is enabled only while the name has some non-whitespace text; it starts disabled
        // with an empty field.
        connect(m_saveName, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_saveButton->setEnabled(!text.trimmed().isEmpty()); });
    }
    m_saveName->clear();
    m_saveButton->setEnabled(false);
    // exec blocks in a local event loop until the dialog is accepted or rejected.
    const int result = m_saveDialog->exec();
    m_saveDialog->hide();
    if (result != QDialog::Accepted)
        return;
    // The pattern may have gone while the dialog was up.
    pattern = inspectedPattern();
    if (!pattern)
        return;
    const QString name = m_saveName->text().trimmed();
    const std::shared_ptr<const GlyvexTree> tree = pattern->renderTree();
    const QSizeF size = pattern->patternSize();
    ZWLog(QStringLiteral("saving pattern as preset: '%@' -- size %@"), name, ZWStringFromSize(size));
    // With no tree or no name nothing is saved, although the attempt has already been logged.
    if (!tree || name.isEmpty())
        return;
    // The favourite brings its tile size along when it is chosen later.
    const std::shared_ptr<GlyvexTree> saved = tree->copy();
    // The size is stored in the copy's metadata as a size string under "patternSize", leaving the
    // pattern's own tree unchanged.
    saved->setMetadataValue(ZWStringFromSize(size), QStringLiteral("patternSize"));
    VivuPatternFavorites* favorites = patternFavorites();
    // A missing favourites source or a failed add brings an alert; the update notification below
    // is posted either way.
    if (!favorites || !favorites->addTorvixPatternPlugin(std::make_shared<ZWTorvixFilterPlugin>(name, saved), true))
        ZWPrompter::current()->runAlert(ZWAlertStyle::Warning, QStringLiteral("The favorite could not be saved."),
                                        QStringLiteral("The pattern favorites folder may not be writable."),
                                        {QStringLiteral("OK")}, view());
    // Every observing inspector rebuilds its design menu and refreshes its panel.
    ZWNotificationCenter::defaultCenter().post(kVivuFavoritesWereUpdatedNotification);
}
