/*
 * Runs the project's app-wide settings panel. It loads the panel from its interface file, binds
 * the widgets, fills them from the project's root node and turns each user action into an edit of
 * that node. Plain value changes go through applyEdit via editRoot. Changes that touch several
 * objects (icons, the first-launch target, the screen formats) register their own undo step, a map
 * under the kStep keys, which replayStep applies and inverts. Every edit and replay ends in
 * runFollowUps, where the inspector's own bits post notifications or lay out the screen before the
 * base class handles the rest.
 */
#include "QBTAppInspector.h"

#include "PlinthResourceDir.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAppPropertiesFile.h"
#include "QBTButtonClip.h"
#include "QBTDocument.h"
#include "QBTFontStyleViewController.h"
#include "QBTFragment.h"
#include "QBTFragmentLayoutAndNotify.h"
#include "QBTInterfaceFile.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTPluginController.h"
#include "QBTProjectNotifications.h"
#include "QBTSingleClipContainer.h"
#include "QBTSwitchNode.h"
#include "VivuBitmapBaseNode.h"
#include "VivuBitmapLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuTiledPatch.h"
#include "ZWBaseApplication.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWStringFormat.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPathConfinement.h"
#include "ZWPopUpButton.h"
#include "ZWPrompter.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The inspector's own follow-ups (stored with each step, run after the edit, its undo and its redo).
enum OwnFollowUp : int {
    // Each bit is a shifted copy of the first bit the base class leaves free. Own bits and base
    // follow-ups such as Refresh can therefore share one int, both stored in steps and passed to
    // runFollowUps.
    kPostsNonVisual = kVivuInspectorFirstOwnFollowUp,
    kPostsVisual = kVivuInspectorFirstOwnFollowUp << 1,
    kLaysOutScreenInEditing = kVivuInspectorFirstOwnFollowUp << 2,
    kPostsFormatSetup = kVivuInspectorFirstOwnFollowUp << 3,
    kRebuildsLinks = kVivuInspectorFirstOwnFollowUp << 4,
    kPostsIconPatch = kVivuInspectorFirstOwnFollowUp << 5,
    kPostsTransparentIconPatch = kVivuInspectorFirstOwnFollowUp << 6,
};

// Wraps a raw int, own and base bits mixed, into the type that applyEdit and runFollowUps take.
VivuInspectorFollowUps own(int bits)
{
    return VivuInspectorFollowUps::fromInt(bits);
}

const QString kSetAppNameActionName = QStringLiteral("Set App Name");
const QString kFirstLaunchInfo = QStringLiteral("This is the first screen of your app.");
const QString kNoIcon = QStringLiteral("No icon");
const QString kInvalidImageSize = QStringLiteral("Invalid image size");
const QString kPluginFolderOutside = QStringLiteral("The project plug-in folder must be inside the project's folder.");
const QString kChangeDefaultButton = QStringLiteral("Yes, Change Default");
const QString kCancelButton = QStringLiteral("No, Cancel");
const QString kChangeDefaultInfo = QStringLiteral("Changing the base format will affect any existing designs.");

// Step keys of the inspector's own undo records.
const QString kStepRecords = QStringLiteral("records");
const QString kStepFollowUps = QStringLiteral("followUps");
// launch holds a map of node and pageIdx, and icon holds a map of transparent and patch.
// replayStep reads both back and builds the same shapes for the reverse step.
const QString kStepLaunch = QStringLiteral("launch");
const QString kStepIcon = QStringLiteral("icon");
const QString kStepNode = QStringLiteral("node");
const QString kStepPageIndex = QStringLiteral("pageIdx");
const QString kStepTransparent = QStringLiteral("transparent");
const QString kStepPatch = QStringLiteral("patch");

// The keys of first-launch target descriptors.
const QString kTargetName = QStringLiteral("name");
// One descriptor is the represented object of one menu item: a name, the screen node and, for tab
// bars only, a tab index counted from 1.
const QString kTargetScreen = QStringLiteral("frag");
const QString kTargetTabIndex = QStringLiteral("tabIndex");

// The Android template views: the override each stores and the built-in template it shows otherwise.
struct TemplateRow {
    // A pointer to member, so one table row names the same view on any inspector, read as
    // this->*row.view.
    QPlainTextEdit* QBTAppInspector::*view;
    const char* key;
    const char* resource;
};
// updateTemplateViews fills the views in this order, and textDidEndEditing finds a row by its
// view.
const TemplateRow kTemplateRows[] = {
    {&QBTAppInspector::androidManifestXmlTemplateField, "overrideAndroidManifestXmlTemplate", "android_manifest_xml"},
    {&QBTAppInspector::androidProjectGradleScriptTemplateField, "overrideAndroidProjectGradleScriptTemplate",
     "android_project_build_gradle"},
    {&QBTAppInspector::androidAppModuleGradleScriptTemplateField, "overrideAndroidAppModuleGradleScriptTemplate",
     "android_build_gradle"},
};

QWidget* loadView()
{
    // Runs while the base class is being built, before any outlet is bound.
    QBTRegisterAppPropertiesFile();
    return QBTInterfaceFile::load(QBTAppInspector::kInterfaceFileName);
}

template <typename W> W* outletOf(QWidget* root, const char* name)
{
    // qobject_cast gives null when the outlet is missing or has another widget type.
    return qobject_cast<W*>(QBTInterfaceFile::outlet(root, QString::fromLatin1(name)));
}

QBTAppInspector::ProjectPluginLoader& pluginLoader()
{
    // One loader for the whole process, empty until setProjectPluginLoader sets it. While it is
    // empty, the shared plug-in controller loads the plug-ins instead.
    static QBTAppInspector::ProjectPluginLoader loader;
    return loader;
}

bool isTabBar(const TBNNode* node)
{
    const auto* menu = dynamic_cast<const QBTMenuFragment*>(node);
    return menu && menu->menuFormat() == QBTMenuFormatTabBar;
}

bool isPortraitFormat(QBTMobileScreenFormat format)
{
    // Even formats count as portrait and odd ones as landscape. The landscape partner used below
    // for a portrait base is therefore the format one lower.
    return format % 2 == 0;
}

bool isTabletFormat(QBTMobileScreenFormat format)
{
    // Only the inclusive range 13 to 16 counts as tablet; setSupportedDeviceModeAction treats
    // every other format as phone.
    return format >= 13 && format <= 16;
}

ZWObject* objectOf(const QVariant& value)
{
    // Menu descriptors store a node as a ZWVariant, while other values may hold an object
    // reference; both forms are read here, and either may give null.
    if (const ZWObjectPtr object = ZWObjectFromVariant(value))
        return object.get();
    return value.value<ZWObjectRef>().zwObject();
}

// Puts an icon patch back. The icon keys are read-only for edits (an icon changes only by an import); the
// table's own setter serves the import's undo, as it serves archives.
void restoreIconPatch(QBTAppPatchRootNode& root, bool transparent, const VivuTiledPatchPtr& patch)
{
    const QString key = transparent ? QStringLiteral("transparentIconPatch") : QStringLiteral("iconPatch");
    // If the key has no property or no setter, the patch stays as it was and nothing is reported.
    if (const ZWPropertyAccessor* property = root.classInfo().findProperty(key); property && property->set)
        property->set(root, ZWVariant(patch));
}

