/*
 * Checks GlyvexTree as a document: the template trees, their round trips through the XML file and
 * the keyed archive, copies, node wiring, parameter ranges and the errors for bad files.
 * renderSample renders a tree over fixed textures and standard parameter values, so two trees can
 * be compared by what they draw as well as by the bytes of dotTorvixXMLData. Files are read
 * through treeFromDotTorvixXMLData. It takes an optional unarchiver delegate that may name a class
 * for an unknown node kind, and an optional ZWError that receives a domain, code, description and
 * userInfo when reading fails.
 */
#include "GlyvexBufNode_GaussianBlur.h"
#include "GlyvexKMMultipassRender.h"
#include "GlyvexOpNode_Blend.h"
#include "GlyvexOpNode_Premultiply.h"
#include "GlyvexTextureSourceNode.h"
#include "GlyvexTorvixFormat.h"
#include "GlyvexTree.h"
#include "TorvixTestHelpers.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWXRenderContext.h"

#include <QFile>
#include <QTemporaryDir>

using namespace torvixtest;

namespace {

class GlyvexTreeTest : public TorvixTest {};

// Every template these tests read; each must render something and survive both round trips.
const char* const kTemplates[] = {"blend-over-normal",        "blend-clipmask-combine-alpha",
                                  "colorize_and_blur_for_shadow", "blur_slider1",
                                  "Paper 3 pattern",          "Plain noise template pattern"};

// Renders a tree over a small fixed input: three textures, slider 1 and both colours.
std::vector<uint32_t> renderSample(const std::shared_ptr<GlyvexTree>& tree)
{
    // a and m are clear except the rectangle x 6..17, y 4..11; b is opaque everywhere.
    Surface a(24, 16), b(24, 16, argb(255, 10, 200, 30)), m(24, 16);
    for (uint32_t y = 4; y < 12; ++y)
        for (uint32_t x = 6; x < 18; ++x) {
            a.at(x, y) = argb(200, 180, 20, 90);
            // Mask alpha rises with x, from 60 at x 6 to 170 at x 17.
            m.at(x, y) = argb(uint32_t(x * 10), 0, 0, 0);
        }
    ZWXRenderContext context;
    context.setKMTexture(a.texture(), 0);
    context.setKMTexture(b.texture(), 1);
    context.setKMTexture(m.texture(), 2);
    // Slider 1 = 4 plus colours 1 and 2, the names the templates publish, so every template reads
    // its inputs.
    context.setDoubleValue(4, ZWXStandardParamName(256, 0));
    context.setRGBAValue({0.2, 0.4, 0.6, 0.8}, ZWXStandardParamName(512, 0));
    context.setRGBAValue({0.9, 0.1, 0.0, 1.0}, ZWXStandardParamName(512, 1));
    Surface out(24, 16);
    GlyvexKMMultipassRender renderer;
    // EXPECT so the function can still answer its pixels; callers compare whole vectors of 24 × 16
    // = 384 row-major pixels.
    EXPECT_TRUE(renderer.kmRenderTree(tree, out.ref, KMRect{0, 0, 24, 16}, &context, nullptr));
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 24; ++x)
            pixels.push_back(out.at(x, y));
    return pixels;
}

