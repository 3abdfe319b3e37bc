#pragma once

#include "KMTypes.h"
#include "QBTMobileScreenFormat.h"
#include "ZWError.h"
#include "ZWObject.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QBTAppRootSettings;
class QBTClipBaseElement;
class QBTExportContext;
class QBTExportWriterCache;
class QImage;
class QTemporaryDir;
class TBNMutablePatch;
class TBNNode;
class ZWClassInfo;
class ZWOrderedMap;

// The view description an element's native-view hook hands to a screen writer shares these keys.
extern const QString kQBTAppExportKey_ViewClassName;      // "className": class of the native view
extern const QString kQBTAppExportKey_ViewInitString;     // "initString": set-up statements (may be "")
extern const QString kQBTAppExportKey_ViewObjCImports;    // "ObjCImports": list of "#import %@" targets
extern const QString kQBTAppExportKey_ViewJavaImports;    // "JavaImports": list of Java class names
extern const QString kQBTAppExportKey_ViewLayoutXMLAttrs; // "layoutXMLAttrs": Android layout attribute lines
extern const QString kQBTAppExportKey_ViewCVarDecls;      // "CVarDecls": map C variable → C type (Tizen)

// An image asset description: variant id ("png_" or "jpg_" and a density, QBTImageAssetVariantId) →
// path of the image file already rendered for that variant.
using QBTImageAssetDescription = QMap<QString, QString>;

// The densities of image assets, in order: iOS "universal", "universal@2x", "iphone_r4",
// "iphoneclassic@2x"; Android "mdpi", "hdpi", "xhdpi", "xxhdpi".
const QStringList& QBTImageAssetDensitiesIOS();
const QStringList& QBTImageAssetDensitiesAndroid();
// "<fileType>_<density>": "png_universal@2x", "jpg_xhdpi". `fileType` is "png" or "jpg".
QString QBTImageAssetVariantId(const QString& fileType, const QString& density);

// Error codes of kQBTAppExportErrorDomain that the shared services keep in a run's error slot.
enum : int {
    kQBTAppExportNotImplementedError = 4610,
    kQBTAppExportSourceFileError = 4611,
    kQBTAppExportAssetCopyError = 4612,
    kQBTAppExportArchiveError = 4613,
    kQBTAppExportImageFileError = 4614,
    kQBTAppExportTemplateError = 4615,
};

// The base of every platform exporter. One instance writes one project for one target in one run: it
// holds the run's state (reset by _initExportStateWithAppPatch at the start of every run), the services
// with which exporters, screen writers, elements, project nodes and plug-ins write source files, assets,
// archives, fonts and string resources, temporary image files made from pixel buffers, the header comment
// of generated files and the lines that stand for the continuation of asynchronous actions. Everything that
// depends on the target is left to the platform subclasses, which override the virtual operations.
//
// Failures of the writing services are logged and the run goes on; the first of them is also kept in the
// run's error slot (runError), which the platform exporters return at the end of their run, so that a run
// never reports success with files missing.
//
// Temporary image files go to one unique folder of the exporter, made on first use, named by a counter
// and removed with the exporter. Main thread only.
class QBTAppExporter : public ZWObject {
    ZW_OBJECT(QBTAppExporter, ZWObject)
public:
    QBTAppExporter();
    ~QBTAppExporter() override;
    QBTAppExporter(const QBTAppExporter&) = delete;
    QBTAppExporter& operator=(const QBTAppExporter&) = delete;

    // --- the run

    // Writes the project into `path`. The base logs "** %s: needs platform-specific implementation" and
    // answers false (with `error` filled).
    virtual bool writeAppPatch(TBNMutablePatch& appPatch, const QString& path, const QList<ZWObjectPtr>& onlyFragments,
                               bool omitAssets, const QString& projectBasePath, ZWError* error);
    // Starts a run: the root node (when the graph implements QBTAppRootSettingsProvider), the app name (the
    // display name when it has 3 characters or more, else "<name>App"), path, screen filter and flag; every
    // run-state container emptied and the error slot cleared (sourcesPath, the pixel scale, the base
    // screen format and the head comment keep their values); then the data slots and app-data keys. Always
    // true.
    bool _initExportStateWithAppPatch(const TBNMutablePatch& appPatch, const QString& path,
                                      const QList<ZWObjectPtr>& onlyFragments, bool omitAssets);
    // Every node of the graph in order: data slot nodes (QBTDataSlotValue) are entered under
    // "dataSlot_<name cleaned by QBTCleanStringForID>"; a slot whose name cleans to a variable already
    // taken gets the first free "<variable>_2", "<variable>_3" … and a warning. App-data keys of the nodes
    // that publish them (QBTAppDataKeysPublisher) are merged, later keys replacing earlier ones.
    void _initExportStateForDataSlotsAndAppDataKeys(const TBNMutablePatch& appPatch);

