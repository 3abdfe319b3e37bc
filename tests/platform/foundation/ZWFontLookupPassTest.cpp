/*
 * Checks that font look-ups made while a ZWFontLookupPass object is alive give the same faces as
 * the same look-ups made without one, and that a configuration file switched in during a pass
 * changes the answers straight away. The first test records each look-up's result with no pass,
 * then repeats every look-up twice inside one pass and compares the results field by field. The
 * second test writes two small configuration files that alias one family name to different
 * families and uses each in turn. Afterwards it puts back whatever configuration was in use before
 * it ran.
 */
#include "ZWFontLookupPass.h"

#include "ZWFontConfiguration.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two absent faces match, and an absent face never matches a present one. Present faces must agree
// on all seven compared fields.
bool sameFace(const std::optional<ZWFontFace>& a, const std::optional<ZWFontFace>& b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->postScriptName == b->postScriptName && a->family == b->family && a->style == b->style &&
           a->file == b->file && a->pangoWeight == b->pangoWeight && a->pangoStyle == b->pangoStyle &&
           a->pangoStretch == b->pangoStretch;
}

// Every kind of look-up answers inside a pass, the second time too, what fontconfig answers outside.
TEST(ZWFontLookupPass, AnswersAsFontconfigDoes)
{
    using C = ZWFontConfiguration;
    // Ten look-ups that cover every kind of query. Some names are expected to find nothing, so
    // misses are compared as well as hits.
    const std::function<std::optional<ZWFontFace>()> lookUps[] = {
        [] { return C::faceWithPostScriptName(QStringLiteral("DejaVuSans-Bold")); },
        [] { return C::faceWithPostScriptName(QStringLiteral("DejaVuSans")); },
        [] { return C::faceWithPostScriptName(QStringLiteral("NoSuchFont-Bold")); },
        [] { return C::faceWithFamilyName(QStringLiteral("DejaVu Sans")); },
        [] { return C::faceWithFamilyAndTraits(QStringLiteral("DejaVu Sans"), C::kBoldTrait); },
        [] { return C::faceWithFamilyAndTraits(QStringLiteral("DejaVu Sans"), C::kItalicTrait); },
        [] { return C::faceWithFamilyAndTraits(QStringLiteral("DejaVu Sans"), 0); },
        [] { return C::mappedFaceForName(QStringLiteral("Helvetica-Bold")); },
        [] { return C::mappedFaceForName(QStringLiteral("Helvetica")); },
        [] { return C::mappedFaceForName(QStringLiteral("NoSuchFont")); },
    };
    std::vector<std::optional<ZWFontFace>> outside;
    for (const auto& lookUp : lookUps)
        outside.push_back(lookUp());
    // Without the expected fonts every comparison would be trivially empty. The test therefore
    // stops unless the bold and regular PostScript look-ups, the family look-up and the bold
    // family look-up all found faces.
    ASSERT_TRUE(outside[0] && outside[1] && outside[3] && outside[4]);
    // Bold and regular must resolve to different faces, so that one face handed back for every
    // name could not pass the comparison.
    EXPECT_NE(outside[0]->postScriptName, outside[1]->postScriptName);
    const ZWFontLookupPass pass;
    // The second round repeats every query inside the same pass, so a repeated query within one
    // pass is checked too.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(lookUps); ++i)
            EXPECT_TRUE(sameFace(lookUps[i](), outside[i])) << "look-up " << i << ", round " << round;
}

// A configuration put in use during a pass is followed at once.
TEST(ZWFontLookupPass, FollowsAnotherConfiguration)
{
    // Saved so that the process-wide configuration can be restored at the end. An empty name means
    // the application's own configuration was in use.
    const QString previous = ZWFontConfiguration::configurationFileInUse();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Writes a configuration that includes the system fonts.conf and makes the alias family prefer
    // the given family, then returns the file's path.
    const auto configuration = [&](const char* name, const char* family) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<?xml version=\"1.0\"?><fontconfig><include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>"
                              "<alias binding=\"same\"><family>Plinth Alias</family><prefer><family>") +
                   family + "</family></prefer></alias></fontconfig>");
        return path;
    };
    const QString sans = configuration("sans.conf", "DejaVu Sans");
    const QString serif = configuration("serif.conf", "Liberation Serif");
    {
        // The pass is opened before either configuration is switched in, so the test shows that a
        // change made during a pass is seen by the very next look-up.
        const ZWFontLookupPass pass;
        ASSERT_TRUE(ZWFontConfiguration::useConfigurationFile(sans));
        const auto first = ZWFontConfiguration::mappedFaceForName(QStringLiteral("Plinth Alias"));
        ASSERT_TRUE(ZWFontConfiguration::useConfigurationFile(serif));
        const auto second = ZWFontConfiguration::mappedFaceForName(QStringLiteral("Plinth Alias"));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->family, QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(second->family, QStringLiteral("Liberation Serif"));
    }
    // Runs after the pass's scope has closed, so the restore happens outside any pass.
    if (!previous.isEmpty())
        ZWFontConfiguration::useConfigurationFile(previous);
    else
        ZWFontConfiguration::useApplicationConfiguration();
}

} // namespace