TEST_F(GlyvexTreeTest, TemplatesRenderAndRoundTripThroughFilesAndArchives)
{
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        auto tree = templateTree(QString::fromLatin1(name));
        ASSERT_TRUE(tree);
        ASSERT_TRUE(tree->rootNode());
        const auto pixels = renderSample(tree);
        // A template that drew nothing would make the later pixel comparisons prove nothing.
        EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; }));

        ZWError error;
        const QByteArray file = tree->dotTorvixXMLData(&error);
        ASSERT_FALSE(file.isEmpty()) << error.description.toStdString();
        auto fromFile = GlyvexTree::treeFromDotTorvixXMLData(file, nullptr, &error);
        ASSERT_TRUE(fromFile) << error.description.toStdString();
        // Writing the tree that was read gives the same bytes, and it draws the same pixels.
        EXPECT_EQ(fromFile->dotTorvixXMLData(), file);
        EXPECT_EQ(renderSample(fromFile), pixels);

        // The keyed archive must reproduce the tree: the same file bytes, the same pixels, and
        // every node pointing back to the unarchived tree.
        const QByteArray archive = ZWKeyedArchiver::archivedDataWithRootObject(tree, &error);
        ASSERT_FALSE(archive.isEmpty()) << error.description.toStdString();
        auto fromArchive = std::dynamic_pointer_cast<GlyvexTree>(
            ZWKeyedUnarchiver::unarchiveObjectWithData(archive, &GlyvexTree::staticClassInfo(), &error));
        ASSERT_TRUE(fromArchive) << error.description.toStdString();
        EXPECT_EQ(fromArchive->dotTorvixXMLData(), file);
        EXPECT_EQ(renderSample(fromArchive), pixels);
        for (const auto& node : fromArchive->allNodes())
            EXPECT_EQ(node->tree(), fromArchive);
    }
}

// Templates are read from their files once; every caller gets a tree of its own, the same as one read
// from the file, whatever earlier callers did to theirs.
TEST_F(GlyvexTreeTest, EveryReadOfATemplateGivesATreeOfItsOwn)
{
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        // Reads the template file directly, without treeFromTemplateResource, to build the
        // reference tree.
        QFile file(GlyvexTree::templateResourcePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto fresh = GlyvexTree::treeFromDotTorvixXMLData(file.readAll(), nullptr, nullptr);
        ASSERT_TRUE(fresh);
        const QByteArray expected = fresh->dotTorvixXMLData();

        const auto first = GlyvexTree::treeFromTemplateResource(QString::fromLatin1(name));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->dotTorvixXMLData(), expected);
        // Edits the first tree in two ways, removing a node and adding metadata; if trees were
        // shared, both edits would reach the second read.
        first->removeNode(first->allNodes().first());
        first->setMetadataValue(QStringLiteral("edited"), QStringLiteral("note"));

        const auto second = GlyvexTree::treeFromTemplateResource(QString::fromLatin1(name));
        ASSERT_TRUE(second);
        // Two distinct objects, although both come from the same template.
        EXPECT_NE(second, first);
        EXPECT_EQ(second->dotTorvixXMLData(), expected);
        EXPECT_EQ(second->publishedMetadata(), fresh->publishedMetadata());
        EXPECT_EQ(renderSample(second), renderSample(fresh));
        // The nodes of the second tree point back to it, not to the tree read before.
        for (const auto& node : second->allNodes())
            EXPECT_EQ(node->tree(), second);
    }
}

TEST_F(GlyvexTreeTest, TemplatesFeedTheStandardParameters)
{
    // Slider 1 is the blend opacity and the blur radius; colours 1 and 2 are the pattern's.
    const auto published = [](const std::shared_ptr<GlyvexTree>& tree) {
        QStringList names;
        for (const auto& node : tree->allNodes())
            for (const auto& parameter : node->parameters())
                if (!parameter.publishedName().isEmpty())
                    names.append(parameter.name() + QLatin1Char('=') + parameter.publishedName());
        return names;
    };
    EXPECT_EQ(published(templateTree(QStringLiteral("blend-over-normal"))), QStringList{QStringLiteral("Opacity=Slider 1")});
    EXPECT_EQ(published(templateTree(QStringLiteral("blur_slider1"))), QStringList{QStringLiteral("Radius=Slider 1")});
    EXPECT_EQ(published(templateTree(QStringLiteral("colorize_and_blur_for_shadow"))),
              (QStringList{QStringLiteral("Color=Color 1"), QStringLiteral("Radius=Slider 1")}));
    EXPECT_EQ(published(templateTree(QStringLiteral("Paper 3 pattern"))),
              (QStringList{QStringLiteral("Background color=Color 1"), QStringLiteral("Foreground color=Color 2")}));
    EXPECT_EQ(ZWXStandardParamName(256, 0), QStringLiteral("Slider 1"));
    // The pattern template publishes parameters but carries no metadata.
    EXPECT_TRUE(templateTree(QStringLiteral("Paper 3 pattern"))->publishedMetadata().isEmpty());
    // The blur node that the blur template's users configure.
    const auto nodes = templateTree(QStringLiteral("blur_slider1"))->allNodes();
    // The template keyword is required because node is a generic lambda parameter, so isKindOf is
    // a member template of a dependent type.
    const auto first = std::find_if(nodes.begin(), nodes.end(),
                                    [](const auto& node) { return node->template isKindOf<GlyvexBufNode_GaussianBlur>(); });
    ASSERT_NE(first, nodes.end());
    // blurDot in the render tests sets these two parameters by name, so both must exist.
    EXPECT_TRUE((*first)->parameterNamed(QStringLiteral("Fast approximation")));
    EXPECT_TRUE((*first)->parameterNamed(QStringLiteral("Vertical aspect")));
}

