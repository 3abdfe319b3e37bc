/*
 * Generates the Objective-C (.h/.m) or Java class of a data sheet node for an iOS or Android
 * export. Each platform entry point builds an ExportTarget (platform, string-literal escaper,
 * image density key). It asks the sheet's web-service node, through webServiceSaveCode, for extra
 * imports, declarations, init/finish code and save overrides. It then assembles the class text
 * around writeRowsCode, which emits one dictionary per sheet row and turns image cells into assets
 * via writeImageAssetOfCell. Localization sheets also get a key map refreshed after every row
 * change and lookup methods with a language fallback. The finished texts go to the exporter's
 * writeSourceCode; data actions only yield a placeholder comment.
 */
#include "QBTDataSheetNodeExport.h"

#include "KMPixelBuffer.h"
#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSheetSaveCodeWriting.h"
#include "QBTDataSheetWebService.h"
#include "QBTExportWriter.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTPlatformExporterNames.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <QFile>
#include <QHash>
#include <QImage>

namespace {

// Compared with the sheet's typeForColumnNamed; any other type, or none, is written as a plain
// text cell.
const QString kImageType = QStringLiteral("image");
const QString kJSONType = QStringLiteral("json");
const QString kTextType = QStringLiteral("text");

enum class Platform { IOS, Android };

// The text a cell holds in the generated rows: a text as it is, nothing as "", anything else as its
// description.
QString valueText(const QVariant& value)
{
    switch (ZWVariantKind(value)) {
    case ZWValueKind::None:
    case ZWValueKind::Null:
        return QString();
    case ZWValueKind::Text:
        return value.toString();
    default:
        return ZWDescriptionOfVariant(value);
    }
}

// A pixel buffer of the image's size in the rendering framework's premultiplied RGBA format, for writing
// as a file; none when the image is empty.
KMPixelBufferRef createPixelBufferForSavingInProject(const QImage& image)
{
    // The caller reports a null buffer as "The image has no pixels".
    if (image.isNull())
        return nullptr;
    // Any error the creation fills is freed unread; to the caller only a null buffer marks
    // failure.
    KMError error = {0, nullptr, nullptr};
    KMPixelBufferRef buffer =
        KMPixelBufferCreateFromNSBitmapImageRep(image.convertToFormat(QImage::Format_RGBA8888_Premultiplied), &error);
    KMErrorFree(&error);
    return buffer;
}

// The block that parses a JSON cell's text at run time and puts the object into the row.
QString jsonCellCode(bool ios, const QString& key, const QString& json)
{
    // The braces scope `key`, `json` and `obj`, so several JSON cells in one row don't redeclare
    // them; a parse failure only logs, leaving the key out of the row.
    if (ios) {
        return VivuIndentedString(
            QStringLiteral("{\n    NSString *key = @\"") + key + QStringLiteral("\";\n    NSString *json = @\"") + json
                + QStringLiteral("\";\n    NSError *jsonErr = nil;\n"
                                 "    id obj = [NSJSONSerialization JSONObjectWithData:[json dataUsingEncoding:"
                                 "NSUTF8StringEncoding] options:0 error:&jsonErr];\n"
                                 "    if (jsonErr) {\n"
                                 "        NSLog(@\"** could not load json object for data sheet key '%@'\", key);\n"
                                 "    } else {\n"
                                 "        [row setObject:@{ @\"type\": @\"json\", @\"value\": obj } forKey:key];\n"
                                 "    }\n}\n"),
            4);
    }
    // JSONTokener throws on bad text, hence try/catch; `col` and `row` are the locals that
    // writeDefaultRowData declares, and indent 8 matches that method's body.
    return VivuIndentedString(
        QStringLiteral("try {\n    String json = \"") + json
            + QStringLiteral("\";\n    Object obj = new org.json.JSONTokener(json).nextValue();\n"
                             "    col = new HashMap<>(); col.put(\"type\", \"json\"); col.put(\"value\", obj); row.put(\"")
            + key
            + QStringLiteral("\", col);\n} catch (Exception e) {\n"
                             "    Log.d(\"\", \"** could not load json object for data sheet key '")
            + key + QStringLiteral("'\");\n}\n"),
        8);
}

// Put into init in place of a persistence load, followed by the call to writeDefaultRowData.
const QString kPersistenceOffCommentIOS =
    QStringLiteral("    // This data sheet doesn't have local persistence enabled in Tavrin Zavira,\n"
                   "    // so write the default data each time.\n");

} // namespace