void setPlainTextColor(QPlainTextEdit* view, const QColor& color)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::Text, color);
    view->setPalette(palette);
}

} // namespace

const QString QBTAppInspector::kInterfaceFileName = QStringLiteral("AppProperties");

// --- class operations

QStringList QBTAppInspector::iOSAppStoreCategories()
{
    // The menu in awakeFromNib shows the categories in this order, and updateDisplay selects one
    // by its title.
    return {QStringLiteral("Books"),         QStringLiteral("Business"),         QStringLiteral("Catalogs"),
            QStringLiteral("Education"),     QStringLiteral("Entertainment"),    QStringLiteral("Finance"),
            QStringLiteral("Food & Drink"),  QStringLiteral("Games"),            QStringLiteral("Health & Fitness"),
            QStringLiteral("Lifestyle"),     QStringLiteral("Medical"),          QStringLiteral("Music"),
            QStringLiteral("Navigation"),    QStringLiteral("News"),             QStringLiteral("Photo & Video"),
            QStringLiteral("Productivity"),  QStringLiteral("Reference"),        QStringLiteral("Social Networking"),
            QStringLiteral("Sports"),        QStringLiteral("Travel"),           QStringLiteral("Utilities"),
            QStringLiteral("Weather")};
}

QString QBTAppInspector::cleanedAppName(const QString& typed, bool invocation)
{
    QString text = typed;
    // Example for an invocation: " Shop/Go 24 " loses its digits, is trimmed to "Shop/Go", and
    // comes back as "Shop-Go". A display name keeps its digits.
    if (invocation)
        text.remove(QRegularExpression(QStringLiteral("\\d")));
    text = text.trimmed();
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\t'));
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    text.replace(QLatin1Char('\\'), QLatin1Char('-'));
    text.remove(QLatin1Char('"'));
    return text;
}

bool QBTAppInspector::isAcceptableLanguage(const QString& language)
{
    // Any string of 2 to 5 characters passes with no check of its letters, such as "en" or
    // "en-US". Longer ones must have the language-and-script shape, such as "zh-Hant" or
    // "sr_Latn".
    if (language.size() >= 2 && language.size() <= 5)
        return true;
    static const QRegularExpression withScript(QStringLiteral("^[A-Za-z]{2,3}[-_][A-Za-z]{4}$"));
    return withScript.match(language).hasMatch();
}

bool QBTAppInspector::validateIconFile(const QString& path, ZWError* error)
{
    // Only the header is read: a picture is never decoded to learn its size.
    QImageReader reader(path);
    // A file that cannot be read gives an invalid size, and that case gets the at-least message
    // below.
    const QSize size = reader.size();
    if (size.isValid() && size.width() >= kMinimumIconSide && size.height() >= kMinimumIconSide
        && size.width() <= kMaximumIconSide && size.height() <= kMaximumIconSide)
        return true;
    // Too large means either side is above the maximum. Every other failure, an unreadable file
    // included, gets the minimum message.
    const bool tooLarge = size.isValid() && (size.width() > kMaximumIconSide || size.height() > kMaximumIconSide);
    const QString informative =
        tooLarge ? ZWFormat(QStringLiteral("Please choose an image which size is at most %d*%d pixels"),
                            kMaximumIconSide, kMaximumIconSide)
                 : QStringLiteral("Please choose an image which size is at least 1024*1024 pixels");
    return ZWError::set(error, kQBTErrorDomain, 0, kInvalidImageSize,
                        {{QStringLiteral("informativeText"), informative}});
}

void QBTAppInspector::setProjectPluginLoader(ProjectPluginLoader loader)
{
    pluginLoader() = std::move(loader);
}