// A tree built by hand: copies are independent, metadata travels, loops are refused.
TEST_F(GlyvexTreeTest, BuildCopyAndMetadata)
{
    auto tree = GlyvexTree::create();
    auto source = GlyvexNode::createWithName<GlyvexTextureSourceNode>(QStringLiteral("src"), tree);
    auto blur = GlyvexNode::createWithName<GlyvexBufNode_GaussianBlur>(QStringLiteral("blur"), tree);
    tree->addNode(source);
    tree->addNode(blur);
    tree->addNode(source); // once only
    ASSERT_EQ(tree->allNodes().size(), 2);
    source->setIndexOfSourceImage(3);
    EXPECT_EQ(source->indexOfSourceImage(), 3);
    ASSERT_TRUE(blur->inputs().first()->connectToOutput(source->outputs().first()));
    ASSERT_TRUE(tree->rootInput()->connectToOutput(blur->outputs().first()));
    // Connecting the root input is what makes blur the root node.
    EXPECT_EQ(tree->rootNode(), blur);
    EXPECT_EQ(tree->rootInput()->connectedOutput()->ownerNode(), blur);
    EXPECT_EQ(blur->inputs().first()->connectedNode(), source);

    // A loop and a self-connection are refused.
    EXPECT_FALSE(blur->inputs().first()->connectToOutput(blur->outputs().first()));
    auto second = GlyvexNode::createWithName<GlyvexBufNode_GaussianBlur>(QStringLiteral("second"), tree);
    tree->addNode(second);
    ASSERT_TRUE(second->inputs().first()->connectToOutput(blur->outputs().first()));
    // second already reads blur, so letting blur read second would close a loop. The refused call
    // leaves blur still connected to source.
    EXPECT_FALSE(blur->inputs().first()->connectToOutput(second->outputs().first()));
    EXPECT_EQ(blur->inputs().first()->connectedNode(), source);
    // Removing the node that read blur brings the count back to two.
    tree->removeNode(second);
    EXPECT_EQ(tree->allNodes().size(), 2);

    // A string entry and a bool entry; the read-back below shows that the file carries both.
    tree->setMetadataValue(QStringLiteral("{276, 276}"), QStringLiteral("patternSize"));
    tree->setMetadataValue(QVariant(true), QStringLiteral("flag"));
    auto copy = tree->copy();
    auto deep = tree->deepCopy();
    // copy and deepCopy are checked alike: new node objects, the same metadata, blur still the
    // root and wired to the copied source, and byte-equal files.
    for (const auto& other : {copy, deep}) {
        ASSERT_EQ(other->allNodes().size(), 2);
        EXPECT_NE(other->allNodes().first(), source);
        EXPECT_EQ(other->publishedMetadata(), tree->publishedMetadata());
        EXPECT_EQ(other->rootNode()->name(), QStringLiteral("blur"));
        EXPECT_EQ(other->rootNode()->inputs().first()->connectedNode(), other->allNodes().first());
        EXPECT_EQ(other->dotTorvixXMLData(), tree->dotTorvixXMLData());
    }
    // Changing the copy's radius leaves the original at 4.0, so copies share no parameters.
    copy->rootNode()->parameterNamed(QStringLiteral("Radius"))->setFloatValue(50);
    EXPECT_EQ(blur->parameterNamed(QStringLiteral("Radius"))->floatValue(), 4.0f);

    // Metadata round trips through the file; a value the file cannot carry is an error, not a loss.
    auto read = GlyvexTree::treeFromDotTorvixXMLData(tree->dotTorvixXMLData(), nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->publishedMetadata(), tree->publishedMetadata());
    // QByteArray metadata cannot be written: the call answers empty data and sets
    // kGlyvexErrorBadValue rather than dropping the entry.
    tree->setMetadataValue(QByteArray("raw"), QStringLiteral("data"));
    ZWError error;
    EXPECT_TRUE(tree->dotTorvixXMLData(&error).isEmpty());
    EXPECT_EQ(error.code, kGlyvexErrorBadValue);
    // An invalid QVariant under the same key lets the tree be written again.
    tree->setMetadataValue(QVariant(), QStringLiteral("data"));
    EXPECT_FALSE(tree->dotTorvixXMLData().isEmpty());
}

