/*
 * Tests for the localization sheet node: its defaults, archiving and copying, saving an element's
 * text into the row of its key, applying a language's text back into elements, key renames,
 * language fallback, key lookup across row changes, change tracking, and announced changes
 * reaching elements. TestTextClip puts a TestTextNode into a layer, hands that layer to the sheet
 * as its text layer, and counts the render and layout requests the sheet makes.
 * TestPlaceholderClip adds a placeholder, which the sheet prefers over the layer text. The helpers
 * row and rows build rows from column/value pairs and turn a whole sheet back into maps, so sheets
 * compare with a single EXPECT_EQ.
 */
#include "PlinthArchiveTestSupport.h"
#include "ProjectTestDoubles.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTClipBaseElement.h"
#include "QBTClipTextAccess.h"
#include "QBTElementTypes.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTSingleClipContainer.h"
#include "VivuNode.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "ZWCoder.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Each test first calls RegisterProjectTestTypes; tests that build buttons or project graphs also
// call QBTElementsRegisterTypes themselves.
class LocalizationSheet : public ::testing::Test {
protected:
    void SetUp() override { RegisterProjectTestTypes(); }
};

// The node behind a text layer.
class TestTextNode : public VivuNode, public QBTTextHolding {
    ZW_OBJECT(TestTextNode, VivuNode)
public:
    using VivuNode::VivuNode;
    // Holds the text the sheet reads when saving and writes when applying; tests check the outcome
    // of applying here.
    QString value;
    QString text() const override { return value; }
    void setText(const QString& text) override { value = text; }
};
ZW_DEFINE_CLASS(TestTextNode, VivuNode)

// A localizable element that draws a text, counting the marks the sheet sets.
class TestTextClip : public QBTClipBaseElement, public QBTClipTextLayerAccess {
    ZW_OBJECT(TestTextClip, QBTClipBaseElement)
public:
    // The layer owns this clip's node in the image source role, so the layer returned by
    // textLayer() leads the sheet to node->value.
    TestTextClip()
    {
        layer = VivuLayer::create<VivuLayer>(QStringLiteral("text"));
        layer->_setOwnedNode(node, kVivuLayerNodeRole_ImageSource);
    }
    // Set to false to make supportsLocalization answer false; the tests expect saving to add no
    // row and applying to return false and change nothing.
    bool localizable = true;
    std::shared_ptr<TestTextNode> node = std::make_shared<TestTextNode>(QStringLiteral("text"));
    std::shared_ptr<VivuLayer> layer;
    // Counts of setLayerCompNeedsRender calls and of setNeedsLayout(true) calls; the apply test
    // expects 1 of each when the text changed and 0 when it stayed the same.
    int renderMarks = 0;
    int layoutMarks = 0;

    bool supportsLocalization() const override { return localizable; }
    std::shared_ptr<VivuLayer> textLayer() const override { return layer; }
    void setLayerCompNeedsRender() override { ++renderMarks; }
    void setNeedsLayout(bool needs) override
    {
        // Only requests for layout are counted; the call is still forwarded so the base keeps its
        // own needsLayout state.
        layoutMarks += needs ? 1 : 0;
        QBTClipBaseElement::setNeedsLayout(needs);
    }
};
ZW_DEFINE_CLASS(TestTextClip, QBTClipBaseElement)

// A localizable element with a placeholder and a text layer: the placeholder wins.
class TestPlaceholderClip : public TestTextClip, public QBTClipPlaceholderText {
    ZW_OBJECT(TestPlaceholderClip, TestTextClip)
public:
    // When the element has a placeholder, the tests expect the sheet to save and apply this value
    // and leave node->value alone.
    QString placeholder;
    QString placeholderText() const override { return placeholder; }
    void setPlaceholderText(const QString& text) override { placeholder = text; }
};
ZW_DEFINE_CLASS(TestPlaceholderClip, TestTextClip)