// Only a reference is held, so the sheet must outlive this writer.
QBTDataSheetNodeExport::QBTDataSheetNodeExport(QBTDataSheetNode& sheet) : m_sheet(sheet) {}

// The data sheet writes no data actions on any platform; each of the three writers returns this
// comment line as the step's code.
QString QBTDataSheetNodeExport::writeIOSCodeForDataAction(const QString&, QBTAppExporter*)
{
    return QStringLiteral("// Data action not implemented on this platform\n");
}

QString QBTDataSheetNodeExport::writeAndroidCodeForDataAction(const QString&, QBTAppExporter*)
{
    return QStringLiteral("// Data action not implemented on this platform\n");
}

QString QBTDataSheetNodeExport::writeReactWebCodeForDataAction(qint64, const QVariantMap&, const QString&, const QString&,
                                                               QBTAppExporter*, QString*)
{
    return QStringLiteral("// Data action not implemented on this platform\n");
}

// Web and every other target are refused; only the two class writers below exist.
bool QBTDataSheetNodeExport::canExportToTarget(qint64 target, QBTAppExporter*) const
{
    return target == kQBTExportTargetIOS || target == kQBTExportTargetAndroid;
}

bool QBTDataSheetNodeExport::validateSettingsWithExporter(QBTAppExporter*, QStringList* messages)
{
    // A sheet with a path, picked key path or query but no web service node fails; with none of
    // the three set, or with a node, it passes.
    const bool hasSettings = !m_sheet.webServicePath().isEmpty() || !m_sheet.webServiceResultPickedKeyPath().isEmpty()
        || !m_sheet.webServiceQuery().isEmpty();
    if (!hasSettings || m_sheet.webServiceNode())
        return true;
    // The list is replaced, not appended to, with this single message.
    if (messages)
        *messages = {ZWFormat(QStringLiteral("No web service set for Data Sheet (%@)"), m_sheet.name())};
    return false;
}

std::shared_ptr<QBTDataSheetSaveCodeWriting> QBTDataSheetNodeExport::webServiceSaveCode(QBTAppExporter* exporter) const
{
    // The node counts only while webService() is on; null also when the node's writer lacks the
    // save-code hook.
    const QBTProjectNodePtr node = m_sheet.webService() ? m_sheet.webServiceNode() : nullptr;
    return node ? QBTExportWriterFor<QBTDataSheetSaveCodeWriting>(*node, exporter) : nullptr;
}

// Both sending checks defer to the sheet node itself.
bool QBTDataSheetNodeExport::canSendDataInActionFrom(const ZWObject* sender) const
{
    return m_sheet.canSendDataInActionFrom(sender);
}

QString QBTDataSheetNodeExport::reasonForInabilityToSendDataInActionFrom(const ZWObject* sender) const
{
    return m_sheet.reasonForInabilityToSendDataInActionFrom(sender);
}

namespace {
// What the sheet's web service adds to the class; every part is "" until the service is asked.
struct ServiceCode {
    QString imports = QStringLiteral("");
    QString declarations = QStringLiteral("");
    QString initCode = QStringLiteral("");
    QString finishCode = QStringLiteral("");
    QString saveOverrides;
};
} // namespace