QString QBTAppInspector::defaultAndroidTemplate(const QString& resourceName)
{
    const ZWBaseApplication* application = ZWBaseApplication::shared();
    // Without a shared application, the folder comes from the resource directory fixed at build
    // time.
    const QString folder = application ? application->resourcePath() : QStringLiteral(PLINTH_RESOURCE_DIR);
    QFile file(folder + QStringLiteral("/templates/android/") + resourceName + QStringLiteral(".txt"));
    // A template that cannot be read gives an empty string. updateTemplateViews shows it as an
    // empty default, and textDidEndEditing counts empty text as "no override".
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// --- set-up

QBTAppInspector::QBTAppInspector() : VivuInspector(loadView())
{
    // The order is needed: awakeFromNib and connectActions both use the outlets bound first.
    bindOutlets();
    awakeFromNib();
    connectActions();
}

QBTAppInspector::~QBTAppInspector() = default;

QBTAppPatchRootNode* QBTAppInspector::inspectedRoot() const
{
    // Null when the inspected object is not an app root node; every action checks this before
    // editing.
    return dynamic_cast<QBTAppPatchRootNode*>(inspectedObject());
}

QBTAppPatch* QBTAppInspector::graph()
{
    QBTDocument* doc = document();
    return doc ? doc->appPatch() : nullptr;
}

void QBTAppInspector::bindOutlets()
{
    QWidget* root = view();
    // Each outlet is found by its name in the interface file. A missing or mistyped one stays
    // null, and later calls would use it as is.
    name = outletOf<QLineEdit>(root, "name");
    shortCopyright = outletOf<QLineEdit>(root, "shortCopyright");
    category = outletOf<ZWPopUpButton>(root, "category");
    defaultLang = outletOf<QLineEdit>(root, "defaultLang");
    editIcon = outletOf<QPushButton>(root, "editIcon");
    usePlaceholderIcon = outletOf<QCheckBox>(root, "usePlaceholderIcon");
    editTransparentIcon = outletOf<QPushButton>(root, "editTransparentIcon");
    transparentIconPath = outletOf<QLabel>(root, "transparentIconPath");
    firstLaunchTargetSel = outletOf<ZWPopUpButton>(root, "firstLaunchTargetSel");
    firstLaunchTargetInfo = outletOf<QLineEdit>(root, "firstLaunchTargetInfo");
    deviceSeg = outletOf<ZWSegmentedControl>(root, "deviceSeg");
    orientationSeg = outletOf<ZWSegmentedControl>(root, "orientationSeg");
    baseFormatSel = outletOf<ZWPopUpButton>(root, "baseFormatSel");
    highlightColorWell = outletOf<ZWColorWell>(root, "highlightColorWell");
    primaryColorWell = outletOf<ZWColorWell>(root, "primaryColorWell");
    backgroundStyleSeg = outletOf<ZWSegmentedControl>(root, "backgroundStyleSeg");
    fontStyleSeg = outletOf<ZWSegmentedControl>(root, "fontStyleSeg");
    fontStyleBox = outletOf<QWidget>(root, "fontStyleBox");
    versionControlEnabled = outletOf<QCheckBox>(root, "versionControlEnabled");
    swipeBackNavigationCheckbox = outletOf<QCheckBox>(root, "swipeBackNavigationCheckbox");
    overridePluginsSubfolder = outletOf<QLineEdit>(root, "overridePluginsSubfolder");
    reloadOverridePlugins = outletOf<QPushButton>(root, "reloadOverridePlugins");
    overrideProjectTemplateSubfolder = outletOf<QLineEdit>(root, "overrideProjectTemplateSubfolder");
    androidManifestXmlTemplateField = outletOf<QPlainTextEdit>(root, "androidManifestXmlTemplateField");
    androidProjectGradleScriptTemplateField = outletOf<QPlainTextEdit>(root, "androidProjectGradleScriptTemplateField");
    androidAppModuleGradleScriptTemplateField =
        outletOf<QPlainTextEdit>(root, "androidAppModuleGradleScriptTemplateField");
    alexaSkillView = outletOf<QWidget>(root, "alexaSkillView");
    alexaSkill_name = outletOf<QLineEdit>(root, "alexaSkill_name");
    alexaSkill_invocation = outletOf<QLineEdit>(root, "alexaSkill_invocation");
}

void QBTAppInspector::awakeFromNib()
{
    // The font-style editor is placed in its box, neither filled nor wired.
    QBTFontStyleViewController::registerInterfaceFile();
    m_fontStyle = std::make_unique<QBTFontStyleViewController>();
    if (QWidget* editor = m_fontStyle->view()) {
        editor->setParent(fontStyleBox);
        // The translate places the editor 15 points above the box's top edge.
        editor->setGeometry(fontStyleBox->rect().translated(0, -15));
        editor->show();
    }
    ZWMenuModel categories(QStringLiteral("<categories>"));
    for (const QString& title : iOSAppStoreCategories())
        categories.addItem(title);
    category->setMenuModel(categories);
    // This menu depends on the inspected root's orientations, so updateDisplay builds it again
    // each time.
    baseFormatSel->setMenuModel(baseScreenFormatsMenu());
    fontStyleSeg->setSelectedSegment(0);
}

void QBTAppInspector::connectActions()
{
    for (QLineEdit* field : {name, alexaSkill_name, alexaSkill_invocation})
        connect(field, &QLineEdit::editingFinished, this, [this, field] { setNameAction(field); });
    connect(shortCopyright, &QLineEdit::editingFinished, this, &QBTAppInspector::setShortCopyrightAction);
    connect(category, &ZWPopUpButton::action, this, &QBTAppInspector::selectCategoryAction);
    connect(defaultLang, &QLineEdit::editingFinished, this, &QBTAppInspector::setLanguageAction);
    connect(usePlaceholderIcon, &QCheckBox::clicked, this, &QBTAppInspector::setIconIsPlaceholderAction);
    connect(versionControlEnabled, &QCheckBox::clicked, this, &QBTAppInspector::setVersionControlEnabledAction);
    connect(swipeBackNavigationCheckbox, &QCheckBox::clicked, this, &QBTAppInspector::setSwipeBackNavigationAction);
    connect(overridePluginsSubfolder, &QLineEdit::editingFinished, this,
            &QBTAppInspector::setOverridePluginsSubfolderAction);
    connect(overrideProjectTemplateSubfolder, &QLineEdit::editingFinished, this,
            &QBTAppInspector::setOverrideProjectTemplateSubfolderAction);
    connect(reloadOverridePlugins, &QPushButton::clicked, this, &QBTAppInspector::reloadOverridePluginsAction);
    connect(editIcon, &QPushButton::clicked, this, &QBTAppInspector::editIconAction);
    connect(editTransparentIcon, &QPushButton::clicked, this, &QBTAppInspector::editTransparentIconAction);
    for (ZWColorWell* well : {highlightColorWell, primaryColorWell})
        connect(well, &ZWColorWell::colorChanged, this, [this, well] { setThemeColorAction(well); });
    connect(backgroundStyleSeg, &ZWSegmentedControl::action, this, &QBTAppInspector::selectBackgroundStyleAction);
    for (QPlainTextEdit* templateView :
         {androidManifestXmlTemplateField, androidProjectGradleScriptTemplateField, androidAppModuleGradleScriptTemplateField})
        templateView->installEventFilter(this);
    connect(baseFormatSel, &ZWPopUpButton::action, this, &QBTAppInspector::selectBaseFormatAction);
    // The chosen item is copied: the refresh after the change replaces the menu that holds it.
    connect(firstLaunchTargetSel, &ZWPopUpButton::action, this, [this] {
        if (const ZWMenuItem* item = firstLaunchTargetSel->selectedItem()) {
            const ZWMenuItem chosen = *item;
            selectFirstLaunchTargetAction(chosen);
        }
    });
    // Both controls share one action, which reads all four segments at once.
    for (ZWSegmentedControl* control : {deviceSeg, orientationSeg})
        connect(control, &ZWSegmentedControl::action, this, &QBTAppInspector::setSupportedDeviceModeAction);
}

bool QBTAppInspector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (auto* templateView = qobject_cast<QPlainTextEdit*>(watched))
            textDidEndEditing(templateView);
    }
    // The filter never consumes the event; the base class still sees every event.
    return VivuInspector::eventFilter(watched, event);
}

// --- refreshing

void QBTAppInspector::updateDisplay()
{
    QBTAppPatchRootNode* root = inspectedRoot();
    if (!root)
        return;
    // The swap comes first, so that name already points to the voice-skill field when it is filled
    // just below.
    swapInVoiceSkillView(*root);

    name->setText(root->appDisplayName());
    // An unknown or empty category clears the selection instead of keeping a stale one.
    if (!category->selectItemWithTitle(root->appCategoryName()))
        category->setCurrentIndex(-1);
    defaultLang->setText(root->appDefaultLanguage());
    shortCopyright->setText(root->appShortCopyright());
    usePlaceholderIcon->setChecked(root->usesAutogeneratedPlaceholderIcon());
    overridePluginsSubfolder->setText(root->overridePluginsSubfolderPath());
    overrideProjectTemplateSubfolder->setText(root->overrideProjectTemplateSubfolderPath());
    versionControlEnabled->setChecked(root->versionControlEnabled());
    deviceSeg->setSelected(root->supportsPhoneLayouts(), 0);
    deviceSeg->setSelected(root->supportsTabletLayouts(), 1);
    orientationSeg->setSelected(root->supportsPortraitLayouts(), 0);
    orientationSeg->setSelected(root->supportsLandscapeLayouts(), 1);

    // The transparent icon's file name; a patch without a picture layer is logged and shows none.
    QString iconName = kNoIcon;
    if (const VivuTiledPatchPtr patch = root->transparentIconPatch()) {
        // The path is read from the first layer's source node, and only a bitmap node has one. A
        // patch whose first layer has no bitmap source, or no path, also shows kNoIcon but is not
        // logged.
        const auto* source = patch->layers().isEmpty() ? nullptr
                                                       : dynamic_cast<VivuBitmapBaseNode*>(patch->layers().first()->sourceNode().get());
        if (source && !source->path().isEmpty())
            iconName = QFileInfo(source->path()).fileName();
        else if (patch->layers().isEmpty())
            ZWLog(QStringLiteral("** %s: unable to set icon path (exception: %@)"), ZW_METHOD_NAME,
                  QStringLiteral("the transparent icon has no layers"));
    }
    transparentIconPath->setText(iconName);

    firstLaunchTargetInfo->setText(kFirstLaunchInfo);
    firstLaunchTargetSel->setEnabled(true);
    // The target menu is rebuilt on every refresh, so it lists the screens and switches that exist
    // now. selectFirstLaunchTarget then matches the stored target against it.
    firstLaunchTargetSel->setMenuModel(firstLaunchTargetsMenu());
    selectFirstLaunchTarget(*root);
    baseFormatSel->setMenuModel(baseScreenFormatsMenu());
    baseFormatSel->selectItemWithTag(int(root->defaultScreenFormat()));
    swipeBackNavigationCheckbox->setChecked(root->swipeBackNavigationEnabled());
    updateTemplateViews(*root);

    // The colour controls show the stored values, so that a change of one well never stores what the
    // other happened to show.
    highlightColorWell->setColor(ZWQColorFromColor(root->highlightColor()));
    primaryColorWell->setColor(ZWQColorFromColor(root->primaryColor()));
    // Segment 0 stands for white status-bar text and segment 1 for dark;
    // selectBackgroundStyleAction reads the same mapping back.
    backgroundStyleSeg->setSelectedSegment(root->useWhiteTextInStatusBar() ? 0 : 1);
}

