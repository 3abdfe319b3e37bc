/*
 * Generates the Objective-C fragments that bind a screen's or stencil's view controller to data
 * sheets, data slots, localization and list views, and hands them back as one
 * QBTIOSDataBindingSections. The constructor picks an autoexpanding source sheet when the fragment
 * asks for pages built from sheet rows. addElement is then called once per element: it keeps the
 * element's description, the text-update code of localized elements, the list data sources and,
 * for autoexpanding screens, per-row content code. finish is called once after all elements are
 * added and reads everything gathered to build the properties, loadView and willAppear code,
 * notification and key-value observing methods, list data source methods and stencil cell classes.
 */
#include "QBTIOSDataBindingWriter.h"

#include "QBTAppExporter.h"
#include "QBTAppPatchTraits.h"
#include "QBTClipBaseElement.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTElementExportHooks.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTIOSViewDescriptionNeighbours.h"
#include "QBTIOSViewDescriptionWriter.h"
#include "QBTImageClip.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTPlatformExporterNames.h"
#include "QBTSequenceFragment.h"
#include "QBTTrackOwnerTraits.h"
#include "VivuNumberFormatting.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

namespace {

QString esc(const QString& text)
{
    return QBTAppExporter::escapeStringForSourceCode(text);
}

// Called with 4, 8 and 12, which match the depths of a generated method body, an if-branch and a
// block nested in a branch.
QString indented(const QString& text, qint64 levels)
{
    return VivuIndentedString(text, levels);
}

// Emits willAppear code that subscribes self to "DataSheetModified" only when the notification's
// object is the app delegate's sheet property named by sheetVar. The selector must belong to a
// method that notificationMethod writes.
QString notificationRegistration(const QString& selector, const QString& sheetVar)
{
    return ZWFormat(QStringLiteral("\n[[NSNotificationCenter defaultCenter] addObserver:self\n    selector:@selector(%@)\n"
                                   "    name:@\"DataSheetModified\"\n    object:[(id)[[UIApplication sharedApplication] delegate] %@]];\n"),
                    selector, sheetVar);
}

// The selector has to end in ":" because the parameter is appended right after it:
// "dataSheetModified_list1:" gives "- (void)dataSheetModified_list1:(NSNotification *)notif". The
// body comes in already indented and ends with its own newline.
QString notificationMethod(const QString& selector, const QString& body)
{
    return ZWFormat(QStringLiteral("- (void)%@(NSNotification *)notif\n{\n"), selector) + body + QStringLiteral("}\n\n");
}

// The source sheet of a screen, asked only of screens that answer it.
std::shared_ptr<QBTDataSheetNode> sourceSheetOf(const QBTFragment* fragment)
{
    // Sequence fragments are tested before the generic sourcing interface. Any other fragment has
    // no source sheet.
    if (const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(fragment))
        return sequence->sourceDataSheet();
    if (const auto* sourcing = dynamic_cast<const QBTDataSheetSourcing*>(fragment))
        return sourcing->sourceDataSheet();
    return nullptr;
}

// Mirrors sourceSheetOf; a fragment that answers neither interface never takes its contents from a
// sheet.
bool takesContentsFromSheet(const QBTFragment* fragment)
{
    if (const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(fragment))
        return sequence->takeContentsFromDataSheet();
    if (const auto* sourcing = dynamic_cast<const QBTDataSheetSourcing*>(fragment))
        return sourcing->takeContentsFromDataSheet();
    return false;
}

// Clips without the grid interface count as 0. Display type 1 is the case writeLists and cellBody
// treat as a vertical grid whose cells report their own heights.
qint64 gridDisplayTypeOf(QBTClipBaseElement* clip)
{
    const auto* grid = dynamic_cast<const QBTIOSListGridExporting*>(clip);
    return grid ? grid->gridDisplayType() : 0;
}

// "[vc setMaxDisplayHeight:<height + 20>];\n", or nothing for a stencil without a content height.
QString maxHeightLine(const QVariant& contentSize)
{
    // An invalid variant gives a default QSizeF, whose height is not positive, so a missing or
    // zero height writes nothing. A height of 100 gives "[vc setMaxDisplayHeight:120];".
    const double height = contentSize.toSizeF().height();
    return height > 0 ? ZWFormat(QStringLiteral("[vc setMaxDisplayHeight:%@];\n"), VivuStringFromKMFloatDisplayCoord(height + 20))
                      : QString();
}

// One list's branch of the cell method: the dequeue, the cell's controller update, the stencils' layout
// overrides and the row height bookkeeping.
QString cellBody(QBTClipBaseElement* clip, const QVariantMap& ds, bool isTable)
{
    // The list's property name; the whole branch only runs when the view being asked is
    // "self.<name>".
    const QString v = ds.value(QStringLiteral("clipVarName")).toString();
    // Tables and collection views use different dequeue selectors, so this string is the only
    // place the two list kinds differ in the dequeue text.
    const QString dequeue = isTable ? QStringLiteral("dequeueReusableCellWithIdentifier:")
                                    : QStringLiteral("dequeueReusableCellWithReuseIdentifier:");
    // A head or tail counts as present when its controller class name is set. The generated code
    // takes section 0 as the head and section 2 as the tail.
    const bool hasHead = !ds.value(QStringLiteral("headViewControllerClassName")).toString().isEmpty();
    const bool hasTail = !ds.value(QStringLiteral("tailViewControllerClassName")).toString().isEmpty();
    const QString headId = ds.value(QStringLiteral("headCellReuseIdentifier")).toString();
    const QString tailId = ds.value(QStringLiteral("tailCellReuseIdentifier")).toString();

    QString text = ZWFormat(QStringLiteral("    if (view == self.%@) {\n"), v);
    if (hasHead)
        text += QStringLiteral("        const BOOL isHead = indexPath.section == 0;\n");
    if (hasTail)
        text += QStringLiteral("        const BOOL isTail = indexPath.section == 2;\n");
    text += QStringLiteral("        \n");
    // A head or tail without its own reuse identifier gets no branch of its own and is dequeued
    // with the row identifier.
    const bool headTest = hasHead && !headId.isEmpty();
    const bool tailTest = hasTail && !tailId.isEmpty();
    if (headTest)
        text += ZWFormat(QStringLiteral("        if (isHead) {\n            cell = [view %@@\"%@\" forIndexPath:indexPath];\n        }\n"),
                         dequeue, esc(headId));
    // "else " chains the tail test to the head test, so at most one dequeue runs per call.
    if (tailTest)
        text += ZWFormat(QStringLiteral("        %@if (isTail) {\n            cell = [view %@@\"%@\" forIndexPath:indexPath];\n        }\n"),
                         headTest ? QStringLiteral("else ") : QStringLiteral(""), dequeue, esc(tailId));
    const QString rowId = esc(ds.value(QStringLiteral("cellReuseIdentifier")).toString());
    // With head and tail identifiers this yields "if (isHead) … else if (isTail) … else …". With
    // neither, it yields one dequeue that every index path uses.
    if (headTest || tailTest)
        text += ZWFormat(QStringLiteral("        else {\n            cell = [view %@@\"%@\" forIndexPath:indexPath];\n        }\n"), dequeue, rowId);
    else
        text += ZWFormat(QStringLiteral("        cell = [view %@@\"%@\" forIndexPath:indexPath];\n"), dequeue, rowId);
    // The cell's containedViewController is the stencil controller that the later lines call vc.
    // The list's cellUpdateCode is inserted here so it can work on vc.
    text += ZWFormat(QStringLiteral("        \n        id vc = [(id)cell containedViewController];\n        \n%@        \n"),
                     indented(ds.value(QStringLiteral("cellUpdateCode")).toString(), 8));

    // The override lines pass a variable named overrides that cellBody never declares. It is meant
    // to come from the layout code strings placed just before them.
    const QString headLayout = ds.value(QStringLiteral("headFragmentLayoutDescsCode")).toString();
    const QString tailLayout = ds.value(QStringLiteral("tailFragmentLayoutDescsCode")).toString();
    const QString rowLayout = ds.value(QStringLiteral("nestedFragmentLayoutDescsCode")).toString();
    const bool headOverride = hasHead && !headLayout.isEmpty();
    const bool tailOverride = hasTail && !tailLayout.isEmpty();
    // The head and tail override branches are chained with "else" like the dequeues. Each sets a
    // maximum display height from its own content size.
    if (headOverride)
        text += ZWFormat(QStringLiteral("        if (isHead) {\n%@%@            [vc setOverrideElementLayoutDescriptors:overrides];\n        }\n"),
                         indented(headLayout, 12), indented(maxHeightLine(ds.value(QStringLiteral("headFragmentContentSize"))), 12));
    if (tailOverride)
        text += ZWFormat(QStringLiteral("        %@if (isTail) {\n%@%@            [vc setOverrideElementLayoutDescriptors:overrides];\n        }\n"),
                         headOverride ? QStringLiteral("else ") : QStringLiteral(""), indented(tailLayout, 12),
                         indented(maxHeightLine(ds.value(QStringLiteral("tailFragmentContentSize"))), 12));
    // Rows prefer overrides stored per list in _overrideElementLayoutDescriptors. For a clip named
    // "List" the key is "List_contentOverrides", and the local overrides are the fallback.
    if (!rowLayout.isEmpty()) {
        const QString rows = ZWFormat(
            QStringLiteral("%@%@[vc setOverrideElementLayoutDescriptors:[_overrideElementLayoutDescriptors objectForKey:@\"%@_contentOverrides\"] ?: overrides];\n"),
            rowLayout, maxHeightLine(ds.value(QStringLiteral("nestedFragmentContentSize"))), esc(clip->name()));
        // When a head or tail override branch exists, the row overrides go into the closing else,
        // so they never replace a head's or tail's descriptors.
        if (headOverride || tailOverride)
            text += ZWFormat(QStringLiteral("        else {\n%@        }\n"), indented(rows, 12));
        else
            text += indented(rows, 8);
    }
    // Vertical grids size each cell to its content, store the height under its index path in
    // "<name>RowHeights", then invalidate the layout so item sizes are asked again. Tables always
    // store the height but skip the resize and invalidation.
    if (!isTable && gridDisplayTypeOf(clip) == 1)
        text += ZWFormat(QStringLiteral("        \n        [vc sizeToFitContentHeight];\n        \n"
                                        "        [self.%@RowHeights setObject:[NSNumber numberWithFloat:[vc contentSize].height] forKey:indexPath];\n"
                                        "        [view.collectionViewLayout invalidateLayout];\n"),
                         v);
    if (isTable)
        text += ZWFormat(QStringLiteral("        \n        [self.%@RowHeights setObject:[NSNumber numberWithFloat:[vc contentSize].height] forKey:indexPath];\n"),
                         v);
    // Gives the contained controller its container, after all per-cell setup above.
    text += QStringLiteral("        \n        [vc setContainerViewController:self];\n    }\n");
    return text;
}

// A method made of one test per list that has the body key, closed by its default.
QString perListMethod(const QString& opening, const QString& test, const QString& key, const QList<QVariantMap>& lists,
                      const QString& closing)
{
    // The test format takes two %@: the list's property name and its body indented by 8. Lists
    // without the key are skipped, so if no list has "headCode" the method is just the opening
    // plus its default return.
    QString text = opening;
    for (const QVariantMap& ds : lists) {
        if (!ds.contains(key))
            continue;
        text += ZWFormat(test, ds.value(QStringLiteral("clipVarName")).toString(), indented(ds.value(key).toString(), 8));
    }
    return text + closing;
}

} // namespace

