/*
 * Tests that keyed archiving round-trips stream patches, single nodes, curve lists, fcurves and
 * gradients, and that damaged curve data is refused. Each test first calls registerTypes, which
 * registers the brevane types and MixNode with the shared class registry. Objects are written with
 * PlinthArchive and read back with ZWKeyedUnarchiver. Patches are compared through the connections
 * helper, which turns every input's link into text. Round trips are also checked byte for byte by
 * archiving the decoded object again.
 */
#include "PlinthArchiveTestSupport.h"
#include "TBNMutablePatch.h"
#include "ZWBrevaneRegisterTypes.h"
#include "ZWClassRegistry.h"
#include "ZWCurveList.h"
#include "ZWFcurve.h"
#include "ZWGradient.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"
#include "ZWScriptableBaseNode.h"
#include "ZWStreamPatch.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A render-like node: two inputs, one output, made by its constructor.
class MixNode : public ZWStreamNode {
    ZW_OBJECT(MixNode, ZWStreamNode)
public:
    explicit MixNode(const QString& name = QString()) : ZWStreamNode(name)
    {
        // Input order matters: the tests connect by index, with 0 being "image" and 1 being
        // "background".
        _setInputs({TBNInput::create(QStringLiteral("image")), TBNInput::create(QStringLiteral("background"))});
        _setOutputs({TBNOutput::create(QStringLiteral("mixed"))});
    }
};
ZW_DEFINE_CLASS(MixNode, ZWStreamNode)

void registerTypes()
{
    ZWBrevaneRegisterTypes();
    ZWClassRegistry::shared().registerClass<MixNode>();
}

template <class T> std::shared_ptr<T> unarchive(const QByteArray& data, ZWError* error = nullptr)
{
    // The class info of T is passed as the expected class, and the result is cast statically; a
    // failed read gives null, which the tests check with ASSERT_TRUE or EXPECT_FALSE.
    return std::static_pointer_cast<T>(ZWKeyedUnarchiver::unarchiveObjectWithData(data, &T::staticClassInfo(), error));
}

// "node.input → node.output" for every connection of the patch's nodes, in node and input order.
QStringList connections(const TBNMutablePatch& patch, const ZWStreamPatch* stream = nullptr)
{
    QStringList out;
    // Unconnected inputs are skipped, so only real links appear, in allNodes order and then input
    // index order.
    for (const TBNNodePtr& node : patch.allNodes()) {
        for (qint64 i = 0; i < node->inputs().size(); ++i) {
            TBNOutputPtr output = node->inputAtIndex(i)->connectedOutput();
            if (!output)
                continue;
            QString target;
            // An output that is a patch input binding prints as its key in angle brackets, for
            // example "a.1 -> <backgroundImage>"; otherwise it prints as the owner's name and
            // output index, or "?" when it has no owner.
            if (stream && !stream->inputBindingKeyForOutput(output.get()).isNull())
                target = QStringLiteral("<") + stream->inputBindingKeyForOutput(output.get()) + QStringLiteral(">");
            else if (output->owner())
                target = output->owner()->name() + QLatin1Char('.') + QString::number(output->owner()->indexOfOutput(output.get()));
            else
                target = QStringLiteral("?");
            out.append(QStringLiteral("%1.%2 -> %3").arg(node->name()).arg(i).arg(target));
        }
    }
    return out;
}

} // namespace

