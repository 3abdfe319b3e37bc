#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTAppPatch.h"
#include "QBTApplication.h"
#include "QBTButtonClip.h"
#include "QBTClipInspectorBase.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTSampleProject.h"
#include "RecordingInspectorDelegate.h"
#include "VivuDocumentServices.h"
#include "VivuTiledPatch.h"
#include "ZWBatchPrompter.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Two formats that are not the sample screens' base format: the portrait iPad and the landscape
// iPhone 5, as the format menu names them.
constexpr QBTMobileScreenFormat kIPad = 16;
constexpr QBTMobileScreenFormat kIPhone5Landscape = 5;
const QString kIPadLine = QStringLiteral("iPad, 7.9\"");
const QString kIPhone5Line = QStringLiteral("iPhone 5/SE, Landscape 4\"");

// A pane with one size field and its override button, as the size pane has them: the field shows the
// width the override holds for the format in editing (empty without one) and the button's segment
// whether there is one.
class SizeTestPane : public QBTClipInspectorBase {
public:
    SizeTestPane()
    {
        view()->resize(200, 40);
        field = new QLineEdit(view());
        field->setGeometry(10, 10, 80, 20);
        button = createOverrideButtonNextToView(field, kContentSizeOverrideTag);
    }

    QBTClipBaseElement* element() const { return dynamic_cast<QBTClipBaseElement*>(inspectedObject()); }

    void updateDisplay() override
    {
        ++refreshes;
        QBTClipBaseElement* shown = element();
        const QBTFragment* screen = document() ? document()->fragmentInEditing() : nullptr;
        QSizeF size;
        const bool overridden = shown && screen && shown->contentSizeInPointsOverride()
                                && shown->contentSizeInPointsOverride()->getSize(&size, screen->screenFormatInEditing());
        field->setText(overridden ? QString::number(size.width()) : QString());
        button->setSelected(overridden, 0);
    }

    void showOverrideMenuAction(QObject* sender) override
    {
        auto* pressed = qobject_cast<QWidget*>(sender);
        if (ZWViewTag(pressed) == kContentSizeOverrideTag && element())
            showPopupMenuForOverride(element()->contentSizeInPointsOverride(), element(), pressed);
    }

    QLineEdit* field = nullptr;
    ZWSegmentedControl* button = nullptr;
    int refreshes = 0;
};

struct MenuRow {
    QString title;
    bool enabled;
    bool operator==(const MenuRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MenuRow& row)
{
    return out << row.title.toStdString() << (row.enabled ? "" : " (off)");
}

std::vector<MenuRow> rowsOf(const ZWMenuModel& menu)
{
    std::vector<MenuRow> rows;
    for (const ZWMenuItem& item : menu.items())
        rows.push_back({item.isSeparator() ? QStringLiteral("---") : item.title(), item.isEnabled()});
    return rows;
}

class QBTClipInspectorBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorUseTestLook();
        pane.setDelegate(&host);
        project.document->setFragmentInEditing(project.first.get());
        base = project.first->defaultScreenFormat();
        ASSERT_NE(base, kIPad);
        ASSERT_NE(base, kIPhone5Landscape);
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    void editFormat(QBTMobileScreenFormat format) { project.first->setScreenFormatInEditing(format); }

    EditorSmallProject project;
    RecordingInspectorDelegate host{project.document.get()};
    SizeTestPane pane;
    QBTMobileScreenFormat base = 0;
};

// Records the patch-modified notifications posted while it lives.
struct PatchNotifications {
    PatchNotifications()
        : token(ZWNotificationCenter::defaultCenter().observe(kQBTDocumentPatchWasModifiedNotification, {},
                                                              [this](const ZWNotification& n) { posted << n; }))
    {
    }
    QList<ZWNotification> posted;
    ZWNotificationToken token;
};

QList<ZWObjectPtr> laidOutIn(const ZWNotification& notification)
{
    QList<ZWObjectPtr> elements;
    for (const QVariant& value : notification.userInfo().value(QStringLiteral("layoutModifiedForClips")).toList())
        elements << ZWObjectFromVariant(value);
    return elements;
}

} // namespace