std::shared_ptr<TestTextClip> textClip(const QString& key, const QString& text)
{
    // Builds a keyed text element showing text; passing an empty key gives an element that the
    // sheet ignores when saving.
    auto clip = std::make_shared<TestTextClip>();
    clip->setLocalizationKey(key);
    clip->node->value = text;
    return clip;
}

QVariantMap row(std::initializer_list<std::pair<QString, QVariant>> cells)
{
    // QMap::insert replaces, so a column given twice keeps its last value.
    QVariantMap map;
    for (const auto& [column, value] : cells)
        map.insert(column, value);
    return map;
}

QList<QVariantMap> rows(const QBTDataSheetNode& sheet)
{
    // Rows keep the sheet's order, so two sheets compare equal only if their rows match one for
    // one.
    QList<QVariantMap> all;
    for (const QBTSheetRowPtr& r : sheet.sheetRows())
        all.append(r->dictionary());
    return all;
}

} // namespace

TEST_F(LocalizationSheet, NewAndDecodedSheetsHaveTheirDefaultsAndKeepTextsOnTheDevice)
{
    QBTLocalizationSheetNode sheet;
    EXPECT_EQ(sheet.name(), QStringLiteral("Localization sheet"));
    EXPECT_EQ(sheet.displayName(), QStringLiteral("Localization Sheet"));
    EXPECT_EQ(sheet.keyColumnName(), QStringLiteral("key"));
    EXPECT_EQ(sheet.editableLanguage(), QStringLiteral("en"));
    EXPECT_TRUE(sheet.runtimeLocalPersistenceEnabled());
    EXPECT_TRUE(sheet.exportsAsLocalizationSheet());

    // The archive holds only runtimeLocalPersistenceEnabled set to false. The sheet still reads
    // back true, and the key column and language come back as their defaults.
    const auto read = PlinthReadArchiveWrittenAs<QBTLocalizationSheetNode>(
        QStringLiteral("QBTLocalizationSheetNode"), [](ZWCoder& coder) {
            coder.encodeBool(false, QStringLiteral("QBT::runtimeLocalPersistenceEnabled"));
        });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->keyColumnName(), QStringLiteral("key"));
    EXPECT_EQ(read->editableLanguage(), QStringLiteral("en"));
    EXPECT_TRUE(read->runtimeLocalPersistenceEnabled());

    // Set values survive an archive and a copy.
    auto source = std::make_shared<QBTLocalizationSheetNode>();
    source->setKeyColumnName(QStringLiteral("id"));
    source->setEditableLanguage(QStringLiteral("de"));
    source->addSheetRow(std::make_shared<QBTSheetRow>(row({{"id", "a"}, {"de", "Hallo"}})));
    // Writes the sheet to an archive and reads it back; the key column, the language and every row
    // are expected to survive.
    const auto back = PlinthRoundTrip<QBTLocalizationSheetNode>(source);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->keyColumnName(), QStringLiteral("id"));
    EXPECT_EQ(back->editableLanguage(), QStringLiteral("de"));
    EXPECT_EQ(rows(*back), rows(*source));
    // copyObject keeps the set key column and language as well.
    const auto copy = std::dynamic_pointer_cast<QBTLocalizationSheetNode>(source->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->keyColumnName(), QStringLiteral("id"));
    EXPECT_EQ(copy->editableLanguage(), QStringLiteral("de"));
    EXPECT_TRUE(copy->runtimeLocalPersistenceEnabled());
}