TEST_F(GlyvexTreeTest, ParametersKeepTheirRange)
{
    auto blend = std::make_shared<GlyvexOpNode_Blend>();
    GlyvexParameter* mode = blend->parameterNamed(QStringLiteral("Blend mode"));
    GlyvexParameter* opacity = blend->parameterNamed(QStringLiteral("Opacity"));
    ASSERT_TRUE(mode && opacity);
    EXPECT_EQ(blend->parameterNamed(QStringLiteral("nothing")), nullptr);
    // Index 6 is accepted; 7 and -1 lie outside the menu and leave 6 in place.
    mode->setIndexOfSelectedItem(6);
    mode->setIndexOfSelectedItem(7);
    mode->setIndexOfSelectedItem(-1);
    EXPECT_EQ(mode->indexOfSelectedItem(), 6);
    // 1.5 is clamped to the top of the range, 1.0; NaN is ignored, so 1.0 stays.
    opacity->setFloatValue(1.5f);
    EXPECT_EQ(opacity->floatValue(), 1.0f);
    opacity->setFloatValue(NAN);
    EXPECT_EQ(opacity->floatValue(), 1.0f);
    // The context's value under the published name wins, clamped; one without a value leaves the stored.
    opacity->setFloatValue(0.25f);
    // Publishing the parameter as Slider 2 makes effectiveFloat look that name up in the context.
    // An empty context gives the stored 0.25, and a context value of 7 is clamped to 1.0.
    opacity->setPublishedName(QStringLiteral("Slider 2"));
    ZWXRenderContext context;
    EXPECT_EQ(opacity->effectiveFloat(&context), 0.25f);
    context.setDoubleValue(7, QStringLiteral("Slider 2"));
    EXPECT_EQ(opacity->effectiveFloat(&context), 1.0f);
}

// What a bad file is refused with.
struct BadFile {
    const char* label;
    const char* text;
    // The error code expected within kGlyvexErrorDomain.
    int code;
};