// The flags are stored as given. isStencil later adds the cell classes, and
// generatesDataSheetMethods adds the take-values methods.
QBTIOSDataBindingWriter::QBTIOSDataBindingWriter(QBTFragment* fragment, QBTAppExporter* exporter, const QString& className,
                                                 bool isStencil, bool generatesDataSheetMethods)
    : m_fragment(fragment),
      m_exporter(exporter),
      m_className(className),
      m_isStencil(isStencil),
      m_generatesDataSheetMethods(generatesDataSheetMethods)
{
    // A sheet is kept only when the fragment's track-owner traits ask for an autoexpanding
    // sequence. Even then it stays null when the fragment has no source sheet, and every
    // autoexpanding path tests that pointer.
    const auto* pages = dynamic_cast<const QBTTrackOwnerTraits*>(fragment);
    if (pages && pages->makesAutoexpandingSequenceFromDataSheet())
        m_autoexpandingSheet = sourceSheetOf(fragment);
}

QString QBTIOSDataBindingWriter::dataSheetClassName() const
{
    const auto* names = dynamic_cast<const QBTIOSExporterNames*>(m_exporter);
    // With a prefix "ABC" this gives "ABCDataSheet". An exporter without the names interface gives
    // plain "DataSheet".
    return ZWFormat(QStringLiteral("%@DataSheet"), names ? names->classPrefix() : QString());
}