TEST_F(LocalizationSheet, SavingAddsOrUpdatesTheRowOfTheKeyAndListsItsColumns)
{
    QBTLocalizationSheetNode sheet;
    // On an empty sheet the first save creates a row keyed under the key column ("key") with the
    // text in the editable language ("en"), and lists both as columns.
    sheet.saveLocalizationDataFromClip(*textClip(QStringLiteral("K"), QStringLiteral("Hello")));
    EXPECT_EQ(rows(sheet), QList<QVariantMap>{row({{"key", "K"}, {"en", "Hello"}})});
    EXPECT_EQ(sheet.userOrderedColumnNames(), (QStringList{"key", "en"}));

    // Saving again replaces the text of the editable language and keeps the others.
    const QBTSheetRowPtr current = sheet.rowForLocalizationKey(QStringLiteral("K"));
    // The "fi" cell is put in directly instead of being saved, so it does not join the column list
    // checked on the next lines.
    sheet.replaceSheetRow(current, std::make_shared<QBTSheetRow>(row({{"key", "K"}, {"en", "Hello"}, {"fi", "Hei"}})));
    sheet.saveLocalizationDataFromClip(*textClip(QStringLiteral("K"), QStringLiteral("Hi")));
    EXPECT_EQ(rows(sheet), QList<QVariantMap>{row({{"key", "K"}, {"en", "Hi"}, {"fi", "Hei"}})});
    EXPECT_EQ(sheet.userOrderedColumnNames(), (QStringList{"key", "en"}));

    // A new language column is appended once.
    sheet.setEditableLanguage(QStringLiteral("sv"));
    // Changing the editable language to "sv" makes the next save append "sv" after the columns
    // already listed.
    sheet.saveLocalizationDataFromClip(*textClip(QStringLiteral("K"), QStringLiteral("Hej")));
    EXPECT_EQ(sheet.userOrderedColumnNames(), (QStringList{"key", "en", "sv"}));
    EXPECT_EQ(sheet.rowForLocalizationKey(QStringLiteral("K"))->valueForExactKey(QStringLiteral("sv")), QVariant("Hej"));

    // The placeholder goes before the text; elements without a key or localization save nothing.
    auto placeholder = std::make_shared<TestPlaceholderClip>();
    placeholder->setLocalizationKey(QStringLiteral("P"));
    placeholder->node->value = QStringLiteral("typed");
    // The node shows "typed" but the placeholder is empty; the saved "sv" cell is still "", so the
    // placeholder is taken even when it is empty.
    sheet.saveLocalizationDataFromClip(*placeholder);
    EXPECT_EQ(sheet.rowForLocalizationKey(QStringLiteral("P"))->valueForExactKey(QStringLiteral("sv")), QVariant(""));
    auto unkeyed = textClip(QString(), QStringLiteral("x"));
    auto fixed = textClip(QStringLiteral("F"), QStringLiteral("x"));
    fixed->localizable = false;
    sheet.saveLocalizationDataFromClip(*unkeyed);
    sheet.saveLocalizationDataFromClip(*fixed);
    // Only K and P have rows: the element with no key and the one that does not support
    // localization added nothing.
    EXPECT_EQ(sheet.numberOfRows(), 2);
}

