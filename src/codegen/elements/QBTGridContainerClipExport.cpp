/*
 * Holds the platform-neutral choices for a list or grid clip (list or grid, table or collection,
 * which sheet feeds it), the iOS code generation, and the column-filter helpers the Android file
 * reuses. writeIOSInitWithVarName writes the view set-up and fills a data-source description map.
 * The map has three sections: 0 holds the head, 1 the content rows and 2 the tail, with item
 * counts, cell update, sizing and reload code for each. The filtering code sets
 * <var>FilteredRowIndexes, and the item count and cell update read that to map rows. A reversed
 * row order mirrors every index within the rows shown.
 */
#include "QBTGridContainerClipExport.h"

#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTFragment.h"
#include "QBTGridContainerClip.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTMobileScreenFormat.h"
#include "QBTNestedLayoutHooks.h"
#include "QBTPlatformExporterNames.h"
#include "VivuNumberFormatting.h"
#include "ZWStringFormat.h"

#include <cmath>

namespace {

QString esc(const QString& text)
{
    return QBTAppExporter::escapeStringForSourceCode(text);
}

// Non-iOS exporters give an empty prefix.
QString classPrefixOf(QBTAppExporter* exporter)
{
    const auto* names = dynamic_cast<const QBTIOSExporterNames*>(exporter);
    return names ? names->classPrefix() : QString();
}

QString classNameOf(const std::shared_ptr<QBTFragment>& fragment, QBTAppExporter* exporter)
{
    return fragment && exporter ? exporter->classNameForFragment(fragment.get()) : QString();
}

// "id dataSheet = self.<V>DataSheet;\n": the sheet the list shows, as its code reads it.
QString dataSheetLine(const QString& varName)
{
    return ZWFormat(QStringLiteral("id dataSheet = self.%@DataSheet;\n"), varName);
}

// The index into the list's rows for the position `position` of section 1: the position as it is, or,
// for a list shown last first, mirrored within the rows shown (the filter result while there is one, else
// the sheet's rows).
struct RowIndexExpressions {
    QString filtered;   // an index into the filter result
    QString unfiltered; // an index into the sheet
};
// Example: reversed with 5 filtered rows, position 0 maps to 5 - 1 - 0 = 4; not reversed, both
// expressions are the position itself.
RowIndexExpressions rowIndexExpressions(const QString& varName, bool reversed, const QString& position)
{
    if (!reversed)
        return {position, position};
    return {ZWFormat(QStringLiteral("(NSInteger)[self.%@FilteredRowIndexes count] - 1 - %@"), varName, position),
            ZWFormat(QStringLiteral("(NSInteger)[[dataSheet rows] count] - 1 - %@"), position)};
}

} // namespace

// Keeps a reference to the clip, so the clip must outlive this export object.
QBTGridContainerClipExport::QBTGridContainerClipExport(QBTGridContainerClip& clip)
    : QBTNestingContainerClipExport(clip), m_clip(clip)
{
}

// Only the vertical list type counts; a horizontal list is treated like a grid except for its
// scroll direction.
bool QBTGridContainerClipExport::isList() const
{
    return m_clip.gridDisplayType() == QBTGridDisplayTypeList;
}

// A UITableView is written only for a vertical list with row actions; everything else becomes a
// UICollectionView.
bool QBTGridContainerClipExport::writesTable() const
{
    return isList() && m_clip.showsRowActions();
}

QString QBTGridContainerClipExport::viewKind() const
{
    // The kind also names the generated head and tail selectors, e.g. "_tableViewHasHead:".
    return writesTable() ? QStringLiteral("table") : QStringLiteral("collection");
}

std::shared_ptr<QBTDataSheetNode> QBTGridContainerClipExport::contentSheet() const
{
    // Null unless the clip takes its contents from a sheet, so a source sheet alone does not feed
    // the view.
    return m_clip.takeContentsFromDataSheet() ? m_clip.sourceDataSheet() : nullptr;
}

