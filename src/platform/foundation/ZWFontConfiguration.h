#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// One installed face, as fontconfig lists it, with what pango needs to draw exactly that face.
struct ZWFontFace {
    QString postScriptName;
    QString family; // the face's first family name
    QString style;
    QString file;
    QString fullName; // the face's full name ("Liberation Sans Bold"); a display name
    int pangoWeight = 400;  // PangoWeight
    int pangoStyle = 0;     // PangoStyle
    int pangoStretch = 4;   // PangoStretch (normal)

    // The font manager's trait mask of the face (ZWFontConfiguration::kBoldTrait for a weight of 600 or
    // more, kItalicTrait for a slanted face).
    quint64 traitMask() const;
    // The full name, or the family and style when the face has none.
    QString displayName() const;
};

// The fonts of the program: fontconfig with the application's own configuration file,
// resources/fonts/fonts.conf. That file includes the system's configuration and maps the platform's
// font names ("Helvetica Neue", "HelveticaNeue", "SF UI Text", the system font's name) to installed
// faces, so texts drawn here, their measurements and the fonts exporters look up agree on every
// machine with the installed font packages.
//
// The program loads it once at start-up (useApplicationConfiguration, before anything draws text):
// it becomes fontconfig's current configuration and the configuration of the calling thread's pango
// font map. Other threads' pango font maps follow fontconfig's current configuration.
//
// The lookups below work on the current configuration.
class ZWFontConfiguration {
public:
    // PLINTH_RESOURCE_DIR/fonts/fonts.conf.
    static QString applicationConfigurationFile();
    // Loads the file into a configuration of its own and makes it current (fontconfig and pango).
    // Loading the file in use again does nothing. Answers false, with a log line, when the file
    // cannot be read; the configuration in use stays.
    static bool useConfigurationFile(const QString& path);
    static bool useApplicationConfiguration() { return useConfigurationFile(applicationConfigurationFile()); }
    // The file loaded last by useConfigurationFile, or none while fontconfig's own default is in use.
    static QString configurationFileInUse();

    // The installed face whose PostScript name is exactly `name` (fontconfig compares without regard
    // to case; that does not count here). Among several files the first path wins.
    static std::optional<ZWFontFace> faceWithPostScriptName(const QString& name);
    // The upright face of normal weight and width (or the nearest) of the installed family named
    // exactly `family`.
    static std::optional<ZWFontFace> faceWithFamilyName(const QString& family);
    // The installed families (each face's first family name), sorted without regard to case.
    static QStringList availableFontFamilies();
    // Every installed face of the family named exactly `family`, in fontconfig's order, each PostScript
    // name once (the first file listed); none for an empty or unknown family.
    static QList<ZWFontFace> facesOfFamily(const QString& family);
    // Font traits as the platform's font manager masks them.
    static constexpr quint64 kItalicTrait = 1;
    static constexpr quint64 kBoldTrait = 2;
    // The face of the installed family named exactly `family` that has the traits of the mask (bold:
    // weight demibold or more; italic: slanted; a face without a trait of the mask has neither), of
    // normal width or the nearest; none when the family has no such face.
    static std::optional<ZWFontFace> faceWithFamilyAndTraits(const QString& family, quint64 traits);
    // The installed face the configuration maps a platform font name to: a PostScript name
    // ("HelveticaNeue-Bold": family part, then a style whose weight and slant are kept) or a family
    // name ("Helvetica Neue"). None when the configuration maps no family ahead of the name, or the
    // family it prefers is not installed, so no fallback face ever counts as a mapping.
    static std::optional<ZWFontFace> mappedFaceForName(const QString& name);

private:
    // Without traits: the upright face of normal weight and width, or the nearest.
    static std::optional<ZWFontFace> nearestFaceOfFamily(const QString& family, std::optional<quint64> requiredTraits);
};
