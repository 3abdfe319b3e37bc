// Screen and block actions, element actions with their arguments, and show/hide, chosen in the
// interact-event editor of an element's "Interact" pane as a user chooses them.

#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "InteractionTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTClipInteractionListInspector.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTInteractionViewController.h"
#include "QBTProjectNode.h"
#include "QBTSampleProject.h"
#include "RecordingInspectorDelegate.h"
#include "ZWHighlightingIconButton.h"
#include "ZWLog.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// What a publisher offers: made afresh at every request, as publishers do.
struct ActionSpec {
    // The defaults describe an action that is visible everywhere, takes no argument and has a text
    // argument type, an empty label and no fixed values, so a spec written as just an id and a
    // name gets exactly that.
    ActionSpec(const QString& id, const QString& name, quint64 visibility = QBTCustomActionVisibleEverywhere,
               bool takesArgument = false, quint64 argumentType = QBTActionArgumentTypeText, const QString& label = {},
               const QStringList& values = {})
        : id(id), name(name), visibility(visibility), takesArgument(takesArgument), argumentType(argumentType),
          label(label), values(values)
    {
    }
    // Each field feeds one setter in makeActions. An empty name yields an unnamed action, which
    // the element and screen lists leave out.
    QString id;
    QString name;
    quint64 visibility;
    bool takesArgument;
    quint64 argumentType;
    QString label;
    QStringList values;
};