void QBTAppInspector::swapInVoiceSkillView(const QBTAppPatchRootNode& settings)
{
    QBTAppPatch* project = graph();
    // Runs at most once per inspector, and only in voice-skill projects.
    if (m_showsVoiceSkillView || !project || project->appType() != kVoiceSkillAppType)
        return;
    // One way: the ordinary controls leave the view and the name field is the voice skill's from now on.
    m_showsVoiceSkillView = true;
    QWidget* root = view();
    // Only the direct child widgets are hidden; the skill view stays, and it is then sized to fill
    // the panel.
    for (QObject* child : root->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget && widget != alexaSkillView)
            widget->hide();
    }
    root->resize(root->width(), alexaSkillView->height());
    alexaSkillView->setGeometry(root->rect());
    alexaSkillView->show();
    // From here on, updateDisplay and the name check in setNameAction both reach the skill's name
    // field through name.
    name = alexaSkill_name;
    alexaSkill_invocation->setText(settings.appInvocation());
}

void QBTAppInspector::updateTemplateViews(const QBTAppPatchRootNode& root)
{
    for (const TemplateRow& row : kTemplateRows) {
        QPlainTextEdit* templateView = this->*row.view;
        const QString stored = root.valueForKey(QString::fromLatin1(row.key)).toString();
        const bool overridden = !stored.isEmpty();
        templateView->setPlainText(overridden ? stored : defaultAndroidTemplate(QString::fromLatin1(row.resource)));
        // An empty stored value means no override, so the built-in template is shown in gray. An
        // override is shown in black, so the colour tells the two apart.
        setPlainTextColor(templateView, overridden ? QColor(Qt::black) : QColor(Qt::gray));
    }
}

ZWMenuModel QBTAppInspector::baseScreenFormatsMenu() const
{
    ZWMenuModel menu{QString()};
    const QBTAppPatchRootNode* root = inspectedRoot();
    if (!root)
        return menu;
    // Formats 1 to 24 inclusive are offered, minus those whose orientation the root does not
    // support. Each item's tag is the format number, which selectBaseFormatAction reads back as
    // the new base.
    for (QBTMobileScreenFormat format = 1; format <= 24; ++format) {
        if (isPortraitFormat(format) ? !root->supportsPortraitLayouts() : !root->supportsLandscapeLayouts())
            continue;
        const QString device = QBTLocalizedDeviceNameForMobileScreenFormat(format);
        ZWMenuItem& item = menu.addItem(device, int(format));
        // Two runs are shown: the device name at size 10, then its screen info at size 9,
        // italic-flagged and half transparent.
        item.setRuns({{device, 10, false, QColor(Qt::black)},
                      {ZWFormat(QStringLiteral("  %@"), QBTLocalizedScreenInfoForMobileScreenFormat(format)), 9, true,
                       QColor::fromRgbF(0, 0, 0, 0.5f)}});
    }
    return menu;
}

ZWMenuModel QBTAppInspector::firstLaunchTargetsMenu()
{
    ZWMenuModel menu(QStringLiteral("<targets>"));
    // n counts the items across screens and switches, so every target's tag is
    // kFirstLaunchTargetsBaseTag plus its position, unique within the menu.
    int n = 0;
    if (QBTAppPatch* project = graph()) {
        for (const TBNNodePtr& node : project->fragments()) {
            auto* screen = dynamic_cast<QBTFragment*>(node.get());
            // Screens that are not fragments, and nestable fragments, never become first-launch
            // targets.
            if (!screen || dynamic_cast<QBTNestableFragment*>(screen))
                continue;
            const QString title = screen->name().isEmpty() ? QStringLiteral("(untitled fragment)") : screen->name();
            QList<QVariantMap> targets;
            if (isTabBar(screen)) {
                // A tab bar gives one target per button clip in a single-clip container, numbered
                // from 1. For example, three such buttons on "Home" give "Home - Tab 1" to "Home -
                // Tab 3"; other containers take no number.
                qint64 tab = 0;
                for (const QBTClipContainerPtr& container : screen->clipContainers()) {
                    const auto* single = dynamic_cast<const QBTSingleClipContainer*>(container.get());
                    if (!single || !dynamic_cast<const QBTButtonClip*>(single->clip().get()))
                        continue;
                    ++tab;
                    targets.append(QVariantMap{{kTargetName, ZWFormat(QStringLiteral("%@ - Tab %ld"), title, tab)},
                                               {kTargetScreen, ZWVariant(node)},
                                               {kTargetTabIndex, tab}});
                }
            } else {
                targets.append(QVariantMap{{kTargetName, title}, {kTargetScreen, ZWVariant(node)}});
            }
            for (const QVariantMap& target : std::as_const(targets)) {
                ZWMenuItem& item = menu.addItem(target.value(kTargetName).toString(), kFirstLaunchTargetsBaseTag + n++);
                item.setRepresentedObject(target);
            }
        }
        const QList<QBTSwitchNodePtr> switches = project->switches();
        // The separator appears only when at least one switch follows.
        if (!switches.isEmpty())
            menu.addSeparator();
        for (const QBTSwitchNodePtr& node : switches) {
            // Switch items have an empty title, and their runs draw the text instead. Their
            // represented object is the node itself, not a descriptor map.
            ZWMenuItem& item = menu.addItem(QString(), kFirstLaunchTargetsBaseTag + n++);
            item.setRuns({{ZWFormat(QStringLiteral("Switch '%@'  "), node->name()), 10, true,
                           QColor::fromRgbF(0, 0.1f, 0.3f, 0.54f)},
                          {QStringLiteral("Runtime target"), 10, false, QColor(Qt::black)}});
            item.setRepresentedObject(ZWVariant(node));
        }
    }
    // The disabled placeholder is the only item when no target exists; selectFirstLaunchTarget
    // recognises it by that shape.
    if (n == 0)
        menu.addItem(QStringLiteral("(No targets in this project)")).setEnabled(false);
    return menu;
}