TEST_F(LocalizationSheet, ApplyingPutsTheLanguagesTextIntoTheElement)
{
    QBTLocalizationSheetNode sheet;
    // The "fi" cell holds the number 7, not a string, so it serves the "a number is ignored" case.
    sheet.addSheetRow(std::make_shared<QBTSheetRow>(row({{"key", "K"}, {"en", "Hello"}, {"fi", 7}})));
    // A second row with the same key K; every case expects the text of the first row.
    sheet.addSheetRow(std::make_shared<QBTSheetRow>(row({{"key", "K"}, {"en", "second row"}})));

    // shown is the element's text before applying, and marks is the expected count of both render
    // and layout requests.
    struct Case {
        const char* name;
        QString key;
        QString language;
        bool localizable;
        bool answer;
        QString text;
        int marks;
        QString shown = QStringLiteral("old");
    };
    // The answer is true whenever a localizable element's key has a row, even if that row has no
    // string for the language and nothing changes (the "fi" and "de" cases).
    const Case cases[] = {
        {"text of the first row", "K", "en", true, true, "Hello", 1},
        {"the text shown already marks nothing", "K", "en", true, true, "Hello", 0, "Hello"},
        {"a number is ignored", "K", "fi", true, true, "old", 0},
        {"no text for the language", "K", "de", true, true, "old", 0},
        {"no row", "L", "en", true, false, "old", 0},
        {"no localization", "K", "en", false, false, "old", 0},
    };
    // Each case sets its own editable language and uses a fresh element, so the marks count only
    // this call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet.setEditableLanguage(c.language);
        auto clip = textClip(c.key, c.shown);
        clip->localizable = c.localizable;
        EXPECT_EQ(sheet.applyLocalizationDataToClip(*clip), c.answer);
        EXPECT_EQ(clip->node->value, c.text);
        EXPECT_EQ(clip->renderMarks, c.marks);
        EXPECT_EQ(clip->layoutMarks, c.marks);
        // Whether the sheet has data depends only on the key having a row; it ignores the language
        // and localizable, so "no localization" with key K still expects true.
        EXPECT_EQ(sheet.hasLocalizationDataForClip(*clip), c.key == QStringLiteral("K"));
    }

    sheet.setEditableLanguage(QStringLiteral("en"));
    auto placeholder = std::make_shared<TestPlaceholderClip>();
    placeholder->setLocalizationKey(QStringLiteral("K"));
    placeholder->node->value = QStringLiteral("old");
    // The placeholder receives "Hello" and the node keeps "old", so applying writes to the
    // placeholder in place of the layer text.
    EXPECT_TRUE(sheet.applyLocalizationDataToClip(*placeholder));
    EXPECT_EQ(placeholder->placeholder, QStringLiteral("Hello"));
    EXPECT_EQ(placeholder->node->value, QStringLiteral("old"));
}

// A button keeps its title in its text layer's text node: the sheet saves and applies it there.
TEST_F(LocalizationSheet, AButtonsTitleGoesThroughItsTextNode)
{
    QBTElementsRegisterTypes();
    auto screen = std::make_shared<VivuTiledPatch>();
    // The button sits on a tiled patch, as real elements do. Its title "New button", which the
    // next lines save, comes from the button itself.
    auto button = VivuLayer::create<QBTButtonClip>(QStringLiteral("button"));
    screen->addLayer(button);
    button->setLocalizationKey(QStringLiteral("B"));
    QBTLocalizationSheetNode sheet;
    sheet.saveLocalizationDataFromClip(*button);
    EXPECT_EQ(rows(sheet), QList<QVariantMap>{row({{"key", "B"}, {"en", "New button"}})});

    const QBTSheetRowPtr current = sheet.rowForLocalizationKey(QStringLiteral("B"));
    sheet.replaceSheetRow(current, std::make_shared<QBTSheetRow>(row({{"key", "B"}, {"en", "Go"}})));
    EXPECT_TRUE(sheet.applyLocalizationDataToClip(*button));
    EXPECT_EQ(button->textNode()->text(), QStringLiteral("Go"));
    // Changing the title through the text node also leaves the button asking for layout.
    EXPECT_TRUE(button->needsLayout());
}

