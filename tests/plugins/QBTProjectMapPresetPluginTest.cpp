#include "FragmentTestDoubles.h"
#include "PlinthTestSupport.h"
#include "GlyvexTree.h"
#include "QBTInteractEventSequence.h"
#include "QBTPluginController.h"
#include "QBTProjectMapPresetPlugin.h"
#include "VivuRenderTypes.h"
#include "VivuTorvixPattern.h"
#include "ZWKeyedArchiver.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"
#include "ZWStyledShape.h"
#include "ZWTorvixFilterPlugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A go-to step on the element's tap sequence.
void linkTo(const QBTClipBaseElementPtr& element, const ZWObjectPtr& target)
{
    auto step = std::make_shared<QBTInteractEventDescriptor>();
    step->setEventAction(QBTInteractEventActionGoToTarget);
    step->setTargetInProject(target);
    QBTInteractEventSequencePtr sequence = element->interactEventsForTouchInteraction(qint64(QBTTouchInteractionTap));
    if (!sequence) {
        sequence = std::make_shared<QBTInteractEventSequence>();
        element->setInteractEvents(sequence, qint64(QBTTouchInteractionTap));
    }
    sequence->insertInteractEvent(step, sequence->interactEvents().size());
    element->setEnabledInteractions(element->enabledInteractions() | QBTTouchInteractionTap);
}

// The targets of the screen's elements' tap steps, element by element in order.
QList<ZWObjectPtr> tapTargets(const ListFragment& screen)
{
    QList<ZWObjectPtr> targets;
    for (const QBTClipContainerPtr& container : screen.containers) {
        for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
            const QBTInteractEventSequencePtr sequence = element->interactEventsForTouchInteraction(qint64(QBTTouchInteractionTap));
            for (const QBTInteractEventDescriptorPtr& step : sequence ? sequence->interactEvents() : QList<QBTInteractEventDescriptorPtr>())
                targets.append(step->targetInProject());
        }
    }
    return targets;
}

QByteArray archiveOf(const QVariantMap& keys)
{
    ZWKeyedArchiver archiver;
    archiver.setOutputFormat(ZWPropertyListFormat::Binary);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QUuid)
            archiver.encodeUUID(it.value().toUuid(), it.key());
        else
            archiver.encodeValue(it.value(), it.key());
    }
    EXPECT_TRUE(archiver.finishEncoding());
    return archiver.encodedData();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Lists are sorted by the user's locale: these tests sort as in American English.
class ProjectMapPresets : public testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(m_locale); }
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        RegisterScreenTestTypes();
        VivuRenderRegisterTypes();
        ASSERT_TRUE(m_root);
        m_folders.builtInPluginsPath = m_root->path() + QStringLiteral("/PlugIns");
        m_folders.userRoot = m_root->path() + QStringLiteral("/user/Gorvane Zavira");
        m_folders.roots = {m_folders.userRoot, m_root->path() + QStringLiteral("/machine/Gorvane Zavira")};
        m_folders.torvixPatternsPath = m_root->path() + QStringLiteral("/user/Torvix/Torvix Patterns");
        m_services.defaultPluginArchivesPath = m_root->path() + QStringLiteral("/no-archives");
    }
    std::unique_ptr<QBTPluginController> make() { return std::make_unique<QBTPluginController>(m_folders, m_services); }
    static QBTProjectMapPresetPluginPtr preset(const QString& name, const QString& note = QString())
    {
        auto preset = std::make_shared<QBTProjectMapPresetPlugin>();
        EXPECT_TRUE(preset->initWithName(name, {std::make_shared<ListFragment>(QStringLiteral("Screen"))}, note));
        return preset;
    }
    static QStringList namesOf(const QList<ZWObjectPtr>& presets)
    {
        QStringList names;
        for (const ZWObjectPtr& p : presets)
            names << std::static_pointer_cast<QBTPlugin>(p)->pluginName();
        return names;
    }
    QString userPresets() const { return m_folders.userRoot + QStringLiteral("/Project Map Presets"); }

    std::unique_ptr<QTemporaryDir> m_root = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("presets"));
    QBTPluginFolders m_folders;
    QBTPluginController::Services m_services;
    QLocale m_locale;
};

} // namespace

