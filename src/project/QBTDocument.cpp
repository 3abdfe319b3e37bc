/*
 * Implements the project document. The two constructors build either a new project or one waiting
 * for a package read, and the destructor tears down player and graph in order. Editing state
 * (focused element, current frame, screen formats) is pushed into the edited screen's patch. Scene
 * tags come from a seeded generator behind one mutex that every tag method takes; assets draw a
 * tag when added and return it when deleted. QBTIncrementedNameForCopy derives copy names from
 * trailing digits.
 */
#include "QBTDocument.h"

#include "KMPixelBuffer.h"
#include "KMUtilities.h"
#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTDocumentAsset.h"
#include "QBTDocumentServices.h"
#include "QBTFragment.h"
#include "VivuElement.h"
#include "VivuPlayer.h"
#include "ZWError.h"
#include "ZWFontConfiguration.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPathConfinement.h"
#include "ZWPlatformFolders.h"
#include "ZWPrompter.h"
#include "ZWXSurfacePool.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTDocument, ZWDocument)

void QBTDocument::defineProperties(ZWClassInfo& info)
{
    using T = QBTDocument;
    // Archived with the package's own keys (QBTDocumentPackage.cpp); here for changes with undo.
    info.addProperty("exportSettings", &T::exportSettings, &T::setExportSettings);
}

const QString kQBTDocumentWasLoadedNotification = QStringLiteral("QBTDocumentWasLoadedNotification");
const QString kQBTDocumentWillCloseNotification = QStringLiteral("QBTDocumentWillCloseNotification");
const QString kQBTDocumentFocusElementDidChangeNotification = QStringLiteral("QBTDocumentFocusElementDidChangeNotification");
const QString kQBTFragmentScreenFormatInEditingDidChangeNotification =
    QStringLiteral("QBTFragmentScreenFormatInEditingDidChangeNotification");
const QString kQBTDocumentAssetsWereModifiedNotification = QStringLiteral("QBTDocumentAssetsWereModifiedNotification");
const QString kQBTDocumentProjectLevelSelectionDidChangeNotification =
    QStringLiteral("QBTDocumentProjectLevelSelectionDidChangeNotification");
const QString kQBTDocumentIntraElementSelectionDidChangeNotification =
    QStringLiteral("QBTDocumentPrimarySelectionDidChangeNotification");
const QString kQBTDocumentSubObjectSelectionDidChangeNotification =
    QStringLiteral("QBTDocumentSubObjectSelectionDidChangeNotification");
const QString kQBTDocumentScreenFormatSetupDidChangeNotification =
    QStringLiteral("QBTDocumentScreenFormatSetupDidChangeNotification");
const QString kQBTFragmentContentPropertiesDidChangeNotification =
    QStringLiteral("QBTFragmentContentPropertiesDidChangeNotification");

const QString kQBTExportSettingExportForIOS = QStringLiteral("QBTExportSettingExportForIOS");
const QString kQBTExportSettingExportForAndroid = QStringLiteral("QBTExportSettingExportForAndroid");
const QString kQBTExportSettingIOSBundleId = QStringLiteral("QBTExportSettingIOSBundleId");
const QString kQBTExportSettingIOSBundleVersion = QStringLiteral("QBTExportSettingIOSBundleVersion");
const QString kQBTExportSettingAndroidPackageName = QStringLiteral("QBTExportSettingAndroidPackageName");
const QString kQBTExportSettingAndroidVersionCode = QStringLiteral("QBTExportSettingAndroidVersionCode");
const QString kQBTExportSettingAndroidVersionName = QStringLiteral("QBTExportSettingAndroidVersionName");
const QString kQBTExportSettingAndroidCreateExpansionFile = QStringLiteral("QBTExportSettingAndroidCreateExpansionFile");
const QString kQBTExportSettingAndroidAppLicenseKey = QStringLiteral("QBTExportSettingAndroidAppLicenseKey");

const QString kVivuShapesPasteboardDataType = QStringLiteral("com.tavrin.shapesPlist");
const QString kVivuAssetsPboardType = QStringLiteral("com.tavrin.assetsReference");
const QString kQBTTrackClassDescPasteboardType = QStringLiteral("com.tavrin.trackClassDesc");
const QString kQBTDataSheetRowDescPasteboardType = QStringLiteral("com.tavrin.datasheetRowDesc");
const QString kQBTProjectBlockClassDescPasteboardType = QStringLiteral("com.tavrin.projectBlockClassDesc");
const QString kQBTPropertyDescPasteboardType = QStringLiteral("com.tavrin.propertyDesc");
const QString kVivuUserDefaultsKey_ShowPopUpHelp = QStringLiteral("Vivu::ShowPopUpHelp");
const QString kVivuUserDefaultsKey_Autokeyframe = QStringLiteral("Vivu::Autokeyframe");
const QString kVivuUserDefaultsKey_Autopose = QStringLiteral("Vivu::Autopose");