// `literal` escapes a text for a string literal of the target language; callers add the
// surrounding quotes themselves.
struct QBTDataSheetNodeExport::ExportTarget {
    Platform platform;
    QString (*literal)(const QString&);
    QString imageDensity; // the density key of an image cell's asset
};

QString QBTDataSheetNodeExport::writeImageAssetOfCell(ExportTarget& target, QBTAppExporter* exporter,
                                                      const QImage& image, qint64 row, const QString& columnName,
                                                      ZWError* error)
{
    // `row` is the zero-based index from writeRowsCode, so the third row's cell is named
    // "datasheet_<sheet>_row2_<column>", with both names passed through sanitizeAssetName.
    const QString assetName =
        ZWFormat(QStringLiteral("datasheet_%@_row%ld_%@"), exporter->sanitizeAssetName(m_sheet.name()), row,
                 exporter->sanitizeAssetName(columnName));
    qint32 code = 0;
    QString message;
    bool written = false;
    ZWError pathError;
    // The file is only a staging place for the PNG; its failure's code and description become the
    // reported error.
    const QString path = exporter->temporaryFilePath(QStringLiteral("png"), &pathError);
    KMPixelBufferRef buffer = createPixelBufferForSavingInProject(image);
    // Three outcomes: no path, no pixels, or an attempted write whose code and message come from
    // QBTWritePixelBufferFile.
    if (path.isEmpty()) {
        code = pathError.code;
        message = pathError.description;
    } else if (!buffer) {
        message = QStringLiteral("The image has no pixels");
    } else {
        written = QBTWritePixelBufferFile(buffer, path, "public.png", 0.9, &code, &message);
    }
    QString value;
    if (written) {
        exporter->writeImageAsset({{target.imageDensity, path}}, assetName, &m_sheet);
        value = ZWFormat(QStringLiteral("asset://%@.%@"), assetName, QStringLiteral("png"));
    } else {
        ZWLog(QStringLiteral("*** %s: could not write file (%i, %s)"), QBT_EXPORT_METHOD_NAME, code, message);
        const QString description = message.isEmpty() ? QStringLiteral("Unknown error while writing file") : message;
        ZWError::set(error, kVivuErrorDomain, code, description);
        exporter->warnings().append(
            ZWFormat(QStringLiteral("The image in row %ld, column \"%@\" of Data Sheet (%@) could not be written: %@"),
                     row, columnName, m_sheet.name(), description));
    }
    // The staging file goes in every case, so writeImageAsset must be done with the path before
    // returning.
    if (!path.isEmpty())
        QFile::remove(path);
    if (buffer)
        KMPixelBufferRelease(buffer);
    return value;
}