TEST_F(LocalizationSheet, RenamingAKeyTellsTheElementsOnce)
{
    QBTLocalizationSheetNode sheet;
    auto clip = textClip(QStringLiteral("K"), QStringLiteral("Hello"));
    auto patch = std::make_shared<VivuTiledPatch>();
    patch->addLayer(clip); // elements listen while they are on a patch
    sheet.saveLocalizationDataFromClip(*clip);
    const QBTSheetRowPtr original = sheet.rowForLocalizationKey(QStringLiteral("K"));

    QList<QVariantMap> posted;
    // A nullptr sender observes the notification from any sender; each userInfo is collected in
    // order.
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTLocalizationKeyDidChangeNotification, nullptr,
        [&](const ZWNotification& n) { posted.append(n.userInfo()); });
    auto renamed = std::make_shared<QBTSheetRow>(row({{"key", "K2"}, {"en", "Hello"}}));
    sheet.replaceSheetRow(original, renamed);
    // A rename posts once, with the row's old and new key values.
    EXPECT_EQ(posted, QList<QVariantMap>{row({{"oldKey", "K"}, {"newKey", "K2"}})});
    // The element on the patch takes the new key without being saved or applied.
    EXPECT_EQ(clip->localizationKey(), QStringLiteral("K2"));

    // The same key, a row without key, and a row the sheet does not hold post nothing.
    sheet.replaceSheetRow(renamed, std::make_shared<QBTSheetRow>(row({{"key", "K2"}, {"en", "Hi"}})));
    // Replaces the only row with one that has no key column; nothing is posted, and the sheet
    // keeps the keyless row.
    sheet.replaceSheetRow(sheet.sheetRows().first(), std::make_shared<QBTSheetRow>(row({{"en", "Hi"}})));
    // renamed was replaced two lines up, so the sheet no longer holds it; no row is added or
    // posted.
    sheet.replaceSheetRow(renamed, std::make_shared<QBTSheetRow>(row({{"key", "K3"}})));
    EXPECT_EQ(posted.size(), 1);
    EXPECT_EQ(rows(sheet), QList<QVariantMap>{row({{"en", "Hi"}})});
}

TEST_F(LocalizationSheet, AMissingEditableLanguageFallsBackWhenTheSheetsChangeIsAnnounced)
{
    // A new project graph comes with its own localization sheet, which the announcements below
    // refer to.
    const auto graph = QBTAppPatch::makeNewProjectGraph(nullptr);
    QBTLocalizationSheetNode* sheet = graph->localizationSheet();
    ASSERT_TRUE(sheet);
    const auto sheetPtr = sheet->sharedAs<QBTLocalizationSheetNode>();
    sheet->setUserOrderedColumnNames({QStringLiteral("key"), QStringLiteral("en"), QStringLiteral("fi")});
    sheet->setEditableLanguage(QStringLiteral("fi"));
    // Posts the graph-modified notification naming the sheet, or another node, as modifiedNode.
    const auto announce = [&](ZWObjectRef sender, const ZWObjectPtr& node) {
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, sender,
                                                   {{QStringLiteral("modifiedNode"), ZWVariant(node)}});
    };
    // "fi" is still a column, so the language stays.
    announce(graph, sheetPtr);
    EXPECT_EQ(sheet->editableLanguage(), QStringLiteral("fi"));

    // "fi" is dropped from the columns; the fallback to "en" is expected only when this graph
    // announces the sheet itself.
    sheet->setUserOrderedColumnNames({QStringLiteral("key"), QStringLiteral("en")});
    auto otherGraph = std::make_shared<QBTAppPatch>();
    // Another graph's announcement, and one about a different node, leave the missing language in
    // place.
    announce(otherGraph, sheetPtr);
    announce(graph, graph->rootNodePtr());
    EXPECT_EQ(sheet->editableLanguage(), QStringLiteral("fi"));
    announce(graph, sheetPtr);
    EXPECT_EQ(sheet->editableLanguage(), QStringLiteral("en"));
}