// Two screens linked to each other and to a third left out: the file keeps the screens, their link, the
// note, the name and the UUID; the link to the third is cut; every nodes() call gives its own copies.
TEST_F(ProjectMapPresets, APresetFileKeepsItsBlocksWithoutLinksToBlocksLeftOut)
{
    auto home = std::make_shared<ListFragment>(QStringLiteral("Home"));
    auto detail = std::make_shared<ListFragment>(QStringLiteral("Detail"));
    auto outside = std::make_shared<ListFragment>(QStringLiteral("Outside"));
    auto go = home->addElement(QStringLiteral("go"))->clip();
    linkTo(go, detail);
    linkTo(go, outside);
    linkTo(detail->addElement(QStringLiteral("back"))->clip(), home);

    auto made = std::make_shared<QBTProjectMapPresetPlugin>();
    ASSERT_TRUE(made->initWithName(QStringLiteral("Flow"), {home, detail}, QStringLiteral("two screens")));
    EXPECT_EQ(tapTargets(*home), (QList<ZWObjectPtr>{detail, outside})) << "the originals are left alone";
    EXPECT_EQ(made->packageIdentifier(),
              QStringLiteral("com.tavrin.plugin.projectmap.preset.") + made->pluginUUID().toString(QUuid::WithoutBraces).toUpper());
    const QString path = m_root->filePath(QStringLiteral("Flow.preset"));
    ASSERT_TRUE(made->writeToURL(QUrl::fromLocalFile(path)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8).startsWith("bplist00")) << "a binary property list";

    auto read = std::make_shared<QBTProjectMapPresetPlugin>();
    ASSERT_TRUE(read->initWithURL(QUrl::fromLocalFile(path)));
    EXPECT_EQ(read->pluginName(), QStringLiteral("Flow"));
    EXPECT_EQ(read->userNote(), QStringLiteral("two screens"));
    EXPECT_EQ(read->pluginUUID(), made->pluginUUID());
    EXPECT_FALSE(read->pluginUUID().isNull());
    EXPECT_EQ(read->packageIdentifier(), made->packageIdentifier());
    EXPECT_FALSE(read->pluginsAreBundles());

    const QList<TBNNodePtr> nodes = read->nodes();
    ASSERT_EQ(nodes.size(), 2);
    auto homeCopy = std::dynamic_pointer_cast<ListFragment>(nodes[0]);
    auto detailCopy = std::dynamic_pointer_cast<ListFragment>(nodes[1]);
    ASSERT_TRUE(homeCopy && detailCopy);
    EXPECT_EQ(homeCopy->name(), QStringLiteral("Home"));
    EXPECT_EQ(detailCopy->name(), QStringLiteral("Detail"));
    EXPECT_NE(homeCopy, home);
    EXPECT_EQ(tapTargets(*homeCopy), (QList<ZWObjectPtr>{detailCopy, nullptr}));
    EXPECT_EQ(tapTargets(*detailCopy), QList<ZWObjectPtr>{homeCopy});

    const QList<TBNNodePtr> again = read->nodes();
    ASSERT_EQ(again.size(), 2);
    EXPECT_NE(again[0], nodes[0]);
    EXPECT_NE(again[1], nodes[1]);
    EXPECT_EQ(tapTargets(*std::static_pointer_cast<ListFragment>(again[0])).value(0), again[1]);
}