// ---------------------------------------------------------------------------------------------------
// Creation and teardown

QBTDocument::QBTDocument() : QBTDocument(ForReading{})
{
    // The ForReading constructor has already run, so generator, player and tag set exist before
    // the new graph is made. When the graph has no fragments, the screen in editing stays null.
    m_appPatch = QBTAppPatch::makeNewProjectGraph(this);
    const QList<TBNNodePtr> fragments = m_appPatch->fragments();
    if (!fragments.isEmpty())
        m_fragmentInEditing = dynamic_cast<QBTFragment*>(fragments.first().get());
}

QBTDocument::QBTDocument(ForReading)
{
    // Seeded before anything can ask for a tag.
    setInitialState();
    m_assets.reserve(20);
    m_assignedTags.reserve(200);
    m_freshFromTemplate = true;
    // An empty graph, replaced later by setAppPatch after a read, or by the new project graph in
    // the default constructor.
    m_appPatch = std::make_shared<QBTAppPatch>();
    m_player = std::make_unique<VivuPlayer>();
    m_player->setDocument(this);
    m_notExportedYet = true;
}

QBTDocument::~QBTDocument()
{
    // Posted first, while graph, player and assets still exist for observers.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentWillCloseNotification, this);
    ZWNotificationCenter::defaultCenter().removeObserver(this);
    if (m_player) {
        // Playback stops before the player loses its document.
        m_player->stopPlayback();
        m_player->setDocument(nullptr);
        m_player.reset();
    }
    if (m_appPatch) {
        // The graph is told it has no document before the document drops its pointer.
        m_appPatch->setDocument(nullptr);
        m_appPatch.reset();
    }
    m_fragmentInEditing = nullptr;
    m_clipInFocus = nullptr;
    m_assets.clear();
    m_assignedTags.clear();
    m_exportSettings.clear();
    m_customHelpViewDescs.clear();
    m_gorvaneConf.clear();
    if (m_rdState) {
        KMRdStateDestroy(m_rdState);
        m_rdState = nullptr;
    }
}

void QBTDocument::setAppPatch(std::shared_ptr<QBTAppPatch> appPatch)
{
    // The same graph changes nothing, so the edited screen and focus stay.
    if (appPatch == m_appPatch)
        return;
    // Cleared first, while m_fragmentInEditing still points into the old graph, so that screen is
    // told of the exit before the graph is detached.
    setClipInFocus(nullptr);
    if (m_appPatch)
        m_appPatch->setDocument(nullptr);
    m_appPatch = std::move(appPatch);
    // Reset before the early return, so a null graph leaves no screen in editing pointing into the
    // detached one.
    m_fragmentInEditing = nullptr;
    if (!m_appPatch)
        return;
    m_appPatch->setDocument(this);
    // As in the default constructor, the first fragment becomes the screen in editing.
    const QList<TBNNodePtr> fragments = m_appPatch->fragments();
    if (!fragments.isEmpty())
        m_fragmentInEditing = dynamic_cast<QBTFragment*>(fragments.first().get());
}

QString QBTDocument::description() const
{
    // The address in hex, then the display name.
    return QStringLiteral("<QBTDocument: %1 -- %2>")
        .arg(QString::number(reinterpret_cast<quintptr>(this), 16), displayName());
}

// ---------------------------------------------------------------------------------------------------
// Window controllers and change counting

void QBTDocument::makeWindowControllers()
{
    // One controller only: if any exist, nothing is made.
    if (!windowControllers().isEmpty())
        return;
    // An empty factory, or one answering null, adds nothing.
    if (const WindowControllerFactory& factory = windowControllerFactory()) {
        if (ZWWindowControllerPtr controller = factory(*this))
            addWindowController(controller);
    }
}

bool QBTDocument::isTransientAndCanBeReplaced() const
{
    return m_transient && m_freshFromTemplate && !hasAttachedSheet();
}

void QBTDocument::updateChangeCount(ZWDocumentChangeType change)
{
    // Any counted change ends the transient state, so isTransientAndCanBeReplaced turns false.
    m_transient = false;
    ZWDocument::updateChangeCount(change);
}

