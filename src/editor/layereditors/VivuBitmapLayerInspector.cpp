/*
 * Drives the image panel of a picture layer: it builds or loads the widget tree, wires each
 * control to an action, mirrors the layer's state into the controls in updateDisplay, and turns
 * user changes into keyed edits. Each edit goes through edit(), which adds follow-up flags;
 * runFollowUps later reads them to notify the layer's content node and, for asset choices, to
 * re-apply the current time to the nearest parent element. Loading a picture from a path does not
 * go through edit(): the layer loads it directly, the node is notified and an optional bitmap
 * delegate is told. m_displaying and a signal blocker stop updateDisplay's own tab switch from
 * being read as a user's choice.
 */
#include "VivuBitmapLayerInspector.h"

#include "KMPlatform.h"
#include "QBTDocument.h"
#include "QBTDocumentAsset.h"
#include "QBTInterfaceFileBuilding.h"
#include "VivuBitmapLayer.h"
#include "VivuBitmapLayerInspectorDelegate.h"
#include "VivuElement.h"
#include "VivuImageSourceNode.h"
#include "VivuInspectorDelegate.h"
#include "VivuPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWPopUpButton.h"
#include "ZWPrompter.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// The keys edit() passes to applyEdit, one for each kind of change the panel makes.
const QString kSourceTypeKey = QStringLiteral("layerContentSourceType");
const QString kSourceTagKey = QStringLiteral("layerContentSourceTag");
const QString kFixedKey = QStringLiteral("scalesContentToFixedSize");
const QString kFixedSizeKey = QStringLiteral("fixedContentSize");
const QString kDynamicKey = QStringLiteral("isDynamic");
const QString kVariableKey = QStringLiteral("contentVariableName");

// After the edit, its undo and its redo: the content node is notified; the element re-applies the time.
constexpr int kNotifyContent = kVivuInspectorFirstOwnFollowUp;
// kApplyTime is the first own follow-up value doubled, so both values can be OR'd into one
// VivuInspectorFollowUps and still be tested apart with a bitwise and in runFollowUps.
constexpr int kApplyTime = kVivuInspectorFirstOwnFollowUp << 1;

// The object names given to make() are the outlet names that registerInterfaceFile lists and
// loadView looks up, so renaming one here means renaming it in both of those places too.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 186));
    root->setObjectName(VivuBitmapLayerInspector::kInterfaceFileName);
    auto* tabs = make<QTabWidget>(root, "_sourceTabView", QRect(4, 4, 252, 96));
    // The page has no parent yet; addTab reparents it into the tab widget, which then owns it.
    auto* filePage = new QWidget;
    make<QLineEdit>(filePage, "_pathField", QRect(4, 4, 172, 20));
    make<QPushButton>(filePage, "_browseButton", QRect(180, 4, 60, 20))->setText(QStringLiteral("Browse…"));
    make<QLabel>(filePage, "_infoField", QRect(4, 30, 236, 17));
    tabs->addTab(filePage, QStringLiteral("File"));
    auto* assetPage = new QWidget;
    make<ZWPopUpButton>(assetPage, "_assetsPopUp", QRect(4, 4, 236, 22));
    tabs->addTab(assetPage, QStringLiteral("Asset"));
    make<QCheckBox>(root, "_fixedSizeCheckBox", QRect(8, 108, 120, 18))->setText(QStringLiteral("Fixed size"));
    label(root, QStringLiteral("W"), QRect(130, 108, 14, 17));
    make<QLineEdit>(root, "_fixedWidthField", QRect(144, 106, 46, 20));
    label(root, QStringLiteral("H"), QRect(194, 108, 14, 17));
    make<QLineEdit>(root, "_fixedHeightField", QRect(208, 106, 46, 20));
    make<QCheckBox>(root, "_dynamicCheckBox", QRect(8, 136, 120, 18))->setText(QStringLiteral("Dynamic content"));
    label(root, QStringLiteral("Variable"), QRect(8, 162, 56, 17));
    make<QLineEdit>(root, "_contentVariableNameField", QRect(66, 160, 188, 20));
    return root;
}

QWidget* loadPanel()
{
    // Registration must come before the load so the file can be found by name; this runs inside
    // the base-class initializer, before the inspector itself is built.
    VivuBitmapLayerInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuBitmapLayerInspector::kInterfaceFileName);
}