std::optional<QString> QBTGridContainerClipExport::writeIOSInitWithVarName(const QString& varName,
                                                                           const QString& fragmentClassName,
                                                                           QBTAppExporter* exporter,
                                                                           QString* viewClassName,
                                                                           QVariantMap* collectionViewDataSourceDesc)
{
    const QString v = varName;
    const QString kind = viewKind();
    // An empty fragment class name means no content block: the code keeps only a comment and
    // leaves viewClassName unset.
    const bool hasContent = !fragmentClassName.isEmpty();
    const std::shared_ptr<QBTDataSheetNode> sheet = contentSheet();
    // A head or tail block counts only when a class was written for it.
    const QString headClass = classNameOf(m_clip.headFragment(), exporter);
    const QString tailClass = classNameOf(m_clip.tailFragment(), exporter);
    const bool hasHead = !headClass.isEmpty();
    const bool hasTail = !tailClass.isEmpty();

    QString code = ZWFormat(QStringLiteral("{\n  // Grid element '%@' setup.\n"), QBTCommentSafeString(m_clip.name()));
    if (!hasContent) {
        code += QStringLiteral("    // This list/grid element doesn't have a content block set, so it can't display anything.\n");
    } else {
        if (viewClassName)
            *viewClassName = writesTable() ? QStringLiteral("UITableView") : QStringLiteral("UICollectionView");
        // Both insets are the margin × pixels-per-point(5) × 0.5, with one decimal place.
        const double p5 = QBTMobileScreenFormatPixelsPerPoint(5);
        const QString insets = VivuCodeFormat(QStringLiteral("UIEdgeInsetsMake(%.1f, 0, %.1f, 0)"),
                                        m_clip.gridTopMargin() * p5 * 0.5, m_clip.gridBottomMargin() * p5 * 0.5);
        const QString cellSuffix = writesTable() ? QStringLiteral("TableCell") : QStringLiteral("CollectionCell");
        const QString registration =
            writesTable() ? QStringLiteral("    [table registerClass:[%@%@ class] forCellReuseIdentifier:@\"%@\"];\n")
                          : QStringLiteral("    [collection registerClass:[%@%@ class] forCellWithReuseIdentifier:@\"%@\"];\n");
        // The reuse identifiers v+"Item", v+"Head" and v+"Tail" must match the ones placed in the
        // description map below.
        QString registrations = ZWFormat(registration, fragmentClassName, cellSuffix, v + QStringLiteral("Item"));
        if (hasHead)
            registrations += ZWFormat(registration, headClass, cellSuffix, v + QStringLiteral("Head"));
        if (hasTail)
            registrations += ZWFormat(registration, tailClass, cellSuffix, v + QStringLiteral("Tail"));
        if (writesTable()) {
            code += QStringLiteral("    UITableView *table = [[UITableView alloc] initWithFrame:CGRectMake(0, 0, 400, 600)];\n"
                                   "    table.dataSource = (id)self;\n");
            code += registrations;
            if (m_clip.scrollIndicatorsHidden())
                code += QStringLiteral("    table.showsHorizontalScrollIndicator = NO;\n    table.showsVerticalScrollIndicator = NO;\n");
            code += ZWFormat(QStringLiteral("    table.backgroundColor = [UIColor colorWithWhite:0.0 alpha:0.0];\n"
                                            "    table.contentInset = %@;\n    \n"),
                             insets);
            // Selection and separators are turned off, so row actions are the table's only
            // interaction.
            code += ZWFormat(QStringLiteral("    table.allowsSelection = NO;\n"
                                            "    table.separatorStyle = UITableViewCellSeparatorStyleNone;\n    \n    self.%@ = table;\n"),
                             v);
        } else {
            code += QStringLiteral("    UICollectionViewFlowLayout *layout = [[UICollectionViewFlowLayout alloc] init];\n"
                                   "    UICollectionView *collection = [[UICollectionView alloc] initWithFrame:CGRectMake(0, 0, 400, 600) "
                                   "collectionViewLayout:layout];\n    collection.dataSource = (id)self;\n");
            // A collection list needs the delegate so the flow layout asks itemSizeCode for each
            // row's height.
            if (isList())
                code += QStringLiteral("    collection.delegate = (id)self;\n");
            code += registrations;
            if (m_clip.scrollIndicatorsHidden())
                code += QStringLiteral("    collection.showsHorizontalScrollIndicator = NO;\n"
                                       "    collection.showsVerticalScrollIndicator = NO;\n");
            code += ZWFormat(QStringLiteral("    collection.backgroundColor = [UIColor colorWithWhite:0.0 alpha:0.0];\n"
                                            "    collection.contentInset = %@;\n    \n"),
                             insets);
            if (m_clip.gridDisplayType() == QBTGridDisplayTypeHorizontalList)
                code += QStringLiteral("    layout.scrollDirection = UICollectionViewScrollDirectionHorizontal;\n");
            // The size in points × pixels-per-point(5) is rounded to an integer and halved, so
            // width and height land on multiples of 0.5; a block without content sizing gives 0 ×
            // 0.
            if (!isList()) {
                const auto* sizing = dynamic_cast<const QBTStencilContentSizing*>(m_clip.nestedFragment().get());
                const QSizeF points = sizing ? sizing->contentSizeInPoints() : QSizeF();
                code += VivuCodeFormat(QStringLiteral("    layout.itemSize = CGSizeMake(%.1f, %.1f);\n"),
                                 std::round(points.width() * p5) * 0.5, std::round(points.height() * p5) * 0.5);
            }
            code += ZWFormat(QStringLiteral("    layout.minimumInteritemSpacing = 0.0;\n    layout.minimumLineSpacing = 0.0;\n"
                                            "    \n    self.%@ = collection;\n"),
                             v);
        }
        // The default sheet is read from the app delegate under the sheet's variable name; the
        // take-values code may later replace it.
        if (sheet && exporter)
            code += ZWFormat(QStringLiteral("    // default data source for this %@\n"
                                            "    self.%@DataSheet = [(id)[[UIApplication sharedApplication] delegate] %@];\n"),
                             kind, v, exporter->varNameForDataSheet(sheet.get()));
    }

    QVariantMap desc;
    desc.insert(QStringLiteral("type"), kind);
    desc.insert(QStringLiteral("clipVarName"), v);
    desc.insert(QStringLiteral("numberOfSectionsCode"), QStringLiteral("return 3;  // head, content, tail\n"));
    desc.insert(QStringLiteral("cellReuseIdentifier"), v + QStringLiteral("Item"));
    desc.insert(QStringLiteral("showsRowActions"), m_clip.showsRowActions());
    // Section 1 counts the filter result while one exists; sections 0 and 2 ask the head and tail
    // selectors named after the kind.
    if (hasContent && sheet) {
        desc.insert(QStringLiteral("numberOfItemsCode"),
                    ZWFormat(QStringLiteral("if (section == 0) {\n    return ([self _%@ViewHasHead:view]?1:0);\n"
                                            "} else if (section == 2) {\n    return ([self _%@ViewHasTail:view]?1:0);\n"
                                            "} else {\n    NSInteger numRows;\n    if (self.%@FilteredRowIndexes) {\n"
                                            "        numRows = [self.%@FilteredRowIndexes count];\n    } else {\n"
                                            "%@        numRows = [[dataSheet rows] count];\n    }\n    return numRows;\n}\n"),
                             kind, kind, v, v, VivuIndentedString(dataSheetLine(v), 8)));
        desc.insert(QStringLiteral("cellUpdateCode"), cellUpdateCode(v, hasHead, hasTail));
    } else {
        // Without content or a sheet the content section has a single item and the cells receive
        // no row values.
        desc.insert(QStringLiteral("numberOfItemsCode"), QStringLiteral("return 1;"));
        desc.insert(QStringLiteral("cellUpdateCode"), QStringLiteral(""));
    }
    if (hasContent)
        desc.insert(QStringLiteral("viewControllerClassName"), fragmentClassName);
    // A table returns a cached height when there is one; a collection list returns the layout's
    // item size with that height; a grid writes no sizing code.
    if (writesTable())
        desc.insert(QStringLiteral("itemSizeCode"),
                    ZWFormat(QStringLiteral("NSNumber *rowHeight = [self.%@RowHeights objectForKey:indexPath];\n"
                                            "if (rowHeight) {\n    return [rowHeight floatValue];\n}\n"),
                             v));
    else if (isList())
        desc.insert(QStringLiteral("itemSizeCode"),
                    ZWFormat(QStringLiteral("UICollectionViewFlowLayout *layout = (id)collectionViewLayout;\n"
                                            "CGSize size = layout.itemSize;\n"
                                            "NSNumber *rowHeight = [self.%@RowHeights objectForKey:indexPath];\n"
                                            "if (rowHeight) {\n    size.height = [rowHeight floatValue];\n}\nreturn size;\n"),
                             v));
    if (hasHead) {
        desc.insert(QStringLiteral("headCellReuseIdentifier"), v + QStringLiteral("Head"));
        desc.insert(QStringLiteral("headViewControllerClassName"), headClass);
        // With showsHeadOnlyWhenListEmpty and a sheet, the head shows only while the sheet has no
        // rows; otherwise it always shows.
        desc.insert(QStringLiteral("headCode"),
                    m_clip.showsHeadOnlyWhenListEmpty() && sheet
                        ? dataSheetLine(v) + QStringLiteral("return [[dataSheet rows] count] == 0;\n")
                        : QStringLiteral("return YES;\n"));
    }
    if (hasTail) {
        desc.insert(QStringLiteral("tailCellReuseIdentifier"), v + QStringLiteral("Tail"));
        desc.insert(QStringLiteral("tailViewControllerClassName"), tailClass);
        desc.insert(QStringLiteral("tailCode"), QStringLiteral("return YES;\n"));
    }
    // The key is set only when there is reload code; a list always has some, since it resets the
    // delegate.
    if (const QString reload = reloadDataCode(v, hasContent, exporter); !reload.isEmpty())
        desc.insert(QStringLiteral("reloadDataCode"), reload);
    if (collectionViewDataSourceDesc)
        *collectionViewDataSourceDesc = desc;

    code += QStringLiteral("}\n");
    return code;
}