void QBTAppInspector::selectFirstLaunchTarget(const QBTAppPatchRootNode& root)
{
    const TBNNodePtr target = root.firstLaunchFragment();
    const ZWMenuModel& menu = firstLaunchTargetSel->menuModel();
    // A stored page index of 0 or below counts as tab 1, so it matches the first tab item of a tab
    // bar.
    const qint64 tab = root.firstLaunchTargetPageIdx() > 0 ? root.firstLaunchTargetPageIdx() : 1;
    // When no first-launch node is set, the loop does not run, and the fallback below applies.
    for (int i = 0; target && i < menu.count(); ++i) {
        const QVariant represented = menu.itemAt(i).representedObject();
        bool matches = false;
        // A map is a screen descriptor, compared by node and, for tab bars, by tab. Anything else
        // is a switch, compared by node alone.
        if (represented.typeId() == QMetaType::QVariantMap) {
            const QVariantMap descriptor = represented.toMap();
            matches = objectOf(descriptor.value(kTargetScreen)) == target.get()
                      && (!isTabBar(target.get()) || descriptor.value(kTargetTabIndex).toLongLong() == tab);
        } else {
            matches = objectOf(represented) == target.get();
        }
        if (matches) {
            // Selecting by tag is enough, because every target item's tag is unique.
            firstLaunchTargetSel->selectItemWithTag(menu.itemAt(i).tag());
            return;
        }
    }
    // No target: the lone placeholder item shows; otherwise nothing is selected.
    if (menu.count() == 1 && !menu.itemAt(0).isEnabled())
        firstLaunchTargetSel->setCurrentIndex(0);
    else
        firstLaunchTargetSel->setCurrentIndex(-1);
}

// --- identity

bool QBTAppInspector::editRoot(const QString& key, const QVariant& value, VivuInspectorFollowUps followUps,
                               const QString& actionName)
{
    QBTAppPatchRootNode* root = inspectedRoot();
    // Gives false when there is no root, and otherwise whatever applyEdit gives. setNameAction and
    // selectCategoryAction record a step of their own when this is false.
    return root && applyEdit({root}, key, value, followUps, actionName);
}

void QBTAppInspector::setNameAction(QLineEdit* sender)
{
    QBTAppPatchRootNode* root = inspectedRoot();
    if (!root || !sender)
        return;
    // The sender picks both the key and whether digits are stripped, so the same action serves the
    // display name and the invocation.
    const bool invocation = sender == alexaSkill_invocation;
    const QString key = invocation ? QStringLiteral("appInvocation") : QStringLiteral("appDisplayName");
    const QString cleaned = cleanedAppName(sender->text(), invocation);
    const VivuInspectorFollowUps followUps = own(kPostsNonVisual) | VivuInspectorFollowUp::Refresh;
    // A name the user typed is a step even when unchanged; a field only left without typing is none.
    const bool typed = sender->isModified();
    if (!editRoot(key, cleaned, followUps, kSetAppNameActionName) && typed) {
        // The hand-made step records the current value under the same follow-ups, and those
        // follow-ups are run at once.
        registerStep({{kStepRecords, QVariantList{undoRecordForCurrentValue(root, key)}}, {kStepFollowUps, followUps.toInt()}},
                     kSetAppNameActionName);
        runFollowUps({root}, followUps);
    }
    // The field always shows the cleaned text afterwards, so "a/b" comes back as "a-b".
    sender->setText(cleaned);
}

void QBTAppInspector::setShortCopyrightAction()
{
    QString text = shortCopyright->text().trimmed();
    text.remove(QLatin1Char('"'));
    const QBTAppPatchRootNode* root = inspectedRoot();
    if (!root || text == root->appShortCopyright())
        return;
    editRoot(QStringLiteral("appShortCopyright"), text, own(kPostsNonVisual) | VivuInspectorFollowUp::Refresh,
             QStringLiteral("Set App Copyright"));
}

void QBTAppInspector::selectCategoryAction()
{
    QBTAppPatchRootNode* root = inspectedRoot();
    const ZWMenuItem* item = category->selectedItem();
    if (!root || !item)
        return;
    const VivuInspectorFollowUps followUps = own(kPostsNonVisual);
    // An unchanged choice is a step too.
    if (!editRoot(QStringLiteral("appCategoryName"), item->title(), followUps, QStringLiteral("Set App Category"))) {
        registerStep({{kStepRecords, QVariantList{undoRecordForCurrentValue(root, QStringLiteral("appCategoryName"))}},
                      {kStepFollowUps, followUps.toInt()}},
                     QStringLiteral("Set App Category"));
        runFollowUps({root}, followUps);
    }
}

void QBTAppInspector::setLanguageAction()
{
    const QBTAppPatchRootNode* root = inspectedRoot();
    const QString text = defaultLang->text();
    // An unchanged language makes no edit at all.
    if (!root || text == root->appDefaultLanguage())
        return;
    if (!isAcceptableLanguage(text)) {
        // A rejected language is not stored; refreshing puts the stored language back into the
        // field.
        updateDisplay();
        return;
    }
    editRoot(QStringLiteral("appDefaultLanguage"), text, own(kPostsNonVisual) | VivuInspectorFollowUp::Refresh,
             QStringLiteral("Set App Language"));
}

// --- check boxes, subfolders and templates

void QBTAppInspector::setIconIsPlaceholderAction()
{
    // The placeholder flag posts only a non-visual change and asks for no refresh.
    editRoot(QStringLiteral("usesAutogeneratedPlaceholderIcon"), usePlaceholderIcon->isChecked(), own(kPostsNonVisual));
}

void QBTAppInspector::setVersionControlEnabledAction()
{
    // Version control takes no follow-ups, so no notification goes out.
    editRoot(QStringLiteral("versionControlEnabled"), versionControlEnabled->isChecked(), {});
}

void QBTAppInspector::setSwipeBackNavigationAction()
{
    editRoot(QStringLiteral("swipeBackNavigationEnabled"), swipeBackNavigationCheckbox->isChecked(), {});
}

void QBTAppInspector::setOverridePluginsSubfolderAction()
{
    // Trimmed text is stored, so surrounding spaces never become part of the path.
    editRoot(QStringLiteral("overridePluginsSubfolderPath"), overridePluginsSubfolder->text().trimmed(),
             VivuInspectorFollowUp::Refresh);
}

void QBTAppInspector::setOverrideProjectTemplateSubfolderAction()
{
    editRoot(QStringLiteral("overrideProjectTemplateSubfolderPath"), overrideProjectTemplateSubfolder->text().trimmed(),
             VivuInspectorFollowUp::Refresh);
}