// The number a size field holds, truncated to a whole number; none for text that is no finite number.
std::optional<qint64> truncatedSide(const QString& text)
{
    bool ok = false;
    // Parsing uses the C locale, so the decimal separator is '.' whatever the user's locale is.
    // Examples: " 12.9 " gives 12, "-3.7" gives -3 (later refused as below 1), and "abc", "inf" or
    // "2e9" give none. The 1e9 bound keeps the cast to qint64 in range.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e9)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(value));
}

} // namespace

const QString VivuBitmapLayerInspector::kInterfaceFileName = QStringLiteral("BitmapLayerProperties");

void VivuBitmapLayerInspector::registerInterfaceFile()
{
    static std::once_flag once;
    // call_once registers the file once per process however many inspectors are built; this name
    // list must match the names used in buildPanel.
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("_sourceTabView"), QStringLiteral("_pathField"), QStringLiteral("_browseButton"),
              QStringLiteral("_infoField"), QStringLiteral("_assetsPopUp"), QStringLiteral("_fixedSizeCheckBox"),
              QStringLiteral("_fixedWidthField"), QStringLiteral("_fixedHeightField"),
              QStringLiteral("_dynamicCheckBox"), QStringLiteral("_contentVariableNameField")},
             {}},
            buildPanel);
    });
}

QStringList VivuBitmapLayerInspector::acceptedImageFileTypes()
{
    return ZWKMPixelBufferSupportedFileTypes();
}

QString VivuBitmapLayerInspector::displayPath(const QString& path)
{
    const QString home = QDir::homePath();
    // Example with home "/home/u": "/home/u/Pictures/x.png" is shown as "~/Pictures/x.png", but
    // "/home/uv/x.png" is left as it is, because the character after the prefix must be '/'. A
    // home of "/" is skipped, since it would turn every absolute path into "~…".
    if (!home.isEmpty() && home != QStringLiteral("/") && path.startsWith(home)
        && (path.size() == home.size() || path.at(home.size()) == QLatin1Char('/')))
        return QStringLiteral("~%1").arg(path.mid(home.size()));
    return path;
}

QString VivuBitmapLayerInspector::pathFromField(const QString& text)
{
    const QString path = text.trimmed();
    // Undoes displayPath for a leading "~": "~/Pictures/x.png" becomes the home folder followed by
    // "/Pictures/x.png", so a shown path can be submitted back unchanged.
    return path.startsWith(QLatin1Char('~')) ? QDir::homePath() + path.mid(1) : path;
}

VivuBitmapLayerInspector::VivuBitmapLayerInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    // The base has already received the panel from loadPanel, so the outlets can be looked up now.
    loadView();
}

VivuBitmapLayerInspector::~VivuBitmapLayerInspector() = default;

void VivuBitmapLayerInspector::loadView()
{
    QWidget* root = view();
    m_tabs = outlet<QTabWidget>(root, "_sourceTabView");
    m_path = outlet<QLineEdit>(root, "_pathField");
    m_info = outlet<QLabel>(root, "_infoField");
    m_browse = outlet<QAbstractButton>(root, "_browseButton");
    m_assets = outlet<ZWPopUpButton>(root, "_assetsPopUp");
    m_fixedBox = outlet<QCheckBox>(root, "_fixedSizeCheckBox");
    m_fixedWidth = outlet<QLineEdit>(root, "_fixedWidthField");
    m_fixedHeight = outlet<QLineEdit>(root, "_fixedHeightField");
    m_dynamicBox = outlet<QCheckBox>(root, "_dynamicCheckBox");
    m_varName = outlet<QLineEdit>(root, "_contentVariableNameField");
    // Any outlet can be null if the loaded tree lacks that name, so each connection and each later
    // use checks it. Each control passes itself as the sender, which lets setFixedSizeAction tell
    // which control fired.
    if (m_tabs)
        connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
            // updateDisplay switches the tab itself; this guard, together with its QSignalBlocker,
            // keeps that switch from becoming an edit.
            if (!m_displaying)
                tabViewDidSelectTabViewItem(index);
        });
    if (m_path)
        connect(m_path, &QLineEdit::returnPressed, this, [this] { setPathAction(m_path); });
    if (m_browse)
        connect(m_browse, &QAbstractButton::clicked, this, [this] { browseForFileAction(m_browse); });
    if (m_fixedBox)
        connect(m_fixedBox, &QAbstractButton::clicked, this, [this] { setFixedSizeAction(m_fixedBox); });
    // Both size fields feed setFixedSizeAction; field is captured by value so each lambda reports
    // its own field.
    for (QLineEdit* field : {m_fixedWidth, m_fixedHeight}) {
        if (field)
            connect(field, &QLineEdit::returnPressed, this, [this, field] { setFixedSizeAction(field); });
    }
    if (m_dynamicBox)
        connect(m_dynamicBox, &QAbstractButton::clicked, this, [this] { setDynamicAction(m_dynamicBox); });
    if (m_varName)
        connect(m_varName, &QLineEdit::returnPressed, this, [this] { setContentVariableNameAction(m_varName); });
}

