#pragma once

#include "QBTMobileScreenFormat.h"
#include "VivuInspector.h"

#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QBTAppPatch;
class QBTAppPatchRootNode;
class QBTFontStyleViewController;
class ZWColorWell;
class ZWMenuItem;
class ZWPopUpButton;
class ZWSegmentedControl;
struct ZWError;

// The inspector of the project's root node (the "App Settings" block), loaded from the interface file
// "AppProperties": the app's identity (name, copyright, store category, default language), its icons,
// the export options (placeholder icon, version control, swipe-back navigation, the project's plug-in
// and template subfolders, the Android template overrides), the theme colours and status-bar style,
// the supported device classes and orientations with the base format, and the first screen. In a
// voice-skill project the view shows the voice-skill controls alone, from the first refresh on.
//
// Every edit is one undo step that puts back what the gesture changed (an icon import puts back the
// previous icon patch, a new first screen the previous connection, a base format every screen's
// formats); undo and redo post the notifications of the edit again.
//
// Main thread only.
class QBTAppInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "AppProperties"
    // The project type of voice-skill projects.
    static constexpr quint64 kVoiceSkillAppType = 0x6000;
    static constexpr int kFirstLaunchTargetsBaseTag = 2500;
    // App icons smaller than this on a side are refused, and pictures above the limit on a side too.
    static constexpr int kMinimumIconSide = 1024;
    static constexpr int kMaximumIconSide = 16384;

    // The 22 store categories, in the order the category menu lists them.
    static QStringList iOSAppStoreCategories();
    // A typed app or invocation name as it is stored: trimmed, without line feeds, tabs or double
    // quotes, "/" and "\" as "-"; an invocation also loses its digits.
    static QString cleanedAppName(const QString& typed, bool invocation);
    // Whether `language` may be stored as the default language: two to five characters, or a language
    // code with a four-letter script ("zh_Hans", "sr-Latn").
    static bool isAcceptableLanguage(const QString& language);
    // The size check of the app icon's open panel: the dimensions read from the file's header, both at
    // least kMinimumIconSide and at most kMaximumIconSide; otherwise false with the error that says so.
    static bool validateIconFile(const QString& path, ZWError* error);

    // Loads the plug-ins of a project's plug-in folder (the application's plug-in registry unless one is
    // installed; tests install a double). Answers false with the error when the folder does not load.
    using ProjectPluginLoader = std::function<bool(const QString& folder, ZWError* error)>;
    static void setProjectPluginLoader(ProjectPluginLoader loader);
    // The built-in Android template of a resource name ("android_manifest_xml", …), "" when missing.
    static QString defaultAndroidTemplate(const QString& resourceName);

    QBTAppInspector();
    ~QBTAppInspector() override;

    QBTAppPatchRootNode* inspectedRoot() const;

    // --- refreshing
    void updateDisplay() override;

    // --- actions (the sender is the control)
    void setNameAction(QLineEdit* sender);
    void setShortCopyrightAction();
    void selectCategoryAction();
    void setLanguageAction();
    void setIconIsPlaceholderAction();
    void setVersionControlEnabledAction();
    void setSwipeBackNavigationAction();
    void setOverridePluginsSubfolderAction();
    void setOverrideProjectTemplateSubfolderAction();
    void reloadOverridePluginsAction();
    void editIconAction();
    void editTransparentIconAction();
    void setThemeColorAction(ZWColorWell* sender);
    void selectBackgroundStyleAction();
    // A template text view lost the focus: its text becomes the override (none when empty or when it is
    // the built-in template).
    void textDidEndEditing(QPlainTextEdit* sender);
    void selectBaseFormatAction();
    void setSupportedDeviceModeAction();
    void selectFirstLaunchTargetAction(const ZWMenuItem& item);

    // The base-format menu for the root's orientations: codes 1…24 kept by orientation, tag = code.
    ZWMenuModel baseScreenFormatsMenu() const;
    // The first-launch menu "<targets>".
    ZWMenuModel firstLaunchTargetsMenu();

    // --- outlets
    QLineEdit* name = nullptr;
    QLineEdit* shortCopyright = nullptr;
    ZWPopUpButton* category = nullptr;
    QLineEdit* defaultLang = nullptr;
    QPushButton* editIcon = nullptr;
    QCheckBox* usePlaceholderIcon = nullptr;
    QPushButton* editTransparentIcon = nullptr;
    QLabel* transparentIconPath = nullptr;
    ZWPopUpButton* firstLaunchTargetSel = nullptr;
    QLineEdit* firstLaunchTargetInfo = nullptr;
    ZWSegmentedControl* deviceSeg = nullptr;
    ZWSegmentedControl* orientationSeg = nullptr;
    ZWPopUpButton* baseFormatSel = nullptr;
    ZWColorWell* highlightColorWell = nullptr;
    ZWColorWell* primaryColorWell = nullptr;
    ZWSegmentedControl* backgroundStyleSeg = nullptr;
    ZWSegmentedControl* fontStyleSeg = nullptr;
    QWidget* fontStyleBox = nullptr;
    QCheckBox* versionControlEnabled = nullptr;
    QCheckBox* swipeBackNavigationCheckbox = nullptr;
    QLineEdit* overridePluginsSubfolder = nullptr;
    QPushButton* reloadOverridePlugins = nullptr;
    QLineEdit* overrideProjectTemplateSubfolder = nullptr;
    QPlainTextEdit* androidManifestXmlTemplateField = nullptr;
    QPlainTextEdit* androidProjectGradleScriptTemplateField = nullptr;
    QPlainTextEdit* androidAppModuleGradleScriptTemplateField = nullptr;
    QWidget* alexaSkillView = nullptr;
    QLineEdit* alexaSkill_name = nullptr;
    QLineEdit* alexaSkill_invocation = nullptr;

    // The notifications of the edits (see the class comment), then the kit's own.
    void runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps) override;
    // Posts the project-graph notification naming the root node, visual or not.
    void _notifyIsVisualProperty(bool visual);
    // Lays the screen in editing out for its format in editing and posts its patch's notification.
    void _performClipLayoutAndNotify();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindOutlets();
    void awakeFromNib();
    void connectActions();
    void swapInVoiceSkillView(const QBTAppPatchRootNode& root);
    void updateTemplateViews(const QBTAppPatchRootNode& root);
    void selectFirstLaunchTarget(const QBTAppPatchRootNode& root);
    QBTAppPatch* graph();
    // An edit of the root through the edit path.
    bool editRoot(const QString& key, const QVariant& value, VivuInspectorFollowUps followUps,
                  const QString& actionName = {});
    void importIcon(bool transparent);
    // The base format applied to the root and the screens; registers nothing itself.
    void applyAppDefaultScreenFormat(QBTMobileScreenFormat format);
    // Undo records of the keys that a device or base-format change may touch, on the root and each screen.
    QVariantList formatRecords();
    // Registers one step that replays `step` (see replayStep) under `actionName`.
    void registerStep(const QVariantMap& step, const QString& actionName);
    // Puts back the records, the launch connection and the icon patch a step holds, registers the
    // reverse and runs its follow-ups.
    void replayStep(const QVariantMap& step);

    std::unique_ptr<QBTFontStyleViewController> m_fontStyle;
    bool m_showsVoiceSkillView = false;
};
