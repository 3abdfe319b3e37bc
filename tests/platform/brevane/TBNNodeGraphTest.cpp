/*
 * Tests the node graph. An input connects to at most one output while an output fans out to many
 * inputs, and nodes own their ports while a patch owns an ordered list of nodes. It also covers
 * the upstream search through cycles, sort levels counted from published outputs, observer
 * bookkeeping and copying. LinkNode has one typed input and one untyped output, and linkTo appends
 * further inputs so one node can point at several targets. Recorder flattens each observer
 * callback into the patch name, the "layer" entry and the node names. Several tests drop a node's
 * last shared_ptr to show that connections and ownership vanish with it.
 */
#include "TBNMutablePatch.h"
#include "TBNNode.h"
#include "TBNNodeObserver.h"
#include "ZWBrevaneRegisterTypes.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

namespace {

// A node with one input and one output, as project blocks have.
class LinkNode : public TBNNode {
    ZW_OBJECT(LinkNode, TBNNode)
public:
    explicit LinkNode(const QString& name = QString()) : TBNNode(name)
    {
        // The first input in the list is what primeInput returns.
        _setInputs({TBNInput::create(QStringLiteral("outgoing link"), QStringLiteral("projectMap::goTo"))});
        _setOutputs({TBNOutput::create(QStringLiteral("incoming"))});
    }
    // Adds an input linking to `target`'s prime output.
    void linkTo(const TBNNode& target)
    {
        auto input = TBNInput::create(QStringLiteral("outgoing link"), QStringLiteral("projectMap::goTo"));
        // The new input is appended to the existing ones and installed before it is connected, so
        // it already belongs to this node.
        QList<TBNInputPtr> list = inputs();
        list.append(input);
        _setInputs(list);
        input->connectToOutput(target.primeOutput());
    }
};
ZW_DEFINE_CLASS(LinkNode, TBNNode)

std::shared_ptr<LinkNode> node(const QString& name)
{
    // A free node that no patch lists until addNode is called.
    return std::make_shared<LinkNode>(name);
}

struct Recorder : TBNNodeObserver {
    QList<QStringList> calls;
    void nodesWereModified(const QList<TBNNodePtr>& nodes, TBNMutablePatch* patch, const QVariantMap& info) override
    {
        // A missing "layer" entry records as an empty string.
        QStringList names{patch->name(), info.value(QStringLiteral("layer")).toString()};
        for (const auto& n : nodes)
            names.append(n->name());
        calls.append(names);
    }
};

} // namespace

TEST(TBNNodeGraph, AnInputHasOneOutputAndAnOutputAnyNumberOfInputs)
{
    auto a = node(QStringLiteral("A")), b = node(QStringLiteral("B")), c = node(QStringLiteral("C"));
    TBNInputPtr in = a->primeInput();
    EXPECT_EQ(in->owner(), a.get());
    EXPECT_EQ(in->typeKey(), QStringLiteral("projectMap::goTo"));
    EXPECT_TRUE(b->primeOutput()->typeKey().isNull()); // no type

    in->connectToOutput(b->primeOutput());
    c->primeInput()->connectToOutput(b->primeOutput());
    // Inputs are listed in the order they connected.
    EXPECT_EQ(b->primeOutput()->connectedInputs(), (QList<TBNInputPtr>{in, c->primeInput()}));

    // Connecting an already connected input first removes it from its old output's list.
    in->connectToOutput(c->primeOutput()); // replaces the earlier connection
    EXPECT_EQ(in->connectedOutput(), c->primeOutput());
    EXPECT_EQ(b->primeOutput()->connectedInputs(), QList<TBNInputPtr>{c->primeInput()});

    in->disconnect();
    EXPECT_FALSE(in->isConnected());
    EXPECT_TRUE(c->primeOutput()->connectedInputs().isEmpty());

    // A connection vanishes with either end.
    c->primeInput()->connectToOutput(b->primeOutput());
    // The shared_ptr is B's only owner, so this destroys the node and with it the connection.
    b.reset();
    EXPECT_FALSE(c->primeInput()->isConnected());
    a->primeInput()->connectToOutput(c->primeOutput());
    a.reset();
    EXPECT_TRUE(c->primeOutput()->connectedInputs().isEmpty());
}

