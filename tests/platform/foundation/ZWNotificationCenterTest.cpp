/*
 * Exercises the notification centre. Tests cover which observations a post reaches by name and
 * sender, and show that a sender is matched as a whole object whatever base pointer was used.
 * Inside a callback, removals take effect at once and additions wait for the next post. Removal
 * can target observer, name and sender. Tokens end their observation when reset or destroyed, and
 * a moved-from token is inactive. Delivery happens on the posting thread. ZWObjectRef's tracking
 * of shared and QObject lifetimes is checked last.
 */
#include "ZWNotificationCenter.h"
#include "ZWObject.h"

#include <QObject>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Records what each observer received as "observer:name".
struct Recorder {
    QStringList lines;
    ZWNotificationCenter::Callback callbackFor(const QString& who)
    {
        // The callback captures this, so every delivery appends to this recorder's list.
        return [this, who](const ZWNotification& n) { lines << who + QLatin1Char(':') + n.name(); };
    }
};

struct Base1 {
    virtual ~Base1() = default;
    int a = 1;
};
struct Base2 {
    virtual ~Base2() = default;
    int b = 2;
};
// Both bases have data members, so they are distinct subobjects at different addresses, and a
// Base1* and a Base2* to one Sender differ as raw pointers.
struct Sender : Base1, Base2 {};

} // namespace

TEST(ZWNotificationCenter, MatchesByNameAndSender)
{
    ZWNotificationCenter center;
    Recorder rec;
    int senderA = 0, senderB = 0, observer = 0;
    struct Row {
        const char* who;
        QString name;
        const void* sender;
    };
    // An empty name matches every name and a null sender matches every sender; rows are registered
    // in this order, which is the order of delivery.
    const Row rows[] = {
        {"any", {}, nullptr},
        {"name", QStringLiteral("N"), nullptr},
        {"nameA", QStringLiteral("N"), &senderA},
        {"anyNameB", {}, &senderB},
        {"other", QStringLiteral("M"), nullptr},
    };
    for (const Row& r : rows)
        center.addObserver(&observer, r.name, r.sender, rec.callbackFor(QString::fromLatin1(r.who)));

    // N from A reaches "any", "name" and "nameA"; "anyNameB" waits for B and "other" for M.
    center.post(QStringLiteral("N"), &senderA);
    EXPECT_EQ(rec.lines, (QStringList{"any:N", "name:N", "nameA:N"}));
    rec.lines.clear();
    center.post(QStringLiteral("N"), &senderB);
    EXPECT_EQ(rec.lines, (QStringList{"any:N", "name:N", "anyNameB:N"}));
    rec.lines.clear();
    // A post with no sender reaches only observations that accept any sender and any name, so
    // "name" and "nameA" stay silent for Z.
    center.post(QStringLiteral("Z"));
    EXPECT_EQ(rec.lines, (QStringList{"any:Z"}));
}

TEST(ZWNotificationCenter, SenderIdentityIsTheWholeObject)
{
    ZWNotificationCenter center;
    Sender sender;
    int calls = 0;
    int readBack = 0;
    const Base2* asBase2 = &sender;
    // Registered with the Base2 view of the sender, while the post below uses the Base1 view.
    center.addObserver(&calls, QStringLiteral("N"), asBase2, [&](const ZWNotification& n) {
        ++calls;
        // Only the exact type the sender was posted as can be read back from a plain class.
        EXPECT_EQ(n.objectAs<Base2>(), nullptr);
        if (Base1* b1 = n.objectAs<Base1>())
            readBack = b1->a;
    });
    // Delivery still happens although the two pointers differ, so matching uses the whole object.
    // The last argument is user info the callback does not read.
    center.post(QStringLiteral("N"), static_cast<Base1*>(&sender), {{QStringLiteral("k"), 1}});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(readBack, 1);
}