VivuBitmapLayer* VivuBitmapLayerInspector::inspectedLayer() const
{
    // Null when nothing is inspected or the inspected object is not a bitmap layer, and every
    // action then returns early.
    return dynamic_cast<VivuBitmapLayer*>(inspectedObject());
}

void VivuBitmapLayerInspector::updateDisplay()
{
    VivuBitmapLayer* layer = inspectedLayer();
    // The controls are left as they are when the delegate has turned updates off, or when the
    // layer has no image source node (that case is logged).
    if (!layer || (delegate() && delegate()->updatesAreDisabledForInspector(this)))
        return;
    const std::shared_ptr<VivuImageSourceNode> node = layer->imageSourceNode();
    if (!node) {
        ZWLog(QStringLiteral("*** %s: invalid source: %@"), ZW_METHOD_NAME, QStringLiteral("(none)"));
        return;
    }
    const QSignalBlocker blockTabs(m_tabs);
    // Set only after the early returns above, and cleared at the end, so it is true only while the
    // controls are being filled.
    m_displaying = true;
    const bool fixed = layer->scalesContentToFixedSize();
    const QSizeF size = layer->fixedContentSize();
    if (m_fixedBox)
        m_fixedBox->setChecked(fixed);
    const std::pair<QLineEdit*, double> sides[] = {{m_fixedWidth, size.width()}, {m_fixedHeight, size.height()}};
    for (const auto& [field, side] : sides) {
        if (!field)
            continue;
        field->setEnabled(fixed);
        // Shows the stored side truncated, so 640.7 appears as "640"; the fields are enabled only
        // while fixed scaling is on.
        field->setText(QString::number(static_cast<qint64>(side)));
    }
    if (m_dynamicBox)
        m_dynamicBox->setChecked(layer->isDynamic());
    if (m_varName)
        m_varName->setText(layer->contentVariableName());
    // Source 0 selects the File tab and shows the node's path and description. Source 1 selects
    // the Asset tab and rebuilds the menu first, so the stored tag can be selected. Any other
    // value leaves the tabs untouched.
    switch (layer->layerContentSourceType()) {
    case 0:
        if (m_tabs)
            m_tabs->setCurrentIndex(0);
        if (m_path)
            m_path->setText(displayPath(node->path()));
        if (m_info)
            m_info->setText(node->imageDescription());
        break;
    case 1:
        if (m_tabs)
            m_tabs->setCurrentIndex(1);
        _populateAssetsMenu();
        if (m_assets)
            m_assets->selectItemWithTag(static_cast<int>(layer->layerContentSourceTag()));
        break;
    default:
        break;
    }
    m_displaying = false;
}

void VivuBitmapLayerInspector::_populateAssetsMenu()
{
    if (!m_assets)
        return;
    // The menu is rebuilt on each display from the document's current assets, keeping only
    // QBTDocumentAsset entries. Each item carries its asset's tag, and choosing an item calls
    // selectAssetAction with that tag.
    ZWMenuModel menu(QStringLiteral("<list>"));
    QBTDocument* doc = document();
    const QList<std::shared_ptr<ZWObject>> assets = doc ? doc->documentAssets() : QList<std::shared_ptr<ZWObject>>();
    for (const std::shared_ptr<ZWObject>& object : assets) {
        auto* asset = dynamic_cast<QBTDocumentAsset*>(object.get());
        if (!asset)
            continue;
        ZWMenuItem item(asset->displayTitle(), static_cast<int>(asset->tag()));
        item.setAction([this](const ZWMenuItem& chosen) { selectAssetAction(chosen.tag()); });
        menu.addItem(item);
    }
    // Taken before the placeholder is added, so "(No assets)" doesn't count; with no document or
    // no assets the popup shows only the placeholder and is disabled.
    const bool any = menu.count() > 0;
    if (!any)
        menu.addItem(QStringLiteral("(No assets)"));
    m_assets->setMenuModel(menu);
    m_assets->setEnabled(any);
}