// Builds the cell update for the description map. Head and tail sit in their own sections, so
// content cells use indexPath.row with no head offset, unlike the Android adapter.
QString QBTGridContainerClipExport::cellUpdateCode(const QString& v, bool hasHead, bool hasTail) const
{
    const bool reversed = m_clip.rowOrderReversed();
    QString code = dataSheetLine(v);
    // Example: not reversed, under a filter row 2 reads the filter result's third entry; without a
    // filter it reads sheet row 2.
    if (!hasHead && !hasTail) {
        const RowIndexExpressions index = rowIndexExpressions(v, reversed, QStringLiteral("indexPath.row"));
        code += ZWFormat(QStringLiteral("NSInteger dataSheetRowIndex;\nif (self.%@FilteredRowIndexes) {\n"
                                        "    dataSheetRowIndex = [[self.%@FilteredRowIndexes objectAtIndex:%@] integerValue];\n"
                                        "} else {\n    dataSheetRowIndex = %@;\n}\n"
                                        "[vc takeValuesFromDataSheet:dataSheet atRow:dataSheetRowIndex];\n"),
                         v, v, index.filtered, index.unfiltered);
    } else {
        // Head and tail show the holding screen's own row, when it has one.
        QString ends;
        const QBTFragment* holder = QBTOwnFragmentOfClip(m_clip);
        // Head and tail receive row values only when the holding fragment generates data-sheet
        // methods; otherwise ends stays empty.
        if (holder && holder->generatesDataSheetMethods()) {
            const QString take = QStringLiteral("    [vc takeValuesFromDataSheet:self.dataSheet atRow:self.dataSheetRowIndex];\n}\n");
            if (hasHead)
                ends += QStringLiteral("if (isHead) {\n") + take;
            if (hasTail)
                ends += ZWFormat(QStringLiteral("%@if (isTail) {\n"), ends.isEmpty() ? QString() : QStringLiteral("else ")) + take;
        }
        code += ends;
        // When both ends are handled as an if/else-if chain, the content takes the final else.
        // Otherwise an explicit test is written, e.g. head only gives "if (isHead) {…}\nif (
        // !isHead) {…}".
        if (!ends.isEmpty() && hasHead && hasTail)
            code += QStringLiteral("else {\n");
        else
            code += ZWFormat(QStringLiteral("if ( %@%@%@) {\n"), hasHead ? QStringLiteral("!isHead") : QString(),
                             hasHead && hasTail ? QStringLiteral(" && ") : QString(),
                             hasTail ? QStringLiteral("!isTail") : QString());
        const RowIndexExpressions index = rowIndexExpressions(v, reversed, QStringLiteral("dataSheetRowIndex"));
        // The filtered lookup mirrors dataSheetRowIndex; without a filter the index is mirrored
        // only for a reversed order, in the added else branch.
        code += ZWFormat(QStringLiteral("    NSInteger dataSheetRowIndex = indexPath.row;\n    if (self.%@FilteredRowIndexes) {\n"
                                        "        dataSheetRowIndex = [[self.%@FilteredRowIndexes objectAtIndex:%@] integerValue];\n    }%@\n"
                                        "    [vc takeValuesFromDataSheet:dataSheet atRow:dataSheetRowIndex];\n}\n"),
                         v, v, index.filtered,
                         reversed ? ZWFormat(QStringLiteral(" else {\n        dataSheetRowIndex = %@;\n    }"), index.unfiltered)
                                  : QString());
    }
    // List cells are widened to the view's width after taking their values.
    if (isList())
        code += QStringLiteral("\n// Expand to fill width of the container.\nCGRect frame = [vc view].frame;\n"
                               "frame.size.width = view.frame.size.width;\n[vc view].frame = frame;\n");
    return code;
}

