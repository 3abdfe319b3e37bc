/*
 * Checks the project map's sticky-note node: it is made by class name through the class registry,
 * has no ports, and exposes its text under the userNote key. Two archive loops compare notes
 * archived by the class itself with archives written field by field. Together they fix how a set,
 * empty, null or missing QBT::userNote reads back. A full document save and reopen shows notes
 * survive inside a project file.
 */
#include "PlinthArchiveTestSupport.h"
#include "ProjectTestDoubles.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTProjectMapNote.h"
#include "QBTScreenTypes.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

class MapNote : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterProjectTestTypes();
        QBTScreensRegisterTypes();
        // The start-screen maker is cleared before each test, so one set by another test does not
        // shape the documents made here.
        QBTAppPatch::setStartScreenMaker(nullptr);
    }
};

} // namespace

TEST_F(MapNote, IsARegisteredNodeWithoutPorts)
{
    // Made by class name, the way decoding makes nodes, which shows the class is registered under
    // that name.
    const auto made = ZWClassRegistry::shared().createInstance(QStringLiteral("QBTProjectMapNote"));
    auto note = std::dynamic_pointer_cast<QBTProjectMapNote>(made);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->displayName(), "Sticky Note");
    EXPECT_TRUE(note->inputs().isEmpty());
    EXPECT_TRUE(note->outputs().isEmpty());
    EXPECT_TRUE(note->userNote().isNull());
    // The text is a property of the table, so copies, scripts and inspectors reach it by key.
    EXPECT_TRUE(note->setValueForKey(QStringLiteral("Hello"), QStringLiteral("userNote")));
    EXPECT_EQ(note->valueForKey(QStringLiteral("userNote")).toString(), "Hello");
}

TEST_F(MapNote, ArchiveRoundTrips)
{
    struct Case {
        const char* what;
        std::optional<QString> written; // what the archive holds under "QBT::userNote"; none: no key
        QString expected;
        bool expectedNull;
    };
    // Written by the class itself.
    for (const auto& [what, text, expected, isNull] :
         {std::tuple{"no text", QString(), QString(""), false}, std::tuple{"a text", QString("Checkout flow"), QString("Checkout flow"), false},
          std::tuple{"an empty text", QString(""), QString(""), false}}) {
        // A null text written by the class reads back as an empty, non-null string; the key is
        // always present in these archives, as the check below requires.
        SCOPED_TRACE(what);
        auto note = std::make_shared<QBTProjectMapNote>(QStringLiteral("Note"));
        note->setUserNote(text);
        const QByteArray archive = PlinthArchive(note);
        EXPECT_TRUE(archive.contains("QBT::userNote"));
        const auto read = PlinthUnarchiveAs<QBTProjectMapNote>(archive);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->name(), "Note");
        EXPECT_EQ(read->userNote(), expected);
        EXPECT_EQ(read->userNote().isNull(), isNull);
        // The placeholder a block shows is never part of the archive.
        EXPECT_FALSE(archive.contains("You can write a note"));
    }
    // Written by hand: the key's value as it is, none when the key is missing.
    for (const Case& c : {Case{"missing key", std::nullopt, QString(), true}, Case{"empty key", QString(""), QString(""), false},
                          Case{"text", QString("Ideas"), QString("Ideas"), false}}) {
        SCOPED_TRACE(c.what);
        // The lambda writes only what the case gives, so "missing key" yields an archive with no
        // QBT::userNote at all, the only case expected to read as a null string.
        const auto read = PlinthReadArchiveWrittenAs<QBTProjectMapNote>("QBTProjectMapNote", [&](ZWCoder& coder) {
            if (c.written)
                coder.encodeString(*c.written, QStringLiteral("QBT::userNote"));
        });
        ASSERT_TRUE(read);
        EXPECT_EQ(read->userNote(), c.expected);
        EXPECT_EQ(read->userNote().isNull(), c.expectedNull);
    }
}

TEST_F(MapNote, AProjectWithNotesSavesAndOpens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QBTDocument doc;
    auto written = std::make_shared<QBTProjectMapNote>(QStringLiteral("Note"));
    written->setUserNote(QStringLiteral("Checkout flow"));
    doc.appPatch()->addNode(written);
    doc.appPatch()->addNode(std::make_shared<QBTProjectMapNote>(QStringLiteral("Blank")));
    const QString path = dir.filePath(QStringLiteral("Notes.plinth"));
    ZWError error;
    ASSERT_TRUE(doc.writeToPath(path, QStringLiteral("plinth"), ZWSaveOperation::SaveAs, &error))
        << error.description.toStdString();

    QBTDocument read;
    ASSERT_TRUE(read.readFromPath(path, QStringLiteral("plinth"), &error)) << error.description.toStdString();
    // After reopening, each note is looked up by name; Blank, never given text, must read back as
    // an empty string rather than fail.
    const auto note = std::dynamic_pointer_cast<QBTProjectMapNote>(read.appPatch()->nodeNamed(QStringLiteral("Note")));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->userNote(), "Checkout flow");
    const auto blank = std::dynamic_pointer_cast<QBTProjectMapNote>(read.appPatch()->nodeNamed(QStringLiteral("Blank")));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->userNote(), "");
}