// Returns the text before the last dot, with at most one "(" removed from its start and one ")"
// from its end. "(foo).bar" gives "foo", and text without a dot is only stripped. The result is
// used as the receiver of the generated addObserver and removeObserver calls.
QString QBTIOSDataBindingWriter::classNameFromDataSlotAccessor(const QString& accessor)
{
    const qsizetype dot = accessor.lastIndexOf(QLatin1Char('.'));
    QString owner = dot < 0 ? accessor : accessor.left(dot);
    if (owner.startsWith(QLatin1Char('(')))
        owner.remove(0, 1);
    if (owner.endsWith(QLatin1Char(')')))
        owner.chop(1);
    return owner;
}

// For autoexpanding screens, each clip with a layout-text hook is given the longest value in the
// sheet column named like the clip, so layout is computed for the widest row. Null clips and clips
// without the hook are skipped.
void QBTIOSDataBindingWriter::setOverrideTextsForLayout(const QList<std::shared_ptr<QBTClipBaseElement>>& clips) const
{
    if (!m_autoexpandingSheet)
        return;
    for (const auto& clip : clips) {
        if (const auto hook = (clip ? QBTExportWriterFor<QBTLayoutTextOverrideHook>(*clip, m_exporter) : nullptr))
            hook->setOverrideTextForLayout(m_autoexpandingSheet->longestTextValueForColumnNamed(clip->name()));
    }
}

// Undoes setOverrideTextsForLayout by setting an empty override on the same clips. It does nothing
// without an autoexpanding sheet, like its counterpart.
void QBTIOSDataBindingWriter::clearOverrideTextsForLayout(const QList<std::shared_ptr<QBTClipBaseElement>>& clips) const
{
    if (!m_autoexpandingSheet)
        return;
    for (const auto& clip : clips) {
        if (const auto hook = (clip ? QBTExportWriterFor<QBTLayoutTextOverrideHook>(*clip, m_exporter) : nullptr))
            hook->setOverrideTextForLayout(QString());
    }
}

void QBTIOSDataBindingWriter::addElement(QBTClipBaseElement& clip, const QString& varName, const QVariantMap& description)
{
    // Descriptions are kept in call order, and finish emits each description's code in that order.
    m_descriptions.append(description);
    if (m_autoexpandingSheet)
        writeAutoexpandingElement(clip, varName);

    // A localized element: its text code for the localized string of its key, asked while the screen's
    // export context is open (the exporter reads the project's localization sheet through it).
    if (clip.supportsLocalization() && !clip.localizationKey().isEmpty()) {
        // The hook is asked twice. The first call, with an empty value, only checks whether the
        // element produces any text-update code. Only then is the real update for "self.<var>"
        // written with the localized-string expression for the element's key.
        if (const auto text = QBTExportWriterFor<QBTIOSTextUpdateHook>(clip, m_exporter)) {
            const std::optional<QString> code = text->writeIOSTextUpdateCodeWithExporter(m_exporter, varName, QString(""));
            if (code && !code->isEmpty()) {
                const std::optional<QString> update = text->writeIOSTextUpdateCodeWithExporter(
                    m_exporter, QStringLiteral("self.") + varName,
                    m_exporter->localizedStringExpressionForKey(clip.localizationKey(), QString("")));
                // A second call that returns nothing still records the element, with empty update
                // code.
                m_localized.append({varName, update.value_or(QString())});
            }
        }
    }

    // Only data sources of type "collection" or "table" are kept; any other type adds no list
    // code. A raw pointer to the clip is stored, so the clip must stay alive until finish.
    const QVariantMap dataSource = description.value(QStringLiteral("collectionViewDataSourceDesc")).toMap();
    const QString type = dataSource.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("collection"))
        m_collectionLists.append({&clip, dataSource});
    else if (type == QLatin1String("table"))
        m_tableLists.append({&clip, dataSource});
}

void QBTIOSDataBindingWriter::writeAutoexpandingElement(QBTClipBaseElement& clip, const QString& v)
{
    // The column is the clip's linkage path, or else its lowercased name: a clip "Title" with no
    // path reads column "title". A clip without a matching column gets no per-row code.
    const QString path = clip.contentsDataLinkagePath().isEmpty() ? clip.name().toLower() : clip.contentsDataLinkagePath();
    if (!m_autoexpandingSheet->containsColumnNamed(path))
        return;
    // For an image clip on an image column, the generated code starts an asynchronous load. When
    // loadImageForColumnNamed returns YES, it clears the image and shows a placeholder decoded
    // from the base64 payload after the "data:image/png;base64," prefix in the row's
    // "_placeholder:<path>" entry. The early return keeps image clips out of the take-values path
    // below.
    if (dynamic_cast<QBTImageClip*>(&clip) && m_autoexpandingSheet->typeForColumnNamed(path) == QLatin1String("image")) {
        m_dynamicContent += ZWFormat(
            QStringLiteral("    if ([_dataSheet loadImageForColumnNamed:@\"%@\" atRow:_dataSheetRowIndex completionHandler:^(UIImage *image) {\n"
                           "        %@.overrideImage = image;\n    }]) {\n        %@.imageName = @\"\";  // Clear out image while loading\n        \n"
                           "        NSString *placeholder_b64 = [[rowDesc objectForKey:@\"_placeholder:%@\"] objectForKey:@\"value\"];\n"
                           "        NSRange range;\n"
                           "        if (placeholder_b64 && (range = [placeholder_b64 rangeOfString:@\"data:image/png;base64,\"]).location != NSNotFound) {\n"
                           "            placeholder_b64 = [placeholder_b64 substringFromIndex:range.length];\n"
                           "            NSData *data = [[NSData alloc] initWithBase64EncodedString:placeholder_b64 options:0];\n"
                           "            UIImage *image = [UIImage imageWithData:data];\n            %@.overrideImage = image;\n        }\n    }\n"),
            esc(path), v, v, esc(path), v);
        return;
    }
    // Other elements get a block that reads the row's entry for the lowercased path and binds its
    // "value" and "type". Those are the names passed to the hook, so its code can read them.
    if (const auto taking = QBTExportWriterFor<QBTIOSTakeValuesFromDataSheetHook>(clip, m_exporter)) {
        const std::optional<QString> code = taking->writeIOSTakeValuesFromDataSheetCodeWithExporter(
            m_exporter, v, QStringLiteral("value"), QStringLiteral("type"), path);
        if (code && !code->isEmpty())
            m_dynamicContent += ZWFormat(QStringLiteral("    {\n        val = [rowDesc objectForKey:@\"%@\"];\n        id value = [val objectForKey:@\"value\"];\n"
                                                        "        NSString *type = [val objectForKey:@\"type\"];\n%@    }\n"),
                                         esc(path.toLower()), indented(*code, 8));
    }
}