TEST(ZWNotificationCenter, ChangesDuringDeliveryAreSafe)
{
    ZWNotificationCenter center;
    Recorder rec;
    int first = 0, second = 0, third = 0;
    // Trace of the first post: "first" records itself, removes its own and every observation of
    // second, then registers third. The nested Inner post then finds no observer, since second's
    // Inner observation went with it and third listens only to N.
    center.addObserver(&first, QStringLiteral("N"), nullptr, [&](const ZWNotification& n) {
        rec.lines << QStringLiteral("first");
        center.removeObserver(&first);  // itself
        center.removeObserver(&second); // a later observer of this very post
        center.addObserver(&third, QStringLiteral("N"), nullptr, rec.callbackFor(QStringLiteral("third")));
        center.post(QStringLiteral("Inner"), n.object());
    });
    center.addObserver(&second, QStringLiteral("N"), nullptr, rec.callbackFor(QStringLiteral("second")));
    // The same observer holds two observations, and removeObserver with no name drops both.
    center.addObserver(&second, QStringLiteral("Inner"), nullptr, rec.callbackFor(QStringLiteral("second")));

    center.post(QStringLiteral("N"));
    // The removed observer hears neither the nested post nor the rest of the outer one; the one
    // added during delivery waits for the next post.
    EXPECT_EQ(rec.lines, (QStringList{"first"}));
    rec.lines.clear();
    center.post(QStringLiteral("N"));
    EXPECT_EQ(rec.lines, (QStringList{"third:N"}));
}

TEST(ZWNotificationCenter, RemovalByObserverNameAndSender)
{
    ZWNotificationCenter center;
    Recorder rec;
    int observer = 0, other = 0, senderA = 0, senderB = 0;
    center.addObserver(&observer, QStringLiteral("N"), &senderA, rec.callbackFor(QStringLiteral("NA")));
    center.addObserver(&observer, QStringLiteral("N"), &senderB, rec.callbackFor(QStringLiteral("NB")));
    center.addObserver(&observer, QStringLiteral("M"), nullptr, rec.callbackFor(QStringLiteral("M")));
    center.addObserver(&other, QStringLiteral("N"), nullptr, rec.callbackFor(QStringLiteral("other")));

    // Only the N-from-A observation goes. N from A then reaches only "other"; N from B reaches
    // "NB" and then "other", in registration order.
    center.removeObserver(&observer, QStringLiteral("N"), &senderA);
    center.post(QStringLiteral("N"), &senderA);
    center.post(QStringLiteral("N"), &senderB);
    EXPECT_EQ(rec.lines, (QStringList{"other:N", "NB:N", "other:N"}));

    rec.lines.clear();
    // A null sender in removal covers every sender for that name, so only the M observation
    // survives.
    center.removeObserver(&observer, QStringLiteral("N"), nullptr); // every sender
    center.post(QStringLiteral("N"), &senderB);
    center.post(QStringLiteral("M"));
    EXPECT_EQ(rec.lines, (QStringList{"other:N", "M:M"}));

    rec.lines.clear();
    center.removeObserver(&observer);
    center.post(QStringLiteral("M"));
    EXPECT_TRUE(rec.lines.isEmpty());
}

// Observers, tokens and any-name observations removed a few at a time between posts: the rest still hear
// each post once, in registration order, and a name whose observations are all gone can be observed again.
TEST(ZWNotificationCenter, ManyRemovalsKeepTheRestInOrder)
{
    ZWNotificationCenter center;
    Recorder rec;
    constexpr int kCount = 30;
    int observers[kCount] = {};
    std::vector<ZWNotificationToken> tokens;
    // Multiples of 3 observe N through tokens; remainder 1 adds N observers; remainder 2 adds
    // any-name observers, which also hear N.
    for (int i = 0; i < kCount; ++i) {
        const QString who = QString::number(i);
        if (i % 3 == 0)
            tokens.push_back(center.observe(QStringLiteral("N"), nullptr, rec.callbackFor(who)));
        else
            center.addObserver(&observers[i], i % 3 == 1 ? QStringLiteral("N") : QString(), nullptr, rec.callbackFor(who));
    }
    QStringList expected;
    for (int i = 0; i < kCount; ++i)
        expected << QString::number(i) + QStringLiteral(":N");
    auto removeOne = [&](int i) {
        if (i % 3 == 0)
            tokens[size_t(i / 3)].reset();
        else
            center.removeObserver(&observers[i]);
        expected.removeOne(QString::number(i) + QStringLiteral(":N"));
    };
    for (int round = 0; round < 4; ++round) {
        for (int i = round; i < kCount; i += 4)
            if (round < 3 || i % 5)
                removeOne(i);
        rec.lines.clear();
        center.post(QStringLiteral("N"));
        EXPECT_EQ(rec.lines, expected) << round;
    }
    EXPECT_EQ(expected, QStringList{QStringLiteral("15:N")});

    for (int i = 0; i < kCount; ++i)
        if (expected.contains(QString::number(i) + QStringLiteral(":N")))
            removeOne(i);
    rec.lines.clear();
    center.post(QStringLiteral("N"));
    EXPECT_TRUE(rec.lines.isEmpty());
    // Every observation of N is now gone; a new one must still be delivered.
    center.addObserver(&observers[0], QStringLiteral("N"), nullptr, rec.callbackFor(QStringLiteral("again")));
    center.post(QStringLiteral("N"));
    EXPECT_EQ(rec.lines, QStringList{QStringLiteral("again:N")});
}