// --- edits

void VivuBitmapLayerInspector::edit(const QString& key, const QVariant& value, const QString& actionName,
                                    bool appliesTime)
{
    VivuBitmapLayer* layer = inspectedLayer();
    if (!layer)
        return;
    // Every edit asks for a refresh and a content-node notification; appliesTime adds the time
    // re-application. applyEdit receives these together with the action name.
    VivuInspectorFollowUps followUps = VivuInspectorFollowUp::Refresh;
    followUps |= VivuInspectorFollowUps::fromInt(kNotifyContent);
    if (appliesTime)
        followUps |= VivuInspectorFollowUps::fromInt(kApplyTime);
    applyEdit({layer}, key, value, followUps, actionName);
}

void VivuBitmapLayerInspector::runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps)
{
    // Handles this class's flags for each bitmap layer among the targets, applying time before
    // notifying the node, then leaves the remaining flags, such as Refresh, to the base.
    for (ZWObject* target : targets) {
        auto* layer = dynamic_cast<VivuBitmapLayer*>(target);
        if (!layer)
            continue;
        if (followUps.toInt() & kApplyTime)
            _applyCurrentTimeToParentElementOfLayer(layer);
        if (followUps.toInt() & kNotifyContent)
            if (const std::shared_ptr<VivuImageSourceNode> node = layer->imageSourceNode())
                notifyOfModifiedNode(node, true);
    }
    VivuInspector::runFollowUps(targets, followUps);
}

void VivuBitmapLayerInspector::tabViewDidSelectTabViewItem(int index)
{
    if (!inspectedLayer())
        return;
    // Any tab other than 1 is stored as source 0. The refresh afterwards shows the new source's
    // controls; for example, switching to tab 1 fills the asset menu.
    edit(kSourceTypeKey, QVariant::fromValue<quint64>(index == 1 ? 1 : 0), QStringLiteral("Set Image Layer Source"));
    updateDisplay();
}

void VivuBitmapLayerInspector::selectAssetAction(qint64 tag)
{
    ZWLog(QStringLiteral("setting image layer contentsource tag: %ld"), tag);
    // appliesTime is true here, so after the tag changes the layer's element re-applies the
    // current time.
    edit(kSourceTagKey, QVariant::fromValue<qint64>(tag), QStringLiteral("Set Image Layer Source Asset"), true);
}

VivuPatch* VivuBitmapLayerInspector::patchInEditing()
{
    // The patch the delegate reports wins; without one the document's tiled patch is used, and the
    // result can be null.
    if (VivuPatch* patch = delegate() ? delegate()->patchInEditingForInspector(this) : nullptr)
        return patch;
    QBTDocument* doc = document();
    return doc ? doc->tiledPatch() : nullptr;
}

void VivuBitmapLayerInspector::_applyCurrentTimeToParentElementOfLayer(VivuBitmapLayer* layer)
{
    // Only the first VivuElement found while walking the layer's parent chain re-applies the
    // document's current time to its sublayers. Nothing happens when the patch, the chain or the
    // document is missing.
    VivuPatch* patch = patchInEditing();
    QBTDocument* doc = document();
    const std::optional<VivuParentChain> chain = patch ? patch->parentsForLayer(layer) : std::nullopt;
    if (!chain || !doc)
        return;
    for (ZWObject* parent : *chain) {
        if (auto* element = dynamic_cast<VivuElement*>(parent)) {
            element->applyCurrentTimeToSublayersFromDocument(doc);
            return;
        }
    }
}

void VivuBitmapLayerInspector::setFixedSizeAction(QObject* sender)
{
    VivuBitmapLayer* layer = inspectedLayer();
    if (!layer)
        return;
    // The checkbox toggles fixed scaling. Either size field submits both sides at once, read from
    // both fields: width "300.8" with height "200" gives QSizeF(300, 200) if it is within the
    // hardware maximum. An unknown sender makes no edit but still refreshes.
    if (sender == m_fixedBox && m_fixedBox) {
        edit(kFixedKey, m_fixedBox->isChecked(), QStringLiteral("Set Image Layer Is Fixed Size"));
    } else if ((sender == m_fixedWidth || sender == m_fixedHeight) && m_fixedWidth && m_fixedHeight) {
        const std::optional<qint64> width = truncatedSide(m_fixedWidth->text());
        const std::optional<qint64> height = truncatedSide(m_fixedHeight->text());
        // A picture is never stretched beyond what the graphics hardware holds as one texture.
        uint32_t maxWidth = 0;
        uint32_t maxHeight = 0;
        KMPlatformGetHWMaxTextureSize(&maxWidth, &maxHeight);
        // Refused: the stored size shows again.
        if (!width || !height || *width < 1 || *height < 1 || *width > qint64(maxWidth) || *height > qint64(maxHeight)) {
            // The refresh writes the stored size back into the fields, so the refused text
            // disappears.
            updateDisplay();
            return;
        }
        edit(kFixedSizeKey, QSizeF(double(*width), double(*height)), QStringLiteral("Set Fixed Size"));
    }
    updateDisplay();
}