// A new action object is built for every spec on every call. Two calls therefore return distinct
// objects with equal contents, and the stored-action test relies on the editor matching them by
// equality rather than by pointer. The owner passed in becomes each action's owner, and that is
// the block or element whose name prefixes the menu titles.
QList<QBTCustomInteractEventActionPtr> makeActions(const QList<ActionSpec>& specs, const ZWObjectPtr& owner)
{
    QList<QBTCustomInteractEventActionPtr> actions;
    for (const ActionSpec& spec : specs) {
        auto action = std::make_shared<QBTCustomInteractEventAction>(spec.id, owner);
        action->setName(spec.name);
        action->setProjectLevelVisibility(spec.visibility);
        action->setTakesArgument(spec.takesArgument);
        action->setArgumentDataType(spec.argumentType);
        action->setArgumentLabel(spec.label);
        // The value list is set only when the spec has values. Sync's Fast/Slow gets a values
        // popup, while All, with no values, gets the free-text field.
        if (!spec.values.isEmpty())
            action->setArgumentValues(spec.values);
        // The description is derived from the name, so "Upload" gives the "Upload does it" that
        // the description label is compared against.
        action->setDisplayDescription(spec.name + QStringLiteral(" does it"));
        // Every action gets a small filled icon, so the action button still has an image to show
        // when the first action has no name.
        QImage icon(8, 8, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        action->setIcon(icon);
        actions.append(action);
    }
    return actions;
}

// A screen publishing only the test's actions.
class PublishingScreen : public QBTMenuFragment {
    ZW_OBJECT(PublishingScreen, QBTMenuFragment)
public:
    explicit PublishingScreen(const QString& name = {}) : QBTMenuFragment(name) {}
    // Specs are read afresh on every publish request. Changing them later, as the first test does
    // by prepending "hidden", changes what the next request returns.
    QList<ActionSpec> specs;
    QList<QBTCustomInteractEventActionPtr> publishedCustomInteractEventActions() const override
    {
        // The method is const, so weak_from_this yields a pointer to const, and const_pointer_cast
        // removes that for the owner argument. Every instance here is created with make_shared, so
        // the lock succeeds.
        return makeActions(specs, std::const_pointer_cast<ZWObject>(weak_from_this().lock()));
    }
};
ZW_DEFINE_CLASS(PublishingScreen, QBTMenuFragment)

// A service block whose plug-in publishes actions of each visibility.
class TestServiceBlock : public QBTProjectNode {
    ZW_OBJECT(TestServiceBlock, QBTProjectNode)
public:
    explicit TestServiceBlock(const QString& name = {}) : QBTProjectNode(name) {}
    QList<ActionSpec> specs;
    QList<QBTCustomInteractEventActionPtr> publishedCustomInteractEventActions() const override
    {
        return makeActions(specs, std::const_pointer_cast<ZWObject>(weak_from_this().lock()));
    }
};
ZW_DEFINE_CLASS(TestServiceBlock, QBTProjectNode)

// An element that publishes actions, or that is not drawn.
class PublishingClip : public InteractTestClip {
    ZW_OBJECT(PublishingClip, InteractTestClip)
public:
    // Filled after creation through the pointer that addPublishingClip returns.
    QList<ActionSpec> specs;
    // Set to true for "sensor", which the show/hide list must then leave out.
    bool nonVisual = false;
    QList<QBTCustomInteractEventActionPtr> publishedCustomInteractEventActions() const override
    {
        return makeActions(specs, std::const_pointer_cast<ZWObject>(weak_from_this().lock()));
    }
    bool isNonVisualElement() const override { return nonVisual; }
};
ZW_DEFINE_CLASS(PublishingClip, InteractTestClip)

QStringList titlesOf(const ZWMenuModel& menu)
{
    QStringList titles;
    for (const ZWMenuItem& item : menu.items())
        titles << (item.isSeparator() ? QStringLiteral("---") : item.title());
    return titles;
}

class QBTInteractionCustomActionsTest : public ::testing::Test {
protected:
    // Applies the test look once for the whole suite, before any fixture builds a view.
    static void SetUpTestSuite() { EditorUseTestLook(); }

    // Builds screens A and B, which publish own-only, other-only and everywhere actions. It then
    // adds a service block with four actions, a named and an unnamed data sheet, and the "lamp"
    // element on A with three actions. Finally it puts A in editing and shows the interaction pane
    // in a window.
    void SetUp() override
    {
        document = QBTMakeEmptySampleDocument(QStringLiteral("Acts"), QStringLiteral("com.example.acts"));
        QBTAppPatch& graph = *document->appPatch();
        for (const char* name : {"A", "B"}) {
            auto screen = std::make_shared<PublishingScreen>(QString::fromLatin1(name));
            screen->makeDefaultClipContainers();
            screen->specs = {{"own", "Own", QBTCustomActionVisibleOnOwnerOnly},
                             {"others", "Others", QBTCustomActionVisibleOnOtherScreensOnly},
                             {"all", "All", QBTCustomActionVisibleEverywhere, true, QBTActionArgumentTypeText}};
            graph.addNode(screen);
            (name[0] == 'A' ? a : b) = screen;
        }
        service = std::make_shared<TestServiceBlock>(QStringLiteral("Service"));
        // Sync has a label and fixed values, and Upload takes a data sheet. The first test expects
        // "Owner only" never to be listed for this block, while "Elsewhere" is listed on both
        // screens.
        service->specs = {{"sync", "Sync", QBTCustomActionVisibleEverywhere, true, QBTActionArgumentTypeText, "Speed:", {"Fast", "Slow"}},
                          {"upload", "Upload", QBTCustomActionVisibleEverywhere, true, QBTActionArgumentTypeDataSheet},
                          {"ownerOnly", "Owner only", QBTCustomActionVisibleOnOwnerOnly},
                          {"elsewhere", "Elsewhere", QBTCustomActionVisibleOnOtherScreensOnly}};
        graph.addNode(service);
        guests = std::make_shared<QBTDataSheetNode>(QStringLiteral("Guests"));
        graph.addNode(guests);
        // This unnamed sheet appears as "(untitled)" in the data-sheet argument popup.
        graph.addNode(std::make_shared<QBTDataSheetNode>(QString()));

        clip = addPublishingClip(*a, QStringLiteral("lamp"));
        // The lamp's actions have visibility 0. "quiet" has no name, so the element list leaves it
        // out.
        clip->specs = {{"blink", "Blink", 0, true, QBTActionArgumentTypeText, "Times:"},
                       {"load", "Load", 0, true, QBTActionArgumentTypeDataSheet},
                       {"quiet", QString(), 0}};
        a->applyClipsToPatch();
        document->setFragmentInEditing(a.get());
        // Clearing the history makes the setup steps impossible to undo. That is why the element
        // test ends with canUndo false after exactly three undos.
        document->undoManager()->removeAllActions();

        // The delegate must know the document before the pane gets the delegate.
        delegate.document = document.get();
        pane = std::make_unique<QBTClipInteractionListInspector>();
        pane->setDelegate(&delegate);
        // The window is sized to the pane's view, so grabbed pixels map directly onto the pane's
        // coordinates.
        window = std::make_unique<EditorTestWindow>(pane->view(), pane->view()->size());
    }
    void TearDown() override
    {
        // The window is released before the pane because it was built around the pane's view.
        window.reset();
        pane.reset();
    }

    // Wraps a new PublishingClip in a single-clip container, adds it to the given screen and
    // returns the clip. The cast yields null if the container's clip is not a PublishingClip.
    std::shared_ptr<PublishingClip> addPublishingClip(QBTMenuFragment& screen, const QString& name)
    {
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &PublishingClip::staticClassInfo());
        screen.addClipContainer(container);
        return std::dynamic_pointer_cast<PublishingClip>(container->clip());
    }
    // Gives the lamp one tap action of `kind` and shows it in the pane.
    QBTInteractEventDescriptorPtr showAction(quint64 kind, const ZWObjectPtr& target = nullptr)
    {
        // The target defaults to null, so the editor starts with no action chosen for this kind.
        auto action = std::make_shared<QBTInteractEventDescriptor>();
        action->setEventAction(kind);
        action->setTargetInProject(target);
        auto sequence = std::make_shared<QBTInteractEventSequence>();
        sequence->insertInteractEvent(action, 0);
        // Tap is enabled and given the new one-event sequence, replacing whatever the lamp held
        // before. Inspecting the lamp then makes the editor repopulate its menus for the current
        // screen in editing.
        clip->setEnabledInteractions(QBTTouchInteractionTap);
        clip->setInteractEvents(sequence, QBTTouchInteractionTap);
        pane->inspectObject(clip.get());
        EditorSettle();
        return action;
    }
    QBTInteractEventDescriptorPtr tapAction() const
    {
        // Reads the event back from the lamp, so checks see the model after each edit or undo
        // rather than the descriptor that showAction returned.
        return clip->interactEventsForTouchInteraction(QBTTouchInteractionTap)->interactEvents().first();
    }
    QBTCustomInteractEventAction* targetAction() const
    {
        // Null when the target is null or is not a custom action, for example a clip container
        // chosen for show/hide.
        return dynamic_cast<QBTCustomInteractEventAction*>(tapAction()->targetInProject().get());
    }
    QBTInteractionViewController* editor() const { return pane->interactionViewController(); }
    ZWUndoManager* undo() const { return document->undoManager(); }
    QString description(QWidget* view) const
    {
        auto* label = qobject_cast<QLabel*>(ZWViewWithTag(view, QBTInteractionViewController::kActionDescriptionFieldTag));
        // A missing label gives "<no field>", so the comparison fails instead of dereferencing
        // null.
        return label ? label->text() : QStringLiteral("<no field>");
    }

    std::shared_ptr<QBTDocument> document;
    std::shared_ptr<PublishingScreen> a, b;
    std::shared_ptr<TestServiceBlock> service;
    std::shared_ptr<QBTDataSheetNode> guests;
    std::shared_ptr<PublishingClip> clip;
    RecordingInspectorDelegate delegate;
    std::unique_ptr<QBTClipInteractionListInspector> pane;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// Actions of visibility 1 show only on their own screen, of visibility 2 only on others; the screen in
// editing's own come first; a service block's "own screen only" action never shows.
TEST_F(QBTInteractionCustomActionsTest, ScreenActionListsByScreenInEditing)
{
    // One row per screen in editing, with the exact titles that screen's action menu must list.
    struct Row {
        PublishingScreen* editing;
        QStringList titles;
    };
    // The service block's list is the same on both screens: Sync, Upload and Elsewhere, without
    // Owner only.
    const QStringList serviceItems{"Block \"Service\"  Sync", "Block \"Service\"  Upload", "Block \"Service\"  Elsewhere"};
    // On A, A's own-only and everywhere actions come first, then B's other-only and everywhere
    // ones, then the service block. On B the two screens swap places. Each title is the owner's
    // name in quotes, two spaces and the action's name.
    const Row rows[] = {
        {a.get(), QStringList{"Block \"A\"  Own", "Block \"A\"  All", "Block \"B\"  Others", "Block \"B\"  All"} + serviceItems},
        {b.get(), QStringList{"Block \"B\"  Own", "Block \"B\"  All", "Block \"A\"  Others", "Block \"A\"  All"} + serviceItems},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.editing->name().toStdString());
        document->setFragmentInEditing(row.editing);
        // The document is set again and the menu repopulated directly, because changing the screen
        // in editing alone is not relied on to refresh the editor.
        editor()->setDocument(document.get());
        editor()->_populateFragmentSpecificActions();
        const ZWMenuModel& menu = editor()->fragmentSpecificSel()->menuModel();
        EXPECT_EQ(menu.title(), QStringLiteral("<fragmentActions>"));
        EXPECT_EQ(titlesOf(menu), row.titles);
        // The block's name is the heading run, the action's name the plain one.
        ASSERT_EQ(menu.itemAt(0).runs().size(), 2);
        EXPECT_TRUE(menu.itemAt(0).runs().at(0).bold);
        EXPECT_FALSE(menu.itemAt(0).runs().at(1).bold);
        // The first fragment-specific action follows list order, so it is "own" on both screens.
        EXPECT_EQ(editor()->_firstFragmentSpecificCustomActionInProject()->identifier(), QStringLiteral("own"));
    }

    // An unnamed first action shows the button with its icon, but is no item.
    a->specs.prepend({"hidden", QString(), QBTCustomActionVisibleOnOwnerOnly});
    document->setFragmentInEditing(a.get());
    showAction(QBTInteractEventActionScreenLevelAction);
    // The first action is now the unnamed one, even though the menu's first item is still "Own".
    EXPECT_EQ(editor()->_firstFragmentSpecificCustomActionInProject()->identifier(), QStringLiteral("hidden"));
    auto* button = qobject_cast<ZWHighlightingIconButton*>(editor()->actionButtonWithTag(2024));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("In block..."));
    // The menu still begins with Own, confirming that the unnamed action was skipped.
    EXPECT_EQ(titlesOf(editor()->fragmentSpecificSel()->menuModel()).first(), QStringLiteral("Block \"A\"  Own"));
    // The lamp's actions: the unnamed one is not listed.
    EXPECT_TRUE(editor()->actionButtonWithTag(2025)->isVisible());
    // Of the lamp's three actions, only the two named ones are listed.
    editor()->_populateElementSpecificActions();
    EXPECT_EQ(titlesOf(editor()->elementSpecificSel()->menuModel()),
              (QStringList{"Element \"lamp\"  Blink", "Element \"lamp\"  Load"}));
}