void QBTAppInspector::textDidEndEditing(QPlainTextEdit* sender)
{
    // The sender is matched to its table row by view, which gives both its key and its built-in
    // resource name.
    const auto row = std::find_if(std::begin(kTemplateRows), std::end(kTemplateRows),
                                  [this, sender](const TemplateRow& r) { return this->*r.view == sender; });
    if (row == std::end(kTemplateRows) || !inspectedRoot())
        return;
    // An empty view and the built-in template itself both mean: no override.
    const QString text = sender->toPlainText();
    const bool isDefault = text.isEmpty() || text == defaultAndroidTemplate(QString::fromLatin1(row->resource));
    // When editRoot gives false, the panel is refreshed so the view shows the stored or built-in
    // text again.
    if (!editRoot(QString::fromLatin1(row->key), isDefault ? QString() : text, VivuInspectorFollowUp::Refresh))
        updateDisplay();
}

// --- project plug-ins

void QBTAppInspector::reloadOverridePluginsAction()
{
    QBTAppPatchRootNode* root = inspectedRoot();
    QBTDocument* doc = document();
    if (!root || !doc)
        return;
    // Moving focus to the parent makes a focused line edit finish editing, so a subfolder just
    // typed is stored before it is read below.
    if (QWidget* parent = reloadOverridePlugins->parentWidget())
        parent->setFocus();
    const std::shared_ptr<ZWPrompter> prompter = ZWPrompter::current();
    // An unsaved project has no folder from which to resolve the subfolder.
    if (doc->filePath().isEmpty()) {
        prompter->presentError(ZWError(kQBTPluginErrorDomain, 201,
                                       QStringLiteral("The project has no folder yet: save it before loading its plug-ins.")),
                               view()->window());
        return;
    }
    // A project may come from anyone: its plug-in folder is taken only inside the project's own folder.
    const QString projectFolder = QFileInfo(doc->filePath()).absolutePath();
    const QString folder = ZWConfinePath(projectFolder, root->overridePluginsSubfolderPath());
    // An empty result is taken to mean the subfolder resolves outside the project folder, and the
    // load is refused.
    if (folder.isEmpty()) {
        prompter->presentError(ZWError(kQBTPluginErrorDomain, 201, kPluginFolderOutside), view()->window());
        return;
    }
    ZWLog(QStringLiteral("trying to load project plugins from: %@"), folder);
    ZWError error;
    // A loader set through setProjectPluginLoader is used in place of the shared plug-in
    // controller.
    const bool loaded = pluginLoader() ? pluginLoader()(folder, &error)
                                       : QBTPluginController::sharedController()->loadOverridePluginsFromProjectSpecificPath(folder, &error);
    if (!loaded)
        prompter->presentError(error, view()->window());
}

// --- icons

void QBTAppInspector::editIconAction()
{
    importIcon(false);
}

void QBTAppInspector::editTransparentIconAction()
{
    importIcon(true);
}

void QBTAppInspector::importIcon(bool transparent)
{
    QBTAppPatchRootNode* root = inspectedRoot();
    if (!root)
        return;
    ZWOpenPanelOptions options;
    options.allowedFileTypes = ZWKMPixelBufferSupportedFileTypes();
    options.window = view()->window();
    // Only the opaque icon's file is size-checked in the open panel; the transparent icon takes
    // any supported picture.
    if (!transparent)
        options.validator = &QBTAppInspector::validateIconFile;
    const std::optional<QString> chosen = ZWPrompter::current()->runOpenPanel(options);
    if (!chosen)
        return;
    const QString path = *chosen;

    // The previous patch is kept both for the undo step and for putting it back if the new one has
    // nothing to show.
    const VivuTiledPatchPtr previous = transparent ? root->transparentIconPatch() : root->iconPatch();
    if (transparent)
        root->recreateTransparentIconPatchWithImagePath(path);
    else
        root->recreateIconPatchWithImagePath(path);
    const VivuTiledPatchPtr patch = transparent ? root->transparentIconPatch() : root->iconPatch();
    const VivuLayerPtr layer = patch && !patch->layers().isEmpty() ? patch->layers().first() : nullptr;
    const VivuLayerOwnedBaseNodePtr source = layer ? layer->sourceNode() : nullptr;
    // No source node means the import gave nothing to show, so the old patch goes back and no step
    // is recorded.
    if (!source) {
        // Nothing to show: the icon stays what it was.
        restoreIconPatch(*root, transparent, previous);
        return;
    }
    layer->ownedNodeWasModified(source);

    // The picture fills the icon's canvas along its shorter side, centred on its middle.
    const auto* bitmap = dynamic_cast<const VivuBitmapBaseNode*>(source.get());
    const QSizeF size = bitmap ? bitmap->regionOfDefinition().size() : QSizeF();
    const QSizeF canvas = patch->canvasSize();
    auto* transform = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get());
    if (size.width() > 0 && size.height() > 0 && transform) {
        // Example: a 1024 × 1024 canvas and a 2048 × 1024 picture give scale min(0.5, 1) = 0.5, a
        // 1024 × 512 result. The anchor is set to the picture's centre.
        const double scale = std::min(canvas.width() / size.width(), canvas.height() / size.height());
        transform->setScaleX(scale);
        transform->setScaleY(scale);
        transform->setAnchorPoint(QPointF(size.width() / 2, size.height() / 2));
        layer->ownedNodeWasModified(layer->transformNode());
        ZWLog(QStringLiteral("loaded icon from path: %@, size %@, scale %.3f"), path,
              ZWFormat(QStringLiteral("%@ x %@"), size.width(), size.height()), scale);
    }

    // Besides the visual change, only the notification for the patch that was replaced is asked
    // for.
    const int followUps = kPostsVisual | (transparent ? kPostsTransparentIconPatch : kPostsIconPatch)
                          | int(VivuInspectorFollowUp::Refresh);
    // The step holds the previous patch. replayStep swaps it with the current one, so undo and
    // redo alternate between the two.
    registerStep({{kStepIcon, QVariantMap{{kStepTransparent, transparent}, {kStepPatch, ZWVariant(previous)}}},
                  {kStepFollowUps, followUps}},
                 {});
    runFollowUps({root}, own(followUps));
}

// --- theme

void QBTAppInspector::setThemeColorAction(ZWColorWell* sender)
{
    // Only the well the user changed is stored: the other shows its colour as the screen does, and
    // storing that back would lose the stored colour's space and precision.
    const QString key = sender == highlightColorWell ? QStringLiteral("highlightColor")
                        : sender == primaryColorWell ? QStringLiteral("primaryColor")
                                                     : QString();
    // A sender that is neither well changes nothing.
    if (key.isEmpty())
        return;
    // A colour change is visual, so the screen being edited is laid out again as well.
    editRoot(key, QVariant::fromValue(ZWColorFromQColor(sender->color())), own(kPostsVisual | kLaysOutScreenInEditing));
}