QString QBTGridContainerClipExport::reloadDataCode(const QString& v, bool hasContent, QBTAppExporter* exporter) const
{
    QString code;
    // The delegate is reassigned on every reload for lists, so sizing keeps going through the
    // row-height code.
    if (isList())
        code += ZWFormat(QStringLiteral("self.%@.delegate = (id)self;\n"), v);
    if (!hasContent)
        return code;
    const std::shared_ptr<QBTDataSheetNode> sheet = contentSheet();
    if (sheet && exporter) {
        // Only a sheet backed by a web service gets a query and a load; a query override wins over
        // the sheet's own query.
        if (const QBTProjectNodePtr service = sheet->webServiceNode()) {
            const QString access = exporter->_writeDataAccessForDataSheetNamed(sheet->name());
            if (m_clip.overrideDataSheetQuery())
                code += ZWFormat(QStringLiteral("%@.query = @\"%@\";\n"), access, esc(m_clip.dataSheetQuery()));
            else if (m_clip.refreshDataSheet())
                code += ZWFormat(QStringLiteral("%@.query = @\"%@\";\n"), access, esc(sheet->webServiceQuery()));
            // The load selector is named after the sanitized service name, and the data goes into
            // the sheet's data access expression.
            if (m_clip.refreshDataSheet())
                code += ZWFormat(QStringLiteral("[(id)[[UIApplication sharedApplication] delegate] loadData_%@:@\"%@\" "
                                                "intoDataSheet:%@];\n"),
                                 QBTAppExporter::sanitizeNameForSourceCode(service->name()), esc(sheet->webServicePath()),
                                 access);
        }
    }
    code += ZWFormat(QStringLiteral("[self.%@ reloadData];\n"), v);
    // Both flags are needed. Asking for each cell in turn produces every row's size before the
    // scroll.
    if (m_clip.rowOrderReversed() && m_clip.focusesOnUpdatedRow()) {
        // Every item shown is sized, then the last one shown (the filter result's while there is one) is
        // brought into view.
        const bool table = writesTable();
        const QString count = table ? QStringLiteral("[self tableView:self.%1 numberOfRowsInSection:1]")
                                    : QStringLiteral("[self collectionView:self.%1 numberOfItemsInSection:1]");
        const QString cell = table ? QStringLiteral("[self tableView:self.%1 cellForRowAtIndexPath:[NSIndexPath indexPathForRow:i inSection:1]]")
                                   : QStringLiteral("[self collectionView:self.%1 cellForItemAtIndexPath:[NSIndexPath indexPathForItem:i inSection:1]]");
        const QString scroll =
            table ? QStringLiteral("[self.%1 scrollToRowAtIndexPath:[NSIndexPath indexPathForRow:numItems - 1 inSection:1] "
                                   "atScrollPosition:UITableViewScrollPositionBottom animated:NO]")
                  : QStringLiteral("[self.%1 scrollToItemAtIndexPath:[NSIndexPath indexPathForItem:numItems - 1 inSection:1] "
                                   "atScrollPosition:UICollectionViewScrollPositionBottom animated:NO]");
        // QString::arg fills %1 to %4, each piece already holding the variable name. An empty
        // sheet or no items skips the scroll.
        code += QStringLiteral("// calculate item heights\n{\n    NSInteger numItems = %1;\n"
                               "    for (NSInteger i = 0; i < numItems; i++) {\n        %2;\n    }\n"
                               "    if ([[self.%3DataSheet rows] count] > 0 && numItems > 0) {\n"
                               "        // focus on the last item\n        %4;\n    }\n}\n")
                    .arg(count.arg(v), cell.arg(v), v, scroll.arg(v));
    }
    return code;
}