// Preset files are outside data: anything but a UUID with a list of project blocks is refused, each
// with its line, and so are a missing name or blocks when making one.
TEST_F(ProjectMapPresets, FilesWithoutUUIDOrBlocksAreRefused)
{
    const QVariantList screens{QVariant::fromValue<ZWObjectPtr>(std::make_shared<ListFragment>(QStringLiteral("S")))};
    const QUuid uuid = QUuid::createUuid();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"no UUID", archiveOf({{"nodes", screens}, {"pluginName", "A"}})},
        {"nodes a text", archiveOf({{"nodes", "screens"}, {"pluginUUID", uuid}})},
        {"no nodes", archiveOf({{"pluginName", "A"}, {"pluginUUID", uuid}})},
        {"a value that is no block",
         archiveOf({{"nodes", QVariantList{QVariant::fromValue<ZWObjectPtr>(std::make_shared<VivuTorvixPattern>())}},
                    {"pluginUUID", uuid}})},
        {"not an archive", QByteArray("bplist00 not really")},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        const QString path = m_root->filePath(QString::fromLatin1(c.name) + QStringLiteral(".preset"));
        ASSERT_TRUE(writeFile(path, c.bytes));
        ZWLogCapture log;
        auto preset = std::make_shared<QBTProjectMapPresetPlugin>();
        EXPECT_FALSE(preset->initWithURL(QUrl::fromLocalFile(path))) << c.name;
        EXPECT_TRUE(log.contains(QStringLiteral("project map preset '") + path)) << c.name;
        EXPECT_TRUE(preset->archivedData().isEmpty()) << c.name;
        EXPECT_TRUE(preset->nodes().isEmpty()) << c.name;
    }
    // The hostile presets, and a file beyond the size limit (sparse), are refused too.
    const QDir hostile(PlinthFixturePath(QStringLiteral("hostile/map_preset")));
    ASSERT_FALSE(hostile.entryList(QDir::Files).isEmpty());
    for (const QString& name : hostile.entryList(QDir::Files))
        EXPECT_FALSE(std::make_shared<QBTProjectMapPresetPlugin>()->initWithURL(QUrl::fromLocalFile(hostile.filePath(name))))
            << name.toStdString();
    {
        QFile huge(m_root->filePath(QStringLiteral("huge.preset")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(QBTProjectMapPresetPlugin::kMaxPresetFileSize + 1));
    }
    EXPECT_FALSE(std::make_shared<QBTProjectMapPresetPlugin>()->initWithURL(QUrl::fromLocalFile(m_root->filePath("huge.preset"))));

    auto valid = std::make_shared<QBTProjectMapPresetPlugin>();
    const QString path = m_root->filePath(QStringLiteral("valid.preset"));
    ASSERT_TRUE(writeFile(path, archiveOf({{"nodes", screens}, {"pluginUUID", uuid}, {"pluginName", "Stored"}})));
    valid->setPluginName(QStringLiteral("Kept"));
    ASSERT_TRUE(valid->initWithURL(QUrl::fromLocalFile(path)));
    EXPECT_EQ(valid->pluginName(), QStringLiteral("Kept")) << "a name given before is kept";
    EXPECT_FALSE(std::make_shared<QBTProjectMapPresetPlugin>()->initWithURL(QUrl(QStringLiteral("https://example.org/a.preset"))));

    ZWLogCapture log;
    EXPECT_FALSE(std::make_shared<QBTProjectMapPresetPlugin>()->initWithName(QString(), {std::make_shared<ListFragment>()}, QString()));
    EXPECT_FALSE(std::make_shared<QBTProjectMapPresetPlugin>()->initWithName(QStringLiteral("A"), {}, QString()));
    EXPECT_EQ(log.count(QStringLiteral(": invalid arguments")), 2);
    EXPECT_FALSE(std::make_shared<QBTProjectMapPresetPlugin>()->writeToURL(QUrl::fromLocalFile(m_root->filePath("none.preset"))));
}