QBTIOSDataBindingSections QBTIOSDataBindingWriter::finish(bool hasLayoutCode)
{
    QBTIOSDataBindingSections out;
    // The same three properties are declared either publicly here, for autoexpanding screens, or
    // privately in writeDataSheetMethods, never both.
    const QString dataSheetProperties = ZWFormat(QStringLiteral("@property (nonatomic) %@ *dataSheet;\n@property (nonatomic) NSInteger dataSheetRowIndex;\n"
                                                                "@property (nonatomic) NSDate *dataSheetLastUpdated;\n"),
                                                 dataSheetClassName());

    // The screen's pages made from the sheet's rows: the content of the row the page shows.
    if (m_autoexpandingSheet) {
        // Public, so the code that creates each page can hand it its sheet and row.
        out.publicDeclarations += dataSheetProperties;
        out.headerDataSheetClasses.insert(dataSheetClassName());
        QString content;
        // When the screen takes contents from the sheet, the generated code fills _dataSheet
        // lazily from the exporter's sheet access, starting at the sequence's source row, or row 0
        // for other fragments.
        if (takesContentsFromSheet(m_fragment)) {
            const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(m_fragment);
            content += ZWFormat(QStringLiteral("if ( !_dataSheet) {\n    _dataSheet = %@;\n    _dataSheetRowIndex = %ld;\n}\n\n"),
                                m_exporter->_writeDataAccessForDataSheetNamed(m_autoexpandingSheet->name()),
                                sequence ? sequence->sourceDataRow() : qint64(0));
        }
        // The row is read only while the index points into the sheet.
        content += QStringLiteral("// Load dynamic content from data sheet\n"
                                  "NSDictionary *rowDesc = (_dataSheetRowIndex >= 0 && _dataSheetRowIndex < (NSInteger)[_dataSheet rows].count) ? [[_dataSheet rows] objectAtIndex:_dataSheetRowIndex] : nil;\n"
                                  "if (rowDesc) {\n    id val = [rowDesc objectForKey:@\"%@\"];\n    \n");
        // The per-element code from writeAutoexpandingElement runs inside "if (rowDesc) {", so it
        // never reads a missing row.
        content += m_dynamicContent + QStringLiteral("}\n");
        out.dynamicContentCode = content;
    }

    // Only acts for non-autoexpanding screens; autoexpanding ones got their content code above.
    writeScreenContents(out);

    // Nested blocks and lists that follow their sheet.
    for (const QVariantMap& desc : m_descriptions) {
        const QString v = desc.value(QStringLiteral("varName")).toString();
        // Each description with sheet-update code gets its own method,
        // "dataSheetModified_<varName>:", registered against the description's own sheet property.
        // Several elements can therefore follow different sheets.
        if (desc.contains(QStringLiteral("dataSheetUpdatedCode"))) {
            const QString selector = ZWFormat(QStringLiteral("dataSheetModified_%@:"), v);
            out.deallocAndNotificationMethods +=
                notificationMethod(selector, indented(desc.value(QStringLiteral("dataSheetUpdatedCode")).toString(), 4));
            out.willAppearCode += notificationRegistration(selector, desc.value(QStringLiteral("dataSheetVarName")).toString());
        }
        // Code that writes element values back to a sheet runs on each willAppear, after the
        // registrations added so far.
        if (desc.contains(QStringLiteral("saveValuesToDataSheetCode")))
            out.willAppearCode += QStringLiteral("\n") + desc.value(QStringLiteral("saveValuesToDataSheetCode")).toString() + QStringLiteral("\n");
    }

    if (m_generatesDataSheetMethods)
        writeDataSheetMethods(out, hasLayoutCode);

    // Localization must come before the data slots, because it supplies the language-slot branch
    // and slot name that writeDataSlots merges. Both stay empty when no element is localized.
    QString dataSlotUpdate;
    QStringList observed;
    if (!m_localized.isEmpty())
        writeLocalization(out, &dataSlotUpdate, &observed);
    writeDataSlots(out, dataSlotUpdate, observed);
    // Runs after writeDataSlots because writeDataSlots puts dealloc in front of the notification
    // methods gathered up to that point.
    writeLists(out);
    if (m_isStencil)
        writeStencilCells(out);
    return out;
}

