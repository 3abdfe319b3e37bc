/*
 * Drives ZWUndoManager through a small Model whose setters register their own reverse, and checks
 * grouping, naming, redo, removal, level limits, disabled registration and notifications. Each
 * edit records the old value before storing the new one. Replaying a record registers the current
 * value in turn, so one handler serves both undo and redo, and what is registered during an undo
 * becomes the redo step. Implicit event groups open on the first registration and close when
 * posted events are sent; explicit groups nest inside them.
 */
#include "ZWNotificationCenter.h"
#include "ZWUndoGroupGuard.h"
#include "ZWUndoManager.h"

#include "ZWLog.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

namespace {

// A small model edited through undoable setters: each replay registers its reverse with the
// manager named in the record, as the model's undo handlers do.
class Model : public QObject {
public:
    // The current state; a key absent from the map has never been set or has been undone to before
    // its first set.
    QVariantMap values;
    // Keys in the order their records were replayed, so tests can check that a group replays in
    // reverse.
    QStringList replays;

    void set(ZWUndoManager& undo, const QString& key, const QVariant& value)
    {
        // The record is built before the assignment, so it holds the value being replaced, or no
        // value for a new key.
        undo.registerUndo(this, &Model::setValueFromUndo, record(undo, key));
        values[key] = value;
    }

    void setValueFromUndo(const QVariantMap& r)
    {
        // The manager travels inside the record because the handler receives only the map.
        auto* undo = r.value(QStringLiteral("undoManager")).value<ZWUndoManager*>();
        const QString key = r.value(QStringLiteral("key")).toString();
        replays << key;
        // The reverse is registered before the value is applied so it captures the value this
        // replay overwrites.
        undo->registerUndo(this, &Model::setValueFromUndo, record(*undo, key));
        // A record without "value" stands for a key that did not exist, so replaying it removes
        // the key instead of storing an empty value.
        if (r.contains(QStringLiteral("value")))
            values[key] = r.value(QStringLiteral("value"));
        else
            values.remove(key);
    }

private:
    QVariantMap record(ZWUndoManager& undo, const QString& key) const
    {
        QVariantMap r{{QStringLiteral("undoManager"), QVariant::fromValue(&undo)}, {QStringLiteral("key"), key}};
        if (values.contains(key))
            r.insert(QStringLiteral("value"), values.value(key));
        return r;
    }
};

// Builds a QVariantMap from a brace list so expected states can be written as literals.
QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> items)
{
    QVariantMap m;
    for (const auto& [k, v] : items)
        m.insert(k, v);
    return m;
}

// Ends the current event-loop turn: the implicit event group closes.
void endTurn()
{
    QCoreApplication::sendPostedEvents();
}

// The center is declared before the manager that holds a pointer to it, so it is built first and
// destroyed last.
class UndoTest : public ::testing::Test {
protected:
    ZWNotificationCenter center;
    ZWUndoManager undo{&center};
    Model model;
};

} // namespace

TEST_F(UndoTest, GroupReplaysInReverseAndItsReverseIsOneRedoStep)
{
    {
        // The guard opens a named group and closes it at the end of the scope, so all four edits
        // form one step.
        ZWUndoGroupGuard group(&undo, QStringLiteral("Set Both"));
        model.set(undo, QStringLiteral("a"), 1);
        model.set(undo, QStringLiteral("b"), 2);
        model.set(undo, QStringLiteral("c"), 3);
        model.set(undo, QStringLiteral("a"), 4);
    }
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Set Both"));

    ASSERT_TRUE(undo.undo());
    // Reverse order of registration: the second "a", then "c", "b" and the first "a".
    EXPECT_EQ(model.replays, (QStringList{"a", "c", "b", "a"}));
    // The first "a" record held no value, so its replay removes "a", leaving every key gone.
    EXPECT_TRUE(model.values.isEmpty()); // back to before the first edit
    EXPECT_FALSE(undo.canUndo());
    ASSERT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Set Both"));

    model.replays.clear();
    ASSERT_TRUE(undo.redo());
    // The redo replays the records registered during the undo, so "a" comes back as 4, its later
    // value.
    EXPECT_EQ(model.values, map({{"a", 4}, {"b", 2}, {"c", 3}}));
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Set Both"));

    // And the cycle repeats without limit.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(undo.undo());
        EXPECT_TRUE(model.values.isEmpty());
        ASSERT_TRUE(undo.redo());
        EXPECT_EQ(model.values, map({{"a", 4}, {"b", 2}, {"c", 3}}));
    }
}