// Structural faults give Malformed, a version above 1 gives UnsupportedVersion, and names that
// resolve to nothing give BadReference. Values outside a parameter's range or form give BadValue.
// Any DTD declaring entities, internal or external, and any undeclared entity reference give
// Malformed. The order matters, because kBadFiles[8], the unknown-kind entry, is read by index
// below.
const BadFile kBadFiles[] = {
    {"empty", "", kGlyvexErrorMalformed},
    {"truncated", "<torvix version=\"1\"><node id=\"a\"", kGlyvexErrorMalformed},
    {"not xml", "blend-over-normal", kGlyvexErrorMalformed},
    {"other document", "<tree version=\"1\"/>", kGlyvexErrorMalformed},
    {"no version", "<torvix/>", kGlyvexErrorMalformed},
    {"newer version", "<torvix version=\"2\"/>", kGlyvexErrorUnsupportedVersion},
    {"unknown element", "<torvix version=\"1\"><graph/></torvix>", kGlyvexErrorMalformed},
    {"trailing content", "<torvix version=\"1\"/><torvix version=\"1\"/>", kGlyvexErrorMalformed},
    {"unknown kind", "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexOpNode_Sharpen\"/></torvix>", kGlyvexErrorUnknownNodeKind},
    {"kind that is no node", "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexTree\"/></torvix>", kGlyvexErrorUnknownNodeKind},
    {"node without id", "<torvix version=\"1\"><node kind=\"GlyvexOpNode_Premultiply\"/></torvix>", kGlyvexErrorMalformed},
    {"duplicate id",
     "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexOpNode_Premultiply\"/><node id=\"a\" kind=\"GlyvexOpNode_Premultiply\"/></torvix>",
     kGlyvexErrorMalformed},
    {"self loop",
     "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexOpNode_Premultiply\"><input name=\"Image\" node=\"a\"/></node></torvix>",
     kGlyvexErrorCycle},
    {"loop of two",
     "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexBufNode_GaussianBlur\"><input name=\"Image\" node=\"b\"/></node>"
     "<node id=\"b\" kind=\"GlyvexOpNode_Premultiply\"><input name=\"Image\" node=\"a\" output=\"Image\"/></node>"
     "<root node=\"a\"/></torvix>",
     kGlyvexErrorCycle},
    {"unknown node reference",
     "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexOpNode_Premultiply\"><input name=\"Image\" node=\"z\"/></node></torvix>",
     kGlyvexErrorBadReference},
    {"unknown input", "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexOpNode_Premultiply\"><input name=\"Mask\" node=\"a\"/></node></torvix>",
     kGlyvexErrorBadReference},
    {"unknown output",
     "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexOpNode_Premultiply\"/><root node=\"a\" output=\"Alpha\"/></torvix>",
     kGlyvexErrorBadReference},
    {"unknown parameter",
     "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexOpNode_Blend\"><parameter name=\"Gamma\" value=\"1\"/></node></torvix>",
     kGlyvexErrorBadReference},
    {"float out of range",
     "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexOpNode_Blend\"><parameter name=\"Opacity\" value=\"2\"/></node></torvix>",
     kGlyvexErrorBadValue},
    {"float not a number",
     "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexOpNode_Blend\"><parameter name=\"Opacity\" value=\"nan\"/></node></torvix>",
     kGlyvexErrorBadValue},
    {"menu item beyond the menu",
     "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexOpNode_Blend\"><parameter name=\"Blend mode\" value=\"7\"/></node></torvix>",
     kGlyvexErrorBadValue},
    {"bool of another form",
     "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexBufNode_GaussianBlur\"><parameter name=\"Fast approximation\" value=\"yes\"/></node></torvix>",
     kGlyvexErrorBadValue},
    {"colour of three components",
     "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexOpNode_Colorize\"><parameter name=\"Color\" value=\"1 0 0\"/></node></torvix>",
     kGlyvexErrorBadValue},
    {"metadata of unknown type", "<torvix version=\"1\"><metadata><entry key=\"k\" type=\"date\">x</entry></metadata></torvix>",
     kGlyvexErrorBadValue},
    {"two roots",
     "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexOpNode_Premultiply\"/><root node=\"a\"/><root node=\"a\"/></torvix>",
     kGlyvexErrorMalformed},
    {"external entity",
     "<?xml version=\"1.0\"?><!DOCTYPE torvix [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>"
     "<torvix version=\"1\"><node id=\"a\" kind=\"GlyvexOpNode_Premultiply\" name=\"&secret;\"/></torvix>",
     kGlyvexErrorMalformed},
    {"internal entity", "<!DOCTYPE torvix [<!ENTITY e \"x\">]><torvix version=\"1\"/>", kGlyvexErrorMalformed},
    {"undeclared entity", "<torvix version=\"1\"><node id=\"&e;\" kind=\"GlyvexOpNode_Premultiply\"/></torvix>",
     kGlyvexErrorMalformed},
};

