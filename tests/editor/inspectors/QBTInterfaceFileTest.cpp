/*
 * Checks the interface-file registry. A sample file is registered with its declared outlets and
 * tags and a factory that builds its widgets. Then every registered name is loaded, and each
 * declared outlet and tag must be found in the built view. Loading an unknown name must log once
 * under that name and still return a widget with no children. The unknown name must stay
 * unregistered and declare no outlets.
 */
#include "QBTInterfaceFile.h"
#include "ZWLog.h"
#include "ZWViewWithTag.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

void registerSample()
{
    // Outlets are matched by object name and tags by view tag. The factory below must give its
    // widgets exactly these names and tags, or the loop in the first test fails for this file.
    QBTInterfaceFile::registerFile(QStringLiteral("SampleProperties"),
                                   {{QStringLiteral("nameField"), QStringLiteral("lockedBox")}, {3, 4}},
                                   [](QWidget* parent) {
                                       // Root is parented to the widget load passes in. The layout
                                       // and both controls end up owned by root through Qt
                                       // parenting.
                                       auto* root = new QWidget(parent);
                                       auto* layout = new QVBoxLayout(root);
                                       auto* name = new QLineEdit;
                                       name->setObjectName(QStringLiteral("nameField"));
                                       ZWSetViewTag(name, 3);
                                       auto* locked = new QCheckBox(QStringLiteral("Locked"));
                                       locked->setObjectName(QStringLiteral("lockedBox"));
                                       ZWSetViewTag(locked, 4);
                                       layout->addWidget(name);
                                       layout->addWidget(locked);
                                       return root;
                                   });
}

} // namespace

// Every file the program registers offers each outlet and tag it declares.
TEST(QBTInterfaceFileTest, EveryRegisteredFileYieldsItsOutletsAndTags)
{
    // Registering first means the list of names cannot be empty here, whatever else has been
    // registered.
    registerSample();
    ASSERT_FALSE(QBTInterfaceFile::registeredNames().isEmpty());
    for (const QString& name : QBTInterfaceFile::registeredNames()) {
        SCOPED_TRACE(name.toStdString());
        // Each loaded view is owned by the unique_ptr and deleted at the end of its iteration.
        std::unique_ptr<QWidget> view(QBTInterfaceFile::load(name));
        const QBTInterfaceFile::Declaration declared = QBTInterfaceFile::declaration(name);
        for (const QString& outlet : declared.outlets)
            EXPECT_NE(QBTInterfaceFile::outlet(view.get(), outlet), nullptr) << outlet.toStdString();
        for (int tag : declared.tags)
            EXPECT_NE(ZWViewWithTag(view.get(), tag), nullptr) << tag;
    }
}

TEST(QBTInterfaceFileTest, AnUnknownNameLogsAndGivesAnEmptyView)
{
    // Collects log output from here on, so the count below sees only messages from this load.
    ZWLogCapture log;
    std::unique_ptr<QWidget> view(QBTInterfaceFile::load(QStringLiteral("NoSuchProperties")));
    ASSERT_NE(view, nullptr);
    // An empty view holds no child objects at all, not even a layout.
    EXPECT_TRUE(view->children().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("NoSuchProperties")), 1);
    EXPECT_FALSE(QBTInterfaceFile::isRegistered(QStringLiteral("NoSuchProperties")));
    EXPECT_TRUE(QBTInterfaceFile::declaration(QStringLiteral("NoSuchProperties")).outlets.isEmpty());
}