void QBTIOSDataBindingWriter::writeScreenContents(QBTIOSDataBindingSections& out)
{
    // Skipped for autoexpanding screens and for screens that have a source sheet but do not take
    // contents from it.
    const std::shared_ptr<QBTDataSheetNode> sheet = sourceSheetOf(m_fragment);
    if (!sheet || m_autoexpandingSheet || !takesContentsFromSheet(m_fragment))
        return;
    const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(m_fragment);
    const QString sheetVar = m_exporter->varNameForDataSheet(sheet.get());
    const QString selector = QStringLiteral("dataSheetModified_screenContents:");
    // On each sheet change the screen re-takes its values from the sequence's source row, or row 0
    // for other fragments.
    out.deallocAndNotificationMethods += notificationMethod(
        selector, ZWFormat(QStringLiteral("    id dataSheet = [(id)[[UIApplication sharedApplication] delegate] %@];\n"
                                          "    [self takeValuesFromDataSheet:dataSheet atRow:%ld];\n"),
                           sheetVar, sequence ? sequence->sourceDataRow() : qint64(0)));
    // Only sheets fed by a web service get query or load code. The sequence's own query wins;
    // otherwise the sheet's query is set only when the sequence refreshes.
    if (const QBTProjectNodePtr service = sheet->webServiceNode()) {
        const QString access = m_exporter->_writeDataAccessForDataSheetNamed(sheet->name());
        const bool refresh = sequence && sequence->refreshDataSheet();
        if (sequence && sequence->overrideDataSheetQuery())
            out.willAppearCode += ZWFormat(QStringLiteral("\n%@.query = @\"%@\";\n"), access, esc(sequence->dataSheetQuery()));
        else if (refresh)
            out.willAppearCode += ZWFormat(QStringLiteral("\n%@.query = @\"%@\";\n"), access, esc(sheet->webServiceQuery()));
        // A refreshing screen asks the app delegate's "loadData_<sanitized service name>:" method
        // to load the sheet's service path into that sheet on every willAppear.
        if (refresh)
            out.willAppearCode += ZWFormat(QStringLiteral("[(id)[[UIApplication sharedApplication] delegate] loadData_%@:@\"%@\" intoDataSheet:%@];\n"),
                                           QBTAppExporter::sanitizeNameForSourceCode(service->name()), esc(sheet->webServicePath()), access);
    }
    out.willAppearCode += notificationRegistration(selector, sheetVar);
}

void QBTIOSDataBindingWriter::writeDataSheetMethods(QBTIOSDataBindingSections& out, bool hasLayoutCode)
{
    // When a sheet was given before the view loaded, values are applied once the view exists. This
    // covers the takeValuesFromDataSheet call made while the view was not loaded.
    out.loadViewCode += QStringLiteral("    \n    if (_dataSheet) {\n        [self _updateValuesFromDataSheet];\n    }\n");
    // The refresh re-applies values only when the sheet's rows changed after this screen last
    // applied them, by comparing dataSheetLastUpdated with rowsLastUpdated.
    if (hasLayoutCode)
        out.dataSheetRefreshCode = QStringLiteral("// refresh values from data sheet when entering the screen\n"
                                                  "if (_dataSheet && [self.dataSheetLastUpdated compare:_dataSheet.rowsLastUpdated] == NSOrderedAscending) {\n"
                                                  "    [self _updateValuesFromDataSheet];\n}\n\n");
    // Autoexpanding screens already declared these properties publicly in finish, so they are
    // added here only for the other screens.
    if (!m_autoexpandingSheet) {
        out.privateProperties += ZWFormat(QStringLiteral("@property (nonatomic) %@ *dataSheet;\n@property (nonatomic) NSInteger dataSheetRowIndex;\n"
                                                         "@property (nonatomic) NSDate *dataSheetLastUpdated;\n"),
                                          dataSheetClassName());
        out.headerDataSheetClasses.insert(dataSheetClassName());
    }
    out.privateProperties += QStringLiteral("@property (nonatomic) NSMutableArray *pendingDataTasks;  // Holds pointers to tasks loading data for dynamic content updates.\n");
    out.publicDeclarations += QStringLiteral("\n- (void)takeValuesFromDataSheet:(id)dataSheet atRow:(NSInteger)row;\n");

    // A default that reports no asynchronous image load.
    QString text = QStringLiteral("- (BOOL)loadImageForColumnNamed:(NSString *)col atRow:(NSInteger)rowIdx completionHandler:(void (^)(UIImage *image))done\n"
                                  "{\n    return NO;\n}\n\n");
    // Stores the sheet and row, and applies them right away only if the view is loaded; otherwise
    // the loadView check applies them later.
    text += QStringLiteral("- (void)takeValuesFromDataSheet:(id)dataSheet atRow:(NSInteger)row\n{\n    _dataSheet = dataSheet;\n"
                           "    _dataSheetRowIndex = row;\n    if (self.isViewLoaded) {\n        [self _updateValuesFromDataSheet];\n    }\n}\n\n");
    // An out-of-range row is caught and ignored. Before any element code runs, the loads still
    // pending from an earlier update are cancelled and the list is replaced.
    text += QStringLiteral("- (void)_updateValuesFromDataSheet\n{\n    NSDictionary *rowDesc = nil;\n    @try {\n"
                           "        rowDesc = [_dataSheet.rows objectAtIndex:_dataSheetRowIndex];\n    } @catch (NSException *exception) {\n"
                           "        // If there's no such row, the data sheet's contents may have changed under us.\n"
                           "        // A reload will be triggered eventually, so do nothing here.\n        return;\n    }\n"
                           "    id val;\n    (void)val;\n    \n    for (id task in self.pendingDataTasks) {\n"
                           "        if ([task respondsToSelector:@selector(cancel)])\n            [task cancel];\n    }\n"
                           "    self.pendingDataTasks = [NSMutableArray array];\n    \n");
    // A description without take-values code adds an empty string.
    for (const QVariantMap& desc : m_descriptions)
        text += indented(desc.value(QStringLiteral("takeValuesFromDataSheetCode")).toString(), 4);
    const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(m_fragment);
    // The nav-bar title is bound only when shown and linked. The boilerplate for the linkage path
    // is expected to provide the type and value that the test reads.
    if (sequence && sequence->hasTitleInNavBar() && !sequence->navBarTitleDataLinkagePath().isEmpty())
        text += ZWFormat(QStringLiteral("    \n    {\n%@        if ([type isEqual:@\"text\"]) {\n            self.navigationItem.title = value;\n        }\n    }\n"),
                         indented(QBTIOSViewDescriptionWriter::writeDataLinkageBoilerplateWithPath(sequence->navBarTitleDataLinkagePath()), 8));
    // Records when the values were applied. A sheet without a timestamp counts as now, which the
    // refresh check compares against.
    text += QStringLiteral("    \n    self.dataSheetLastUpdated = _dataSheet.rowsLastUpdated ?: [NSDate date];\n}\n\n");
    out.dataSheetMethods = text;
}