QString QBTDataSheetNodeExport::writeRowsCode(ExportTarget& target, QBTAppExporter* exporter, ZWError* error)
{
    const bool ios = target.platform == Platform::IOS;
    // The type and the generated key of each column, worked out once per column.
    struct Column {
        QString type;
        QString literalType;
        QString key;
    };
    QHash<QString, Column> columns;
    // Caches each column's type and escaped texts on first use; an empty type is written as "text"
    // in literalType, but column.type stays empty, so image and JSON checks fail for it. The key
    // is lowercased: "Title" → "title". The returned reference lives only until the next
    // insertion, so it is used within one cell.
    const auto columnNamed = [&](const QString& name) -> const Column& {
        auto it = columns.find(name);
        if (it == columns.end()) {
            const QString type = m_sheet.typeForColumnNamed(name);
            it = columns.insert(name, {type, target.literal(type.isEmpty() ? kTextType : type),
                                       target.literal(name.toLower())});
        }
        return it.value();
    };
    // Together these form one cell, e.g. on iOS `[row setObject:@{ @"type": @"text", @"value":
    // @"Hi" } forKey:@"title"];`.
    const QString rowStart = ios ? QStringLiteral("\n    row = [NSMutableDictionary dictionary];\n")
                                 : QStringLiteral("        row = new HashMap<>();\n");
    const QString rowEnd = ios ? QStringLiteral("    [arr addObject:row];\n") : QStringLiteral("        arr.add(row);\n");
    const QString cellStart = ios ? QStringLiteral("    [row setObject:@{ @\"type\": @\"")
                                  : QStringLiteral("        col = new HashMap<>(); col.put(\"type\", \"");
    const QString cellValue = ios ? QStringLiteral("\", @\"value\": @\"") : QStringLiteral("\"); col.put(\"value\", \"");
    const QString cellKey = ios ? QStringLiteral("\" } forKey:@\"") : QStringLiteral("\"); row.put(\"");
    const QString cellEnd = ios ? QStringLiteral("\"];\n") : QStringLiteral("\", col);\n");

    QString code;
    // The zero-based index goes into image asset names and warnings.
    for (qsizetype index = 0; index < m_sheet.sheetRows().size(); ++index) {
        const QBTSheetRow& row = *m_sheet.sheetRows().at(index);
        code += rowStart;
        // The sheet decides which columns each row exports, so rows may differ in keys.
        for (const QString& name : m_sheet.exportColumnsOfRow(row)) {
            const QVariant value = row.valueForExactKey(name);
            const Column& column = columnNamed(name);
            QString text;
            // An image column holding a non-image value falls through to its text form.
            if (column.type == kImageType && ZWVariantKind(value) == ZWValueKind::Image) {
                text = writeImageAssetOfCell(target, exporter, value.value<QImage>(), index, name, error);
            } else if (column.type == kJSONType) {
                code += jsonCellCode(ios, column.key, target.literal(valueText(value)));
                continue;
            } else {
                text = valueText(value);
            }
            code += cellStart;
            code += column.literalType;
            code += cellValue;
            code += target.literal(text);
            code += cellKey;
            code += column.key;
            code += cellEnd;
        }
        code += rowEnd;
    }
    return code;
}

// --- iOS