TEST(BrevaneArchive, AStreamPatchRoundTripsWithItsConnections)
{
    registerTypes();
    auto patch = std::make_shared<ZWStreamPatch>();
    patch->setName(QStringLiteral("screen"));
    patch->setGlobalScaleFactor(1.5);
    patch->setPrefersRenderSpeedToPrecision(true);
    // The returned output belongs to the patch binding rather than to a node, so the connections
    // helper prints it as <backgroundImage>.
    TBNOutputPtr background = patch->addInputBindingWithType(0, QStringLiteral("backgroundImage"));
    auto a = ZWStreamNode::create<MixNode>(QStringLiteral("a"));
    auto b = ZWStreamNode::create<MixNode>(QStringLiteral("b"));
    auto script = ZWStreamNode::create<ZWScriptableBaseNode>(QStringLiteral("canvas"));
    // Gives the script node one output with type key "kind", which is checked after decoding.
    script->_setOutputs({TBNOutput::create(QStringLiteral("out"), QStringLiteral("kind"))});
    script->setNodeScript(QStringLiteral("function generateInCanvas(c) { return 1 < 2; }"));
    script->setTag(8200);
    a->setCenterPoint({12.5, -3});
    for (const TBNNodePtr& n : QList<TBNNodePtr>{a, b, script})
        patch->addNode(n);
    a->inputAtIndex(0)->connectToOutput(script->primeOutput());
    a->inputAtIndex(1)->connectToOutput(background);
    b->inputAtIndex(0)->connectToOutput(a->primeOutput());
    // The self-loop makes the archive handle a cycle; it is checked after decoding with
    // hasUpstreamConnectionToNode.
    b->inputAtIndex(1)->connectToOutput(b->primeOutput()); // a cycle of one node
    patch->setOutputBinding(b->primeOutput(), QStringLiteral("compositedLayers"));

    const QByteArray data = PlinthArchive(patch);
    ZWError error;
    auto decoded = unarchive<ZWStreamPatch>(data, &error);
    ASSERT_TRUE(decoded) << error.description.toStdString();
    EXPECT_EQ(decoded->name(), QStringLiteral("screen"));
    EXPECT_EQ(decoded->globalScaleFactor(), 1.5);
    EXPECT_TRUE(decoded->prefersRenderSpeedToPrecision());
    ASSERT_EQ(decoded->allNodes().size(), 3);
    // Comparing against the original's own description means any lost or rewired link shows up as
    // a list difference; the next check pins the exact expected text.
    EXPECT_EQ(connections(*decoded, decoded.get()), connections(*patch, patch.get()));
    EXPECT_EQ(connections(*decoded, decoded.get()),
              (QStringList{"a.0 -> canvas.0", "a.1 -> <backgroundImage>", "b.0 -> a.0", "b.1 -> b.0"}));
    // Every decoded node must point back at the decoded patch as its owner.
    for (const TBNNodePtr& n : decoded->allNodes())
        EXPECT_EQ(n->owner(), decoded.get());

    auto da = std::dynamic_pointer_cast<MixNode>(decoded->nodeNamed(QStringLiteral("a")));
    auto db = decoded->nodeNamed(QStringLiteral("b"));
    auto ds = std::dynamic_pointer_cast<ZWScriptableBaseNode>(decoded->nodeNamed(QStringLiteral("canvas")));
    ASSERT_TRUE(da && db && ds);
    EXPECT_EQ(da->centerPoint(), QPointF(12.5, -3));
    EXPECT_EQ(ds->tag(), 8200);
    EXPECT_EQ(ds->nodeScript(), script->nodeScript());
    EXPECT_EQ(ds->primeOutput()->typeKey(), QStringLiteral("kind"));
    // An input created without a type key still has a null key after the round trip.
    EXPECT_TRUE(da->primeInput()->typeKey().isNull());
    EXPECT_EQ(decoded->nodeOutputForOutputBinding(QStringLiteral("compositedLayers")), db->primeOutput());
    EXPECT_TRUE(db->hasUpstreamConnectionToNode(db.get()));

    // Writing the decoded patch again gives the same bytes.
    EXPECT_EQ(PlinthArchive(decoded), data);
}