void QBTIOSDataBindingWriter::writeLocalization(QBTIOSDataBindingSections& out, QString* dataSlotUpdate, QStringList* observed)
{
    // Needs the fragment's owner to carry app patch traits with a localization sheet. Otherwise
    // nothing is written and the out-parameters stay as they were.
    const auto* graph = m_fragment ? dynamic_cast<const QBTAppPatchTraits*>(m_fragment->owner()) : nullptr;
    const auto* sheet = graph ? dynamic_cast<const QBTLocalizationSheetNode*>(graph->localizationSheet()) : nullptr;
    if (!sheet)
        return;
    const QBTDataSlotNodePtr languageSlot = sheet->runtimeLanguageDataSlot();
    const QString slotName = languageSlot ? languageSlot->name() : QString();
    const QString slotVar = languageSlot ? m_exporter->_varNameForDataSlotNamed(slotName) : QString();
    // With a slot variable, _updateValueFromDataSlot re-localizes when that slot changes. The slot
    // name is handed back so writeDataSlots observes it; the test compares against the variable
    // name because the key path is that name.
    if (!slotVar.isEmpty()) {
        *dataSlotUpdate = ZWFormat(QStringLiteral("if ([name isEqualToString:@\"%@\"]) {  // update localized elements\n"
                                                  "    [self _updateLocalizedValues];\n}\n"),
                                   slotVar);
        observed->append(slotName);
    } else if (languageSlot) {
        // A sheet without a language slot references none: its texts follow the device's language.
        ZWLog(QStringLiteral("** can't find data slot '%@' referenced by 'Localization sheet' block"), slotName);
    }

    // An element listed in dataSheetUpdatedElems is skipped, so a value set from a sheet is not
    // overwritten by its localized text. Elements are repositioned once at the end.
    QString method = QStringLiteral("- (void)_updateLocalizedValues\n{\n");
    for (const Localized& element : m_localized)
        method += ZWFormat(QStringLiteral("    if ( ![self.dataSheetUpdatedElems containsObject:self.%@]) {\n%@    }\n"), element.varName,
                           indented(element.updateCode, 8));
    method += QStringLiteral("    \n    [self repositionElements];\n}\n\n");
    const QString selector = QStringLiteral("dataSheetModified_localization:");
    out.observingMethods += method + notificationMethod(selector, QStringLiteral("    [self _updateLocalizedValues];\n"));
    // Changes to the localization sheet re-run the update through the delegate's
    // "dataSheetLocalizationSheet" property.
    out.willAppearCode += notificationRegistration(selector, QStringLiteral("dataSheetLocalizationSheet"));
    // Without an observed language slot, no initial key-value callback triggers the first update,
    // so willAppear calls it directly.
    if (slotVar.isEmpty())
        out.willAppearCode += QStringLiteral("[self _updateLocalizedValues];\n");
}

void QBTIOSDataBindingWriter::writeDataSlots(QBTIOSDataBindingSections& out, const QString& localizationUpdate,
                                             const QStringList& languageSlot)
{
    // The localization branch comes first, then each description's slot update code in description
    // order.
    QString dataSlotUpdate = localizationUpdate;
    QString observeKeyValue;
    QStringList observed;
    for (const QVariantMap& desc : m_descriptions) {
        dataSlotUpdate += desc.value(QStringLiteral("dataSlotUpdateCode")).toString();
        observeKeyValue += desc.value(QStringLiteral("observeKeyValueCode")).toString();
        // Slot names are merged without duplicates in first-seen order, and the language slot is
        // added last if not already present.
        for (const QString& name : desc.value(QStringLiteral("dataSlotNames")).toStringList()) {
            if (!observed.contains(name))
                observed.append(name);
        }
    }
    for (const QString& name : languageSlot) {
        if (!observed.contains(name))
            observed.append(name);
    }

    // Slots the exporter has a variable for, with the object that owns each.
    QList<std::pair<QString, QString>> owners;
    // Slots the exporter has no variable for are not observed. For each kept slot, the object to
    // observe is taken from the exporter's access expression.
    for (const QString& name : observed) {
        const QString slotVar = m_exporter->_varNameForDataSlotNamed(name);
        if (!slotVar.isEmpty())
            owners.append({classNameFromDataSlotAccessor(m_exporter->_writeDataAccessForDataSlotNamed(name)), slotVar});
    }

    // The deferred set exists only when some slot is observed and there is update code. On
    // disappearing, the screen replays the deferred slot updates as non-initial and empties the
    // set.
    if (!owners.isEmpty() && !dataSlotUpdate.isEmpty()) {
        out.privateProperties += QStringLiteral("@property (nonatomic) NSMutableSet *deferredDataSlotUpdates;\n");
        out.loadViewCode += QStringLiteral("    \n    self.deferredDataSlotUpdates = [NSMutableSet set];\n");
        out.didDisappearCode += QStringLiteral("if ([self.deferredDataSlotUpdates count] > 0) {\n    for (NSString *name in self.deferredDataSlotUpdates) {\n"
                                               "        [self _updateValueFromDataSlot:name isInitialSetup:NO];\n    }\n"
                                               "    [self.deferredDataSlotUpdates removeAllObjects];\n}\n\n");
    }
    // Every observer added in loadView is removed in dealloc. Each removal sits in its own @try so
    // one that throws does not stop the rest.
    if (!owners.isEmpty()) {
        QString dealloc = QStringLiteral("- (void)dealloc\n{");
        for (const auto& [owner, slotVar] : owners) {
            // The Initial option makes the observer fire at registration, so current slot values
            // are applied when the view loads.
            out.loadViewCode += ZWFormat(QStringLiteral("    \n    [%@ addObserver:self forKeyPath:@\"%@\" options:NSKeyValueObservingOptionInitial context:NULL];\n"),
                                         owner, slotVar);
            dealloc += ZWFormat(QStringLiteral("\n    @try {\n        [%@ removeObserver:self forKeyPath:@\"%@\" context:NULL];\n"
                                               "    } @catch (NSException *exception) {}\n"),
                                owner, slotVar);
        }
        // dealloc is put in front of the notification methods gathered so far, keeping them in one
        // section.
        out.deallocAndNotificationMethods = dealloc + QStringLiteral("}\n\n") + out.deallocAndNotificationMethods;
    }
    // The descriptions' own observing code runs first. Slot updates are then sent to the main
    // queue, skipping key paths in the deferred set. isViewLoaded is captured before the dispatch,
    // so an update that arrives before the view exists runs as initial setup.
    if (!observeKeyValue.isEmpty() || !dataSlotUpdate.isEmpty()) {
        QString body = observeKeyValue;
        if (!dataSlotUpdate.isEmpty()) {
            if (!body.isEmpty())
                body += QStringLiteral("\n");
            body += QStringLiteral("BOOL isViewLoaded = self.isViewLoaded;\n\n// needs to be run on UI thread\n"
                                   "dispatch_async(dispatch_get_main_queue(), ^{\n    if ([self.deferredDataSlotUpdates containsObject:keyPath])\n"
                                   "        return;\n    \n    [self _updateValueFromDataSlot:keyPath isInitialSetup: !isViewLoaded];\n});\n");
        }
        out.observingMethods += ZWFormat(QStringLiteral("- (void)observeValueForKeyPath:(NSString *)keyPath ofObject:(id)object change:(NSDictionary *)change context:(void *)context\n{\n%@}\n\n"),
                                         indented(body, 4));
    }
    // name is the observed key path, which is the slot's variable name, not the slot name.
    if (!dataSlotUpdate.isEmpty())
        out.observingMethods += ZWFormat(QStringLiteral("- (void)_updateValueFromDataSlot:(NSString *)name isInitialSetup:(BOOL)isInitialSetup\n{\n%@}\n\n"),
                                         indented(dataSlotUpdate, 4));
}