namespace {

// Each override of a row-changing method calls super and then _refreshKeyMap, so lookups follow
// the rows. Lookup order: the language slot when given, else each preferred language cut to two
// letters ("fr-CA" → "fr"), then "en".
QString iosLocalizationMethods(const QString& languageSlotExpression)
{
    QString code;
    const QList<std::pair<QString, QString>> overrides = {
        {QStringLiteral("loadRowsWithPersistenceName:(NSString *)persistenceName"),
         QStringLiteral("loadRowsWithPersistenceName:persistenceName")},
        {QStringLiteral("setRows:(NSArray *)rows"), QStringLiteral("setRows:rows")},
        {QStringLiteral("saveRowWithValues:(NSDictionary *)values"), QStringLiteral("saveRowWithValues:values")},
        {QStringLiteral("updateRow:(NSInteger)row withValues:(NSDictionary *)values"),
         QStringLiteral("updateRow:row withValues:values")},
        {QStringLiteral("replaceRow:(NSInteger)row with:(NSDictionary *)rowDesc"),
         QStringLiteral("replaceRow:row with:rowDesc")},
        {QStringLiteral("deleteRow:(NSInteger)row"), QStringLiteral("deleteRow:row")},
    };
    for (const auto& [signature, call] : overrides) {
        code += QStringLiteral("- (void)") + signature + QStringLiteral("\n{\n    [super ") + call
                + QStringLiteral("];\n    \n    [self _refreshKeyMap];\n}\n\n");
    }
    code += QStringLiteral("- (NSString *)localizedStringForKey:(NSString *)key\n{\n");
    // A null text means the sheet has no runtime language slot.
    if (!languageSlotExpression.isNull()) {
        code += QStringLiteral("    NSString *str = [self localizedStringForKey:key locale:(id)") + languageSlotExpression
                + QStringLiteral("];\n    if (str && str.length > 0) {\n        return str;\n    }\n");
    } else {
        code += QStringLiteral("    for (NSString *locale in [NSLocale preferredLanguages]) {\n"
                               "        NSString *str = [self localizedStringForKey:key locale:[locale "
                               "substringToIndex:2]];\n"
                               "        if (str && str.length > 0) {\n            return str;\n        }\n    }\n");
    }
    // Rows without a text key are left out of the key map (a nil key would stop the app).
    code += QStringLiteral("    return [self localizedStringForKey:key locale:@\"en\"];\n}\n\n"
                           "- (NSString *)localizedStringForKey:(NSString *)key locale:(NSString *)locale\n{\n"
                           "    NSDictionary *rowDesc = [_keyMap objectForKey:key];\n"
                           "    return [[rowDesc objectForKey:locale] objectForKey:@\"value\"];\n}\n\n"
                           "- (void)_refreshKeyMap\n{\n"
                           "    _keyMap = [NSMutableDictionary dictionary];\n    \n"
                           "    for (NSDictionary *row in self.rows) {\n"
                           "        NSDictionary *keyDesc = [row objectForKey:@\"key\"];\n"
                           "        NSString *key = [keyDesc objectForKey:@\"value\"];\n"
                           "        if (![key isKindOfClass:[NSString class]]) {\n            continue;\n        }\n"
                           "        [_keyMap setObject:row forKey:key];\n    }\n}\n\n");
    return code;
}

// The data slot that picks the language of a localization sheet at run time, read in the exported app,
// or a null text.
QString languageSlotExpression(const QBTDataSheetNode& sheet, QBTAppExporter* exporter)
{
    // Only localization sheets with a runtime language slot give an expression.
    const auto* localization = dynamic_cast<const QBTLocalizationSheetNode*>(&sheet);
    if (!localization || !localization->runtimeLanguageDataSlot())
        return QString();
    const QString expression = exporter->_writeDataAccessForDataSlotNamed(localization->runtimeLanguageDataSlot()->name());
    // An empty expression is turned into a null one, so callers test isNull alone.
    return expression.isEmpty() ? QString() : expression;
}

} // namespace

