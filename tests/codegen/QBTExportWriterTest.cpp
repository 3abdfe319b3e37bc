/*
 * Tests how export writers are found and made for model objects. SetUp calls
 * QBTExportRegisterWriters and also registers CountedNodeExport for CountedNode.
 * QBTExportWriterFor then walks the object's class chain, and the nearest registered class decides
 * which writer is built. The typed form returns a writer only when it has the requested type. With
 * a run passed in, the writer made for an object is kept and handed back on later calls. Passing
 * nullptr makes a new writer on each call. CountedNodeExport counts its constructions so the tests
 * can see when a writer is made.
 */
#include "QBTAppExporter.h"
#include "QBTButtonClip.h"
#include "QBTButtonClipExport.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTDataSheetNodeExport.h"
#include "QBTExpandingTextClip.h"
#include "QBTExpandingTextClipExport.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTFixedTextClip.h"
#include "QBTFixedTextClipExport.h"
#include "QBTFragmentExport.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTImageClip.h"
#include "QBTImageClipExport.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTMenuFragmentExport.h"
#include "QBTProjectNode.h"
#include "QBTSequenceFragment.h"
#include "QBTSequenceFragmentExport.h"

#include <functional>
#include <gtest/gtest.h>
#include <typeindex>

namespace {

// A kind of its own without a writer: the image element's writer writes it.
class FramedImageClip : public QBTImageClip {
    // Places this class under QBTImageClip in the ZW class chain that writer lookup walks. No
    // writer is registered for this class itself.
    ZW_OBJECT(FramedImageClip, QBTImageClip)
};
ZW_DEFINE_CLASS(FramedImageClip, QBTImageClip)

// A model class whose writer counts how often it is made.
class CountedNode : public QBTProjectNode {
    ZW_OBJECT(CountedNode, QBTProjectNode)
};
ZW_DEFINE_CLASS(CountedNode, QBTProjectNode)

int countedWriters = 0;

// The Model alias names the class this writer is registered for. Each construction bumps
// countedWriters, so the tests can count how many writers were made.
class CountedNodeExport : public QBTExportWriter {
public:
    using Model = CountedNode;
    explicit CountedNodeExport(CountedNode&) { ++countedWriters; }
    // The macro yields a log name built from the enclosing function, as the last test checks.
    QString methodName() const { return QBT_EXPORT_METHOD_NAME; }
};

class ExportWriters : public ::testing::Test {
protected:
    // The counter is reset after registering, so each test counts only the writers it makes
    // itself.
    void SetUp() override
    {
        QBTExportRegisterWriters();
        QBTExportWriterRegistry::shared().registerWriter<CountedNodeExport>();
        countedWriters = 0;
    }
};

TEST_F(ExportWriters, TheNearestClassOfTheChainWritesAnObject)
{
    const struct {
        const char* what;
        std::function<ZWObjectPtr()> make;
        // std::nullopt in this field means QBTExportWriterFor is expected to return null.
        std::optional<std::type_index> writer; // none: no writer
    } rows[] = {
        {"a plain element", [] { return VivuLayer::create<QBTClipBaseElement>(QStringLiteral("e")); },
         typeid(QBTClipBaseElementExport)},
        {"a kind with a writer", [] { return VivuLayer::create<QBTButtonClip>(QStringLiteral("b")); },
         typeid(QBTButtonClipExport)},
        {"a kind above a kind with a writer",
         [] { return VivuLayer::create<QBTExpandingTextClip>(QStringLiteral("t")); },
         typeid(QBTExpandingTextClipExport)},
        {"its subkind with a writer of its own",
         [] { return VivuLayer::create<QBTFixedTextClip>(QStringLiteral("f")); }, typeid(QBTFixedTextClipExport)},
        {"a subkind without a writer", [] { return VivuLayer::create<FramedImageClip>(QStringLiteral("i")); },
         typeid(QBTImageClipExport)},
        {"a screen kind", [] { return std::make_shared<QBTSequenceFragment>(QStringLiteral("s")); },
         typeid(QBTSequenceFragmentExport)},
        {"the localization sheet, a data sheet", [] { return std::make_shared<QBTLocalizationSheetNode>(); },
         typeid(QBTDataSheetNodeExport)},
        {"a project node without export code", [] { return std::make_shared<QBTProjectNode>(QStringLiteral("n")); },
         std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const ZWObjectPtr object = row.make();
        // With nullptr as the run, nothing is kept, and each call builds its writer anew.
        const std::shared_ptr<QBTExportWriter> writer = QBTExportWriterFor(*object, nullptr);
        ASSERT_EQ(writer != nullptr, row.writer.has_value());
        if (writer) {
            const QBTExportWriter& made = *writer;
            // typeid of the dereferenced writer gives its dynamic type, which is the concrete
            // writer class chosen.
            EXPECT_EQ(std::type_index(typeid(made)), *row.writer);
        }
    }
}

// A writer that does not implement a hook does not answer it; one that does answers even with nothing.
TEST_F(ExportWriters, OnlyWritersThatImplementAHookAnswerIt)
{
    const auto plain = VivuLayer::create<QBTClipBaseElement>(QStringLiteral("plain"));
    const auto button = VivuLayer::create<QBTButtonClip>(QStringLiteral("button"));
    // The plain element's writer does not implement the colour hook, so the typed request answers
    // null.
    EXPECT_FALSE(QBTExportWriterFor<QBTIOSColorUpdateHook>(*plain, nullptr));
    EXPECT_TRUE(QBTExportWriterFor<QBTIOSColorUpdateHook>(*button, nullptr));
    EXPECT_FALSE(QBTExportWriterFor<QBTMenuFragmentExport>(*button, nullptr));
    const auto menu = std::make_shared<QBTMenuFragment>(QStringLiteral("menu"));
    // Asking by the base type QBTFragmentExport still finds the menu's writer.
    EXPECT_TRUE(QBTExportWriterFor<QBTFragmentExport>(*menu, nullptr));
    EXPECT_FALSE(QBTExportWriterFor<QBTIOSColorUpdateHook>(*menu, nullptr));
}

// In a run the writer of an object is made once and kept; another run, or none, makes its own.
TEST_F(ExportWriters, ARunKeepsOneWriterPerObject)
{
    QBTAppExporter run;
    QBTAppExporter other;
    const auto node = std::make_shared<CountedNode>();
    const auto first = QBTExportWriterFor(*node, &run);
    // The second call in the same run returns the kept writer, so the counter stays at one.
    EXPECT_EQ(QBTExportWriterFor(*node, &run), first);
    EXPECT_EQ(countedWriters, 1);
    EXPECT_NE(QBTExportWriterFor(*node, &other), first);
    EXPECT_NE(QBTExportWriterFor(*node, nullptr), first);
    EXPECT_NE(QBTExportWriterFor(*node, nullptr), QBTExportWriterFor(*node, nullptr));
    // Count: one for the first run, one for the other run, one for the single nullptr call, and
    // two for the pair of nullptr calls. That makes 5.
    EXPECT_EQ(countedWriters, 5);

    // An object not owned by a shared pointer is kept by its address too.
    CountedNode loose;
    // An object on the stack is cached by its address in the run.
    EXPECT_EQ(QBTExportWriterFor(loose, &run), QBTExportWriterFor(loose, &run));
}

// A new object, even at the address of one that is gone, gets a writer of its own.
TEST_F(ExportWriters, ANewObjectAtAnOldAddressGetsItsOwnWriter)
{
    QBTAppExporter run;
    // Each node is freed at the end of its iteration, and a later node may reuse its address. A
    // count of 20 shows every new node got a new writer rather than a kept one.
    for (int i = 0; i < 20; ++i) {
        const auto node = std::make_shared<CountedNode>();
        ASSERT_TRUE(QBTExportWriterFor(*node, &run));
    }
    EXPECT_EQ(countedWriters, 20);
}

// Log lines of a writer name the model's class: "-[CountedNode methodName]".
TEST_F(ExportWriters, LogLinesNameTheModelClass)
{
    const auto node = std::make_shared<CountedNode>();
    const auto writer = QBTExportWriterFor<CountedNodeExport>(*node, nullptr);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->methodName().endsWith(QStringLiteral("CountedNode methodName]"))) << writer->methodName().toStdString();
    // The parameter list and return type are dropped from the signature. A trailing "Export" is
    // removed from the class name, giving "-[QBTImageClip writeFlowTiles]".
    EXPECT_EQ(QBTExportWriterMethodName("bool QBTImageClipExport::writeFlowTiles(int)"),
              QStringLiteral("-[QBTImageClip writeFlowTiles]"));
    // "Exporting" does not end in "Export", and a class named exactly "Export" keeps its name, so
    // both stay as they are.
    EXPECT_EQ(QBTExportWriterMethodName("void Exporting::run()"), QStringLiteral("-[Exporting run]"));
    EXPECT_EQ(QBTExportWriterMethodName("void Export::run()"), QStringLiteral("-[Export run]"));
}

} // namespace