TEST(TBNNodeGraph, ReplacingPortsReleasesTheDroppedOnes)
{
    auto a = node(QStringLiteral("A")), b = node(QStringLiteral("B"));
    TBNInputPtr old = a->primeInput();
    old->connectToOutput(b->primeOutput());
    auto fresh = TBNInput::create(QStringLiteral("nested"), QStringLiteral("projectMap::nested"));
    // The whole list is replaced; the dropped input loses both its owner and its connection.
    a->_setInputs({fresh});
    EXPECT_EQ(a->primeInput(), fresh);
    EXPECT_EQ(fresh->owner(), a.get());
    EXPECT_EQ(old->owner(), nullptr);
    EXPECT_FALSE(old->isConnected());
    EXPECT_TRUE(b->primeOutput()->connectedInputs().isEmpty());

    // A port taken over by another node leaves the first node's list.
    b->_setInputs({fresh});
    EXPECT_TRUE(a->inputs().isEmpty());
    EXPECT_EQ(a->primeInput(), nullptr);
    EXPECT_EQ(fresh->owner(), b.get());

    // Destroying a node leaves its ports without an owner.
    TBNOutputPtr out = b->primeOutput();
    b.reset();
    EXPECT_EQ(out->owner(), nullptr);
}

TEST(TBNNodeGraph, UpstreamSearchEndsOnCycles)
{
    auto a = node(QStringLiteral("A")), b = node(QStringLiteral("B")), c = node(QStringLiteral("C")),
         d = node(QStringLiteral("D")), e = node(QStringLiteral("E"));
    // A → B → C → B (a cycle), C → D; E stands alone; D links to itself.
    a->linkTo(*b);
    b->linkTo(*c);
    c->linkTo(*b);
    c->linkTo(*d);
    d->linkTo(*d);

    const struct {
        TBNNode* from;
        TBNNode* to;
        bool expected;
    } cases[] = {
        {a.get(), b.get(), true},  {a.get(), d.get(), true},  {b.get(), b.get(), true}, // through the cycle
        {d.get(), d.get(), true},                                                       // a self link
        {a.get(), a.get(), false},                                                      // nothing leads back to A
        {b.get(), a.get(), false}, {a.get(), e.get(), false},                           // the cycle is walked once
        {e.get(), a.get(), false}, {a.get(), nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.from->hasUpstreamConnectionToNode(c.to), c.expected)
            << c.from->name().toStdString() << " -> " << (c.to ? c.to->name().toStdString() : "none");
}

TEST(TBNMutablePatch, KeepsAnOrderedNodeListItOwns)
{
    ZWLogCapture log;
    TBNMutablePatch patch;
    patch.setName(QStringLiteral("graph"));
    auto a = node(QStringLiteral("A")), b = node(QStringLiteral("B")), twin = node(QStringLiteral("A"));
    patch.addNode(a);
    patch.addNode(b);
    patch.addNode(twin);
    // Adding a node already in the list, or null, leaves the list unchanged; a second node with an
    // existing name is still accepted.
    patch.addNode(a);       // already listed
    patch.addNode(nullptr); // ignored
    EXPECT_EQ(patch.allNodes(), (QList<TBNNodePtr>{a, b, twin}));
    EXPECT_EQ(a->owner(), &patch);
    // Lookup is case-sensitive and returns the earliest node in list order.
    EXPECT_EQ(patch.nodeNamed(QStringLiteral("A")), a); // first match
    EXPECT_EQ(patch.nodeNamed(QStringLiteral("a")), nullptr);

    TBNMutablePatch other;
    // A node belongs to one patch at a time: adding it elsewhere is refused and logged rather than
    // moving it.
    other.addNode(a); // still listed by the first patch
    EXPECT_TRUE(other.allNodes().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("already belongs to patch 'graph'")));

    patch.moveNodeToIndex(twin, 0);
    EXPECT_EQ(patch.allNodes(), (QList<TBNNodePtr>{twin, a, b}));

    // Deleting cuts the node's connections and withdraws its published outputs.
    a->linkTo(*b);
    twin->primeInput()->connectToOutput(a->primeOutput());
    patch.setOutputBinding(a->primeOutput(), QStringLiteral("rootOutput"));
    patch.setOutputBinding(b->primeOutput(), QStringLiteral("other"));
    patch.deleteNode(a);
    EXPECT_EQ(patch.allNodes(), (QList<TBNNodePtr>{twin, b}));
    EXPECT_EQ(a->owner(), nullptr);
    EXPECT_FALSE(twin->primeInput()->isConnected());
    EXPECT_TRUE(b->primeOutput()->connectedInputs().isEmpty());
    EXPECT_EQ(patch.outputBindingKeys(), QStringList{QStringLiteral("other")});
    // Deleting or unbinding something absent is a no-op; a null output removes the binding for
    // that key.
    patch.deleteNode(a); // no longer listed: nothing happens
    patch.setOutputBinding(nullptr, QStringLiteral("other"));
    EXPECT_TRUE(patch.outputBindingKeys().isEmpty());
}