bool QBTDataSheetNodeExport::exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error)
{
    // With no exporter, nothing is written and `error` is set.
    if (!exporter)
        return ZWError::set(error, kVivuErrorDomain, 0, QStringLiteral("No exporter for the data sheet class"));
    // An exporter without iOS names gives no prefix; with prefix "AB" the base class is
    // "ABDataSheet".
    const auto* names = dynamic_cast<const QBTIOSExporterNames*>(exporter);
    const QString prefix = names ? names->classPrefix() : QString();
    const QString baseClass = prefix + QStringLiteral("DataSheet");
    const bool localization = m_sheet.exportsAsLocalizationSheet();
    ExportTarget target{Platform::IOS, &QBTObjCStringLiteralText, QStringLiteral("png_universal")};

    ServiceCode code;
    // Localization sheets on iOS never ask the web service, so they get no save overrides or
    // service code.
    if (const auto service = localization ? nullptr : webServiceSaveCode(exporter))
        code.saveOverrides = service->writeIOSCodeForDataSheetSaveOverrides(
            exporter, &m_sheet, &code.imports, &code.declarations, &code.initCode, &code.finishCode);

    // The generated header imports the base class header and subclasses it.
    QString header = ZWFormat(QStringLiteral("#import \"%@.h\"\n\n@interface %@ : %@\n\n"), baseClass, className, baseClass);
    if (!code.declarations.isEmpty())
        header += code.declarations + QStringLiteral("\n");
    if (localization)
        header += QStringLiteral("- (NSString *)localizedStringForKey:(NSString *)key;\n"
                                 "- (NSString *)localizedStringForKey:(NSString *)key locale:(NSString *)locale;\n\n");
    header += QStringLiteral("@end\n");

    QString impl = ZWFormat(QStringLiteral("#import \"%@.h\"\n"), className);
    if (localization)
        impl += ZWFormat(QStringLiteral("#import \"%@AppDelegate.h\"\n"), prefix);
    impl += code.imports + QStringLiteral("\n");
    // The class extension holds the _keyMap ivar that the localization methods fill.
    if (localization)
        impl += ZWFormat(QStringLiteral("@interface %@ () {\n    NSMutableDictionary *_keyMap;\n}\n@end\n\n"), className);
    impl += ZWFormat(QStringLiteral("@implementation %@\n\n"), className);
    // The sheet id is the sanitized name, while the persistence name below uses the raw name.
    impl += ZWFormat(QStringLiteral("- (id)init\n{\n    self = [super initWithSheetId:@\"%@\"];\n    \n"),
                     target.literal(QBTAppExporter::sanitizeNameForSourceCode(m_sheet.name())));
    if (m_sheet.runtimeLocalPersistenceEnabled())
        impl += ZWFormat(QStringLiteral("    [self loadRowsWithPersistenceName:@\"%@\"];\n\n"),
                         target.literal(m_sheet.name()));
    else
        impl += kPersistenceOffCommentIOS + QStringLiteral("    [self writeDefaultRowData];\n\n");
    if (!code.initCode.isEmpty())
        impl += VivuIndentedString(code.initCode, 4) + QStringLiteral("\n");
    impl += QStringLiteral("    return self;\n}\n\n");
    // The service's finish code goes into dealloc, emitted only when there is some.
    if (!code.finishCode.isEmpty())
        impl += QStringLiteral("- (void)dealloc {\n") + VivuIndentedString(code.finishCode, 4) + QStringLiteral("\n}\n\n");
    impl += QStringLiteral("- (void)writeDefaultRowData\n{\n"
                           "    // This is the data from the sheet in the Tavrin Zavira project.\n    \n"
                           "    NSMutableArray *arr = [NSMutableArray array];\n");
    // The row variable only when there are rows to fill it (an unused local is a warning in the app).
    if (!m_sheet.sheetRows().isEmpty())
        impl += QStringLiteral("    NSMutableDictionary *row;\n");
    // An image that can't be written fills `error` and a warning, yet the class is still written
    // and true returned.
    impl += writeRowsCode(target, exporter, error);
    // Rows go straight into the ivar, bypassing the setRows: override, so the key map needs the
    // explicit refresh that follows.
    impl += QStringLiteral("    \n    _rows = arr;\n");
    if (localization)
        impl += QStringLiteral("    \n    [self _refreshKeyMap];\n");
    impl += QStringLiteral("}\n\n");
    if (!code.saveOverrides.isEmpty())
        impl += code.saveOverrides + QStringLiteral("\n");
    if (localization)
        impl += iosLocalizationMethods(languageSlotExpression(m_sheet, exporter));
    impl += QStringLiteral("@end\n");

    // Header first, then implementation, each named after the class.
    exporter->writeSourceCode(header, className + QStringLiteral(".h"), &m_sheet);
    exporter->writeSourceCode(impl, className + QStringLiteral(".m"), &m_sheet);
    return true;
}

// --- Android