std::optional<QString> QBTGridContainerClipExport::writeIOSLayoutRepositionCodeWithVarName(
    const QString& varName, const QString&, const QBTLayoutFramesByScreenFormat&, QBTAppExporter*)
{
    // Only a collection-backed vertical list needs repositioning; tables and grids return an empty
    // string.
    if (!isList() || writesTable())
        return QStringLiteral("");
    // The screen writer places this after the layout of the format was applied to the view.
    return ZWFormat(QStringLiteral("{\n    UICollectionViewFlowLayout *layout = (id)self.%@.collectionViewLayout;\n"
                                   "    CGSize itemSize = layout.itemSize;\n"
                                   "    itemSize.width = self.%@.frame.size.width;\n"
                                   "    layout.itemSize = itemSize;\n}\n\n"),
                    varName, varName);
}

std::optional<QString> QBTGridContainerClipExport::writeIOSSaveValuesToDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& rowDescVarName, const QString& columnName)
{
    // Writes the same {"type": "json", "value": rows} column shape as the Android save code.
    return ZWFormat(QStringLiteral("[%@ setObject:@{\n                        @\"type\": @\"json\",\n"
                                   "                        @\"value\": [%@DataSheet JSONArrayFromRows]\n"
                                   "                        }\n               forKey:@\"%@\"];\n"),
                    rowDescVarName, clipVarName, esc(columnName));
}