// Looking rows up by key follows every change of the rows and of the key column: after each step the
// answers for every key are those of a walk of the rows written here (the first row of the key).
TEST_F(LocalizationSheet, LookingUpAKeyFollowsEveryChangeOfTheRows)
{
    // Held by a shared_ptr so the sheet can go through PlinthRoundTrip at the end.
    const auto held = std::make_shared<QBTLocalizationSheetNode>();
    QBTLocalizationSheetNode& sheet = *held;
    // The reference answer: the first row whose key-column cell is a QString equal to the key.
    // Cells of any other type never match.
    const auto walk = [&sheet](const QString& key) -> QBTSheetRowPtr {
        for (const QBTSheetRowPtr& r : sheet.sheetRows()) {
            const QVariant value = r->valueForExactKey(sheet.keyColumnName());
            if (value.typeId() == QMetaType::QString && value.toString() == key)
                return r;
        }
        return nullptr;
    };
    // The "id" column repeats the text, so after the key column becomes "id" the lookups for "a",
    // "b" and "second" find rows.
    const auto make = [](const QString& key, const QString& text) {
        return std::make_shared<QBTSheetRow>(row({{"key", key}, {"id", text}, {"en", text}}));
    };
    ZWUndoManager undo;
    // Grouping is opened and closed by hand in the remove step, so that undo() reverts exactly one
    // removal.
    undo.setGroupsByEvent(false);
    // The removed row and its index are kept so the undo action can put the same row back at the
    // same place.
    QBTSheetRowPtr removed;
    qsizetype removedAt = -1;
    const QList<std::pair<const char*, std::function<void()>>> steps{
        {"add", [&] { sheet.addSheetRow(make("A", "a")); sheet.addSheetRow(make("B", "b")); }},
        {"add by saving an element", [&] { sheet.saveLocalizationDataFromClip(*textClip("C", "c")); }},
        {"rename", [&] { sheet.replaceSheetRow(walk("A"), make("A2", "a")); }},
        {"a second row of a key comes after the first",
         [&] { sheet.addSheetRow(make("B", "second")); }},
        {"a later row of a key replaced by one of the same key",
         [&] {
             // Finds the later B row by its "id" cell and swaps in a new row with the same key;
             // the first B row must stay the answer for B.
             for (const QBTSheetRowPtr& r : sheet.sheetRows())
                 if (r->valueForExactKey("id") == QVariant(QStringLiteral("second")))
                     return sheet.replaceSheetRow(r, make("B", "second"));
         }},
        {"the first row of a key replaced by one of the same key", [&] { sheet.replaceSheetRow(walk("B"), make("B", "b")); }},
        {"inserted before the first row of its key", [&] { sheet.insertSheetRow(make("B", "front"), 0); }},
        {"remove",
         [&] {
             removed = walk("B");
             removedAt = sheet.sheetRows().indexOf(removed);
             undo.beginUndoGrouping();
             sheet.removeSheetRow(removed);
             // The undo action reinserts the very row object at its old index, so lookups after
             // the undo must return that object again.
             undo.registerUndo(ZWObjectRef(&sheet), [&](const QVariant&) { sheet.insertSheetRow(removed, removedAt); });
             undo.endUndoGrouping();
         }},
        {"undo the removal", [&] { ASSERT_TRUE(undo.undo()); }},
        {"text saved again", [&] { sheet.saveLocalizationDataFromClip(*textClip("C", "changed")); }},
        {"a row's key taken away", [&] { sheet.replaceSheetRow(walk("C"), std::make_shared<QBTSheetRow>(row({{"en", "c"}}))); }},
        {"a row given a key", [&] { sheet.replaceSheetRow(sheet.sheetRows().last(), make("C", "c")); }},
        {"another key column", [&] { sheet.setKeyColumnName(QStringLiteral("id")); }},
        {"the key column emptied by a new type", [&] { sheet.setTypeForColumnNamed(QStringLiteral("json"), "id"); }},
        {"the key column back", [&] { sheet.setKeyColumnName(QStringLiteral("key")); }},
        {"rows from a JSON array",
         [&] { sheet.parseRowsFromJSONArray({row({{"key", "J"}}), row({{"key", "A2"}}), row({{"key", "J"}})}); }},
    };
    // Includes the texts found in the "id" column, an empty key and one no row ever has.
    const QStringList keys{"A", "A2", "B", "C", "J", "a", "b", "second", "", "missing"};
    // Every step is checked for every key against walk, so a cached answer that missed a change
    // shows up as a mismatch.
    for (const auto& [name, step] : steps) {
        for (const QString& key : keys) // every key looked up before the step, so a stale index would show
            sheet.rowForLocalizationKey(key);
        step();
        for (const QString& key : keys)
            EXPECT_EQ(sheet.rowForLocalizationKey(key), walk(key)) << name << ", key " << qPrintable(key);
    }
    EXPECT_EQ(sheet.rowForLocalizationKey("J"), sheet.sheetRows().first());

    // A copy and a sheet read back from an archive answer for their own rows.
    const auto copy = std::dynamic_pointer_cast<QBTLocalizationSheetNode>(sheet.copyObject());
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->rowForLocalizationKey("A2"));
    EXPECT_EQ(copy->rowForLocalizationKey("A2"), copy->sheetRows().at(1));
    // The sheet read back from the archive must find J at its own first row.
    const auto back = PlinthRoundTrip<QBTLocalizationSheetNode>(held);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->rowForLocalizationKey("J"));
    EXPECT_EQ(back->rowForLocalizationKey("J"), back->sheetRows().first());
}