namespace {

// The hook call, if any, runs inside the saveRowWithValues override after super and the key map
// refresh.
QString androidLocalizationMethods(const QString& hookCall, const QString& languageSlotExpression)
{
    QString code = QStringLiteral(
        "    \n    public void loadRowsWithPersistenceName(String persistenceName) {\n"
        "        super.loadRowsWithPersistenceName(persistenceName);\n        \n        refreshKeyMap();\n    }\n"
        "    \n    public void setRows(ArrayList<HashMap<String, HashMap<String, Object>>> rows) {\n"
        "        super.setRows(rows);\n        \n        refreshKeyMap();\n    }\n"
        "    \n    public void saveRowWithValues(HashMap<String, Object> values) {\n"
        "        super.saveRowWithValues(values);\n        \n        refreshKeyMap();\n");
    code += hookCall;
    code += QStringLiteral(
        "    }\n"
        "    \n    public void updateRow(int rowIndex, HashMap<String, Object> values) {\n"
        "        super.updateRow(rowIndex, values);\n        \n        refreshKeyMap();\n    }\n"
        "    \n    public void deleteRow(int rowIndex) {\n"
        "        super.deleteRow(rowIndex);\n        \n        refreshKeyMap();\n    }\n"
        "    \n    public String getLocalizedStringForKey(String key) {\n");
    // Without a slot, the language comes from the context's configuration locale, with "en" as
    // fallback.
    if (!languageSlotExpression.isNull()) {
        code += QStringLiteral("        String str = getLocalizedStringForKey(key, ") + languageSlotExpression
                + QStringLiteral(");\n");
    } else {
        code += QStringLiteral("        Locale locale = mContext.getResources().getConfiguration().locale;\n"
                               "        String str = getLocalizedStringForKey(key, locale.getLanguage());\n");
    }
    // Rows without a text key are left out of the key map.
    code += QStringLiteral(
        "        return (str != null && str.length() > 0) ? str : getLocalizedStringForKey(key, \"en\");\n    }\n"
        "    \n    public String getLocalizedStringForKey(String key, String locale) {\n"
        "        HashMap<String, HashMap<String, Object>> rowDesc = mKeyMap.get(key);\n"
        "        if (rowDesc == null || !rowDesc.containsKey(locale)) {\n            return null;\n        }\n"
        "        return (String) rowDesc.get(locale).get(\"value\");\n    }\n"
        "    \n    private void refreshKeyMap() {\n        mKeyMap = new HashMap<>();\n        \n"
        "        for (HashMap<String, HashMap<String, Object>> row : mRows) {\n"
        "            HashMap<String, Object> keyDesc = row.get(\"key\");\n"
        "            if (keyDesc == null || !(keyDesc.get(\"value\") instanceof String)) {\n"
        "                continue;\n            }\n"
        "            String key = (String) keyDesc.get(\"value\");\n"
        "            mKeyMap.put(key, row);\n        }\n    }\n");
    return code;
}

} // namespace