TEST(BrevaneArchive, OnlyConnectionsAmongArchivedNodesAreKept)
{
    registerTypes();
    auto inside = std::make_shared<MixNode>(QStringLiteral("inside"));
    auto outside = std::make_shared<MixNode>(QStringLiteral("far away node"));
    // The input's source node "far away node" is never archived, while input 1 loops back to the
    // archived node itself.
    inside->inputAtIndex(0)->connectToOutput(outside->primeOutput());
    inside->inputAtIndex(1)->connectToOutput(inside->primeOutput());

    const QByteArray data = PlinthArchive(inside);
    // The outside node's name must not appear in the bytes at all.
    EXPECT_FALSE(data.contains("far away node"));
    auto decoded = unarchive<MixNode>(data);
    ASSERT_TRUE(decoded);
    // The link to the unarchived node is dropped, but the self-link survives.
    EXPECT_FALSE(decoded->inputAtIndex(0)->isConnected());
    EXPECT_EQ(decoded->inputAtIndex(1)->connectedOutput(), decoded->primeOutput());
}

TEST(BrevaneArchive, CurvesAndGradientsRoundTrip)
{
    registerTypes();
    auto curve = std::make_shared<ZWCurveList>();
    curve->appendLinearSegmentToPoint({0, 0});
    curve->appendCurveSegmentToPoint({10, 5}, 6, {1, 2}, {3, 4});
    // The values -1/3 and 1e-300 test whether doubles survive the text form at full precision.
    curve->appendCurveSegmentToPoint({-1.0 / 3, 1e-300}, 99, {0.1, 0.2}, {0.3, 0.4});
    KMCurveSegment withFourth = curve->lastSegment();
    // Sets the optional fourth point on the last segment and writes it back at index 2, so that
    // field is covered too.
    ZWSetSegmentFourth(withFourth, {7, 8});
    curve->setSegment(withFourth, 2);
    curve->close();
    auto fcurve = std::make_shared<ZWFcurve>(QStringLiteral("opacity"));
    fcurve->appendCurveSegmentToPoint({0.5, 1}, 4, {0.2, 0}, {0.3, 1});
    auto gradient = ZWGradient::gradientWithBeginningColor(ZWColor::colorWithWhite(0.9, 1), ZWColor::colorWithRGBA_sRGB(0.1, 0.2, 0.3, 0.5))
                        ->gradientByAddingColorStop(ZWColor::colorWithRGBA(1, 0, 0, 1, ZWColor::Space::DeviceRGB), 0.3);
    gradient->setGradientType(ZWGradient::Radial);

    for (const ZWObjectPtr& object : QList<ZWObjectPtr>{curve, fcurve, gradient}) {
        const QByteArray data = PlinthArchive(object);
        ZWError error;
        // No expected class is passed here, because the loop decodes three different classes.
        ZWObjectPtr decoded = ZWKeyedUnarchiver::unarchiveObjectWithData(data, nullptr, &error);
        ASSERT_TRUE(decoded) << object->className().toStdString() << ": " << error.description.toStdString();
        EXPECT_EQ(decoded->className(), object->className());
        EXPECT_TRUE(decoded->isEqual(*object)) << object->className().toStdString();
        EXPECT_EQ(PlinthArchive(decoded), data) << object->className().toStdString();
    }
}

TEST(BrevaneArchive, DamagedCurveDataIsRefused)
{
    registerTypes();
    ZWLogCapture log;
    auto curve = std::make_shared<ZWCurveList>();
    curve->appendLinearSegmentToPoint({0, 0});
    curve->appendLinearSegmentToPoint({1, 1});
    const QString xml = QString::fromUtf8(PlinthArchive(curve));
    // The capture group holds the key and the opening integer tag, so the replacement swaps only
    // the count digits.
    static const QRegularExpression count(QStringLiteral("(<key>ZWCurveList::numberOfSegments</key>\\s*<integer>)2<"));
    ASSERT_TRUE(xml.contains(count));
    // The claimed counts are one more than the stored segments, a negative number, and a huge
    // value; each one must make unarchiving fail.
    for (const char* claimed : {"3", "-1", "2000000000000000000"}) {
        QString damaged = xml;
        damaged.replace(count, QStringLiteral("\\1") + QString::fromLatin1(claimed) + QStringLiteral("<"));
        EXPECT_FALSE(unarchive<ZWCurveList>(damaged.toUtf8())) << claimed;
    }
}