bool QBTDocument::revertToContentsOfPath(const QString& path, const QString& type, ZWError* error)
{
    const QString method = ZW_METHOD_NAME;
    // Lists the current controllers' addresses for the log lines.
    auto controllerList = [this] {
        QStringList names;
        for (const ZWWindowControllerPtr& controller : windowControllers())
            names.append(QStringLiteral("0x%1").arg(QString::number(reinterpret_cast<quintptr>(controller.get()), 16)));
        return QStringLiteral("(%1)").arg(names.join(QStringLiteral(", ")));
    };
    ZWLog(QStringLiteral("%s, will clear doc, window controllers: %@"), method, controllerList());
    // Kept in a local copy, so the same controllers are given back after the revert whatever
    // windowControllers() then answers.
    const QList<ZWWindowControllerPtr> controllers = windowControllers();
    for (const ZWWindowControllerPtr& controller : controllers)
        controller->setDocument(nullptr);

    ZWLog(QStringLiteral("%s, will do revert"), method);
    const bool result = ZWDocument::revertToContentsOfPath(path, type, error);
    if (result)
        ZWLog(QStringLiteral("%s, will reset doc, controllers: %@"), method, controllerList());
    // The controllers come back also after a failed revert: the document is still open and shown.
    for (const ZWWindowControllerPtr& controller : controllers) {
        if (result)
            ZWLog(QStringLiteral("... controller 0x%@: doc is %@"),
                  QString::number(reinterpret_cast<quintptr>(controller.get()), 16), description());
        // Every controller from the copy is reattached, whatever the result.
        controller->setDocument(this);
    }
    ZWLog(QStringLiteral("%s done, result %i, window controllers: %@"), method, result ? 1 : 0, controllerList());
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Editing state

void QBTDocument::setClipInFocus(QBTClipBaseElement* clip)
{
    // The same clip returns early, so no hook runs twice.
    if (clip == m_clipInFocus)
        return;
    if (QBTClipBaseElement* old = m_clipInFocus) {
        // The old element's exit hook runs before the screen hears of it.
        old->clipWillExitFocus();
        if (m_fragmentInEditing)
            m_fragmentInEditing->clipDidExitFocus(std::dynamic_pointer_cast<QBTClipBaseElement>(old->weak_from_this().lock()));
    }
    // Stored before the enter hook runs.
    m_clipInFocus = clip;
    if (clip)
        clip->clipWillEnterFocus();
}

VivuPatch* QBTDocument::tiledPatch() const
{
    // While any element has focus, its sub-patch takes precedence over the screen's.
    if (m_clipInFocus)
        return m_clipInFocus->subpatch().get();
    return m_fragmentInEditing ? m_fragmentInEditing->tiledPatch().get() : nullptr;
}

void QBTDocument::setCurrentFrame(qint64 frame)
{
    // Example: -5 becomes 0; if the current frame is already 0, the call then returns without
    // touching the patch.
    frame = std::max<qint64>(frame, 0);
    if (frame == m_currentFrame)
        return;
    // Stored before the patch is told, so layers given the document below see the new frame.
    m_currentFrame = frame;
    VivuPatch* patch = tiledPatch();
    // With no screen in editing and no focus, only the stored frame changes.
    if (!patch)
        return;
    patch->propagateJSEnvValue(double(frame), QStringLiteral("currentFrame"));
    if (const std::shared_ptr<ZWXSurfacePool>& pool = patch->surfacePool())
        pool->purgeUnused();
    for (const VivuLayerPtr& layer : patch->layers()) {
        // Layers that are not elements are skipped.
        if (auto* element = dynamic_cast<VivuElement*>(layer.get()))
            element->applyCurrentTimeToSublayersFromDocument(this);
    }
}

void QBTDocument::setAppDefaultFormatInRootAndFragments(QBTMobileScreenFormat format)
{
    // Without a graph nothing changes, and nothing is posted.
    if (!m_appPatch)
        return;
    // The root node is set whatever orientations it supports; the loop below may set it again.
    if (QBTAppPatchRootNode* root = m_appPatch->rootNode())
        root->setDefaultScreenFormat(format);
    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    for (const TBNNodePtr& node : m_appPatch->allNodes()) {
        if (auto* root = dynamic_cast<QBTAppPatchRootNode*>(node.get())) {
            // In the loop, a root node is set only when it supports an orientation, and it never
            // gets a format in editing.
            if (root->supportsPortraitLayouts() || root->supportsLandscapeLayouts())
                root->setDefaultScreenFormat(format);
            continue;
        }
        auto* fragment = dynamic_cast<QBTFragment*>(node.get());
        // Screens that support neither orientation (laid out on a custom canvas) keep both formats
        // and post nothing.
        if (!fragment || !(fragment->supportsPortraitLayouts() || fragment->supportsLandscapeLayouts()))
            continue;
        fragment->setDefaultScreenFormat(format);
        // Read before the change so the notification can carry it as oldValue.
        const QBTMobileScreenFormat old = fragment->screenFormatInEditing();
        fragment->setScreenFormatInEditing(format);
        center.post(kQBTFragmentScreenFormatInEditingDidChangeNotification, fragment,
                    {{QStringLiteral("newValue"), QVariant::fromValue(format)},
                     {QStringLiteral("oldValue"), QVariant::fromValue(old)}});
        // Only the screen in editing adds the document's focus-change notification.
        if (fragment == m_fragmentInEditing)
            center.post(kQBTDocumentFocusElementDidChangeNotification, this);
    }
}

QStringList QBTDocument::fontFamiliesSupportedByExportTarget() const
{
    const QBTDocumentServices::ExportFontCheck& check = QBTDocumentServices::exportFontCheck();
    QStringList families;
    for (const QString& family : ZWFontConfiguration::availableFontFamilies()) {
        // The family's plain face (no traits, normal weight) must exist and be usable by the export.
        if (!ZWFontConfiguration::faceWithFamilyAndTraits(family, 0))
            continue;
        // An empty check accepts nothing, so without an installed check the list is empty.
        if (check && check(family))
            families.append(family);
    }
    return families;
}

// ---------------------------------------------------------------------------------------------------
// Scene tags

void QBTDocument::setInitialState()
{
    std::lock_guard lock(m_rdStateMutex);
    // The new state is created before the old one is destroyed, and the swap happens under the
    // mutex, so no draw ever sees freed state.
    KMRdStateRef fresh = KMRdStateCreateSeeded();
    if (m_rdState)
        KMRdStateDestroy(m_rdState);
    m_rdState = fresh;
}

qint32 QBTDocument::drawFromGenerator(qint32 low, qint32 high)
{
    // Takes no lock; every caller holds m_rdStateMutex.
    return KMRdUniform_s_i32(m_rdState, low, high);
}

qint32 QBTDocument::drawRandomInteger(qint32 low, qint32 high)
{
    std::lock_guard lock(m_rdStateMutex);
    return drawFromGenerator(low, high);
}

qint64 QBTDocument::retainAvailableTag()
{
    std::lock_guard lock(m_rdStateMutex);
    // Example: with 999 assigned tags, draws come from [8192, 0x100000]; with 1,000 or more, from
    // [8192, 0x7ffff000]. Both bounds fit the qint32 casts below.
    const qint64 bound = m_assignedTags.size() < kLargeTagBoundFromCount ? kSmallTagBound : kLargeTagBound;
    qint64 tag = drawFromGenerator(qint32(kSmallestTag), qint32(bound));
    // At most kMaximumTagDraws draws in all, counting the first.
    for (int draws = 1; m_assignedTags.contains(tag) && draws < kMaximumTagDraws; ++draws)
        tag = drawFromGenerator(qint32(kSmallestTag), qint32(bound));
    // Also catches a draw that fell outside [kSmallestTag, bound].
    if (m_assignedTags.contains(tag) || tag < kSmallestTag || tag > bound) {
        // Every draw hit an assigned tag (or the generator left the bounds): take the next free tag
        // from the last draw on, wrapping around once. The range holds far more tags than a project.
        const qint64 span = bound - kSmallestTag + 1;
        // Example with the small bound: span is 0x100000 - 8192 + 1. A last draw of 0x100000 gives
        // start span - 1, so step 1 wraps to candidate 8192.
        qint64 start = std::clamp<qint64>(tag, kSmallestTag, bound) - kSmallestTag;
        tag = 0;
        for (qint64 step = 0; step < span; ++step) {
            const qint64 candidate = kSmallestTag + (start + step) % span;
            if (!m_assignedTags.contains(candidate)) {
                tag = candidate;
                break;
            }
        }
        // When every tag in the range is assigned, 0 is answered and nothing is recorded.
        if (tag == 0)
            return 0;
    }
    // Recorded under the same lock as the draw, so two threads never receive the same tag.
    m_assignedTags.insert(tag);
    return tag;
}

void QBTDocument::releaseTag(qint64 tag)
{
    // 0 means no tag, so there is nothing to release.
    if (tag == 0)
        return;
    std::unique_lock lock(m_rdStateMutex);
    // A removed tag becomes drawable again.
    if (m_assignedTags.remove(tag))
        return;
    // The mutex is dropped before logging, so it covers only the set.
    lock.unlock();
    ZWLog(QStringLiteral("** doc %@: tag %ld is not from this document"), description(), tag);
}

qsizetype QBTDocument::numberOfAssignedTags() const
{
    std::lock_guard lock(m_rdStateMutex);
    return m_assignedTags.size();
}

bool QBTDocument::isTagAssigned(qint64 tag) const
{
    std::lock_guard lock(m_rdStateMutex);
    return m_assignedTags.contains(tag);
}

void QBTDocument::addAssignedTags(const QList<qint64>& tags)
{
    std::lock_guard lock(m_rdStateMutex);
    // Tags already present are absorbed by the set.
    for (qint64 tag : tags)
        m_assignedTags.insert(tag);
}

QList<qint64> QBTDocument::assignedTags() const
{
    std::lock_guard lock(m_rdStateMutex);
    // Sorted ascending, since the set's own order is unspecified.
    QList<qint64> tags(m_assignedTags.begin(), m_assignedTags.end());
    std::sort(tags.begin(), tags.end());
    return tags;
}

// ---------------------------------------------------------------------------------------------------
// Document assets

QList<std::shared_ptr<ZWObject>> QBTDocument::documentAssets() const
{
    // In the same order as m_assets, upcast to ZWObject.
    QList<std::shared_ptr<ZWObject>> assets;
    assets.reserve(m_assets.size());
    for (const QBTDocumentAssetPtr& asset : m_assets)
        assets.append(asset);
    return assets;
}

void QBTDocument::addDocumentAsset(const QBTDocumentAssetPtr& asset)
{
    // A null or already listed asset draws no tag and is not appended.
    if (!asset || m_assets.contains(asset))
        return;
    // The tag is drawn before appending; it may be 0 when no tag is free.
    asset->setTag(retainAvailableTag());
    m_assets.append(asset);
}

void QBTDocument::insertDocumentAsset(const QBTDocumentAssetPtr& asset, qsizetype index)
{
    if (!asset || m_assets.contains(asset))
        return;
    // Unlike addDocumentAsset, no tag is drawn, so the asset keeps its own. A negative index
    // inserts first, and one past the end appends.
    m_assets.insert(std::clamp<qsizetype>(index, 0, m_assets.size()), asset);
}

void QBTDocument::moveDocumentAsset(const QBTDocumentAssetPtr& asset, qsizetype index)
{
    const qsizetype from = asset ? m_assets.indexOf(asset) : -1;
    if (from < 0)
        return;
    // Clamped against the size before removal, so index counts positions in the unchanged list.
    // Example: in [A, B, C], moving A from 0 to 2 removes it, leaving [B, C], then inserts at 1,
    // giving [B, A, C].
    index = std::clamp<qsizetype>(index, 0, m_assets.size());
    m_assets.removeAt(from);
    m_assets.insert(from < index ? index - 1 : index, asset);
}

void QBTDocument::deleteDocumentAsset(const QBTDocumentAssetPtr& asset)
{
    const bool listed = asset && m_assets.contains(asset);
    // Logged on every call, including null or unlisted assets.
    ZWLog(QStringLiteral("should delete asset %@, tag %ld, %i"),
          asset ? asset->description() : QStringLiteral("(null)"), asset ? asset->tag() : qint64(0), listed ? 1 : 0);
    if (!listed)
        return;
    // The tag goes back before removal; releaseTag ignores a tag of 0.
    releaseTag(asset->tag());
    m_assets.removeOne(asset);
}

// ---------------------------------------------------------------------------------------------------
// Copy names

QString QBTIncrementedNameForCopy(const QString& name, const QString& suffix)
{
    // Scans from the end, dropping spaces and collecting digits until any other character.
    qsizetype end = name.size();
    QString digits;
    while (end > 0) {
        const QChar c = name.at(end - 1);
        if (c == QLatin1Char(' '))
            --end;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // Prepended so the digits keep their order; spaces between digits are skipped, so "A 1
            // 2" collects "12" and gives "A 13".
            digits.prepend(c);
            --end;
        } else
            break;
    }
    const QString stem = name.left(end);
    // Without a suffix every name is numbered: "Screen 3" gives "Screen 4", "Screen" gives "Screen
    // 2", and an empty name gives " 2". An empty but non-null suffix also matches.
    if (suffix.isNull() || stem.endsWith(suffix)) {
        const qint64 number = digits.isEmpty() ? 2 : digits.toLongLong() + 1;
        return QStringLiteral("%1 %2").arg(stem).arg(number);
    }
    // With a suffix the stem lacks, "Logo" and " copy" give "Logo copy"; then "Logo copy" gives
    // "Logo copy 2", and "Logo copy 2" gives "Logo copy 3".
    return name + suffix;
}
