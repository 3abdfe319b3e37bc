/*
 * Builds the app settings inspector's widget tree in code and registers it once with
 * QBTInterfaceFile under the name "AppProperties", along with the outlet names by which callers
 * find its controls. The widgets are laid out top to bottom. A running y cursor in build hands
 * each row its top. Small helpers put labels in a left column and controls in a field column that
 * runs from kFieldLeft to the right margin. Each control's outlet string becomes its Qt object
 * name. The voice-skill view is built last as a hidden child placed over the first rows of the
 * root.
 */
#include "QBTAppPropertiesFile.h"

#include "QBTInterfaceFile.h"
#include "ZWColorWell.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <mutex>

namespace {

constexpr int kWidth = 260;
constexpr int kMargin = 8;
constexpr int kFieldLeft = 96;
// Fields span 260 - 96 - 8 = 156 px, from x 96 to 252, which leaves a right margin equal to the
// left one.
constexpr int kFieldWidth = kWidth - kFieldLeft - kMargin;
// This is the height of each template text area. Rows holding one reserve kTemplateHeight + 30: 24
// px for the title label above it, plus a 6 px gap.
constexpr int kTemplateHeight = 90;

// Creates a W as a Qt child of parent, so the parent frees it. The outlet string (Latin-1) becomes
// the object name, which is how the widget is found again by outlet name.
template <typename W>
W* make(QWidget* parent, const char* outlet, const QRect& frame)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(outlet));
    widget->setGeometry(frame);
    return widget;
}

// The label is kFieldLeft - kMargin = 88 px wide and sits 2 px below the row top. That lines its
// text up with a 22 to 24 px field in the same row.
void label(QWidget* parent, const QString& text, int y)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(kMargin, y + 2, kFieldLeft - kMargin, 20);
}

// Check boxes start at the left margin, not in the field column, and span 260 - 2 * 8 = 244 px.
QCheckBox* checkBox(QWidget* parent, const char* outlet, const QString& title, int y)
{
    auto* box = make<QCheckBox>(parent, outlet, QRect(kMargin, y, kWidth - 2 * kMargin, 20));
    box->setText(title);
    return box;
}

QPushButton* button(QWidget* parent, const char* outlet, const QString& title, int y)
{
    auto* b = make<QPushButton>(parent, outlet, QRect(kFieldLeft, y, kFieldWidth, 24));
    b->setText(title);
    return b;
}

// The segment count is set before the labels so that indices 0 to labels.size() - 1 exist when
// setLabel is called. The tracking mode comes from the caller.
ZWSegmentedControl* segments(QWidget* parent, const char* outlet, const QStringList& labels,
                             ZWSegmentedControl::TrackingMode mode, int y)
{
    auto* control = make<ZWSegmentedControl>(parent, outlet, QRect(kFieldLeft, y, kFieldWidth, 22));
    control->setSegmentCount(int(labels.size()));
    for (int i = 0; i < labels.size(); ++i)
        control->setLabel(labels[i], i);
    control->setTrackingMode(mode);
    control->setControlSize(ZWSegmentedControl::SmallSize);
    return control;
}

// The title label takes the row top and the text area starts 24 px lower, spanning the full inner
// width. NoWrap keeps long template lines on one line, scrolled horizontally rather than wrapped.
QPlainTextEdit* templateView(QWidget* parent, const char* outlet, const QString& title, int y)
{
    label(parent, title, y);
    auto* view = make<QPlainTextEdit>(parent, outlet, QRect(kMargin, y + 24, kWidth - 2 * kMargin, kTemplateHeight));
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    return view;
}