std::optional<QString> QBTGridContainerClipExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString&)
{
    // Returns an empty string, not nullopt, when the clip does not take contents from a sheet.
    if (!m_clip.takeContentsFromDataSheet())
        return QStringLiteral("");
    // The sheet class and the app delegate class both carry the exporter's class prefix.
    const QString prefix = classPrefixOf(exporter);
    const QString sheetClass = prefix + QStringLiteral("DataSheet");
    // The sheet (and the app-wide one) is replaced only by a JSON array; any other value changes nothing.
    QString body = ZWFormat(QStringLiteral("%@ *sheet = [[%@ alloc] initWithSheetId:[[self class] description]];\n\n"
                                           "[sheet takeRowsFromJSONArray:%@];\n\n%@DataSheet = sheet;\n"),
                            sheetClass, sheetClass, valueVarName, clipVarName);
    // Reloads only when a content block exists.
    if (m_clip.nestedFragment())
        body += ZWFormat(QStringLiteral("[%@ reloadData];\n"), clipVarName);
    const std::shared_ptr<QBTDataSheetNode> sheet = m_clip.sourceDataSheet();
    // For an editing-scratch sheet the app delegate's property is also replaced, so other screens
    // see the new rows.
    if (sheet && sheet->isRuntimeEditingScratch() && exporter)
        body += ZWFormat(QStringLiteral("\n// The data sheet '%@' was specified as an 'editing scratch' in Gorvane Zavira,\n"
                                        "// so we'll overwrite it here.\n"
                                        "%@AppDelegate *appDelegate = (id)[[UIApplication sharedApplication] delegate];\n"
                                        "appDelegate.%@ = (id)sheet;\n"),
                         QBTCommentSafeString(sheet->name()), prefix, exporter->varNameForDataSheet(sheet.get()));
    // Anything other than a "json" type holding an NSArray leaves the current sheet as it is.
    return ZWFormat(QStringLiteral("if ([%@ isEqual:@\"json\"] && [%@ isKindOfClass:[NSArray class]]) {\n%@}\n"), typeVarName,
                    valueVarName, VivuIndentedString(body, 4));
}