// A stored action is found again by equality among the fresh ones; one no longer published keeps its
// target with no item selected and its description still shown.
TEST_F(QBTInteractionCustomActionsTest, StoredActionsAreFoundByEquality)
{
    // A fresh "upload" object with only an id and a name is stored as the target. The selector
    // must still find the published Upload by equality.
    const QBTInteractEventDescriptorPtr shown =
        showAction(QBTInteractEventActionScreenLevelAction, makeActions({{"upload", "Upload"}}, service).first());
    EXPECT_EQ(editor()->fragmentSpecificSel()->currentText(), QStringLiteral("Block \"Service\"  Upload"));
    // The target is now the listed object.
    EXPECT_EQ(ZWObjectFromVariant(editor()->fragmentSpecificSel()->selectedItem()->representedObject()),
              shown->targetInProject());
    EXPECT_EQ(description(editor()->fragmentSpecificView()), QStringLiteral("Upload does it"));

    // "gone" is not among the service block's published ids, so no item matches.
    auto gone = makeActions({{"gone", "Gone"}}, service).first();
    const QBTInteractEventDescriptorPtr stale = showAction(QBTInteractEventActionScreenLevelAction, gone);
    EXPECT_EQ(editor()->fragmentSpecificSel()->currentIndex(), -1);
    // The unmatched target is kept, and its own description is still shown, while the popup shows
    // no selection.
    EXPECT_EQ(stale->targetInProject(), gone);
    EXPECT_EQ(description(editor()->fragmentSpecificView()), QStringLiteral("Gone does it"));
    // The argument box stays hidden because "gone" takes no argument.
    EXPECT_TRUE(editor()->fragmentSpecificTextArgumentField()->parentWidget()->isHidden());
}