QWidget* build(QWidget* parent)
{
    auto* root = new QWidget(parent);
    int y = 8;
    // Returns the current y and then advances it by height (28 by default), so each call reserves
    // one row. For example, the first call returns 8 and leaves y at 36, and the next returns 36.
    auto row = [&y](int height = 28) {
        const int top = y;
        y += height;
        return top;
    };

    // --- identity
    int top = row();
    label(root, QStringLiteral("App name"), top);
    make<QLineEdit>(root, "name", QRect(kFieldLeft, top, kFieldWidth, 22));
    top = row();
    label(root, QStringLiteral("Copyright"), top);
    make<QLineEdit>(root, "shortCopyright", QRect(kFieldLeft, top, kFieldWidth, 22));
    top = row();
    label(root, QStringLiteral("Category"), top);
    make<ZWPopUpButton>(root, "category", QRect(kFieldLeft, top, kFieldWidth, 24));
    top = row();
    label(root, QStringLiteral("Language"), top);
    make<QLineEdit>(root, "defaultLang", QRect(kFieldLeft, top, 60, 22));

    // --- icons
    top = row();
    label(root, QStringLiteral("App icon"), top);
    button(root, "editIcon", QStringLiteral("Choose…"), top);
    // row(24) is evaluated after the row() that placed the icon button, so the check box lands on
    // its own line just below that button.
    checkBox(root, "usePlaceholderIcon", QStringLiteral("Use placeholder icon"), row(24));
    top = row();
    label(root, QStringLiteral("Transparent"), top);
    button(root, "editTransparentIcon", QStringLiteral("Choose…"), top);
    make<QLabel>(root, "transparentIconPath", QRect(kFieldLeft, row(24), kFieldWidth, 20));

    // --- first screen, devices, orientations and base format
    top = row();
    label(root, QStringLiteral("First screen"), top);
    make<ZWPopUpButton>(root, "firstLaunchTargetSel", QRect(kFieldLeft, top, kFieldWidth, 24));
    // A read-only, frameless line edit placed in the line under the first-screen selector.
    auto* info = make<QLineEdit>(root, "firstLaunchTargetInfo", QRect(kFieldLeft, row(24), kFieldWidth, 20));
    info->setReadOnly(true);
    info->setFrame(false);
    top = row();
    label(root, QStringLiteral("Devices"), top);
    segments(root, "deviceSeg", {QStringLiteral("Phone"), QStringLiteral("Tablet")}, ZWSegmentedControl::SelectAny,
             top);
    top = row();
    label(root, QStringLiteral("Orientation"), top);
    segments(root, "orientationSeg", {QStringLiteral("Portrait"), QStringLiteral("Landscape")},
             ZWSegmentedControl::SelectAny, top);
    top = row();
    label(root, QStringLiteral("Base format"), top);
    make<ZWPopUpButton>(root, "baseFormatSel", QRect(kFieldLeft, top, kFieldWidth, 24));

    // --- theme
    top = row();
    label(root, QStringLiteral("Highlight"), top);
    make<ZWColorWell>(root, "highlightColorWell", QRect(kFieldLeft, top, 40, 22));
    // The second color well sits 50 px to the right of the first, in the same row.
    make<ZWColorWell>(root, "primaryColorWell", QRect(kFieldLeft + 50, top, 40, 22));
    top = row();
    label(root, QStringLiteral("Status bar"), top);
    segments(root, "backgroundStyleSeg", {QStringLiteral("Light text"), QStringLiteral("Dark text")},
             ZWSegmentedControl::SelectOne, top);
    top = row();
    segments(root, "fontStyleSeg", {QStringLiteral("Body"), QStringLiteral("Headline"), QStringLiteral("Action")},
             ZWSegmentedControl::SelectOne, top);
    // This is an empty 120 px container below the font-style segments. row(120) reserves exactly
    // its height so the next rows start under it.
    make<QWidget>(root, "fontStyleBox", QRect(0, row(120), kWidth, 120));

    // --- export options
    checkBox(root, "versionControlEnabled", QStringLiteral("Version control"), row(24));
    checkBox(root, "swipeBackNavigationCheckbox", QStringLiteral("Swipe back navigation"), row(24));
    top = row();
    label(root, QStringLiteral("Plug-ins"), top);
    make<QLineEdit>(root, "overridePluginsSubfolder", QRect(kFieldLeft, top, kFieldWidth, 22));
    // The Reload button gets its own row in the field column, under the plug-ins field.
    button(root, "reloadOverridePlugins", QStringLiteral("Reload"), row());
    top = row();
    label(root, QStringLiteral("Templates"), top);
    make<QLineEdit>(root, "overrideProjectTemplateSubfolder", QRect(kFieldLeft, top, kFieldWidth, 22));

    // --- Android templates
    templateView(root, "androidManifestXmlTemplateField", QStringLiteral("Android manifest"), row(kTemplateHeight + 30));
    templateView(root, "androidProjectGradleScriptTemplateField", QStringLiteral("Project build script"),
                 row(kTemplateHeight + 30));
    templateView(root, "androidAppModuleGradleScriptTemplateField", QStringLiteral("App build script"),
                 row(kTemplateHeight + 30));
    // The root's height is the final cursor: the initial 8 plus every reserved row. It must come
    // after the last row() call. The skill view below does not use the cursor, so it does not
    // change this height.
    root->resize(kWidth, y);

    // --- the voice-skill view, shown alone in voice-skill projects
    auto* skill = make<QWidget>(root, "alexaSkillView", QRect(0, 0, kWidth, 70));
    skill->hide();
    label(skill, QStringLiteral("Skill name"), 8);
    make<QLineEdit>(skill, "alexaSkill_name", QRect(kFieldLeft, 8, kFieldWidth, 22));
    label(skill, QStringLiteral("Invocation"), 36);
    make<QLineEdit>(skill, "alexaSkill_invocation", QRect(kFieldLeft, 36, kFieldWidth, 22));
    return root;
}

} // namespace

void QBTRegisterAppPropertiesFile()
{
    // The static once_flag with call_once makes repeated or concurrent calls register only one
    // time.
    static std::once_flag once;
    std::call_once(once, [] {
        QStringList outlets;
        // Each string here is an object name set in build, including those of the skill view's
        // children.
        for (const char* outlet :
             {"name", "shortCopyright", "category", "defaultLang", "editIcon", "usePlaceholderIcon", "editTransparentIcon",
              "transparentIconPath", "firstLaunchTargetSel", "firstLaunchTargetInfo", "deviceSeg", "orientationSeg",
              "baseFormatSel", "highlightColorWell", "primaryColorWell", "backgroundStyleSeg", "fontStyleSeg",
              "fontStyleBox", "versionControlEnabled", "swipeBackNavigationCheckbox", "overridePluginsSubfolder",
              "reloadOverridePlugins", "overrideProjectTemplateSubfolder", "androidManifestXmlTemplateField",
              "androidProjectGradleScriptTemplateField", "androidAppModuleGradleScriptTemplateField", "alexaSkillView",
              "alexaSkill_name", "alexaSkill_invocation"})
            outlets << QString::fromLatin1(outlet);
        // Registers the outlet list with an empty second list, and build as the function that
        // makes the view.
        QBTInterfaceFile::registerFile(QStringLiteral("AppProperties"), {outlets, {}}, build);
    });
}