// The menu over (format in editing: base or another) × (a value for it or not): the explanation only on
// the base format, set or clear where there is something to set or clear, and the overridden formats
// in the override's order.
TEST_F(QBTClipInspectorBaseTest, TheOverrideMenuOffersWhatTheFormatInEditingAllows)
{
    const QString explanation =
        QStringLiteral("You're currently editing the base format.\nTo create an override, select a format in Device Preview.");
    const MenuRow separator{QStringLiteral("---"), false};
    struct Case {
        const char* name;
        bool onBase;
        QList<QBTMobileScreenFormat> overridden; // besides the two other formats
        bool others;
        std::vector<MenuRow> rows;
    };
    const std::vector<MenuRow> twoFormats{{QStringLiteral("Overridden formats:"), false}, {kIPhone5Line, false}, {kIPadLine, false}};
    auto rows = [&](std::vector<MenuRow> head, const std::vector<MenuRow>& tail) {
        head.push_back(separator);
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::vector<Case> cases{
        {"base format without a value", true, {}, true, rows({{explanation, false}}, twoFormats)},
        {"base format with a value", true, {base}, false,
         rows({{explanation, false}, {QStringLiteral("Clear override"), true}},
              {{QStringLiteral("Overridden formats:"), false},
               {QBTLocalizedDeviceNameForMobileScreenFormat(base) + QStringLiteral(", ")
                    + QBTLocalizedScreenInfoForMobileScreenFormat(base),
                false}})},
        {"another format without a value", false, {kIPhone5Landscape}, false,
         rows({{QStringLiteral("Set override"), true}}, {{QStringLiteral("Overridden formats:"), false}, {kIPhone5Line, false}})},
        {"another format with a value", false, {}, true, rows({{QStringLiteral("Clear override"), true}}, twoFormats)},
        {"no overrides at all, base format", true, {}, false, rows({{explanation, false}}, {{QStringLiteral("No overrides set"), false}})},
        {"no overrides at all, another format", false, {}, false,
         rows({{QStringLiteral("Set override"), true}}, {{QStringLiteral("No overrides set"), false}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto override = QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("contentSizeInPoints"));
        // Stored out of order: the menu lists them as the override does.
        if (c.others) {
            override->setSize(QSizeF(10, 10), kIPad);
            override->setSize(QSizeF(20, 20), kIPhone5Landscape);
        }
        for (QBTMobileScreenFormat format : c.overridden)
            override->setSize(QSizeF(30, 30), format);
        editFormat(c.onBase ? base : kIPad);
        const ZWMenuModel menu = pane.populateOverrideMenuForOverride(override);
        EXPECT_EQ(rowsOf(menu), c.rows);
        const int toggle = std::max(menu.indexOfTitle(QStringLiteral("Set override")), menu.indexOfTitle(QStringLiteral("Clear override")));
        if (toggle >= 0) {
            EXPECT_EQ(ZWObjectFromVariant(menu.itemAt(toggle).representedObject()), override);
        }
    }
    // The explanation is in 9 points; the list of formats in bold 10 points.
    editFormat(base);
    const ZWMenuModel menu = pane.populateOverrideMenuForOverride(
        QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("contentSizeInPoints")));
    ASSERT_EQ(menu.count(), 3);
    EXPECT_EQ(menu.itemAt(0).runs(), (QList<ZWMenuItemRun>{{explanation, 9, false, QColor()}}));
    EXPECT_EQ(menu.itemAt(2).runs(), (QList<ZWMenuItemRun>{{QStringLiteral("No overrides set"), 10, true, QColor()}}));
}

// "Set override" on another format takes the property's current value for it; undo puts back an
// equal copy of the override as it was (not the live object), laying out and reporting the element that
// owns the property, also for a layout rule's offset; redo sets it again.
TEST_F(QBTClipInspectorBaseTest, SettingAnOverrideCopiesTheCurrentValueAndUndoRestoresACopy)
{
    QBTButtonClip& element = *project.button;
    element.setFollowsLayoutFlow(true);
    const QBTLayoutRulePtr rule = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeLeft);
    rule->setPointOffsetFromConstrainer(12.5);
    element.addLayoutRule(rule);
    struct Case {
        const char* name;
        ZWObject* target;
        QString key;
        std::function<void(const QBTScreenFormatPropertyOverride&)> expectSet;
    };
    const QSizeF size = element.contentSizeInPoints();
    ASSERT_FALSE(size.isEmpty());
    const std::vector<Case> cases{
        {"element size", &element, QStringLiteral("contentSizeInPointsOverride"),
         [&](const QBTScreenFormatPropertyOverride& o) {
             QSizeF stored;
             ASSERT_TRUE(o.getSize(&stored, kIPad));
             EXPECT_EQ(stored, size);
         }},
        {"follows the layout flow", &element, QStringLiteral("followsLayoutFlowOverride"),
         [&](const QBTScreenFormatPropertyOverride& o) {
             bool stored = false;
             ASSERT_TRUE(o.getBool(&stored, kIPad));
             EXPECT_TRUE(stored);
         }},
        {"a rule's point offset", rule.get(), QStringLiteral("pointOffsetFromConstrainerOverride"),
         [&](const QBTScreenFormatPropertyOverride& o) {
             double stored = 0;
             ASSERT_TRUE(o.getDouble(&stored, kIPad));
             EXPECT_EQ(stored, 12.5);
         }},
    };
    pane.inspectObject(&element);
    editFormat(kIPad);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        undo()->removeAllActions();
        const auto live = ZWObjectFromVariant<QBTScreenFormatPropertyOverride>(c.target->valueForKey(c.key));
        ASSERT_TRUE(live);
        // A value for another format, which every state keeps.
        live->setDouble(3, kIPhone5Landscape);
        const ZWIntKeyedMap before = live->overridesByScreenFormat();

        EditorUser::answerContextMenu(QStringLiteral("Set override"));
        pane.showPopupMenuForOverride(live, c.target, pane.button);
        EditorSettle();
        EXPECT_EQ(pane.overrideTarget(), c.target);
        c.expectSet(*live);
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Toggle Override"));

        PatchNotifications notifications;
        ASSERT_TRUE(undo()->undo());
        const auto restored = ZWObjectFromVariant<QBTScreenFormatPropertyOverride>(c.target->valueForKey(c.key));
        ASSERT_TRUE(restored);
        EXPECT_NE(restored, live);
        EXPECT_EQ(restored->overridesByScreenFormat(), before);
        EXPECT_EQ(restored->propertyName(), live->propertyName());
        ASSERT_EQ(notifications.posted.size(), 1);
        EXPECT_EQ(notifications.posted[0].object(), ZWObjectRef(project.first->tiledPatch()));
        EXPECT_EQ(laidOutIn(notifications.posted[0]), QList<ZWObjectPtr>{project.button});

        ASSERT_TRUE(undo()->redo());
        const auto redone = ZWObjectFromVariant<QBTScreenFormatPropertyOverride>(c.target->valueForKey(c.key));
        ASSERT_TRUE(redone);
        c.expectSet(*redone);
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Toggle Override"));
        ASSERT_TRUE(undo()->undo());
        EXPECT_EQ(ZWObjectFromVariant<QBTScreenFormatPropertyOverride>(c.target->valueForKey(c.key))->overridesByScreenFormat(), before);
    }
}