void QBTIOSDataBindingWriter::writeLists(QBTIOSDataBindingSections& out)
{
    QList<QVariantMap> collections;
    QList<QVariantMap> tables;
    // Each collection gets a filtered-row-indexes property. Only vertical grids also get a
    // row-height dictionary and a StencilContentUpdated subscription, which the per-list handlers
    // written below serve.
    for (const ListElement& list : m_collectionLists) {
        const QString v = list.dataSource.value(QStringLiteral("clipVarName")).toString();
        const bool vertical = gridDisplayTypeOf(list.clip) == 1;
        if (vertical) {
            out.loadViewCode += ZWFormat(QStringLiteral("    \n    self.%@RowHeights = [NSMutableDictionary dictionary];\n"), v);
            out.privateProperties += ZWFormat(QStringLiteral("@property (nonatomic) NSMutableDictionary *%@RowHeights;\n"), v);
        }
        out.privateProperties += ZWFormat(QStringLiteral("@property (nonatomic) NSArray *%@FilteredRowIndexes;\n"), v);
        if (list.dataSource.contains(QStringLiteral("reloadDataCode")))
            out.willAppearCode += QStringLiteral("\n") + list.dataSource.value(QStringLiteral("reloadDataCode")).toString();
        if (vertical)
            out.willAppearCode += ZWFormat(QStringLiteral("[[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(stencilContentUpdated_%@:) name:@\"StencilContentUpdated\" object:nil];\n"),
                                           v);
        collections.append(list.dataSource);
    }
    // Tables always keep row heights, because cellBody records a height for every table cell.
    for (const ListElement& list : m_tableLists) {
        const QString v = list.dataSource.value(QStringLiteral("clipVarName")).toString();
        out.loadViewCode += ZWFormat(QStringLiteral("    \n    self.%@RowHeights = [NSMutableDictionary dictionary];\n"), v);
        out.privateProperties += ZWFormat(QStringLiteral("@property (nonatomic) NSMutableDictionary *%@RowHeights;\n@property (nonatomic) NSArray *%@FilteredRowIndexes;\n"),
                                          v, v);
        if (list.dataSource.contains(QStringLiteral("reloadDataCode")))
            out.willAppearCode += QStringLiteral("\n") + list.dataSource.value(QStringLiteral("reloadDataCode")).toString();
        tables.append(list.dataSource);
    }

    QString text;
    if (!collections.isEmpty()) {
        // The test format must name the parameter its method declares: "collectionView" here, but
        // "view" for the item count and cell methods.
        const QString viewTest = QStringLiteral("    if (collectionView == self.%@) {\n%@    }\n");
        text += QStringLiteral("#pragma mark --- collection view data source ---\n\n");
        text += perListMethod(QStringLiteral("- (BOOL)_collectionViewHasHead:(UICollectionView *)collectionView\n{\n"), viewTest,
                              QStringLiteral("headCode"), collections, QStringLiteral("    return NO;\n}\n\n"));
        text += perListMethod(QStringLiteral("- (BOOL)_collectionViewHasTail:(UICollectionView *)collectionView\n{\n"), viewTest,
                              QStringLiteral("tailCode"), collections, QStringLiteral("    return NO;\n}\n\n"));
        text += perListMethod(QStringLiteral("- (NSInteger)collectionView:(UICollectionView *)view numberOfItemsInSection:(NSInteger)section\n{\n"),
                              QStringLiteral("    if (view == self.%@) {\n%@    }\n"), QStringLiteral("numberOfItemsCode"), collections,
                              QStringLiteral("    return 0;\n}\n\n"));
        text += perListMethod(QStringLiteral("- (NSInteger)numberOfSectionsInCollectionView:(UICollectionView *)collectionView\n{\n"), viewTest,
                              QStringLiteral("numberOfSectionsCode"), collections, QStringLiteral("    return 0;\n}\n\n"));
        text += perListMethod(QStringLiteral("- (CGSize)collectionView:(UICollectionView *)collectionView layout:(UICollectionViewLayout *)collectionViewLayout sizeForItemAtIndexPath:(NSIndexPath *)indexPath\n{\n"),
                              viewTest, QStringLiteral("itemSizeCode"), collections, QStringLiteral("    return CGSizeZero;\n}\n\n"));
        // The cell method holds one branch per collection list, even for lists whose data source
        // gave no code keys, and returns nil for an unknown view.
        text += QStringLiteral("- (UICollectionViewCell *)collectionView:(UICollectionView *)view cellForItemAtIndexPath:(NSIndexPath *)indexPath\n{\n    id cell = nil;\n    \n");
        for (const ListElement& list : m_collectionLists)
            text += cellBody(list.clip, list.dataSource, false);
        text += QStringLiteral("    return cell;\n}\n\n");
        // For each vertical grid, "stencilContentUpdated_<name>:" finds the visible cell whose
        // controller posted the notification, resizes it and stores its new height. A sender not
        // visible in that list is ignored. .arg is used here because the name appears several
        // times.
        for (const ListElement& list : m_collectionLists) {
            if (gridDisplayTypeOf(list.clip) != 1)
                continue;
            const QString v = list.dataSource.value(QStringLiteral("clipVarName")).toString();
            text += QStringLiteral("- (void)stencilContentUpdated_%1:(NSNotification *)notification\n{\n    id cell = nil;\n"
                                   "    for (id visibleCell in [self.%1 visibleCells]) {\n"
                                   "        if ([visibleCell containedViewController] == notification.object) {\n"
                                   "            cell = visibleCell;\n            break;\n        }\n    }\n"
                                   "    NSIndexPath *indexPath = (cell) ? [self.%1 indexPathForCell:cell] : nil;\n    if ( !indexPath)\n        return;\n    \n"
                                   "    id vc = [cell containedViewController];\n    [vc sizeToFitContentHeight];\n"
                                   "    [self.%1RowHeights setObject:[NSNumber numberWithFloat:[vc contentSize].height] forKey:indexPath];\n"
                                   "    [self.%1.collectionViewLayout invalidateLayout];\n}\n\n")
                        .arg(v);
        }
    }
    if (!tables.isEmpty()) {
        const QString viewTest = QStringLiteral("    if (tableView == self.%@) {\n%@    }\n");
        text += QStringLiteral("#pragma mark --- table view data source ---\n\n");
        text += perListMethod(QStringLiteral("- (BOOL)_tableViewHasHead:(UITableView *)tableView\n{\n"), viewTest, QStringLiteral("headCode"),
                              tables, QStringLiteral("    return NO;\n}\n\n"));
        text += perListMethod(QStringLiteral("- (BOOL)_tableViewHasTail:(UITableView *)tableView\n{\n"), viewTest, QStringLiteral("tailCode"),
                              tables, QStringLiteral("    return NO;\n}\n\n"));
        text += perListMethod(QStringLiteral("- (NSInteger)numberOfSectionsInTableView:(UITableView *)tableView\n{\n"), viewTest,
                              QStringLiteral("numberOfSectionsCode"), tables, QStringLiteral("    return 0;\n}\n\n"));
        text += perListMethod(QStringLiteral("- (NSInteger)tableView:(UITableView *)view numberOfRowsInSection:(NSInteger)section\n{\n"),
                              QStringLiteral("    if (view == self.%@) {\n%@    }\n"), QStringLiteral("numberOfItemsCode"), tables,
                              QStringLiteral("    return 0;\n}\n\n"));
        // Tables whose data source gives no height code fall back to the table's rowHeight.
        text += perListMethod(QStringLiteral("- (CGFloat)tableView:(UITableView *)tableView heightForRowAtIndexPath:(NSIndexPath *)indexPath\n{\n"),
                              viewTest, QStringLiteral("itemSizeCode"), tables, QStringLiteral("    return tableView.rowHeight;\n}\n\n"));
        text += QStringLiteral("- (UITableViewCell *)tableView:(UITableView *)view cellForRowAtIndexPath:(NSIndexPath *)indexPath\n{\n    id cell = nil;\n    \n");
        for (const ListElement& list : m_tableLists)
            text += cellBody(list.clip, list.dataSource, true);
        text += QStringLiteral("    return cell;\n}\n\n");
        text += QStringLiteral("#pragma mark --- table view delegate ---\n\n"
                               "- (NSArray<UITableViewRowAction *> *)tableView:(UITableView *)tableView editActionsForRowAtIndexPath:(NSIndexPath *)indexPath\n{\n");
        // Lists that do not show row actions return nil. All other tables fall through to the two
        // fixed actions below.
        for (const QVariantMap& ds : tables) {
            if (!ds.value(QStringLiteral("showsRowActions")).toBool())
                text += ZWFormat(QStringLiteral("    if (tableView == self.%@)\n        return nil;\n    \n"),
                                 ds.value(QStringLiteral("clipVarName")).toString());
        }
        text += QStringLiteral("    UITableViewRowAction *action1 = [UITableViewRowAction rowActionWithStyle:UITableViewRowActionStyleDestructive title:@\"Delete\"\n"
                               "        handler:^(UITableViewRowAction *action, NSIndexPath *actionIndexPath) {\n        }];\n"
                               "    UITableViewRowAction *action2 = [UITableViewRowAction rowActionWithStyle:UITableViewRowActionStyleNormal title:@\"Share\"\n"
                               "        handler:^(UITableViewRowAction *action, NSIndexPath *actionIndexPath) {\n        }];\n"
                               "    return @[action1, action2];\n}\n\n");
    }
    out.listDataSourceMethods = text;
}

