/*
 * Checks that a favourite written to a .torvix file reads back with its name, published metadata
 * and tree XML. It also checks that reading and writing fail with specific error codes. Both tests
 * derive from TorvixTest, so the types are registered before any template loads. Files go into a
 * QTemporaryDir that is removed when the test ends.
 */
#include "GlyvexTorvixFormat.h"
#include "GlyvexTree.h"
#include "TorvixTestHelpers.h"
#include "ZWTorvixFilterPlugin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace torvixtest;

namespace {

class ZWTorvixFilterPluginTest : public TorvixTest {};

TEST_F(ZWTorvixFilterPluginTest, WrittenFavouriteReadsBack)
{
    QTemporaryDir dir;
    auto tree = templateTree(QStringLiteral("Paper 3 pattern"));
    ASSERT_TRUE(tree);
    // Metadata is set before writing, so the read-back check shows it survives the file.
    tree->setMetadataValue(QStringLiteral("{276, 276}"), QStringLiteral("patternSize"));
    // The name holds & and <, which XML must escape; the read-back name must still match exactly.
    ZWTorvixFilterPlugin favourite(QStringLiteral("Blue & <Paper>"), tree);
    EXPECT_EQ(favourite.displayName(), QStringLiteral("Blue & <Paper>"));
    const QString path = dir.filePath(QStringLiteral("Blue Paper.torvix"));
    ZWError error;
    ASSERT_TRUE(favourite.writeToURL(path, &error)) << error.description.toStdString();
    // A successful write records the target as the favourite's file path.
    EXPECT_EQ(favourite.filePath(), path);

    auto read = ZWTorvixFilterPlugin::createWithContentsOfFile(path, &error);
    ASSERT_TRUE(read) << error.description.toStdString();
    EXPECT_EQ(read->pluginName(), QStringLiteral("Blue & <Paper>"));
    ASSERT_TRUE(read->torvixTree());
    EXPECT_EQ(read->torvixTree()->publishedMetadata().value(QStringLiteral("patternSize")).toString(),
              QStringLiteral("{276, 276}"));
    // The whole serialized tree must match, not only the metadata checked above.
    EXPECT_EQ(read->torvixTree()->dotTorvixXMLData(), tree->dotTorvixXMLData());
}

TEST_F(ZWTorvixFilterPluginTest, NamesAndFailures)
{
    QTemporaryDir dir;
    // A template file carries no name: the favourite is named after the file.
    auto plain = ZWTorvixFilterPlugin::createWithContentsOfFile(GlyvexTree::templateResourcePath(QStringLiteral("blur_slider1")));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->pluginName(), QStringLiteral("blur_slider1"));
    // An empty name with no tree falls back to the default display name.
    EXPECT_EQ(ZWTorvixFilterPlugin(QString(), nullptr).displayName(), QStringLiteral("Untitled Pattern"));

    ZWError error;
    // A file that does not exist fails with the file I/O code.
    EXPECT_FALSE(ZWTorvixFilterPlugin::createWithContentsOfFile(dir.filePath(QStringLiteral("missing.torvix")), &error));
    EXPECT_EQ(error.code, kGlyvexErrorFileIO);
    QFile bad(dir.filePath(QStringLiteral("bad.torvix")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Well-formed XML whose node kind is not registered fails with its own code, separate from
    // file I/O.
    bad.write("<torvix version=\"1\"><node id=\"a\" kind=\"Nope\"/></torvix>");
    bad.close();
    EXPECT_FALSE(ZWTorvixFilterPlugin::createWithContentsOfFile(bad.fileName(), &error));
    EXPECT_EQ(error.code, kGlyvexErrorUnknownNodeKind);

    ZWTorvixFilterPlugin empty(QStringLiteral("empty"), nullptr);
    // With no tree there is nothing to write; the call fails before any file is created.
    EXPECT_FALSE(empty.writeToURL(dir.filePath(QStringLiteral("empty.torvix")), &error));
    EXPECT_EQ(error.code, kGlyvexErrorNoTree);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("empty.torvix"))));

    // An unwritable place fails and leaves the file that was there.
    const QString existing = dir.filePath(QStringLiteral("keep.torvix"));
    ZWTorvixFilterPlugin keep(QStringLiteral("keep"), plain->torvixTree());
    ASSERT_TRUE(keep.writeToURL(existing));
    ZWTorvixFilterPlugin other(QStringLiteral("other"), plain->torvixTree());
    // A folder that does not exist fails with the file I/O code.
    EXPECT_FALSE(other.writeToURL(dir.filePath(QStringLiteral("no/such/folder/x.torvix")), &error));
    EXPECT_EQ(error.code, kGlyvexErrorFileIO);
    // The earlier file still reads back with its own name, so the failed write left it alone.
    EXPECT_EQ(ZWTorvixFilterPlugin::createWithContentsOfFile(existing)->pluginName(), QStringLiteral("keep"));
}

} // namespace