void QBTAppInspector::selectBackgroundStyleAction()
{
    // Segment 0 selected means white status-bar text.
    editRoot(QStringLiteral("useWhiteTextInStatusBar"), backgroundStyleSeg->isSelectedForSegment(0),
             own(kPostsVisual | kLaysOutScreenInEditing));
}

// --- devices, orientations, base format

QVariantList QBTAppInspector::formatRecords()
{
    // Records the current values of the format keys on the root and then on every fragment. Called
    // before a change, so undo gets the old values back.
    QVariantList records;
    QBTAppPatch* project = graph();
    QBTAppPatchRootNode* root = inspectedRoot();
    if (!project || !root)
        return records;
    for (const char* key : {"supportsPortraitLayouts", "supportsLandscapeLayouts", "supportsPhoneLayouts",
                            "supportsTabletLayouts", "defaultScreenFormat"})
        records << undoRecordForCurrentValue(root, QString::fromLatin1(key));
    for (const TBNNodePtr& node : project->allNodes()) {
        if (auto* screen = dynamic_cast<QBTFragment*>(node.get())) {
            for (const char* key :
                 {"supportsPortraitLayouts", "supportsLandscapeLayouts", "defaultScreenFormat", "screenFormatInEditing"})
                records << undoRecordForCurrentValue(screen, QString::fromLatin1(key));
        }
    }
    return records;
}

void QBTAppInspector::applyAppDefaultScreenFormat(QBTMobileScreenFormat format)
{
    if (QBTDocument* doc = document())
        doc->setAppDefaultFormatInRootAndFragments(format);
}

void QBTAppInspector::selectBaseFormatAction()
{
    const ZWMenuItem* item = baseFormatSel->selectedItem();
    if (!inspectedRoot() || !item)
        return;
    // The records are taken before the new format is applied, so they hold the old values.
    const QVariantList records = formatRecords();
    // The item's tag is the format number, as set in baseScreenFormatsMenu.
    applyAppDefaultScreenFormat(QBTMobileScreenFormat(item->tag()));
    const int followUps = kPostsFormatSetup | kPostsVisual | kLaysOutScreenInEditing;
    // No action name is given, so registerStep uses kDefaultActionName.
    registerStep({{kStepRecords, records}, {kStepFollowUps, followUps}}, {});
    runFollowUps({inspectedRoot()}, own(followUps));
}

void QBTAppInspector::setSupportedDeviceModeAction()
{
    QBTAppPatchRootNode* root = inspectedRoot();
    QBTAppPatch* project = graph();
    if (!root || !project)
        return;
    const bool portrait = orientationSeg->isSelectedForSegment(0);
    const bool landscape = orientationSeg->isSelectedForSegment(1);
    const bool phone = deviceSeg->isSelectedForSegment(0);
    const bool tablet = deviceSeg->isSelectedForSegment(1);
    // The app supports at least one orientation and at least one device class.
    if ((!portrait && !landscape) || (!phone && !tablet)) {
        updateDisplay();
        return;
    }
    const QBTMobileScreenFormat base = root->defaultScreenFormat();
    const bool basePortrait = isPortraitFormat(base);
    const bool baseTablet = isTabletFormat(base);
    auto ask = [this](const QString& message) {
        return ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, message, kChangeDefaultInfo,
                                               {kChangeDefaultButton, kCancelButton}, view()->window())
               == 0;
    };
    // Both questions are answered before anything is stored: declining either changes nothing.
    std::optional<QBTMobileScreenFormat> newBase;
    // The base format's own orientation is being switched off.
    if ((basePortrait && !portrait) || (!basePortrait && !landscape)) {
        const QString message =
            basePortrait ? QStringLiteral("The base format is currently set to a portrait mode. You're about to switch off "
                                          "portrait screens for this app. Do you want to change the base format as well?")
                         : QStringLiteral("The base format is currently set to a landscape mode. You're about to switch off "
                                          "landscape screens for this app. Do you want to change the base format as well?");
        if (!ask(message))
            return;
        // The new base is the format one step away, so its parity and orientation flip. For
        // example, base 6 becomes 5.
        newBase = basePortrait ? base - 1 : base + 1;
    }
    // The base format's own device class is being switched off.
    if ((baseTablet && !tablet) || (!baseTablet && !phone)) {
        const QString message =
            baseTablet ? QStringLiteral("The base format is currently set to a tablet size. You're about to switch off "
                                        "tablet sizes for this app. Do you want to change the base format as well?")
                       : QStringLiteral("The base format is currently set to a phone size. You're about to switch off "
                                        "phone sizes for this app. Do you want to change the base format as well?");
        if (!ask(message))
            return;
        // This choice replaces any format picked by the orientation question above, and depends on
        // whether portrait stays on.
        newBase = baseTablet ? (portrait ? 6 : 5) : (portrait ? 16 : 15);
    }

    // The records are taken before any setter runs, so undo restores the old flags and formats.
    const QVariantList records = formatRecords();
    root->setSupportsPortraitLayouts(portrait);
    root->setSupportsLandscapeLayouts(landscape);
    root->setSupportsPhoneLayouts(phone);
    root->setSupportsTabletLayouts(tablet);
    QBTDocument* doc = document();
    // Fragments follow only the app's orientations; the device classes are set on the root alone.
    for (const TBNNodePtr& node : project->allNodes()) {
        auto* screen = dynamic_cast<QBTFragment*>(node.get());
        if (!screen)
            continue;
        screen->setSupportsPortraitLayouts(portrait);
        screen->setSupportsLandscapeLayouts(landscape);
        // A notification is posted for the fragment being edited, so whatever shows it learns of
        // the change.
        if (doc && screen == doc->fragmentInEditing())
            ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(doc));
    }
    int followUps = kPostsFormatSetup | int(VivuInspectorFollowUp::Refresh);
    // Only a changed base format counts as visual and lays the screen out again; otherwise a
    // non-visual change is posted.
    if (newBase) {
        applyAppDefaultScreenFormat(*newBase);
        followUps |= kPostsVisual | kLaysOutScreenInEditing;
    } else {
        followUps |= kPostsNonVisual;
    }
    registerStep({{kStepRecords, records}, {kStepFollowUps, followUps}}, {});
    runFollowUps({root}, own(followUps));
}

// --- first launch