// The registry reads every root's presets (".preset" only, refused files skipped), sorted by name, and
// saves new ones into the user's folder under a safe name: saving one name twice leaves one file and two
// objects, "../Secret" stays inside the folder, and a file that cannot be written answers false with
// the preset kept in the list.
TEST_F(ProjectMapPresets, TheRegistryLoadsAndSavesPresets)
{
    ASSERT_TRUE(QDir().mkpath(userPresets()));
    ASSERT_TRUE(preset(QStringLiteral("beta"))->writeToURL(QUrl::fromLocalFile(userPresets() + "/b.preset")));
    const QString machinePresets = m_folders.roots[1] + QStringLiteral("/Project Map Presets");
    ASSERT_TRUE(QDir().mkpath(machinePresets));
    ASSERT_TRUE(preset(QStringLiteral("Alpha"))->writeToURL(QUrl::fromLocalFile(machinePresets + "/a.preset")));
    ASSERT_TRUE(preset(QStringLiteral("Gamma"))->writeToURL(QUrl::fromLocalFile(machinePresets + "/g.Preset")));
    ASSERT_TRUE(writeFile(machinePresets + "/broken.preset", "nothing"));

    ZWLogCapture log;
    auto controller = make();
    EXPECT_EQ(namesOf(controller->projectMapPresetPlugins()), (QStringList{"Alpha", "beta"}));
    EXPECT_EQ(log.count(QStringLiteral("loaded project map preset at path")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("** could not load project map preset at path: ") + machinePresets + "/broken.preset"));
    const ZWObjectPtr alpha = controller->projectMapPresetPluginNamed(QStringLiteral("Alpha"));
    ASSERT_TRUE(alpha);
    EXPECT_EQ(controller->pluginWithPackageIdentifier(std::static_pointer_cast<QBTPlugin>(alpha)->packageIdentifier()), alpha);

    // Saving.
    auto first = preset(QStringLiteral("Same"), QStringLiteral("first"));
    auto second = preset(QStringLiteral("Same"), QStringLiteral("second"));
    EXPECT_TRUE(controller->addProjectMapPresetPlugin(first, true));
    EXPECT_TRUE(controller->addProjectMapPresetPlugin(second, true));
    EXPECT_FALSE(controller->addProjectMapPresetPlugin(second, true)) << "already listed";
    EXPECT_FALSE(controller->addProjectMapPresetPlugin(nullptr, true));
    EXPECT_EQ(namesOf(controller->projectMapPresetPlugins()), (QStringList{"Alpha", "beta", "Same", "Same"}));
    auto reread = std::make_shared<QBTProjectMapPresetPlugin>();
    ASSERT_TRUE(reread->initWithURL(QUrl::fromLocalFile(userPresets() + "/Same.preset")));
    EXPECT_EQ(reread->userNote(), QStringLiteral("second"));

    const struct {
        const char* name;
        const char* file;
    } names[] = {{"../Secret", "_.._Secret.preset"}, {"", "Untitled Preset.preset"}, {"..", "_...preset"},
                 {"a/b\\c", "a_b_c.preset"}, {".hidden", "_.hidden.preset"}};
    for (const auto& n : names) {
        EXPECT_TRUE(controller->addProjectMapPresetPlugin(preset(QString::fromUtf8(n.name)), true)) << n.name;
        EXPECT_TRUE(QFileInfo::exists(userPresets() + "/" + QString::fromUtf8(n.file))) << n.name;
    }
    EXPECT_FALSE(QFileInfo::exists(m_folders.userRoot + "/Secret.preset"));
    EXPECT_FALSE(QFileInfo::exists(m_folders.userRoot + "/_Secret.preset"));

    const QStringList files = QDir(userPresets()).entryList(QDir::Files);
    auto reloaded = make();
    EXPECT_EQ(reloaded->projectMapPresetPlugins().size(), qsizetype(files.size()) + 1) << "the machine's Alpha too";

    // A file that cannot be written (a folder holds its name).
    ASSERT_TRUE(QDir().mkpath(userPresets() + QStringLiteral("/Locked.preset")));
    auto locked = preset(QStringLiteral("Locked"));
    log.clear();
    EXPECT_FALSE(controller->addProjectMapPresetPlugin(locked, true));
    EXPECT_TRUE(log.contains(QStringLiteral("** couldn't write project map preset plugin to disk, name 'Locked'")));
    EXPECT_EQ(controller->projectMapPresetPluginNamed(QStringLiteral("Locked")), locked);
}