void VivuBitmapLayerInspector::setDynamicAction(QObject*)
{
    if (m_dynamicBox)
        edit(kDynamicKey, m_dynamicBox->isChecked(), QStringLiteral("Set Image Layer Is Dynamic"));
}

void VivuBitmapLayerInspector::setContentVariableNameAction(QObject*)
{
    if (m_varName)
        edit(kVariableKey, m_varName->text(), QStringLiteral("Set Image Layer Content Variable"));
}

// --- loading

void VivuBitmapLayerInspector::setPathAction(QObject*)
{
    // Pressing Enter loads whatever the field holds, with a leading "~" expanded, so a path shown
    // by displayPath loads as it is.
    if (m_path)
        _loadFromPath(pathFromField(m_path->text()));
}

void VivuBitmapLayerInspector::browseForFileAction(QObject*)
{
    VivuBitmapLayer* layer = inspectedLayer();
    // Browsing needs the layer's image source node. The open panel allows only the pixel-buffer
    // file types, and a cancelled or empty choice loads nothing.
    if (!layer || !layer->imageSourceNode())
        return;
    ZWOpenPanelOptions options;
    options.allowedFileTypes = acceptedImageFileTypes();
    options.window = view();
    if (const std::optional<QString> path = ZWPrompter::current()->runOpenPanel(options); path && !path->isEmpty())
        _loadFromPath(*path);
}

bool VivuBitmapLayerInspector::_loadFromPath(const QString& path)
{
    VivuBitmapLayer* layer = inspectedLayer();
    const std::shared_ptr<VivuImageSourceNode> node = layer ? layer->imageSourceNode() : nullptr;
    if (!node)
        return false;
    // The path is normalised first; for example "/a/./b/../c.png" becomes "/a/c.png".
    const QString standard = QDir::cleanPath(path);
    ZWLog(QStringLiteral("%s, %@, delegate %@"), ZW_METHOD_NAME, standard,
          delegate() ? QStringLiteral("set") : QStringLiteral("(none)"));
    // On failure an alert is shown, the controls are refreshed and false is returned. On success
    // the node is notified, the display is refreshed, and only then is the delegate told.
    if (!layer->loadImageFromPath(standard)) {
        ZWPrompter::current()->runAlert(
            ZWAlertStyle::Warning, QStringLiteral("The file could not be loaded."),
            QStringLiteral("The image may be stored in an unsupported format, or the file may be corrupted."),
            {QStringLiteral("Ok")}, view());
        updateDisplay();
        return false;
    }
    notifyOfModifiedNode(node, true);
    updateDisplay();
    // Only a delegate that also implements VivuBitmapLayerInspectorDelegate hears of the load.
    if (auto* told = dynamic_cast<VivuBitmapLayerInspectorDelegate*>(delegate()))
        told->bitmapLayerInspectorDidLoadContent(this);
    return true;
}

void VivuBitmapLayerInspector::notifyOfModifiedNode(const std::shared_ptr<TBNNode>& node, bool isSpatialChangeOnly)
{
    VivuBitmapLayer* layer = inspectedLayer();
    // Only the layer's own image source node triggers this; the frame is the current frame in
    // layer time, and the document's undo manager is passed when there is a document. Every node,
    // matched or not, still reaches the base notification afterwards.
    if (layer && node && node == std::static_pointer_cast<TBNNode>(layer->imageSourceNode())) {
        QBTDocument* doc = document();
        layer->contentWasUpdatedInUIActionAtFrame(currentFrameInLayer(), doc ? doc->undoManager() : nullptr, nullptr);
    }
    VivuInspector::notifyOfModifiedNode(node, isSpatialChangeOnly);
}