TEST(ZWNotificationCenter, ObservationsEndWithTheirObserver)
{
    ZWNotificationCenter center;
    int calls = 0;
    {
        QObject observer;
        center.addObserver(&observer, QStringLiteral("N"), nullptr, [&](const ZWNotification&) { ++calls; });
        // Destroying the QObject observer at the end of this block ends its observation, so the
        // post after the block is not counted.
        center.post(QStringLiteral("N"));
    }
    center.post(QStringLiteral("N"));
    EXPECT_EQ(calls, 1);

    {
        ZWNotificationToken token =
            center.observe(QStringLiteral("N"), nullptr, [&](const ZWNotification&) { ++calls; });
        // The moved-to token keeps the observation and the moved-from one reports inactive.
        // Destroying the moved-to token ends it, so the count stays at 2.
        ZWNotificationToken moved = std::move(token);
        EXPECT_FALSE(token.isActive());
        center.post(QStringLiteral("N"));
    }
    center.post(QStringLiteral("N"));
    EXPECT_EQ(calls, 2);

    // A token may outlive its centre.
    ZWNotificationToken late;
    {
        ZWNotificationCenter shortLived;
        late = shortLived.observe(QStringLiteral("N"), nullptr, [](const ZWNotification&) {});
    }
    // Resetting a token whose centre is already destroyed must complete without fault.
    late.reset();
}

TEST(ZWNotificationCenter, DeliversOnThePostingThread)
{
    ZWNotificationCenter center;
    std::thread::id deliveredOn;
    // The centre's address serves only as the observer identity here.
    center.addObserver(&center, QStringLiteral("N"), nullptr,
                       [&](const ZWNotification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id postedOn;
    std::thread poster([&] {
        postedOn = std::this_thread::get_id();
        center.post(QStringLiteral("N"));
    });
    poster.join();
    EXPECT_EQ(deliveredOn, postedOn);
}

TEST(ZWObjectRef, TracksQObjectsAndSharedObjects)
{
    // Built from a shared pointer, the reference is tracked and reads back null once the last
    // owner lets go.
    auto object = std::make_shared<ZWObject>();
    ZWObjectRef shared(object);
    EXPECT_TRUE(shared.isTracked());
    EXPECT_EQ(shared.as<ZWObject>(), object.get());
    object.reset();
    EXPECT_FALSE(shared.isAlive());
    EXPECT_EQ(shared.as<ZWObject>(), nullptr);

    auto* qobject = new QObject;
    ZWObjectRef ref(qobject);
    EXPECT_EQ(ref.as<QObject>(), qobject);
    delete qobject;
    EXPECT_FALSE(ref.isAlive());
    EXPECT_EQ(ref.as<QObject>(), nullptr);

    // A stack object has no owner to track, so the reference is untracked and always reports
    // alive.
    ZWObject onStack;
    EXPECT_FALSE(ZWObjectRef(&onStack).isTracked());
    EXPECT_TRUE(ZWObjectRef(&onStack).isAlive());
}