bool QBTDataSheetNodeExport::exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter,
                                                       ZWError* error)
{
    // The Java package is required: it gives both the package line and the output folder.
    const auto* names = dynamic_cast<const QBTAndroidExporterNames*>(exporter);
    if (!names || names->packageId().isEmpty())
        return ZWError::set(
            error, kVivuErrorDomain, 0,
            ZWFormat(QStringLiteral("No Java package for the class of Data Sheet (%@)"), m_sheet.name()));
    const QString packageId = names->packageId();
    const bool localization = m_sheet.exportsAsLocalizationSheet();
    ExportTarget target{Platform::Android, &QBTJavaStringLiteralText, QStringLiteral("png_xhdpi")};

    ServiceCode service;
    // Unlike iOS, the web service is asked even for localization sheets.
    if (const auto webServiceBlock = webServiceSaveCode(exporter))
        service.saveOverrides = webServiceBlock->writeAndroidCodeForDataSheetSaveOverrides(
            exporter, &m_sheet, &service.imports, &service.declarations, &service.initCode, &service.finishCode);

    QString code = ZWFormat(QStringLiteral("package %@;\n\n"), packageId);
    code += QStringLiteral("import android.content.Context;\nimport android.util.Log;\n\n"
                           "import java.util.ArrayList;\nimport java.util.HashMap;\nimport java.util.Locale;\n\n");
    if (!service.imports.isEmpty())
        code += service.imports + QStringLiteral("\n");
    code += ZWFormat(QStringLiteral("public class %@ extends DataSheet {\n\n"), className);
    if (!service.declarations.isEmpty())
        code += VivuIndentedString(service.declarations, 4) + QStringLiteral("    \n");
    if (localization)
        code += QStringLiteral("    private HashMap<String, HashMap<String, HashMap<String, Object>>> mKeyMap;\n    \n");
    // Like iOS, the constructor passes the sanitized sheet name as the sheet id.
    code += ZWFormat(QStringLiteral("    public %@(Context context) {\n        super(context, \"%@\");\n"), className,
                     target.literal(QBTAppExporter::sanitizeNameForSourceCode(m_sheet.name())));
    if (m_sheet.runtimeLocalPersistenceEnabled()) {
        // On Android the persistence name is the asset-sanitized name, not the raw one.
        code += ZWFormat(QStringLiteral("        \n        loadRowsWithPersistenceName(\"%@\");\n"),
                         target.literal(exporter->sanitizeAssetName(m_sheet.name())));
    } else {
        code += QStringLiteral("        \n"
                               "        // This data sheet doesn't have local persistence enabled in Tavrin Zavira,\n"
                               "        // so write the default data each time.\n"
                               "        writeDefaultRowData();\n");
    }
    if (!service.initCode.isEmpty())
        code += QStringLiteral("        \n") + VivuIndentedString(service.initCode, 8);
    code += QStringLiteral("    }\n    \n");
    // The service's finish code runs in finalize after super.finalize().
    if (!service.finishCode.isEmpty()) {
        code += QStringLiteral("    @Override\n    protected void finalize() throws Throwable {\n"
                               "        super.finalize();\n        \n")
                + VivuIndentedString(service.finishCode, 8) + QStringLiteral("    }\n    \n");
    }
    // getName returns the raw sheet name, escaped.
    code += ZWFormat(QStringLiteral("    @Override\n    public String getName() {\n        return \"%@\";\n    }\n    \n"),
                     target.literal(m_sheet.name()));
    // `row` and `col` are declared even for a sheet with no rows.
    code += QStringLiteral(
        "    @Override\n    protected void writeDefaultRowData() {\n"
        "        ArrayList<HashMap<String, HashMap<String, Object>>> arr = new ArrayList<>();\n"
        "        HashMap<String, HashMap<String, Object>> row;\n        HashMap<String, Object> col;\n        \n");
    code += writeRowsCode(target, exporter, error);
    // Rows are assigned directly, so localization sheets refresh the key map explicitly.
    code += QStringLiteral("        \n        mRows = arr;\n");
    if (localization)
        code += QStringLiteral("        \n        refreshKeyMap();\n");
    code += QStringLiteral("    }\n");
    if (!service.saveOverrides.isEmpty())
        code += VivuIndentedString(service.saveOverrides, 4) + QStringLiteral("    \n");
    // A hook call is emitted only when the service's overrides define the private hook method; it
    // passes the saved values on.
    const QString hookCall = service.saveOverrides.contains(QStringLiteral("private void _pluginHook_after_saveRowWithValues"))
                                 ? QStringLiteral("        _pluginHook_after_saveRowWithValues(values);\n")
                                 : QString();
    if (localization) {
        code += androidLocalizationMethods(hookCall, languageSlotExpression(m_sheet, exporter));
    } else if (!hookCall.isEmpty() && !service.saveOverrides.contains(QStringLiteral("public void saveRowWithValues"))) {
        code += QStringLiteral("    \n    public void saveRowWithValues(HashMap<String, Object> values) {\n"
                               "        super.saveRowWithValues(values);\n")
                + hookCall + QStringLiteral("    }\n");
    }
    code += QStringLiteral("\n}\n");

    // Package "com.example.app" gives "java/com/example/app/<className>.java".
    QString folder = packageId;
    folder.replace(QLatin1Char('.'), QLatin1Char('/'));
    exporter->writeSourceCode(code, ZWFormat(QStringLiteral("java/%@/%@.java"), folder, className), &m_sheet);
    return true;
}