// The sheet names the keys whose rows changed since it was last asked, or answers that any may have.
TEST_F(LocalizationSheet, TheSheetNamesTheKeysItsChangesTouched)
{
    const auto held = std::make_shared<QBTLocalizationSheetNode>();
    QBTLocalizationSheetNode& sheet = *held;
    const auto make = [](const QString& key, const QString& text) {
        return std::make_shared<QBTSheetRow>(row({{"key", key}, {"en", text}}));
    };
    const auto rowOf = [&sheet](const char* key) { return sheet.rowForLocalizationKey(QString::fromLatin1(key)); };
    using Keys = std::optional<QSet<QString>>;
    const Keys every = std::nullopt;
    const QList<std::tuple<const char*, std::function<void()>, Keys>> steps{
        {"a new sheet", [] {}, every},
        {"nothing changed", [] {}, QSet<QString>()},
        {"rows added", [&] { sheet.addSheetRow(make("A", "a")); sheet.addSheetRow(make("B", "b")); }, QSet<QString>{"A", "B"}},
        {"an element's text saved", [&] { sheet.saveLocalizationDataFromClip(*textClip("C", "c")); }, QSet<QString>{"C"}},
        {"saved again", [&] { sheet.saveLocalizationDataFromClip(*textClip("C", "c2")); }, QSet<QString>{"C"}},
        {"a key renamed", [&] { sheet.replaceSheetRow(rowOf("A"), make("A2", "a")); }, QSet<QString>{"A", "A2"}},
        {"a row without a key", [&] { sheet.addSheetRow(std::make_shared<QBTSheetRow>(row({{"en", "x"}}))); }, QSet<QString>()},
        {"a row inserted", [&] { sheet.insertSheetRow(make("D", "d"), 0); }, every},
        {"a row removed", [&] { sheet.removeSheetRow(rowOf("D")); }, every},
        {"another language", [&] { sheet.setEditableLanguage(QStringLiteral("fi")); }, every},
        {"the same language", [&] { sheet.setEditableLanguage(QStringLiteral("fi")); }, QSet<QString>()},
        {"another key column", [&] { sheet.setKeyColumnName(QStringLiteral("en")); }, every},
    };
    for (const auto& [name, step, expected] : steps) {
        // takeChangedLocalizationKeys clears what it reports, so each expectation covers only that
        // one step.
        step();
        // The language is a column of the sheet throughout, so that it does not fall back.
        sheet.setUserOrderedColumnNames({QStringLiteral("key"), QStringLiteral("en"), QStringLiteral("fi")});
        EXPECT_EQ(sheet.takeChangedLocalizationKeys(), expected) << name;
    }
}