void QBTIOSDataBindingWriter::writeStencilCells(QBTIOSDataBindingSections& out)
{
    // Each stencil gets "<class>CollectionCell" and "<class>TableCell" declarations whose
    // containedViewController is the stencil class. For "Profile" these are
    // "ProfileCollectionCell" and "ProfileTableCell", which cellBody's containedViewController
    // calls rely on.
    const std::pair<const char*, const char*> cells[] = {{"CollectionCell", "UICollectionViewCell"}, {"TableCell", "UITableViewCell"}};
    for (const auto& [suffix, base] : cells)
        out.stencilCellInterfaces += ZWFormat(QStringLiteral("\n\n@interface %@ : %@\n\n@property (nonatomic) %@ *containedViewController;\n\n@end\n"),
                                              m_className + QLatin1String(suffix), QString::fromLatin1(base), m_className);
    const std::pair<const char*, const char*> templates[] = {{"ios_collectionviewcell", "CollectionCell"}, {"ios_tableviewcell", "TableCell"}};
    for (const auto& [name, suffix] : templates) {
        const QString text = m_exporter->readCodeTemplate(QLatin1String(name));
        // An unreadable template only raises the missing-template flag for the caller; the filled
        // text is still appended.
        if (text.isNull())
            out.missingTemplate = true;
        out.stencilCellImplementations += QStringLiteral("\n\n") +
                                          QBTAppExporter::fillCodeTemplate(text, {{QStringLiteral("{{CLASSNAME_CELL}}"), m_className + QLatin1String(suffix)},
                                                                                  {QStringLiteral("{{CLASSNAME_CONTAINED}}"), m_className}});
    }
}