TEST_F(UndoTest, GroupsByEventCloseAtTheEndOfTheTurn)
{
    EXPECT_TRUE(undo.groupsByEvent());
    // The name is kept for the group that the next registration opens.
    undo.setActionName(QStringLiteral("Create Text")); // named before anything is registered
    model.set(undo, QStringLiteral("a"), 1);
    model.set(undo, QStringLiteral("b"), 2);
    // Level 1: the first registration opened an event group, and it stays open until the turn
    // ends.
    EXPECT_EQ(undo.groupingLevel(), 1);
    EXPECT_TRUE(undo.canUndo());
    endTurn();
    EXPECT_EQ(undo.groupingLevel(), 0);

    model.set(undo, QStringLiteral("c"), 3);
    endTurn();

    // Only the later turn's step, the one setting "c", is undone first.
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(model.values, map({{"a", 1}, {"b", 2}}));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Create Text"));
    ASSERT_TRUE(undo.undo());
    EXPECT_TRUE(model.values.isEmpty());
    EXPECT_FALSE(undo.canUndo());

    // Undo inside the turn of the registration closes the event group first.
    model.set(undo, QStringLiteral("d"), 4);
    // The event group is still open here; undo closes it and then undoes it, so "d" is gone
    // without ending the turn.
    ASSERT_TRUE(undo.undo());
    EXPECT_FALSE(model.values.contains(QStringLiteral("d")));

    // A turn that only named a step leaves no step.
    undo.removeAllActions();
    // Naming alone opens no group, so the end of the turn leaves nothing to undo.
    undo.setActionName(QStringLiteral("Nothing"));
    endTurn();
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(UndoTest, ExplicitGroupsStayOpenAcrossTurnsAndNest)
{
    // A drag: the first step opens the outer group, each step nests its own; the release closes.
    undo.beginUndoGrouping();
    undo.setActionName(QStringLiteral("Position Drag"));
    for (int step = 1; step <= 3; ++step) {
        // Each step's guard makes level 2 under the outer group, and ending the turn does not
        // close explicit groups.
        ZWUndoGroupGuard stepGroup(&undo);
        model.set(undo, QStringLiteral("x"), step * 10);
        endTurn();
        EXPECT_EQ(undo.groupingLevel(), 2);
    }
    // Unlike an open event group, a group opened by beginUndoGrouping makes undo return false.
    EXPECT_FALSE(undo.undo()); // refused while the drag's group is open
    undo.endUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 0);

    // The whole drag is one step; its first record was made before "x" existed, so replaying it
    // removes "x".
    ASSERT_TRUE(undo.undo());
    EXPECT_FALSE(model.values.contains(QStringLiteral("x"))); // the value of before the drag
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Position Drag"));
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(model.values.value(QStringLiteral("x")), 30);

    // Registration inside an open event group with an explicit group opened in it: the event group
    // waits for the explicit one.
    model.set(undo, QStringLiteral("y"), 1);
    // The registration above opened an event group at level 1; this explicit group makes level 2,
    // and the end of the turn leaves both open.
    undo.beginUndoGrouping();
    endTurn();
    EXPECT_EQ(undo.groupingLevel(), 2);
    model.set(undo, QStringLiteral("y"), 2);
    undo.endUndoGrouping();
    endTurn();
    // Once the explicit group has closed, the next turn's end closes the event group too, so both
    // edits of "y" undo as one step.
    EXPECT_EQ(undo.groupingLevel(), 0);
    ASSERT_TRUE(undo.undo());
    EXPECT_FALSE(model.values.contains(QStringLiteral("y")));
}

TEST_F(UndoTest, EmptyGroupsAreDroppedAndNewEditsClearRedo)
{
    {
        ZWUndoGroupGuard outer(&undo, QStringLiteral("Empty"));
        ZWUndoGroupGuard inner(&undo);
    }
    // Groups with no registrations, nested or not, leave no step behind.
    EXPECT_FALSE(undo.canUndo());

    model.set(undo, QStringLiteral("a"), 1);
    endTurn();
    ASSERT_TRUE(undo.undo());
    EXPECT_TRUE(undo.canRedo());
    model.set(undo, QStringLiteral("b"), 1);
    // A new registration after an undo discards the redo step.
    EXPECT_FALSE(undo.canRedo());

    // A guard with a null manager is built and destroyed with no effect.
    ZWUndoGroupGuard none(nullptr, QStringLiteral("no manager")); // does nothing
}