TEST_F(GlyvexTreeTest, BadFilesAreRefusedWithAnError)
{
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.label);
        ZWError error;
        // Each bad file must yield no tree, the Glyvex domain, the listed code and a non-empty
        // description.
        EXPECT_FALSE(GlyvexTree::treeFromDotTorvixXMLData(QByteArray(bad.text), nullptr, &error));
        EXPECT_EQ(error.domain, kGlyvexErrorDomain);
        EXPECT_EQ(error.code, bad.code) << error.description.toStdString();
        EXPECT_FALSE(error.description.isEmpty());
    }
    ZWError error;
    // kBadFiles[8] is "unknown kind"; the error's userInfo must name the kind that could not be
    // made.
    GlyvexTree::treeFromDotTorvixXMLData(QByteArray(kBadFiles[8].text), nullptr, &error);
    EXPECT_EQ(error.userInfo.value(QStringLiteral("kind")).toString(), QStringLiteral("GlyvexOpNode_Sharpen"));
}

TEST_F(GlyvexTreeTest, SizeLimitsOfFiles)
{
    ZWError error;
    // Spaces one byte over kMaxFileBytes must be refused as TooLarge, not Malformed, so the size
    // check comes first.
    EXPECT_FALSE(GlyvexTree::treeFromDotTorvixXMLData(QByteArray(GlyvexTorvixFormat::kMaxFileBytes + 1, ' '), nullptr, &error));
    EXPECT_EQ(error.code, kGlyvexErrorTooLarge);
    QByteArray many = "<torvix version=\"1\">";
    // i runs from 0 to kMaxNodes inclusive, one node past the limit.
    for (int i = 0; i <= GlyvexTorvixFormat::kMaxNodes; ++i)
        many += QStringLiteral("<node id=\"n%1\" kind=\"GlyvexOpNode_Premultiply\"/>").arg(i).toUtf8();
    many += "</torvix>";
    EXPECT_FALSE(GlyvexTree::treeFromDotTorvixXMLData(many, nullptr, &error));
    EXPECT_EQ(error.code, kGlyvexErrorTooLarge);
    // The XML reader takes quadratic time in the attributes of one element.
    QByteArray attributes = "<torvix version=\"1\"><node id=\"n\" kind=\"GlyvexOpNode_Premultiply\"";
    // Adds kMaxAttributes attributes on top of id and kind, so the element carries kMaxAttributes
    // + 2; each value holds an '=' inside quotes.
    for (int i = 0; i < GlyvexTorvixFormat::kMaxAttributes; ++i)
        attributes += " a" + QByteArray::number(i) + "='='";
    attributes += "/></torvix>";
    // Reset so the code checked comes from this call alone.
    error = ZWError();
    EXPECT_FALSE(GlyvexTree::treeFromDotTorvixXMLData(attributes, nullptr, &error));
    EXPECT_EQ(error.code, kGlyvexErrorTooLarge) << error.description.toStdString();
    // Characters of markup inside comments and quotes are not counted.
    QByteArray quoted = "<!-- " + QByteArray(1000, '=') + " --><torvix version=\"1\" name=\"" + QByteArray(1000, '=') +
                        "\"><node id=\"n\" kind=\"GlyvexOpNode_Premultiply\"/><root node=\"n\"/></torvix>";
    error = ZWError();
    EXPECT_TRUE(GlyvexTree::treeFromDotTorvixXMLData(quoted, nullptr, &error)) << error.description.toStdString();
}

// Optional attributes: no name, no root, the first output by default, nodes in any order.
TEST_F(GlyvexTreeTest, MinimalFilesRead)
{
    // An empty document is a valid tree with no nodes and no root.
    auto empty = GlyvexTree::treeFromDotTorvixXMLData("<torvix version=\"1\"/>", nullptr);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->allNodes().isEmpty());
    EXPECT_FALSE(empty->rootNode());
    // The root and an input refer to nodes that appear later in the file; neither names an output,
    // so each takes the first.
    auto later = GlyvexTree::treeFromDotTorvixXMLData(
        "<torvix version=\"1\"><root node=\"p\"/>"
        "<node id=\"p\" kind=\"GlyvexOpNode_Premultiply\"><input name=\"Image\" node=\"s\"/></node>"
        "<node id=\"s\" kind=\"GlyvexTextureSourceNode\" name=\"texture\"/></torvix>",
        nullptr);
    ASSERT_TRUE(later);
    ASSERT_EQ(later->allNodes().size(), 2);
    EXPECT_TRUE(later->rootNode()->isKindOf<GlyvexOpNode_Premultiply>());
    EXPECT_EQ(later->rootNode()->inputs().first()->connectedNode()->name(), QStringLiteral("texture"));
}