// Splits on commas, escapes, trims and lower-cases each part, dropping empties and repeats.
// Example: "Name, name ,,Title" gives ["name", "title"].
QStringList QBTGridContainerClipExport::_parseFilterTargetColumnsWithExporter(QBTAppExporter*) const
{
    QStringList columns;
    for (const QString& part : m_clip.filterTargetColumns().split(QLatin1Char(','))) {
        const QString column = esc(part).trimmed().toLower();
        if (!column.isEmpty() && !columns.contains(column))
            columns.append(column);
    }
    return columns;
}

// Builds the per-column test for both platforms. With no target columns the test is only indented
// by 12. Otherwise it is wrapped as "if (cmp1 || cmp2) {…}", using the platform's comparison and
// separator.
QString QBTGridContainerClipExport::filterColumnTest(QBTAppExporter* exporter, const QString& test,
                                                    const QString& columnComparison, const QString& separator) const
{
    const QStringList columns = _parseFilterTargetColumnsWithExporter(exporter);
    if (columns.isEmpty())
        return VivuIndentedString(test, 12);
    QString code = QStringLiteral("            if (");
    for (qsizetype i = 0; i < columns.size(); ++i)
        code += (i == 0 ? QString() : separator) + ZWFormat(columnComparison, columns.at(i));
    return code + ZWFormat(QStringLiteral(") { \n%@            }\n"), VivuIndentedString(test, 16));
}

std::optional<QString> QBTGridContainerClipExport::writeIOSContentFilteringCodeWithExporter(QBTAppExporter* exporter,
                                                                                            const QString& clipVarName,
                                                                                            const QString& sourceVarName)
{
    const QString x = clipVarName;
    // Setting matched lets the column loop stop after the first match, so each row's index is
    // added once.
    QString test = QStringLiteral("NSDictionary *colDesc = [row objectForKey:colName];\n"
                                  "if ([[colDesc objectForKey:@\"type\"] isEqual:@\"text\"] &&\n"
                                  "    [[[colDesc objectForKey:@\"value\"] description] rangeOfString:searchText "
                                  "options:NSCaseInsensitiveSearch].location != NSNotFound) {\n"
                                  "    [rowIndexes addObject:[NSNumber numberWithUnsignedInteger:rowIdx]];\n"
                                  "    matched = YES;\n}\n");
    const QString columnTest =
        filterColumnTest(exporter, test, QStringLiteral("[colName caseInsensitiveCompare:@\"%@\"] == NSOrderedSame"),
                         QStringLiteral("\n                || "));
    // An empty or nil search leaves rowIndexes nil, which the item count and cell update read as
    // "no filter".
    QString code = ZWFormat(QStringLiteral("id filterSource = %@;\n"
                                           "NSString *searchText = (filterSource) ? [filterSource description] : @\"\";\n"
                                           "NSMutableArray *rowIndexes = nil;\n"
                                           "if ([searchText length] > 0) {\n    rowIndexes = [NSMutableArray array];\n"),
                            sourceVarName.isEmpty() ? QStringLiteral("nil") : sourceVarName);
    code += ZWFormat(QStringLiteral("    NSArray *rows = %@DataSheet.rows;\n"), x);
    code += QStringLiteral("    for (NSUInteger rowIdx = 0; rowIdx < [rows count]; rowIdx++) {\n"
                           "        NSDictionary *row = [rows objectAtIndex:rowIdx];\n        BOOL matched = NO;\n"
                           "        for (NSString *colName in row) {\n");
    code += columnTest;
    code += QStringLiteral("            if (matched)\n                break;\n        }\n    }\n}\n");
    // Section 1 reloads only when the value changes: every non-empty search makes a new array,
    // while nil to nil skips the reload.
    code += ZWFormat(QStringLiteral("if (%@FilteredRowIndexes != rowIndexes) {\n    %@FilteredRowIndexes = rowIndexes;\n"
                                    "    [%@ reloadSections:[NSIndexSet indexSetWithIndex:1]%@];  // need to update only the content section.\n}\n"),
                     x, x, x, writesTable() ? QStringLiteral(" withRowAnimation:UITableViewRowAnimationAutomatic") : QString());
    return code;
}