    // --- writing services; the project object serves log messages only

    // Writes `text` (a null text is "no text") to `fileName`, a path relative to sourcesPath that may hold
    // folders (made as needed), in UTF-8, atomically, and records it in writtenFiles. Text with unpaired
    // surrogates, which UTF-8 cannot hold, is written in UTF-16 (byte-order mark, little-endian) after a
    // log line. No text, an empty name and names that would leave sourcesPath (absolute, "..") are refused
    // with "** %s: invalid filename or no file for object: %@".
    virtual void writeSourceCode(const QString& text, const QString& fileName, const ZWObject* projectObject);
    // Writes `text` in UTF-8 to the absolute `path` of the platform project (folders made as needed,
    // atomically) and logs it. A null text (a template that could not be read, whose error is recorded
    // already) writes nothing. A failure is logged and kept in the error slot as "The file '…' could not
    // be written: …". Answers whether the file was written.
    bool writeProjectFileText(const QString& path, const QString& text);
    // Platform exporters only: the base logs that it has no implementation and writes nothing.
    virtual void writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                                 const ZWObject* projectObject);
    // The two asset copies put the file into sourcesPath under its own file name. A file copied under a
    // name that another file took earlier in the run replaces it, with a warning naming both; the same
    // file twice is silent.
    //
    // A video (the base does not use `name`): its size is added to writtenImageDataSize and its file name
    // recorded in writtenFiles.
    virtual void writeVideoAssetAtPath(const QString& path, const QString& name, const ZWObject* projectObject);
    // Any file: its file name is recorded in writtenFiles and writtenCustomAssets.
    virtual void writeCustomAssetAtPath(const QString& path, const ZWObject* projectObject);
    // Extracts the zip archive into `projectPath` (relative to sourcesPath; made as needed) with
    // ZWUnzipToFolder. Every entry is checked first (ZWUnzipCheckEntries): one unsafe entry (a "..", an
    // absolute path, a link …) refuses the whole archive and nothing is written; a failure part-way takes
    // away what was unpacked. Answers the extracted files as paths relative to sourcesPath, leaving out
    // folders, hidden files and "__MACOSX" resource forks, and records them in writtenFiles; none on failure.
    virtual std::optional<QStringList> writeArchiveAtPath(const QString& archivePath, const QString& projectPath,
                                                          const ZWObject* projectObject);
    // Adds a font name to registeredFonts; an empty name is ignored.
    void registerFontNamed(const QString& fontName, const ZWObject* projectObject);
    // Adds a string resource; ignored unless both are given; a later value for a key replaces the earlier.
    void addStringResource(const QString& string, const QString& key);

    // Writes the buffer to a new temporary image file, at most 8192 pixels a side (scaled down keeping its
    // aspect ratio): JPEG (quality 0.8) when allowed and the buffer is opaque, else PNG (quality 0.9).
    // The file's path goes to `tempPath`. False without a buffer or a place for the path, and on failure
    // (logged; `error` of domain "VivuErrorDomain" with the rendering framework's code and text).
    bool writePixelBuffer(KMPixelBufferRef buffer, bool allowJPEG, QString* tempPath, ZWError* error);
    // A new path for a temporary file with the extension in the exporter's temporary image folder (made
    // on first use, removed with the exporter); the caller writes the file and may remove it. Empty on
    // failure, with `error` filled.
    virtual QString temporaryFilePath(const QString& extension, ZWError* error);
    // Writes the image scaled to `size` pixels as a PNG file at `path` (app icons).
    bool _writeImage(const QImage& image, const QString& path, const QSize& size);

    // Whether the font's file may go into the exported project: the file of the font with that PostScript
    // name (QBTPathToFontByName) has the extension "ttf" or "otf". The base leaves `changeNameTo` alone;
    // platform exporters may propose another name there.
    virtual bool canExportFont(const QString& fontName, QString* changeNameTo) const;
    // "  Copyright <year> <holder>.\n  All rights reserved.\n" with the root node's short copyright cut
    // before its first "*/"; empty when there is no copyright text. The year is the clock's.
    QString _headerCommentText() const;
    // The lines generated code puts where an asynchronous action continues after success or cancellation.
    static QString _writeAsyncInteractActionFinishedCode();
    static QString _writeAsyncInteractActionCanceledCode();
    // Gives `path` and everything below it the permissions of the parent folder of `path` (folders its
    // mode, files that mode without execute bits) and, where the system permits, its owner and group.
    // Symbolic links are neither followed nor changed. Refusals are logged per item.
    void _resetPermissionsAtExportPath();

    // --- code templates: UTF-8 files "<name>.txt" in templatesFolder (a platform exporter sets its own folder
    // under the application's templates; the base's is that folder itself).

    // The template's text. One that cannot be read is logged, its error kept in the run's error slot
    // (kQBTAppExportTemplateError) and a null text answered, so the caller writes nothing from it.
    QString readCodeTemplate(const QString& name);
    // Replaces every occurrence of each placeholder ("{{NAME}}") by its value, pair by pair in the order
    // given, so a value may bring in a placeholder that a later pair fills. A null text stays null.
    static QString fillCodeTemplate(QString text, const QList<std::pair<QString, QString>>& values);
    QString templatesFolder() const { return m_templatesFolder; }
    void setTemplatesFolder(const QString& folder) { m_templatesFolder = folder; }
    // The application's templates folder.
    static QString applicationTemplatesFolder();

    // --- export contexts. Every piece of generating code learns from the stack which project object it
    // writes into (innermost last); project objects are compared by identity.

    // Pushes a context for `projectObject` with its elements by variable name (may be none); an object
    // that implements QBTInExportFlag is told setInExport(true) first. No object: nothing happens.
    void enterContentsExportForProjectObject(const ZWObjectPtr& projectObject,
                                             const std::shared_ptr<ZWOrderedMap>& clipsByVarName = nullptr);
    // Takes the object's export warnings into the run's and tells it setInExport(false) (when it
    // implements QBTInExportFlag), then removes the innermost
    // context when it is the object's. Otherwise the stack is left as it is and "** %s: mismatched,
    // expected %@, got %@" is logged with the innermost context and the object.
    void exitContentsExportForProjectObject(const ZWObjectPtr& projectObject);
    // The project object of the innermost context whose object is of the class or a subclass, or none.
    ZWObjectPtr topmostExportingProjectObjectOfClass(const ZWClassInfo& classInfo) const;
    template <class T> std::shared_ptr<T> topmostExportingProjectObjectOfClass() const
    {
        return std::dynamic_pointer_cast<T>(topmostExportingProjectObjectOfClass(T::staticClassInfo()));
    }
    // The innermost context of the object, or none.
    std::shared_ptr<QBTExportContext> _contextForExportingProjectObject(const ZWObject* projectObject) const;
    // Hands over code for the class of `projectObject`, to be written once however many elements or
    // actions hand it over under one coalescing id: the methods join the context's methods (a name written
    // again replaces the earlier text), the imports and the declarations (null texts: none) are kept under
    // the coalescing id. A null coalescing id writes nothing; an object without a context is logged with
    // "** %s: could not find context for: %@".
    void writeMethods(const ZWOrderedMap* methods, const QString& imports, const QString& privateHeaderDecls,
                      const QString& coalescingId, const ZWObject* projectObject);
    // What was handed over for the object: method name → text, coalescing id → imports, coalescing id →
    // declarations. None when nothing of the kind was written; an object without a context is logged as
    // above. A screen writer takes them just before it leaves the screen's context.
    std::shared_ptr<ZWOrderedMap> _methodsWrittenInExportForProjectObject(const ZWObject* projectObject) const;
    std::shared_ptr<ZWOrderedMap> _importsWrittenInExportForProjectObject(const ZWObject* projectObject) const;
    std::shared_ptr<ZWOrderedMap> _privateHeaderDeclsWrittenInExportForProjectObject(const ZWObject* projectObject) const;
    // The variable name of the element in the innermost context only (an element of an outer screen has
    // none while a nested screen is written), or a null text.
    QString varNameForWrittenClip(const ZWObject* clip) const;

    // --- generated class names

    // Adds the name to writtenFragmentClasses (screens, data sheets, nodes) or writtenClipClasses
    // (elements); a null or empty name is ignored. The object only names the caller.
    void _registerWrittenClassName(const QString& className, const ZWObject* projectNode);
    void _registerWrittenClassNameForClip(const QString& className, const QBTClipBaseElement* clip);
    // Whether a value of fragmentClassNamesMap equals the name ignoring case.
    bool _fragmentClassNamesMapContainsCaseInsensitiveName(const QString& name) const;
    // The screen's generated class name; "" in the base, which platform exporters override.
    virtual QString classNameForFragment(const TBNNode* fragment);
    // The name fragmentClassNamesMap holds for the node when that class was written, else a null text.
    QString classNameForWrittenFragment(const ZWObject* projectNode) const;
    // The first screen of the project (the screens of the root node's owner, in order) whose name equals
    // `screenName` with spaces and tabs trimmed from both ends, or none.
    std::shared_ptr<TBNNode> _fragmentByScreenName(const QString& screenName) const;
    // classNameForFragment of that screen, or a null text when there is none.
    QString _classNameForFragmentByScreenName(const QString& screenName);

    // --- identifiers and literals

    // An identifier made from a display name: blanks removed with the letter after each upper-cased
    // (unless it is the last), then a name starting with two capitals or digits is cleaned as it is,
    // any other gets a lower-case first letter, or "v" in front when that first character is not in the
    // range 65 to 154, and is cleaned (QBTCleanStringForID). "my button" → myButton, "URL field" →
    // URLField, "2 d" → v2d, "3D view" → n3DView, "!!!" → n. A name with nothing but blanks gives a null
    // text; a null name too, after "** %s: called with nil argument".
    static QString sanitizeNameForSourceCode(const QString& name);
    // The text for a double-quoted literal of Objective-C, Java and C: backslashes and double quotes
    // escaped, every line break (CR LF, LF CR, LF, CR, U+2028, U+2029) one "\n", tabs "\t". Null: "".
    static QString escapeStringForSourceCode(const QString& text);
    // The text for an Android layout attribute or string resource, as aapt reads both: "&", "<", ">" as
    // entities, double quotes as "\&quot;", backslashes doubled, apostrophes "\'", line breaks (CR LF,
    // LF CR, LF, CR, U+2028, U+2029) "\n", tabs "\t", a backslash before a leading "@" or "?" (which would
    // read as references), and the characters XML 1.0 cannot carry dropped. Null: "".
    static QString escapeStringForXML(const QString& text);
    // The text for any other XML attribute or element (storyboards, property lists): "&", "<", ">", the
    // double quote as entities, tab, LF and CR as character references (so attribute values keep them),
    // the apostrophe unchanged, and the characters XML 1.0 cannot carry dropped. Null: "".
    static QString escapeStringForPlainXML(const QString& text);
    // An asset name made safe for the target; the base answers it unchanged.
    virtual QString sanitizeAssetName(const QString& name);
    // The prefix of element variable names: "elem" in the base.
    virtual QString prefixForClipVarName();
    // The suffix of an element's variable name on a screen: "".
    virtual QString suffixForClipVarName(const QBTClipBaseElement* clip, const TBNNode* fragment);

    // --- data slots and data sheets

    // The variable of the data slot of that name (a slot's variable before an app-data key of that
    // name), or a null text.
    QString _varNameForDataSlotNamed(const QString& slotName) const;
    // The variable of the data sheet of that name (dataSheetAppDataKeysMap), or a null text. When several
    // sheets share the name, the smallest variable is answered, so every run answers the same.
    QString _varNameForDataSheetNamed(const QString& sheetName) const;
    // The class name fragmentClassNamesMap holds for the data sheet of that name, or a null text.
    QString _classNameForDataSheetNamed(const QString& sheetName) const;
    // The sheet's written class name with its first letter lower-cased, or the node's name when its class
    // was not written.
    virtual QString varNameForDataSheet(const TBNNode* dataSheet);

    // --- data access code, answered by each platform exporter in its language. The base answers "" where
    // noted and a null text (nothing) everywhere else. Names and keys that an answer puts into a string
    // literal go through escapeStringForSourceCode; an answer that needs the variable of a slot or sheet
    // is nothing when _varNameForDataSlotNamed / _varNameForDataSheetNamed finds none.

    // Import lines the other answers need: "".
    virtual QString _writeImportsForDataSlotAccess();
    // An expression that reads (and can be assigned) the data slot.
    virtual QString _writeDataAccessForDataSlotNamed(const QString& slotName);
    // An expression for the values of all data slots as one map.
    virtual QString _writeDataAccessForDataSlotsAsMap();
    // An expression that reads the data sheet.
    virtual QString _writeDataAccessForDataSheetNamed(const QString& sheetName);
    // A statement that assigns the expression to the data slot.
    virtual QString _writeSetValueCodeForDataSlotNamed(const QString& slotName, const QString& expression);
    // The declaration of a view property of that name.
    virtual QString _writePropertyDeclNamed(const QString& name);
    // An expression for the element with that scene tag.
    virtual QString _writeDataAccessForClipWithTag(qint64 tag);
    // An expression for a localizable text: "". `value` goes into the literal unchanged (callers escape it).
    virtual QString localizedStringExpressionForKey(const QString& key, const QString& value);

    // --- the writers of the project's objects in this exporter's runs (QBTExportWriterFor)
    QBTExportWriterCache& exportWriters() const { return *m_exportWriters; }

    // --- the run's error slot: the first failure of a writing service in this run
    bool hasRunError() const { return !m_runError.isNull(); }
    const ZWError& runError() const { return m_runError; }
    // Keeps `error` unless the slot already holds one.
    void recordRunError(const ZWError& error);

    // --- the clock of the header comment: by default the time of SOURCE_DATE_EPOCH when that is set to
    // a number of seconds (UTC), else the current local time.
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime clockTime() const { return m_clock ? m_clock() : defaultClockTime(); }
    static QDateTime defaultClockTime();

    // --- properties
    bool omitAssets() const { return m_omitAssets; }
    void setOmitAssets(bool omit) { m_omitAssets = omit; }
    bool overrideDefaultCommentToAppSettings() const { return m_overrideDefaultCommentToAppSettings; }
    void setOverrideDefaultCommentToAppSettings(bool value) { m_overrideDefaultCommentToAppSettings = value; }
    QString sourcesPath() const { return m_sourcesPath; }
    void setSourcesPath(const QString& path) { m_sourcesPath = path; }
    QString headCommentForSourceFiles() const { return m_headCommentForSourceFiles; }
    void setHeadCommentForSourceFiles(const QString& comment) { m_headCommentForSourceFiles = comment; }
    double fragmentPatchPixelsToDeviceUnitsScale() const { return m_fragmentPatchPixelsToDeviceUnitsScale; }
    void setFragmentPatchPixelsToDeviceUnitsScale(double scale) { m_fragmentPatchPixelsToDeviceUnitsScale = scale; }
    QBTMobileScreenFormat baseScreenFormatForExport() const { return m_baseScreenFormatForExport; }
    void setBaseScreenFormatForExport(QBTMobileScreenFormat format) { m_baseScreenFormatForExport = format; }
    std::shared_ptr<QBTAppRootSettings> rootNode() const { return m_rootNode; }
    void setRootNode(const std::shared_ptr<QBTAppRootSettings>& rootNode) { m_rootNode = rootNode; }
    const QList<ZWObjectPtr>& includeOnlyFragments() const { return m_includeOnlyFragments; }
    void setIncludeOnlyFragments(const QList<ZWObjectPtr>& fragments) { m_includeOnlyFragments = fragments; }
    QString appName() const { return m_appName; }
    void setAppName(const QString& name) { m_appName = name; }
    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    // --- run state (emptied at the start of every run; the platform exporters add to it)
    QStringList& writtenFiles() { return m_writtenFiles; }
    const QStringList& writtenFiles() const { return m_writtenFiles; }
    QStringList& writtenImageAssets() { return m_writtenImageAssets; }
    const QStringList& writtenImageAssets() const { return m_writtenImageAssets; }
    QStringList& writtenCustomAssets() { return m_writtenCustomAssets; }
    const QStringList& writtenCustomAssets() const { return m_writtenCustomAssets; }
    QStringList& writtenResourceFolders() { return m_writtenResourceFolders; }
    const QStringList& writtenResourceFolders() const { return m_writtenResourceFolders; }
    std::set<QString>& registeredFonts() { return m_registeredFonts; }
    const std::set<QString>& registeredFonts() const { return m_registeredFonts; }
    std::set<QString>& writtenFragmentClasses() { return m_writtenFragmentClasses; }
    const std::set<QString>& writtenFragmentClasses() const { return m_writtenFragmentClasses; }
    std::set<QString>& writtenClipClasses() { return m_writtenClipClasses; }
    const std::set<QString>& writtenClipClasses() const { return m_writtenClipClasses; }
    std::set<QString>& writtenUtilityClasses() { return m_writtenUtilityClasses; }
    const std::set<QString>& writtenUtilityClasses() const { return m_writtenUtilityClasses; }
    QMap<QString, QString>& resourceStrings() { return m_resourceStrings; }
    const QMap<QString, QString>& resourceStrings() const { return m_resourceStrings; }
    const QList<std::shared_ptr<QBTExportContext>>& exportContextStack() const { return m_exportContextStack; }
    QStringList& warnings() { return m_warnings; }
    const QStringList& warningsDuringWrite() const { return m_warnings; }
    // Project object → generated class name (screens, data sheets); looked up by identity.
    QHash<const ZWObject*, QString>& fragmentClassNamesMap() { return m_fragmentClassNamesMap; }
    const QHash<const ZWObject*, QString>& fragmentClassNamesMap() const { return m_fragmentClassNamesMap; }
    QStringList& fontResourceNamesForPlist() { return m_fontResourceNamesForPlist; }
    const QStringList& fontResourceNamesForPlist() const { return m_fontResourceNamesForPlist; }
    // Generated variable name → data slot node.
    const QMap<QString, std::shared_ptr<TBNNode>>& dataSlotsByVarName() const { return m_dataSlotsByVarName; }
    // App-data key name → value as the publishing node gives it.
    const QVariantMap& appDataKeysByVarName() const { return m_appDataKeysByVarName; }
    // Data sheet node → variable under which the app's data holds it; looked up by identity.
    QHash<const ZWObject*, QString>& dataSheetAppDataKeysMap() { return m_dataSheetAppDataKeysMap; }
    const QHash<const ZWObject*, QString>& dataSheetAppDataKeysMap() const { return m_dataSheetAppDataKeysMap; }
    qint64 writtenImageDataSize() const { return m_writtenImageDataSize; }
    void addWrittenImageDataSize(qint64 bytes) { m_writtenImageDataSize += bytes; }