// "Clear override" removes the value of the format in editing only.
TEST_F(QBTClipInspectorBaseTest, ClearingAnOverrideRemovesTheFormatInEditingOnly)
{
    QBTButtonClip& element = *project.button;
    const auto live = element.contentSizeInPointsOverride();
    live->setSize(QSizeF(50, 20), kIPad);
    live->setSize(QSizeF(60, 20), kIPhone5Landscape);
    pane.inspectObject(&element);
    editFormat(kIPad);
    EditorUser::answerContextMenu(QStringLiteral("Clear override"));
    pane.showPopupMenuForOverride(live, &element, pane.button);
    EXPECT_EQ(live->overriddenScreenFormats(), QList<QBTMobileScreenFormat>{kIPhone5Landscape});
    EXPECT_TRUE(element.needsLayout());
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(element.contentSizeInPointsOverride()->overriddenScreenFormats(), (QList<QBTMobileScreenFormat>{kIPhone5Landscape, kIPad}));
}

// As a user: pressing the button on another format and choosing "Set override" shows the pressed
// segment and the override in the field; undo from the Edit menu's manager puts both back and the
// document counts one change less.
TEST_F(QBTClipInspectorBaseTest, TheButtonOpensTheMenuAndUndoRestoresWhatThePaneShows)
{
    EditorTestWindow window(pane.view(), QSize(200, 40));
    pane.inspectObject(project.button.get());
    editFormat(kIPad);
    pane.updateDisplay();
    EditorSettle();
    // The button sits at the field's right edge, 2 points below its top, at its fixed size.
    EXPECT_EQ(pane.button->geometry(), QRect(90, 12, 54, 18));
    EXPECT_EQ(pane.button->labelForSegment(0), QStringLiteral("Override"));
    const QPoint inside(qRound(4 * EditorExpectedPixelRatio()), qRound(9 * EditorExpectedPixelRatio()));
    const uint32_t off = EditorGrabPixel(EditorGrab(pane.button), inside);
    EXPECT_TRUE(pane.field->text().isEmpty());
    const qint64 changes = project.document->changeCount();

    EditorUser::answerContextMenu(QStringLiteral("Set override"));
    EditorUser::clickSegment(pane.button, 0);
    EditorSettle();
    EXPECT_TRUE(pane.button->isSelectedForSegment(0));
    const uint32_t on = EditorGrabPixel(EditorGrab(pane.button), inside);
    EXPECT_NE(on, off);
    EXPECT_EQ(pane.field->text(), QString::number(project.button->contentSizeInPoints().width()));
    EXPECT_EQ(project.document->changeCount(), changes + 1);

    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_FALSE(pane.button->isSelectedForSegment(0));
    EXPECT_EQ(EditorGrabPixel(EditorGrab(pane.button), inside), off);
    EXPECT_TRUE(pane.field->text().isEmpty());
    EXPECT_EQ(project.document->changeCount(), changes);
}