// The node whose output is published gets level 1, and each node it links to gets one more than
// the highest level leading to it. So C takes 4 by way of A and B rather than 2 by the direct
// link, and the cycle's link back to A does not raise A again. Unreached nodes stay at 0.
TEST(TBNMutablePatch, SortLevelsGrowUpstreamOfPublishedOutputs)
{
    TBNMutablePatch patch;
    QMap<QString, std::shared_ptr<LinkNode>> n;
    for (const char* name : {"Start", "A", "B", "C", "Loose", "Cyc1", "Cyc2"}) {
        n[QString::fromLatin1(name)] = node(QString::fromLatin1(name));
        patch.addNode(n[QString::fromLatin1(name)]);
    }
    // Start goes to A and C, A goes to B, B goes to C: C is reached by ways of length 1 and 3.
    n["Start"]->linkTo(*n["A"]);
    n["Start"]->linkTo(*n["C"]);
    n["A"]->linkTo(*n["B"]);
    n["B"]->linkTo(*n["C"]);
    // C goes on into a cycle that leads back to A.
    n["C"]->linkTo(*n["Cyc1"]);
    n["Cyc1"]->linkTo(*n["Cyc2"]);
    n["Cyc2"]->linkTo(*n["A"]);
    patch.setOutputBinding(n["Start"]->primeOutput(), QStringLiteral("rootOutput"));
    patch.sortNodesRecursivelyFromPublishedOutputs();

    const QMap<QString, qint64> expected{{"Start", 1}, {"A", 2}, {"B", 3}, {"C", 4},
                                        {"Cyc1", 5},  {"Cyc2", 6}, {"Loose", 0}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(n[it.key()]->sortLevel(), it.value()) << it.key().toStdString();

    // Without published outputs every level goes back to 0.
    patch.setOutputBinding(nullptr, QStringLiteral("rootOutput"));
    patch.sortNodesRecursivelyFromPublishedOutputs();
    for (const auto& node : patch.allNodes())
        EXPECT_EQ(node->sortLevel(), 0);
}

TEST(TBNMutablePatch, TellsItsObserversAndForgetsThemSafely)
{
    auto patch = std::make_shared<TBNMutablePatch>();
    patch->setName(QStringLiteral("p"));
    auto a = node(QStringLiteral("A"));
    patch->addNode(a);
    Recorder first;
    {
        Recorder second;
        patch->addNodeObserver(&first);
        patch->addNodeObserver(&second);
        // A second registration of the same observer is ignored.
        patch->addNodeObserver(&first); // once only
        patch->notifyNodeObservers({a}, {{QStringLiteral("layer"), QStringLiteral("L")}});
        EXPECT_EQ(second.calls.size(), 1);
    } // `second` is destroyed and leaves the patch
    EXPECT_EQ(patch->nodeObservers().size(), 1);
    patch->notifyNodeObservers({a}, {});
    EXPECT_EQ(first.calls, (QList<QStringList>{{"p", "L", "A"}, {"p", "", "A"}}));

    patch->removeNodeObserver(&first);
    patch->notifyNodeObservers({a}, {});
    EXPECT_EQ(first.calls.size(), 2);

    // A patch destroyed before its observer leaves no dangling entry behind.
    auto second = std::make_shared<TBNMutablePatch>();
    second->addNodeObserver(&first);
    second.reset();
    patch->addNodeObserver(&first);
    EXPECT_EQ(patch->nodeObservers(), QList<TBNNodeObserver*>{&first});
}

TEST(TBNNode, CopyIsANewNodeOfTheSameClassWithTheName)
{
    ZWBrevaneRegisterTypes();
    auto a = node(QStringLiteral("Screen")), b = node(QStringLiteral("B"));
    TBNMutablePatch patch;
    patch.addNode(a);
    a->setCenterPoint({300, 40});
    a->primeInput()->connectToOutput(b->primeOutput());
    auto copy = std::dynamic_pointer_cast<LinkNode>(a->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("Screen"));
    EXPECT_EQ(copy->owner(), nullptr);
    // The copy keeps the class and name but not the owner, position, or connection; it has only
    // the constructor's input, as a fresh port.
    EXPECT_EQ(copy->centerPoint(), TBNNode::initialCenterPoint());
    ASSERT_EQ(copy->inputs().size(), 1);
    EXPECT_NE(copy->primeInput(), a->primeInput());
    EXPECT_FALSE(copy->primeInput()->isConnected());
}