TEST_F(UndoTest, RemoveAllActionsWithTarget)
{
    Model other;
    {
        ZWUndoGroupGuard group(&undo, QStringLiteral("Mixed"));
        model.set(undo, QStringLiteral("a"), 1);
        other.set(undo, QStringLiteral("a"), 1);
        {
            ZWUndoGroupGuard nested(&undo);
            other.set(undo, QStringLiteral("b"), 2);
        }
    }
    {
        ZWUndoGroupGuard group(&undo, QStringLiteral("Only Other"));
        other.set(undo, QStringLiteral("c"), 3);
    }
    // Every action whose target is the other model goes, including the one in the nested group.
    undo.removeAllActionsWithTarget(&other);

    // The step holding only the other target's actions is gone; the mixed step keeps the rest.
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Mixed"));
    ASSERT_TRUE(undo.undo());
    // The mixed step replays only the first model's record, and the step that held only the other
    // model's action no longer exists.
    EXPECT_EQ(model.replays, QStringList{"a"});
    EXPECT_TRUE(other.replays.isEmpty());
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(UndoTest, DisabledRegistrationRegistersNothing)
{
    undo.disableUndoRegistration();
    // Disabling is counted: two disables need two enables before registration works again.
    undo.disableUndoRegistration();
    model.set(undo, QStringLiteral("a"), 1);
    undo.enableUndoRegistration();
    EXPECT_FALSE(undo.isUndoRegistrationEnabled()); // counted
    model.set(undo, QStringLiteral("b"), 2);
    undo.enableUndoRegistration();
    endTurn();
    // Both edits made while disabled registered nothing, so no step exists after the turn.
    EXPECT_FALSE(undo.canUndo());

    model.set(undo, QStringLiteral("c"), 3);
    endTurn();
    EXPECT_TRUE(undo.canUndo());

    ZWLogCapture log;
    // A third enable, with the count already back at zero, is refused and writes one log line;
    // registration stays enabled.
    undo.enableUndoRegistration(); // unbalanced: refused, logged
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(UndoTest, NotificationsLetADocumentCountItsChanges)
{
    // A document's change count as a document keeps it from the manager's notifications.
    int changeCount = 0;
    QStringList seen;
    // An empty name with the manager as sender observes every notification the manager posts.
    center.addObserver(this, {}, &undo, [&](const ZWNotification& n) {
        seen << n.name();
        // Only a close that leaves no group open, outside undo and redo, counts as a change; the
        // nested group's close arrives while the outer group is still open and is not counted.
        if (n.name() == kZWUndoManagerDidCloseUndoGroupNotification && undo.groupingLevel() == 0 &&
            !undo.isUndoing() && !undo.isRedoing())
            ++changeCount;
        else if (n.name() == kZWUndoManagerDidUndoChangeNotification)
            --changeCount;
        else if (n.name() == kZWUndoManagerDidRedoChangeNotification)
            ++changeCount;
        if (n.name() == kZWUndoManagerWillUndoChangeNotification) {
            // The will-undo notification comes before the manager enters its undoing state.
            EXPECT_FALSE(undo.isUndoing());
        }
    });
    {
        ZWUndoGroupGuard group(&undo, QStringLiteral("Edit"));
        {
            ZWUndoGroupGuard nested(&undo);
            model.set(undo, QStringLiteral("a"), 1);
        }
        model.set(undo, QStringLiteral("b"), 1);
    }
    EXPECT_EQ(changeCount, 1);
    {
        ZWUndoGroupGuard empty(&undo);
    }
    EXPECT_EQ(changeCount, 1);
    // The two closes are the nested group's and the outer group's; the empty group posts none.
    EXPECT_EQ(seen.count(kZWUndoManagerDidCloseUndoGroupNotification), 2); // the empty one is silent
    EXPECT_EQ(seen.last(), kZWUndoManagerCheckpointNotification);

    seen.clear();
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(changeCount, 0);
    // Undo posts a checkpoint first, then will-undo, and ends with did-undo.
    EXPECT_EQ(seen.first(), kZWUndoManagerCheckpointNotification);
    EXPECT_EQ(seen[1], kZWUndoManagerWillUndoChangeNotification);
    EXPECT_EQ(seen.last(), kZWUndoManagerDidUndoChangeNotification);
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(changeCount, 1);
    EXPECT_EQ(kZWUndoManagerDidUndoChangeNotification, QStringLiteral("NSUndoManagerDidUndoChangeNotification"));
}

TEST_F(UndoTest, LevelsRemovalAndGoneTargets)
{
    // With event grouping off no implicit group opens, so a registration outside any group is
    // refused and logged.
    undo.setGroupsByEvent(false);
    {
        ZWLogCapture log;
        model.set(undo, QStringLiteral("a"), 1); // no group open: refused
        EXPECT_EQ(log.lines().size(), 1);
        EXPECT_FALSE(undo.canUndo());
    }

    // Only the two newest steps are kept; adding the step for "c" drops the one for "a".
    undo.setLevelsOfUndo(2);
    for (const char* key : {"a", "b", "c"}) {
        ZWUndoGroupGuard group(&undo, QString::fromLatin1(key));
        model.set(undo, QString::fromLatin1(key), 1);
    }
    EXPECT_TRUE(undo.undo());
    EXPECT_TRUE(undo.undo());
    EXPECT_FALSE(undo.undo()); // the oldest step was dropped
    // The step for "a" was dropped before it could be undone, so "a" keeps its value.
    EXPECT_TRUE(model.values.contains(QStringLiteral("a")));

    undo.disableUndoRegistration();
    // Clearing also empties the redo stack and resets the disable count, so registration is
    // enabled again without a matching enable.
    undo.removeAllActions();
    EXPECT_FALSE(undo.canRedo());
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());

    // A QObject target destroyed before the undo is skipped.
    auto* gone = new Model;
    {
        ZWUndoGroupGuard group(&undo, QStringLiteral("Two"));
        gone->set(undo, QStringLiteral("g"), 1);
        model.set(undo, QStringLiteral("m"), 1);
    }
    // The deleted target's record is skipped: the undo replays only "m" and logs one line for the
    // missing target.
    delete gone;
    ZWLogCapture log;
    model.replays.clear();
    EXPECT_TRUE(undo.undo());
    EXPECT_EQ(model.replays, QStringList{"m"});
    EXPECT_EQ(log.lines().size(), 1);
}