// An unarchiver delegate that records each unknown class name it is asked about. It maps only
// OldBlur to the Gaussian blur node, and answering null leaves the kind unknown.
class ReplacingDelegate : public ZWKeyedUnarchiverDelegate {
public:
    QStringList asked;
    const ZWClassInfo* unarchiverCannotDecodeObjectOfClassName(ZWKeyedUnarchiver&, const QString& className,
                                                               const QStringList&) override
    {
        asked.append(className);
        return className == QStringLiteral("OldBlur") ? &GlyvexBufNode_GaussianBlur::staticClassInfo() : nullptr;
    }
};

TEST_F(GlyvexTreeTest, DelegateMayReplaceUnknownKinds)
{
    ReplacingDelegate delegate;
    auto tree = GlyvexTree::treeFromDotTorvixXMLData(
        "<torvix version=\"1\"><node id=\"a\" kind=\"OldBlur\"/><root node=\"a\"/></torvix>", &delegate);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->rootNode()->isKindOf<GlyvexBufNode_GaussianBlur>());
    ZWError error;
    // The delegate answers null for Other, so reading fails with UnknownNodeKind.
    EXPECT_FALSE(GlyvexTree::treeFromDotTorvixXMLData("<torvix version=\"1\"><node id=\"a\" kind=\"Other\"/></torvix>",
                                                      &delegate, &error));
    EXPECT_EQ(error.code, kGlyvexErrorUnknownNodeKind);
    // The delegate is asked once per unknown kind, in reading order.
    EXPECT_EQ(delegate.asked, (QStringList{QStringLiteral("OldBlur"), QStringLiteral("Other")}));
}

TEST_F(GlyvexTreeTest, FragmentProgramOfPerPixelTrees)
{
    auto blend = templateTree(QStringLiteral("blend-over-normal"));
    ASSERT_TRUE(blend);
    // A per-pixel tree has an ARB fragment program that opens with its header, samples texture 0
    // as a rectangle texture, reads the slider values, writes result.color and ends with END.
    const QString program = blend->arbFragProgRepresentation();
    ASSERT_FALSE(program.isNull());
    EXPECT_TRUE(program.startsWith(QStringLiteral("!!ARBfp1.0\n")));
    EXPECT_TRUE(program.contains(QStringLiteral("TEX R0, fragment.texcoord[0], texture[0], RECT;")));
    EXPECT_TRUE(program.contains(QStringLiteral("sliders.x")));
    EXPECT_TRUE(program.contains(QStringLiteral("MOV result.color, R")));
    EXPECT_TRUE(program.endsWith(QStringLiteral("END\n")));
    // The blur tree and an empty tree have no program: the answer is a null string, not merely an
    // empty one.
    EXPECT_TRUE(templateTree(QStringLiteral("blur_slider1"))->arbFragProgRepresentation().isNull());
    EXPECT_TRUE(GlyvexTree::create()->arbFragProgRepresentation().isNull());

    // A premultiply node spliced in front of the root, as a translator does on a deep copy.
    auto copy = blend->deepCopy();
    auto premult = GlyvexNode::createWithName<GlyvexOpNode_Premultiply>(QStringLiteral("premult"), copy);
    copy->addNode(premult);
    // premult takes the output the root input was reading, and the root input then reads premult,
    // so the premultiply runs last.
    ASSERT_TRUE(premult->inputs().first()->connectToOutput(copy->rootInput()->connectedOutput()));
    ASSERT_TRUE(copy->rootInput()->connectToOutput(premult->outputs().first()));
    // The spliced node adds a MUL, and the original blend still has three nodes, so the deep copy
    // shares no nodes with it.
    EXPECT_TRUE(copy->arbFragProgRepresentation().contains(QStringLiteral("MUL R")));
    EXPECT_EQ(blend->allNodes().size(), 3);
}

} // namespace