// A button without an override tells the user to report it, with the support address; nothing else
// happens.
TEST_F(QBTClipInspectorBaseTest, AButtonWithoutAnOverrideShowsTheAlertWithTheSupportAddress)
{
    QBTApplication application;
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    pane.inspectObject(project.button.get());
    pane.showPopupMenuForOverride(nullptr, project.button.get(), pane.button);
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert& alert = prompter->records()[0].alert;
    EXPECT_EQ(alert.style, ZWAlertStyle::Informational);
    EXPECT_EQ(alert.messageText, QStringLiteral("Override not available."));
    EXPECT_EQ(alert.informativeText, QStringLiteral("This is probably a bug. Please contact %1 and we'll fix it ASAP!")
                                         .arg(application.supportEmailAddress()));
    EXPECT_TRUE(alert.informativeText.contains(QLatin1Char('@')));
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("Ok")});
    EXPECT_EQ(pane.overrideTarget(), nullptr);
    EXPECT_FALSE(undo()->canUndo());

    // A menu item without an override is logged and changes nothing.
    ZWLogCapture log;
    pane.toggleOverrideAction(ZWMenuItem(QStringLiteral("Set override")));
    EXPECT_TRUE(log.contains(QStringLiteral("override missing, sender is: Set override")));
    EXPECT_FALSE(undo()->canUndo());
}

// A change of the format in editing refreshes the pane for the screens of its own document only.
TEST_F(QBTClipInspectorBaseTest, AFormatChangeRefreshesOnlyForScreensOfTheOwnDocument)
{
    EditorSmallProject other;
    auto post = [](QBTFragment* screen) {
        ZWNotificationCenter::defaultCenter().post(kQBTFragmentScreenFormatInEditingDidChangeNotification, ZWObjectRef(screen),
                                                   {{QStringLiteral("oldValue"), 18}, {QStringLiteral("newValue"), 16}});
    };
    const int before = pane.refreshes;
    post(other.first.get());
    EXPECT_EQ(pane.refreshes, before);
    post(project.second.get());
    EXPECT_EQ(pane.refreshes, before + 1);
}

// The pane's layout-and-notify lays out all the elements it was given and reports them in one
// notification; an empty list is logged and posts nothing.
TEST_F(QBTClipInspectorBaseTest, LayoutAndNotifyReportsEveryInspectedElementOnce)
{
    const auto third = QBTAddSampleCaption(*project.first, QStringLiteral("World"));
    project.first->applyClipsToPatch();
    const QList<QBTClipBaseElementPtr> elements{project.button, project.text, third};
    // Out of place: the layout puts each back where its rules say.
    QList<QRectF> placed;
    project.first->performClipLayoutForFormat(project.first->screenFormatInEditing());
    for (const QBTClipBaseElementPtr& element : elements) {
        placed << element->layoutFrame();
        element->applyLayoutFrame(QRectF(1, 1, 1, 1));
    }
    pane.inspectObjects({project.button.get(), project.text.get(), third.get()});
    {
        PatchNotifications notifications;
        pane.performClipLayoutAndNotifyWithAdditionalUserInfo({{QStringLiteral("didChangeLayoutFlowProperties"), true}});
        ASSERT_EQ(notifications.posted.size(), 1);
        const ZWNotification& posted = notifications.posted[0];
        EXPECT_EQ(posted.object(), ZWObjectRef(project.first->tiledPatch()));
        EXPECT_EQ(laidOutIn(posted), (QList<ZWObjectPtr>{project.button, project.text, third}));
        EXPECT_EQ(posted.userInfo().value(QStringLiteral("sender")).value<ZWObjectRef>(), ZWObjectRef(&pane));
        EXPECT_EQ(posted.userInfo().value(QStringLiteral("didChangeLayoutFlowProperties")), QVariant(true));
        for (qsizetype i = 0; i < elements.size(); ++i)
            EXPECT_EQ(elements[i]->layoutFrame(), placed[i]) << i;
    }
    // An empty list: logged, nothing posted.
    pane.inspectObjects({});
    {
        PatchNotifications notifications;
        ZWLogCapture log;
        pane.performClipLayoutAndNotify();
        EXPECT_TRUE(notifications.posted.isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral(": no clip")));
    }
    // With no list but an inspected element: that element alone.
    pane.inspectObject(project.text.get());
    {
        PatchNotifications notifications;
        pane.performClipLayoutAndNotify();
        ASSERT_EQ(notifications.posted.size(), 1);
        EXPECT_EQ(laidOutIn(notifications.posted[0]), QList<ZWObjectPtr>{project.text});
    }
}