void QBTAppInspector::selectFirstLaunchTargetAction(const ZWMenuItem& item)
{
    QBTAppPatchRootNode* root = inspectedRoot();
    // Without a prime input, there is nothing to connect a target to.
    if (!root || !root->primeInput())
        return;
    const QVariant represented = item.representedObject();
    TBNNode* target = nullptr;
    qint64 tab = 0;
    // A map is a screen descriptor, and anything else must be a switch node. In both cases the
    // target needs a prime output to connect to.
    if (represented.typeId() == QMetaType::QVariantMap) {
        const QVariantMap descriptor = represented.toMap();
        target = dynamic_cast<TBNNode*>(objectOf(descriptor.value(kTargetScreen)));
        if (!target || !target->primeOutput()) {
            ZWLog(QStringLiteral("** %s: invalid fragment: %@"), ZW_METHOD_NAME,
                  target ? target->name() : QStringLiteral("(null)"));
            return;
        }
        if (isTabBar(target))
            tab = descriptor.value(kTargetTabIndex).toLongLong();
    } else {
        target = dynamic_cast<QBTSwitchNode*>(objectOf(represented));
        if (!target || !target->primeOutput())
            return;
    }
    // The old node and page index are taken before connecting, so replayStep can put them back.
    const QVariantMap launch{{kStepNode, strongVariant(root->firstLaunchNode())},
                             {kStepPageIndex, root->firstLaunchTargetPageIdx()}};
    // Only a tab bar target changes the page index; other targets leave the old index stored.
    if (tab > 0)
        root->setFirstLaunchTargetPageIdx(tab);
    root->primeInput()->connectToOutput(target->primeOutput());
    if (!dynamic_cast<QBTSwitchNode*>(target))
        ZWLog(QStringLiteral("connected first launch target: %@"), target->name());
    // Changing the first-launch connection needs the fragment links rebuilt as well.
    const int followUps = kRebuildsLinks | kPostsNonVisual | int(VivuInspectorFollowUp::Refresh);
    registerStep({{kStepLaunch, launch}, {kStepFollowUps, followUps}}, {});
    runFollowUps({root}, own(followUps));
}

// --- undo

void QBTAppInspector::registerStep(const QVariantMap& step, const QString& actionName)
{
    QBTDocument* doc = document();
    ZWUndoManager* undo = doc ? doc->undoManager() : nullptr;
    if (!undo)
        return;
    // replayStep is registered as the undo. It registers the reverse step in turn, so undo and
    // redo alternate.
    undo->registerUndo(this, &QBTAppInspector::replayStep, step);
    // Without an action name, the default name labels the step.
    undo->setActionName(actionName.isEmpty() ? kDefaultActionName : actionName);
}

void QBTAppInspector::replayStep(const QVariantMap& step)
{
    QBTAppPatchRootNode* root = inspectedRoot();
    QBTAppPatch* project = graph();
    // The reverse step carries the same follow-ups, so undo and redo post the same notifications.
    QVariantMap reverse{{kStepFollowUps, step.value(kStepFollowUps)}};

    QVariantList back;
    const QVariantList records = step.value(kStepRecords).toList();
    // Records are handled last to first. Prepending keeps the swapped ones in their first order,
    // and an empty result is dropped.
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        const QVariantMap swapped = swapUndoRecord(it->toMap());
        if (!swapped.isEmpty())
            back.prepend(swapped);
    }
    if (!records.isEmpty())
        reverse.insert(kStepRecords, back);

    // When the inspector shows no root, the project's root node is used, so a replay still
    // applies.
    QBTAppPatchRootNode* launchRoot = root ? root : (project ? project->rootNode() : nullptr);
    if (step.contains(kStepLaunch) && launchRoot && launchRoot->primeInput()) {
        const QVariantMap launch = step.value(kStepLaunch).toMap();
        reverse.insert(kStepLaunch, QVariantMap{{kStepNode, strongVariant(launchRoot->firstLaunchNode())},
                                                {kStepPageIndex, launchRoot->firstLaunchTargetPageIdx()}});
        auto* node = dynamic_cast<TBNNode*>(objectOf(launch.value(kStepNode)));
        // A node without a prime output, or no node at all, leaves the first launch disconnected.
        if (node && node->primeOutput())
            launchRoot->primeInput()->connectToOutput(node->primeOutput());
        else
            launchRoot->primeInput()->disconnect();
        launchRoot->setFirstLaunchTargetPageIdx(launch.value(kStepPageIndex).toLongLong());
    }
    // The current patch goes into the reverse step before the stored patch is put back.
    if (step.contains(kStepIcon) && launchRoot) {
        const QVariantMap icon = step.value(kStepIcon).toMap();
        const bool transparent = icon.value(kStepTransparent).toBool();
        const VivuTiledPatchPtr patch = ZWObjectFromVariant<VivuTiledPatch>(icon.value(kStepPatch));
        const VivuTiledPatchPtr current = transparent ? launchRoot->transparentIconPatch() : launchRoot->iconPatch();
        reverse.insert(kStepIcon, QVariantMap{{kStepTransparent, transparent}, {kStepPatch, ZWVariant(current)}});
        restoreIconPatch(*launchRoot, transparent, patch);
    }
    // Registering the reverse makes the next undo or redo run this replay again with the opposite
    // values.
    if (QBTDocument* doc = document(); doc && doc->undoManager())
        doc->undoManager()->registerUndo(this, &QBTAppInspector::replayStep, reverse);
    if (launchRoot)
        runFollowUps({launchRoot}, own(step.value(kStepFollowUps).toInt()) | VivuInspectorFollowUp::Refresh);
}

// --- notifications

void QBTAppInspector::runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps)
{
    // The links are rebuilt first, then the format set-up, property change and layout are posted,
    // and the icon patch notices go last; the base class runs after all of these.
    const int bits = followUps.toInt();
    auto& center = ZWNotificationCenter::defaultCenter();
    QBTAppPatch* project = graph();
    if ((bits & kRebuildsLinks) && project) {
        project->recreateConnectionsForFragmentLinks();
        center.post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(project));
    }
    if ((bits & kPostsFormatSetup) && document())
        center.post(kQBTDocumentScreenFormatSetupDidChangeNotification, ZWObjectRef(document()));
    // When both bits are set, the visual one wins, and one notification is posted.
    if (bits & (kPostsNonVisual | kPostsVisual))
        _notifyIsVisualProperty((bits & kPostsVisual) != 0);
    if (bits & kLaysOutScreenInEditing)
        _performClipLayoutAndNotify();
    if (QBTAppPatchRootNode* root = project ? project->rootNode() : nullptr) {
        // Only the patches whose bits are set are posted, each read from the current root after
        // the change.
        const VivuTiledPatchPtr icon = (bits & kPostsIconPatch) ? root->iconPatch() : nullptr;
        const VivuTiledPatchPtr transparent = (bits & kPostsTransparentIconPatch) ? root->transparentIconPatch() : nullptr;
        for (const VivuTiledPatchPtr& patch : {icon, transparent}) {
            if (patch)
                center.post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(patch.get()));
        }
    }
    // The base class handles its own bits, Refresh among them.
    VivuInspector::runFollowUps(targets, followUps);
}

void QBTAppInspector::_notifyIsVisualProperty(bool visual)
{
    QBTAppPatch* project = graph();
    if (!project)
        return;
    // The notification names the root as the modified node and says whether the change is visual
    // for the whole app.
    ZWNotificationCenter::defaultCenter().post(
        kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(project),
        {{QStringLiteral("modifiedNode"), strongVariant(project->rootNode())},
         {QStringLiteral("isAppWideVisualPropertyChange"), visual}});
}

void QBTAppInspector::_performClipLayoutAndNotify()
{
    QBTDocument* doc = document();
    // With no fragment being edited, no layout is done.
    if (QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr)
        QBTPerformClipLayoutAndNotify(*screen, QVariant::fromValue(ZWObjectRef(this)), QVariantList{});
}