protected:
    // Copies a video or custom asset into sourcesPath, under `destinationName` (a path relative to
    // sourcesPath; the file's own name when empty); the copy's path, or empty on failure (logged and kept
    // in the error slot).
    QString copyAssetIntoSources(const QString& path, const ZWObject* projectObject, const QString& operation,
                                 const QString& destinationName = QString());
    // Unpacks the zip archive into `folder` (made as needed) after every entry was checked; a failure
    // part-way takes away what was unpacked. The unpacked entries relative to `folder`, or none with
    // `error` filled.
    static std::optional<QStringList> extractCheckedArchive(const QString& archivePath, const QString& folder,
                                                            ZWError* error);

private:
    QString nextTemporaryImagePath(const QString& extension, ZWError* error);

    std::unique_ptr<QBTExportWriterCache> m_exportWriters;

    // run state, in declared order
    QStringList m_writtenFiles;
    QStringList m_writtenImageAssets;
    QStringList m_writtenCustomAssets;
    QStringList m_writtenResourceFolders;
    std::set<QString> m_registeredFonts;
    std::set<QString> m_writtenFragmentClasses;
    std::set<QString> m_writtenClipClasses;
    std::set<QString> m_writtenUtilityClasses;
    QMap<QString, QString> m_resourceStrings;
    QList<std::shared_ptr<QBTExportContext>> m_exportContextStack;
    QStringList m_warnings;
    QHash<const ZWObject*, QString> m_fragmentClassNamesMap;
    QStringList m_fontResourceNamesForPlist;
    QMap<QString, std::shared_ptr<TBNNode>> m_dataSlotsByVarName;
    QVariantMap m_appDataKeysByVarName;
    QHash<const ZWObject*, QString> m_dataSheetAppDataKeysMap;
    qint64 m_writtenImageDataSize = 0;

    // properties
    bool m_omitAssets = false;
    bool m_overrideDefaultCommentToAppSettings = false;
    QString m_sourcesPath;
    QString m_headCommentForSourceFiles;
    double m_fragmentPatchPixelsToDeviceUnitsScale = 0;
    QBTMobileScreenFormat m_baseScreenFormatForExport = 0;
    std::shared_ptr<QBTAppRootSettings> m_rootNode;
    QList<ZWObjectPtr> m_includeOnlyFragments;
    QString m_appName;
    QString m_path;
    QString m_templatesFolder = applicationTemplatesFolder();

    ZWError m_runError;
    Clock m_clock;
    // Asset file name in sourcesPath → the file it was copied from in this run.
    QMap<QString, QString> m_copiedAssetSources;
    std::unique_ptr<QTemporaryDir> m_temporaryImageFolder;
    quint64 m_temporaryImageCounter = 0;
};