// Favourites load from their folder sorted by name; a saved one reads back with its tree; a pasted shape
// finds its pattern among the registry's favourites.
TEST_F(ProjectMapPresets, PatternFavoritesLoadSaveAndResolve)
{
    const auto source = VivuPatternFavorites::favoriteFromPatternTemplate(QStringLiteral("Paper 3 pattern"), QStringLiteral("x"),
                                                                          QSizeF(276, 276));
    ASSERT_TRUE(source && source->torvixTree());
    const std::shared_ptr<GlyvexTree> tree = source->torvixTree();
    ASSERT_TRUE(QDir().mkpath(m_folders.torvixPatternsPath));
    ASSERT_TRUE(ZWTorvixFilterPlugin(QStringLiteral("Zebra"), tree).writeToURL(m_folders.torvixPatternsPath + "/z.torvix"));
    ASSERT_TRUE(ZWTorvixFilterPlugin(QStringLiteral("apple"), tree).writeToURL(m_folders.torvixPatternsPath + "/a.torvix"));
    ASSERT_TRUE(writeFile(m_folders.torvixPatternsPath + "/notes.txt", "not a favourite"));
    auto controller = make();
    QStringList names;
    for (const auto& favorite : controller->torvixPatternPlugins())
        names << favorite->displayName();
    EXPECT_EQ(names, (QStringList{"apple", "Zebra"}));

    auto saved = std::make_shared<ZWTorvixFilterPlugin>(QStringLiteral("../Paper"), tree);
    EXPECT_TRUE(controller->addTorvixPatternPlugin(saved, true));
    EXPECT_FALSE(controller->addTorvixPatternPlugin(saved, true));
    const QString path = m_folders.torvixPatternsPath + "/_.._Paper.torvix";
    auto read = ZWTorvixFilterPlugin::createWithContentsOfFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pluginName(), QStringLiteral("../Paper"));
    ASSERT_TRUE(read->torvixTree());
    EXPECT_EQ(read->torvixTree()->dotTorvixXMLData(), tree->dotTorvixXMLData());

    auto pasted = std::make_shared<ZWStyledShape>();
    pasted->setFillStyle(ZWStyledShape::FillPattern);
    controller->resolveFillPatternReferencesInDecodedShapes(
        {pasted}, {}, {QVariantMap{{QStringLiteral("fillPatternTemplateName"), QStringLiteral("Zebra")}}});
    auto pattern = std::dynamic_pointer_cast<VivuTorvixPattern>(pasted->fillPattern());
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->templateName(), QStringLiteral("Zebra"));
    const auto favorites = controller->torvixPatternPlugins();
    const auto zebra = std::find_if(favorites.cbegin(), favorites.cend(), [](const auto& f) { return f->pluginName() == "Zebra"; });
    ASSERT_NE(zebra, favorites.cend());
    EXPECT_EQ(pattern->renderTree(), (*zebra)->torvixTree());

    // A folder that cannot be made: false, the favourite kept.
    ASSERT_TRUE(writeFile(m_root->filePath(QStringLiteral("file")), "x"));
    m_folders.torvixPatternsPath = m_root->filePath(QStringLiteral("file/Torvix Patterns"));
    auto blocked = make();
    ZWLogCapture log;
    auto orphan = std::make_shared<ZWTorvixFilterPlugin>(QStringLiteral("Orphan"), tree);
    EXPECT_FALSE(blocked->addTorvixPatternPlugin(orphan, true));
    EXPECT_TRUE(log.contains(QStringLiteral("** unable to create user torvix patterns directory")));
    EXPECT_EQ(blocked->torvixPatternPlugins().value(0), orphan);
}