// A change of the sheet reaches the elements of the keys it touched; one the sheet cannot name reaches
// every element of the project.
TEST_F(LocalizationSheet, AnAnnouncedChangeReachesTheElementsOfItsKeys)
{
    QBTElementsRegisterTypes();
    const auto graph = QBTAppPatch::makeNewProjectGraph(nullptr);
    QBTLocalizationSheetNode* sheet = graph->localizationSheet();
    ASSERT_TRUE(sheet);
    const auto sheetPtr = sheet->sharedAs<QBTLocalizationSheetNode>();
    // The screen gets four single-clip containers of the button class, one per key. Each button is
    // keyed, titled "text X" and saved into the sheet before the screen joins the graph.
    auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Screen"));
    screen->makeDefaultClipContainers();
    QList<QBTClipContainerPtr> containers;
    QMap<QString, std::shared_ptr<QBTButtonClip>> buttons;
    for (const char* key : {"A", "B", "C", "D"}) {
        containers.append(QBTClipContainer::create<QBTSingleClipContainer>(QString::fromLatin1(key),
                                                                           &QBTButtonClip::staticClassInfo()));
        screen->addClipContainer(containers.last());
        auto button = std::dynamic_pointer_cast<QBTButtonClip>(containers.last()->firstActualClip());
        ASSERT_TRUE(button);
        button->setLocalizationKey(QString::fromLatin1(key));
        button->textNode()->setText(QStringLiteral("text %1").arg(QString::fromLatin1(key)));
        sheet->saveLocalizationDataFromClip(*button);
        buttons.insert(QString::fromLatin1(key), button);
    }
    graph->addNode(screen);
    const auto announce = [&](ZWObjectRef sender) {
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, sender,
                                                   {{QStringLiteral("modifiedNode"), ZWVariant(sheetPtr)}});
    };
    // Replaces the first row of the key with one holding the new text.
    const auto setRow = [&](const QString& key, const QString& text) {
        sheet->replaceSheetRow(sheet->rowForLocalizationKey(key),
                               std::make_shared<QBTSheetRow>(row({{"key", key}, {"en", text}})));
    };
    const auto shown = [&](const char* key) { return buttons.value(QString::fromLatin1(key))->textNode()->text(); };
    // This first announcement uses up the changes made during setup, so the next one reaches only
    // the keys changed after it.
    announce(graph);

    // B shows a text its row does not hold; A's row changes.
    buttons["B"]->textNode()->setText(QStringLiteral("typed"));
    setRow("A", "Hello");
    announce(graph);
    EXPECT_EQ(shown("A"), QStringLiteral("Hello"));
    EXPECT_EQ(shown("B"), QStringLiteral("typed"));

    // An element keyed anew hears its new key; one taken off its screen and one gone hear nothing.
    buttons["C"]->setLocalizationKey(QStringLiteral("A"));
    const std::weak_ptr<QBTButtonClip> removed = buttons.take(QStringLiteral("D"));
    screen->removeClipContainer(containers.takeLast());
    setRow("A", "Bonjour");
    setRow("C", "Salut");
    setRow("D", "Hej");
    announce(graph);
    EXPECT_EQ(shown("A"), QStringLiteral("Bonjour"));
    EXPECT_EQ(shown("C"), QStringLiteral("Bonjour"));
    // The weak pointer may have expired; if the button still exists, it keeps its old title.
    if (const auto left = removed.lock()) {
        EXPECT_EQ(left->textNode()->text(), QStringLiteral("text D"));
    }

    // Another graph's notification about the sheet asks the sheet nothing: its changes wait.
    setRow("A", "Hallo");
    // Announced by another graph, the sheet keeps its pending change, and the project graph's next
    // announcement applies it.
    announce(std::make_shared<QBTAppPatch>());
    EXPECT_EQ(shown("A"), QStringLiteral("Bonjour"));
    announce(graph);
    EXPECT_EQ(shown("A"), QStringLiteral("Hallo"));

    // A change the sheet cannot name: every element takes its row again, and one without a row loses its key.
    sheet->removeSheetRow(sheet->rowForLocalizationKey(QStringLiteral("C")));
    buttons["C"]->setLocalizationKey(QStringLiteral("C"));
    announce(graph);
    // B's "typed" text is replaced by its saved row. C, keyed to a key with no row, has its key
    // cleared.
    EXPECT_EQ(shown("B"), QStringLiteral("text B"));
    EXPECT_EQ(buttons["C"]->localizationKey(), QStringLiteral(""));
}