// Text arguments: values give a popup storing the chosen title, none a field storing the typed text;
// choosing another action clears the argument; a data-sheet argument stores the sheet. One undo each.
TEST_F(QBTInteractionCustomActionsTest, ScreenActionArguments)
{
    showAction(QBTInteractEventActionScreenLevelAction);
    ZWPopUpButton* actions = editor()->fragmentSpecificSel();
    ZWPopUpButton* values = editor()->fragmentSpecificTextArgumentValuesPopup();
    QLineEdit* field = editor()->fragmentSpecificTextArgumentField();
    QWidget* box = field->parentWidget();
    // With no action chosen, the argument box is hidden.
    EXPECT_TRUE(box->isHidden());

    // Choosing Sync sets the target and keeps the screen-level kind. The values popup is shown
    // instead of the field because Sync has fixed values, and Sync's label replaces the default
    // one.
    ASSERT_TRUE(EditorUser::choosePopUpItem(actions, QStringLiteral("Block \"Service\"  Sync")));
    EditorSettle();
    ASSERT_TRUE(targetAction());
    EXPECT_EQ(targetAction()->identifier(), QStringLiteral("sync"));
    EXPECT_EQ(tapAction()->eventAction(), quint64(QBTInteractEventActionScreenLevelAction));
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(values->isVisible());
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(editor()->fragmentSpecificTextLabelField()->text(), QStringLiteral("Speed:"));
    EXPECT_EQ(titlesOf(values->menuModel()), (QStringList{"Fast", "Slow"}));
    EXPECT_EQ(values->menuModel().itemAt(1).tag(), 13501);
    // No value has been chosen yet, so the popup has no selection.
    EXPECT_EQ(values->currentIndex(), -1);

    ASSERT_TRUE(EditorUser::choosePopUpItem(values, QStringLiteral("Slow")));
    EditorSettle();
    // The argument stores the chosen title as a string.
    EXPECT_EQ(tapAction()->argumentObject().toString(), QStringLiteral("Slow"));
    EXPECT_EQ(values->currentText(), QStringLiteral("Slow"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(tapAction()->argumentObject().isValid());
    EXPECT_EQ(values->currentIndex(), -1);
    // Redo puts "Slow" back, so the later undo chain can return to it.
    ASSERT_TRUE(undo()->redo());

    // Another action clears the argument; without values the field takes typed text, "Value:" by default.
    ASSERT_TRUE(EditorUser::choosePopUpItem(actions, QStringLiteral("Block \"A\"  All")));
    EditorSettle();
    EXPECT_FALSE(tapAction()->argumentObject().isValid());
    EXPECT_TRUE(field->isVisible());
    EXPECT_FALSE(values->isVisible());
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(editor()->fragmentSpecificTextLabelField()->text(), QStringLiteral("Value:"));
    EditorUser::typeText(field, QStringLiteral("hello there"));
    EditorSettle();
    EXPECT_EQ(tapAction()->argumentObject().toString(), QStringLiteral("hello there"));
    EXPECT_EQ(field->text(), QStringLiteral("hello there"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(tapAction()->argumentObject().isValid());
    EXPECT_EQ(field->text(), QString());
    // A second undo returns to Sync with "Slow". This shows that choosing All and clearing the
    // argument form one undo step.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(targetAction()->identifier(), QStringLiteral("sync"));
    EXPECT_EQ(tapAction()->argumentObject().toString(), QStringLiteral("Slow"));

    // A data-sheet argument lists the sheets.
    ASSERT_TRUE(EditorUser::choosePopUpItem(actions, QStringLiteral("Block \"Service\"  Upload")));
    EditorSettle();
    EXPECT_TRUE(values->isVisible());
    EXPECT_FALSE(field->isVisible());
    // Every data sheet node of the map, the project's localization sheet among them.
    EXPECT_EQ(titlesOf(values->menuModel()), (QStringList{"Localization sheet", "Guests", "(untitled)"}));
    EXPECT_EQ(values->menuModel().itemAt(1).tag(), 81001);
    ASSERT_TRUE(EditorUser::choosePopUpItem(values, QStringLiteral("Guests")));
    EditorSettle();
    // The argument stores the sheet node itself, and the descriptor also records the data-sheet
    // argument type.
    EXPECT_EQ(ZWObjectFromVariant(tapAction()->argumentObject()), guests);
    EXPECT_EQ(tapAction()->argumentDataType(), quint64(QBTActionArgumentTypeDataSheet));
    EXPECT_EQ(values->currentText(), QStringLiteral("Guests"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(ZWObjectFromVariant(tapAction()->argumentObject()));
    EXPECT_EQ(values->currentIndex(), -1);
}

// Element actions take text arguments only; each choice and each typed argument is one undo step.
TEST_F(QBTInteractionCustomActionsTest, ElementActionArguments)
{
    // Element actions come from the inspected lamp itself. Its owner-only and other-only
    // visibility values do not apply here.
    showAction(QBTInteractEventActionElementAction);
    QLineEdit* field = editor()->elementSpecificTextArgumentField();
    ASSERT_TRUE(EditorUser::choosePopUpItem(editor()->elementSpecificSel(), QStringLiteral("Element \"lamp\"  Blink")));
    EditorSettle();
    EXPECT_EQ(tapAction()->eventAction(), quint64(QBTInteractEventActionElementAction));
    EXPECT_EQ(targetAction()->identifier(), QStringLiteral("blink"));
    EXPECT_EQ(editor()->elementSpecificTextLabelField()->text(), QStringLiteral("Times:"));
    EXPECT_EQ(description(editor()->elementSpecificView()), QStringLiteral("Blink does it"));
    EditorUser::typeText(field, QStringLiteral("3"));
    EditorSettle();
    // Typed text is stored as a string, so "3" stays "3" rather than a number.
    EXPECT_EQ(tapAction()->argumentObject().toString(), QStringLiteral("3"));

    // A data-sheet argument of an element gets no controls.
    ASSERT_TRUE(EditorUser::choosePopUpItem(editor()->elementSpecificSel(), QStringLiteral("Element \"lamp\"  Load")));
    EditorSettle();
    EXPECT_FALSE(field->parentWidget()->isVisible());
    EXPECT_FALSE(tapAction()->argumentObject().isValid());
    // The three undos step back through the Load choice, the typed "3" and the Blink choice. After
    // that nothing is left to undo, since the setup cleared the history.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(targetAction()->identifier(), QStringLiteral("blink"));
    EXPECT_EQ(field->text(), QStringLiteral("3"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(tapAction()->argumentObject().isValid());
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(tapAction()->targetInProject(), nullptr);
    EXPECT_FALSE(undo()->canUndo());
}

// An argument edit without a chosen action, or a menu item standing for no action, is logged and changes
// nothing.
TEST_F(QBTInteractionCustomActionsTest, EditsWithoutAnActionAreLoggedAndIgnored)
{
    showAction(QBTInteractEventActionScreenLevelAction);
    // Collects the log messages written while it is alive.
    const ZWLogCapture log;
    // The text is set and the handler called directly, with no action chosen, so the edit has
    // nothing to apply to.
    editor()->fragmentSpecificTextArgumentField()->setText(QStringLiteral("x"));
    editor()->setTextArgumentAction(editor()->fragmentSpecificTextArgumentField());
    // The stray item represents a data sheet, not a custom action, and is not in any menu.
    ZWMenuItem stray(QStringLiteral("stray"));
    stray.setRepresentedObject(ZWVariant(guests));
    editor()->selectFragmentSpecificAction(stray);
    editor()->selectDataSheetArgumentAction(stray);
    // Together the three calls must log "no action (" exactly twice and "invalid object for menu
    // item" at least once, while leaving no undo step and no target.
    EXPECT_TRUE(log.contains(QStringLiteral("setTextArgumentAction")) && log.contains(QStringLiteral(": no action (")));
    EXPECT_TRUE(log.contains(QStringLiteral(": invalid object for menu item: ")));
    EXPECT_EQ(log.count(QStringLiteral(": no action (")), 2);
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(tapAction()->targetInProject(), nullptr);
}

// Show/hide lists the visible elements, a separator only after some, then the drawers; a drawer disables
// the mode and keeps it; the mode segments show the stored mode.
TEST_F(QBTInteractionCustomActionsTest, ShowHideTargetsAndModes)
{
    // A drawer screen is offered as a show/hide target from both A and B.
    auto side = std::make_shared<PublishingScreen>(QStringLiteral("Side"));
    side->makeDefaultClipContainers();
    side->setMenuFormat(QBTMenuFormatDrawer);
    document->appPatch()->addNode(side);
    // An element hidden from UI editing and a non-visual one are left out of the list; only banner
    // and lamp remain.
    auto hidden = addPublishingClip(*a, QStringLiteral("hidden"));
    std::dynamic_pointer_cast<QBTClipContainer>(hidden->clipContainer())->setHiddenFromUIEditing(true);
    addPublishingClip(*a, QStringLiteral("sensor"))->nonVisual = true;
    addPublishingClip(*a, QStringLiteral("banner"));

    struct Row {
        PublishingScreen* editing;
        QStringList titles;
    };
    // The drawer title quotes the block's name with single quotes, unlike the element titles.
    const QStringList drawers{"Block 'Side'  Reveal / hide as drawer"};
    const Row rows[] = {
        {a.get(), QStringList{"Element \"banner\"  ", "Element \"lamp\"  ", "---"} + drawers},
        {b.get(), drawers},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.editing->name().toStdString());
        document->setFragmentInEditing(row.editing);
        editor()->setDocument(document.get());
        editor()->_populateChangeLayoutActions();
        const QStringList titles = titlesOf(editor()->changeLayoutSel()->menuModel());
        // The status bar and other chrome of a new screen may be listed before the test's elements.
        EXPECT_EQ(titles.mid(titles.size() - row.titles.size()), row.titles);
        // B has none of the test's elements, so no separator may appear there.
        if (row.editing == b.get()) {
            EXPECT_FALSE(titles.contains(QStringLiteral("---")));
        }
    }

    document->setFragmentInEditing(a.get());
    const QBTInteractEventDescriptorPtr action = showAction(QBTInteractEventActionShowHide);
    ZWSegmentedControl* modes = editor()->changeLayoutModeSeg();
    ASSERT_TRUE(EditorUser::choosePopUpItem(editor()->changeLayoutSel(), QStringLiteral("Element \"banner\"  ")));
    EditorSettle();
    const auto chosen = std::dynamic_pointer_cast<QBTClipContainer>(tapAction()->targetInProject());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name(), QStringLiteral("banner"));
    EXPECT_TRUE(modes->isEnabled());
    // A new show/hide event starts with segment 2 selected.
    EXPECT_EQ(modes->selectedSegment(), 2); // toggle, the default mode
    EXPECT_EQ(modes->tagForSegment(0), 1);
    EXPECT_EQ(modes->tagForSegment(1), 0);
    // Samples the centre of segment 0 in pane coordinates, scaled by the expected pixel ratio to
    // address the grabbed image.
    const QPoint inShow = modes->mapTo(pane->view(), modes->segmentRect(0).center().toPoint());
    const double ratio = EditorExpectedPixelRatio();
    const QPoint pixel(int(inShow.x() * ratio), int(inShow.y() * ratio));
    const uint32_t before = EditorGrabPixel(EditorGrab(pane->view()), pixel);

    EditorUser::clickSegment(modes, 0);
    EditorSettle();
    EXPECT_EQ(tapAction()->changeLayoutMode(), quint64(QBTChangeLayoutModeShow));
    EXPECT_EQ(modes->selectedSegment(), 0);
    // Selecting segment 0 must change that pixel, which shows the control was redrawn.
    EXPECT_NE(EditorGrabPixel(EditorGrab(pane->view()), pixel), before);
    const ZWObjectPtr bannerTarget = tapAction()->targetInProject();

    // Choosing the drawer keeps the stored Show mode but disables the segments, which still show
    // segment 0.
    ASSERT_TRUE(EditorUser::choosePopUpItem(editor()->changeLayoutSel(), QStringLiteral("Block 'Side'  Reveal / hide as drawer")));
    EditorSettle();
    EXPECT_EQ(tapAction()->targetInProject(), side);
    EXPECT_EQ(tapAction()->changeLayoutMode(), quint64(QBTChangeLayoutModeShow));
    EXPECT_FALSE(modes->isEnabled());
    EXPECT_EQ(modes->selectedSegment(), 0);

    // The first undo restores the banner target and re-enables the segments. The second restores
    // the toggle mode, and with it the original pixel.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(tapAction()->targetInProject(), bannerTarget);
    EXPECT_TRUE(modes->isEnabled());
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(tapAction()->changeLayoutMode(), quint64(QBTChangeLayoutModeToggle));
    EXPECT_EQ(EditorGrabPixel(EditorGrab(pane->view()), pixel), before);
}
