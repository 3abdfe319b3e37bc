/*
 * Writes the WatchKit app and its extension for one watch screen during an iOS export.
 * exportFlowClips drives the steps: it seeds the storyboard id generator, makes the folders,
 * renders the background elements into an image asset, and turns the flow elements into storyboard
 * XML, outlets and row-reading code through _writeFlowClips. It then fills the code templates with
 * those texts. Ids are drawn from a random state seeded from the app and screen names, and
 * m_usedIds keeps them distinct within a run. m_remoteActions is filled while the flow is written
 * and read afterwards for the controller's action methods, so the flow must be written first.
 */
#include "QBTFragmentWriter_AppleWatchKit.h"

#include "KMPixelBuffer.h"
#include "KMUtilities.h"
#include "QBTAppExporter.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTCodeGenHelpers.h"
#include "QBTColorConversionCode.h"
#include "QBTDataSheetNode.h"
#include "QBTDocumentServices.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTGraphicClip.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTScreenGuide.h"
#include "QBTSequenceFragment.h"
#include "QBTTextClipBase.h"
#include "VivuPatch.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSizeF>
#include <cmath>

ZW_DEFINE_CLASS(QBTFragmentWriter_AppleWatchKit, QBTFragmentWriter)

namespace {

// The 62 characters that every character of a storyboard id is drawn from.
const QString kIdAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

// Always writes exactly one decimal digit, for example 21 gives "21.0" and 12.46 gives "12.5".
QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// Rounds to the nearest multiple of 0.5 by rounding the doubled value: 12.3 doubles to 24.6,
// rounds to 25 and gives 12.5; 12.2 gives 24.4, then 24, then 12.0.
double roundedToHalf(double value)
{
    return std::round(value * 2.0) / 2.0;
}

QString indented(const QString& text, qint64 levels)
{
    return VivuIndentedString(text, levels);
}

// The layout flow's insets of an element in layout units: the top from a top rule that follows the flow,
// the left from a left rule measured from the screen or from a screen guide.
double topInsetOfClip(const QBTClipBaseElement& clip, double pixelsPerPoint)
{
    // A missing top rule, or one tied to anything other than the layout flow, gives no inset.
    const QBTLayoutRulePtr rule = clip.priorityRuleForEdge(QBTLayoutEdgeTop);
    if (!rule || rule->constrainer() != QBTLayoutConstrainerLayoutFlow)
        return 0;
    // The rule's offset is in points and is scaled by the watch format's pixels per point; for
    // example, 4 points at 2 pixels per point gives 8.
    return rule->pointOffsetFromConstrainer() * pixelsPerPoint;
}

double leftInsetOfClip(const QBTClipBaseElement& clip, double pixelsPerPoint)
{
    const QBTLayoutRulePtr rule = clip.priorityRuleForEdge(QBTLayoutEdgeLeft);
    if (!rule)
        return 0;
    // A left rule on the screen is scaled like the top inset.
    if (rule->constrainer() == QBTLayoutConstrainerScreen)
        return rule->pointOffsetFromConstrainer() * pixelsPerPoint;
    if (rule->constrainer() == QBTLayoutConstrainerCustom) {
        // A custom constrainer counts only when it is a screen guide, and the guide's computed
        // position for the watch format is returned as it is, without the pixels-per-point
        // scaling.
        if (const auto guide = std::dynamic_pointer_cast<QBTScreenGuide>(rule->customConstrainer()))
            return guide->computedPositionForScreenFormat(QBTFragmentWriter_AppleWatchKit::kWatchRuleScreenFormat);
    }
    // A left rule on any other constrainer gives no inset.
    return 0;
}

// The statements that show one page per row of `rowsExpression` (an NSArray expression), or, for one row
// of the sheet, that row alone when the sheet has it.
QString showPagesCode(const QString& rowsExpression, qint64 row)
{
    // The returned text is Objective-C source; `rows` is declared here and narrowed or emptied by
    // the statements that follow.
    QString code = QStringLiteral("NSArray *rows = ") + rowsExpression + QStringLiteral(";\n");
    // A negative row keeps every row. With row 2, a sheet of 3 rows keeps only its third row,
    // while a sheet of 2 rows logs the lack and leaves no rows.
    if (row >= 0) {
        const QString index = QString::number(row);
        code += QStringLiteral("if (rows.count > ") + index + QStringLiteral(") {\n    rows = [rows subarrayWithRange:NSMakeRange(") +
                index +
                QStringLiteral(", 1)];\n} else {\n    NSLog(@\"** %s: the data sheet has no row ") + index +
                QStringLiteral("\", __func__);\n    rows = @[];\n}\n");
    }
    // Each remaining row becomes one page of the controller named "start", with the row in its
    // context under "rowDesc", which the controller's awake code reads. The reload runs on the
    // main queue, and nothing is reloaded when no rows are left.
    code += QStringLiteral("if (rows.count > 0) {\n"
                           "    dispatch_async(dispatch_get_main_queue(), ^{\n"
                           "        NSMutableArray *names = [NSMutableArray array];\n"
                           "        NSMutableArray *contexts = [NSMutableArray array];\n"
                           "        for (id rowDesc in rows) {\n"
                           "            [names addObject:@\"start\"];\n"
                           "            [contexts addObject:@{@\"rowDesc\": rowDesc}];\n"
                           "        }\n"
                           "        [WKInterfaceController reloadRootPageControllersWithNames:names contexts:contexts "
                           "orientation:WKPageOrientationHorizontal pageIndex:0];\n"
                           "    });\n"
                           "}\n");
    return code;
}

} // namespace

QBTFragmentWriter_AppleWatchKit::QBTFragmentWriter_AppleWatchKit() = default;

// The random state exists only once seedStoryboardIds has run, so it is destroyed only then.
QBTFragmentWriter_AppleWatchKit::~QBTFragmentWriter_AppleWatchKit()
{
    if (m_idState)
        KMRdStateDestroy(m_idState);
}

void QBTFragmentWriter_AppleWatchKit::setFragment(QBTFragment* fragment)
{
    // The screen is kept as m_watchScreen, which exportFlowClips requires and which the background
    // and data-sheet steps read, and it is also handed to the base class.
    m_watchScreen = fragment;
    QBTFragmentWriter::setFragment(fragment);
}

void QBTFragmentWriter_AppleWatchKit::seedStoryboardIds(const QString& appName, const QString& screenName)
{
    // The names are joined with a NUL character so that pairs such as ("ab", "c") and ("a", "bc")
    // hash to different digests.
    const QByteArray digest = SHA1DigestFromNSString(appName + QChar(0) + screenName);
    quint64 seed = 0;
    // The first eight digest bytes, most significant first, form the 64-bit seed; a shorter digest
    // supplies only the bytes it has.
    for (int i = 0; i < 8 && i < digest.size(); ++i)
        seed = (seed << 8) | quint8(digest.at(i));
    // Reseeding destroys any earlier state, so each export draws from a state seeded with its own
    // names.
    if (m_idState)
        KMRdStateDestroy(m_idState);
    m_idState = KMRdStateCreateWithSeed(seed);
}

QString QBTFragmentWriter_AppleWatchKit::randomStoryboardIdString()
{
    // Ids drawn before any seeding use a state seeded from two empty names.
    if (!m_idState)
        seedStoryboardIds(QString(), QString());
    // The upper bound handed to the draw is the alphabet's last index, 61.
    const qint32 last = qint32(kIdAlphabet.size()) - 1;
    for (;;) {
        QString id;
        // Eight drawn characters with a dash before the fourth and the sixth give ids shaped like
        // "abc-de-fgh", ten characters long.
        for (int i = 0; i < 8; ++i) {
            if (i == 3 || i == 5)
                id += u'-';
            id += kIdAlphabet.at(KMRdUniform_s_i32(m_idState, 0, last));
        }
        // An id already in m_usedIds, whether drawn earlier in this run or found in the storyboard
        // template, is discarded and drawn again; the loop returns only a new id.
        if (m_usedIds.insert(id).second)
            return id;
    }
}

// The callers in exportFlowClips ignore the result; a failed write counts through the run error
// that exportFlowClips checks at its end.
bool QBTFragmentWriter_AppleWatchKit::writeFile(QBTAppExporter& exporter, const QString& path, const QString& text)
{
    // A null text is a template that could not be read; its error is in the run's slot already.
    return !text.isNull() && exporter.writeProjectFileText(path, text);
}

// Turns the flow elements, in their order, into the controller's storyboard groups, outlet
// properties, outlet connections and row-reading code. An element that does not contribute to the
// layout flow waits in `pending` and is placed in the group closed by the next element that does.
// Only elements that close a group get an outlet and reading code.
QBTFragmentWriter_AppleWatchKit::FlowTexts
QBTFragmentWriter_AppleWatchKit::_writeFlowClips(const QList<std::shared_ptr<QBTClipBaseElement>>& flowClips,
                                                QBTAppExporter& exporter)
{
    FlowTexts texts;
    // Base sizes and group insets use the 38 mm factor; each device variation below uses its own
    // watch's factor.
    const double scale = kPointsPerUnit38mm;
    const double pixelsPerPoint = QBTMobileScreenFormatPixelsPerPoint(kWatchRuleScreenFormat);
    QStringList pending;
    // A negative value means that the pending group has no left inset yet; the inset is taken from
    // the group's first element and reset after the group closes.
    double groupLeft = -1;
    std::set<QString> outletNames;

    for (const std::shared_ptr<QBTClipBaseElement>& clip : flowClips) {
        // An element with no WatchKit hook, or whose hook returns no description, is skipped
        // completely: it gets no item or outlet, and it does not close a group.
        const auto hook = clip ? QBTExportWriterFor<QBTWatchKitElementHook>(*clip, &exporter) : nullptr;
        const std::optional<QVariantMap> answer = hook ? hook->exportForWatchKitWithExporter(&exporter, m_watchKitAppDir)
                                                       : std::nullopt;
        if (!answer)
            continue;
        const QVariantMap& description = *answer;
        const QString type = description.value(QStringLiteral("storyboardElementType")).toString();
        const QSizeF size = description.value(QStringLiteral("sizeInPt")).toSizeF();

        // 1, 2: the element with its size and the sizes of the two watches
        QString attributes = description.value(QStringLiteral("storyboardElementAttributesString")).toString();
        // Width and height attributes appear only for positive sizes. With a factor of 0.5, a
        // width of 100 would be written as width="50.0".
        if (size.width() > 0)
            attributes += QStringLiteral(" width=\"%1\"").arg(oneDecimal(size.width() * scale));
        if (size.height() > 0)
            attributes += QStringLiteral(" height=\"%1\"").arg(oneDecimal(size.height() * scale));
        // Drawn before anything else of this element so that the outlet connection written later
        // can point at it.
        const QString elementId = randomStoryboardIdString();
        QString element = QStringLiteral("<%1%2 id=\"%3\">\n").arg(type, attributes, elementId);
        element += indented(description.value(QStringLiteral("elementInnerXMLString")).toString(), 4);
        // The variations are written only for a positive width, and each carries a height only
        // when the height is positive. Their values are rounded to the nearest half first, so a
        // scaled width of 67.3 is written as "67.5".
        if (size.width() > 0) {
            const auto variation = [&](const QString& device, double pointsPerUnit) {
                QString line = QStringLiteral("    <variation key=\"device=%1\" width=\"%2\"")
                                   .arg(device, oneDecimal(roundedToHalf(size.width() * pointsPerUnit)));
                if (size.height() > 0)
                    line += QStringLiteral(" height=\"%1\"").arg(oneDecimal(roundedToHalf(size.height() * pointsPerUnit)));
                return line + QStringLiteral(" />\n");
            };
            element += variation(QStringLiteral("watch38mm"), kPointsPerUnit38mm) +
                       variation(QStringLiteral("watch42mm"), kPointsPerUnit42mm);
        }

        // 3: the action, run by the phone app; a later element with the same action name wins
        QString connection;
        const QString action = description.value(QStringLiteral("interfaceControllerActionName")).toString();
        if (!action.isEmpty()) {
            // The action's destination is the interface controller's storyboard id, and each
            // connection draws its own id.
            connection = QStringLiteral("<connections>\n    <action selector=\"%1:\" destination=\"%2\" id=\"%3\"/>\n"
                                        "</connections>\n")
                             .arg(QBTAppExporter::escapeStringForPlainXML(action), interfaceControllerStoryboardId(),
                                  randomStoryboardIdString());
            // The action's event sequence is kept for the controller's action methods, which are
            // written after every element has been processed.
            m_remoteActions.insert(action, ZWObjectFromVariant<QBTInteractEventSequence>(description.value(
                                               QStringLiteral("interfaceControllerActionEventSequence"))));
            ZWLog(QStringLiteral("wrote action '%@'"), action);
        }

        // 4: the item, wrapped in a button when the element asks for one
        QString item;
        // For a button wrapper, the element is closed first and the action connection is placed on
        // the button. Otherwise the connection goes inside the element, before its closing tag.
        if (description.value(QStringLiteral("wrapperElement")).toString() == QLatin1String("button-with-contentGroup")) {
            element += QStringLiteral("</%1>\n").arg(type);
            const QString buttonId = randomStoryboardIdString();
            const QString groupId = randomStoryboardIdString();
            item = QStringLiteral("<button alignment=\"left\" id=\"%1\">\n"
                                  "    <group key=\"contentGroup\" alignment=\"left\" id=\"%2\">\n        <items>\n")
                       .arg(buttonId, groupId) +
                   indented(element, 12) + QStringLiteral("        </items>\n    </group>\n") + indented(connection, 4) +
                   QStringLiteral("</button>\n");
        } else {
            item = element + indented(connection, 4) + QStringLiteral("</%1>\n").arg(type);
        }
        pending.append(item);

        // 5: insets
        const double top = topInsetOfClip(*clip, pixelsPerPoint);
        if (groupLeft < 0)
            groupLeft = leftInsetOfClip(*clip, pixelsPerPoint);

        // 6, 7: an element of the layout flow closes the group of the pending elements
        if (!clip->contributesToLayoutFlow())
            continue;
        QString group = QStringLiteral("<group width=\"1\" alignment=\"left\" id=\"%1\">\n  <items>\n")
                            .arg(randomStoryboardIdString());
        for (const QString& pendingItem : std::as_const(pending))
            group += indented(pendingItem, 4);
        // A top inset of 4 or more is lowered by 4 before scaling: a top of 10 gives 6 times the
        // scale, while a top of 3 stays 3 times the scale.
        group += QStringLiteral("  </items>\n  <edgeInsets key=\"margins\" left=\"%1\" right=\"0.0\" top=\"%2\" "
                                "bottom=\"0.0\"/>\n</group>\n")
                     .arg(oneDecimal(groupLeft * scale), oneDecimal((top >= 4 ? top - 4 : top) * scale));
        texts.controllerContents += group;
        // The next group starts empty and takes its left inset afresh.
        pending.clear();
        groupLeft = -1;

        // The outlet; names that clean alike are numbered.
        const QString baseName = QBTAppExporter::sanitizeNameForSourceCode(QStringLiteral("mainScreen ") + clip->name());
        QString outlet = baseName;
        for (int n = 2; !outletNames.insert(outlet).second; ++n)
            outlet = baseName + QString::number(n);
        // A hook without a view class name gives the outlet type `id `, while a class name C gives
        // `C *`.
        const QString className = description.value(kQBTAppExportKey_ViewClassName).toString();
        texts.outletProperties += QStringLiteral("\n@property (nonatomic, weak) IBOutlet %1%2;")
                                      .arg(className.isEmpty() ? QStringLiteral("id ") : className + QStringLiteral(" *"),
                                           outlet);
        // The outlet connects the controller's property to the element id drawn for this item.
        texts.controllerConnections += QStringLiteral("<outlet property=\"%1\" destination=\"%2\" id=\"%3\"/>\n")
                                           .arg(outlet, elementId, randomStoryboardIdString());

        // The row-reading block of texts and graphics.
        const QString key = clip->contentsDataLinkagePath().isEmpty() ? clip->name() : clip->contentsDataLinkagePath();
        // The generated block looks up the key, then its lowercase form, and runs the statement
        // only when the value's type is "text".
        const auto readingBlock = [&](const QString& statement) {
            return QStringLiteral("{\n    val = [rowDesc objectForKey:@\"") + QBTAppExporter::escapeStringForSourceCode(key) +
                   QStringLiteral("\"];\n    if ( !val) val = [rowDesc objectForKey:@\"") +
                   QBTAppExporter::escapeStringForSourceCode(key.toLower()) +
                   QStringLiteral("\"];  // check lowercase version too\n"
                                  "    id value = [val objectForKey:@\"value\"];\n"
                                  "    NSString *type = [val objectForKey:@\"type\"];\n"
                                  "    if ([type isEqual:@\"text\"]) {\n") +
                   indented(statement, 8) + QStringLiteral("    }\n}\n");
        };
        // Text elements get their text set to the value's description, or to an empty string when
        // there is no value. Graphic elements get their background colour set from the value's
        // description. Elements of other kinds get no reading code.
        if (dynamic_cast<const QBTTextClipBase*>(clip.get())) {
            texts.dataReading +=
                readingBlock(QStringLiteral("[self.") + outlet + QStringLiteral(" setText:(value) ? [value description] : @\"\"];\n"));
        } else if (dynamic_cast<const QBTGraphicClip*>(clip.get())) {
            texts.dataReading += readingBlock(QBTColorConversionCode::writeIOSColorConversionCodeFromStringValue(
                QStringLiteral("[value description]"),
                QStringLiteral("[self.") + outlet + QStringLiteral(" setBackgroundColor:color];\n")));
        }
    }
    return texts;
}

// Builds the extension delegate's launch code, which starts a watch connectivity session, and the
// session's message handler. When the screen is fed from a data sheet, the launch code asks the
// phone for the sheet's rows and the handler reloads the pages when the phone sends an update for
// that sheet. Each fragment opens a brace that is closed at the end.
QBTFragmentWriter_AppleWatchKit::DataSheetTexts
QBTFragmentWriter_AppleWatchKit::extensionDelegateCode(const QBTFragment* watchScreen)
{
    DataSheetTexts texts;
    texts.sessionStart = QStringLiteral("\nif ([WCSession isSupported]) {\n    WCSession *session = [WCSession defaultSession];\n"
                                        "    session.delegate = (id)self;\n    [session activateSession];\n");
    texts.messageHandler = QStringLiteral("\n#pragma mark --- WCSessionDelegate methods ---\n\n"
                                          "- (void)session:(WCSession *)session didReceiveMessage:(NSDictionary<NSString *, "
                                          "id> *)message\n{\n");

    // The sheet: all rows of an expanding screen, one row of a screen filled from a row (all rows for a
    // negative row).
    const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(watchScreen);
    QBTDataSheetNodePtr sheet;
    qint64 row = -1;
    // The expanding screen is checked first, so it wins over a screen filled from a row; it keeps
    // row at -1, which means every row.
    if (sequence && sequence->makesAutoexpandingSequenceFromDataSheet()) {
        sheet = sequence->sourceDataSheet();
    } else if (sequence && sequence->takeContentsFromDataSheet()) {
        sheet = sequence->sourceDataSheet();
        row = sequence->sourceDataRow();
    }
    // Without a sheet, the launch code only activates the session and the handler's body stays
    // empty.
    if (sheet) {
        // The same escaped name goes into the request and into the comparison with incoming
        // updates, so the two match.
        const QString sheetName = QBTAppExporter::escapeStringForSourceCode(sheet->name());
        texts.sessionStart += indented(
            QStringLiteral("[session sendMessage:@{@\"request\": @\"updateDataSheet\", @\"sheetName\": @\"") + sheetName +
                QStringLiteral("\"}\n    replyHandler:^(NSDictionary<NSString *, id> *replyMessage) {\n") +
                indented(showPagesCode(QStringLiteral("replyMessage[@\"rows\"]"), row), 8) +
                QStringLiteral("    }\n    errorHandler:^(NSError *error) {\n"
                               "        NSLog(@\"** %s: data sheet request failed: %@\", __func__, error);\n    }];\n"),
            4);
        texts.messageHandler += QStringLiteral("    if ([message[@\"notification\"] isEqual:@\"dataSheetUpdated\"] && "
                                               "[message[@\"sheetName\"] isEqual:@\"") +
                                sheetName + QStringLiteral("\"]) {\n") +
                                indented(showPagesCode(QStringLiteral("message[@\"rows\"]"), row), 8) +
                                QStringLiteral("    }\n");
    }
    // Closes the `isSupported` block of the launch code and the body of the message handler in
    // every case.
    texts.sessionStart += QStringLiteral("}\n");
    texts.messageHandler += QStringLiteral("}\n");
    return texts;
}

// Renders the watch screen with only the background elements visible, cuts off the status bar's
// rows, and writes the picture as the image asset m_backgroundAssetName in the watch app's asset
// catalog. Returns false when nothing is rendered or written, and only a failed write records a
// run error.
bool QBTFragmentWriter_AppleWatchKit::_exportBackgroundAsImageWithExporter(
    QBTAppExporter_iOS7& exporter, const QList<std::shared_ptr<QBTClipBaseElement>>& backgroundClips)
{
    QBTFragment* screen = m_watchScreen;
    // The elements must be applied to the patch before it is read, since the hiding below walks
    // the patch's layers.
    if (screen)
        screen->applyClipsToPatch(); // the elements become the patch's layers
    const std::shared_ptr<VivuTiledPatch> patch = screen ? screen->tiledPatch() : nullptr;
    if (!patch)
        return false;

    // 1: only the background elements are rendered
    QSet<const QBTClipBaseElement*> background;
    for (const std::shared_ptr<QBTClipBaseElement>& clip : backgroundClips)
        background.insert(clip.get());
    QList<std::shared_ptr<QBTClipBaseElement>> hidden;
    for (const VivuLayerPtr& layer : patch->layers()) {
        const auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(layer);
        // Layers that are already hidden are left alone and are not recorded, so only the layers
        // hidden here are shown again afterwards.
        if (!element || background.contains(element.get()) || element->hiddenInRenderByContainer())
            continue;
        element->setHiddenInRenderByContainer(true);
        hidden.append(element);
    }
    // Reports a compositing change at the last layer's index so that the patch picks up the
    // changed visibility; an empty patch has nothing to report.
    const auto tellPatch = [&patch] {
        if (!patch->layers().isEmpty())
            patch->layerCompositingOrderWasModifiedAtIndex(patch->layers().size() - 1);
    };
    // 3, on every path: the hidden layers are shown again
    struct ShowAgain {
        QList<std::shared_ptr<QBTClipBaseElement>>& layers;
        std::function<void()> tell;
        ~ShowAgain()
        {
            for (const std::shared_ptr<QBTClipBaseElement>& layer : layers)
                layer->setHiddenInRenderByContainer(false);
            tell();
        }
    } showAgain{hidden, tellPatch};
    // Notifies the patch once before rendering so that the hiding takes effect.
    tellPatch();

    // 2
    KMPixelBufferRef buffer = nullptr;
    // A missing factory or renderer leaves the buffer null, which is logged and returns false.
    if (const QBTDocumentServices::PreviewRendererFactory& factory = QBTDocumentServices::previewRendererFactory()) {
        if (std::unique_ptr<QBTFragmentPreviewRendering> renderer = factory())
            buffer = renderer->renderKMPixelBufferForFragment(screen, screen->defaultScreenFormat());
    }
    if (!buffer) {
        ZWLog(QStringLiteral("** %s: the watch screen gave no background picture"), QBT_EXPORT_METHOD_NAME);
        return false;
    }

    // 4: the status bar's rows are cut off
    const QBTClipContainerPtr statusBar = screen->deviceStatusBarClipContainer();
    const QList<QBTClipBaseElementPtr> statusBarClips = statusBar ? statusBar->clips() : QList<QBTClipBaseElementPtr>();
    // The height of the status bar's last element, rounded to whole rows, gives the rows to cut
    // off; for example, a height of 20.4 gives 20 rows.
    const double statusBarHeight = statusBarClips.isEmpty() ? 0 : statusBarClips.last()->layoutFrame().height();
    const qint64 rows = qint64(std::round(statusBarHeight));
    // Cropping happens only when the row count is between 1 and the picture's height minus one.
    // With 340 rows and a 20-row bar, the result is the 320 rows starting at row 20; any other
    // count keeps the whole picture.
    if (rows > 0 && rows < qint64(KMPixelBufferGetHeight(buffer))) {
        const QImage picture = KMPixelBufferCopyAsNSBitmapImageRep(buffer, nullptr);
        KMPixelBufferRef cropped = picture.isNull()
                                       ? nullptr
                                       : KMPixelBufferCreateFromNSBitmapImageRep(
                                             picture.copy(0, int(rows), picture.width(), picture.height() - int(rows)),
                                             nullptr);
        // The uncropped buffer is released whether or not cropping worked, and a failed crop
        // returns false without a run error.
        KMPixelBufferRelease(buffer);
        buffer = cropped;
        if (!buffer) {
            ZWLog(QStringLiteral("** %s: the background picture could not be cropped"), QBT_EXPORT_METHOD_NAME);
            return false;
        }
    }

    // 5
    QString tempPath;
    ZWError error;
    const bool written = exporter.writePixelBuffer(buffer, false, &tempPath, &error);
    // The buffer is released once the write has been tried, whatever its result.
    KMPixelBufferRelease(buffer);
    if (!written) {
        ZWLog(QStringLiteral("** %s: could not write pixbuf: %i, %s, %@"), QBT_EXPORT_METHOD_NAME, error.code,
              error.description, error.domain);
        // A picture that was rendered but cannot be written fails the run (one that renders nothing does not).
        exporter.recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                                        ZWFormat(QStringLiteral("The watch screen's background picture '%@' could not be written."),
                                                 m_backgroundAssetName)));
        return false;
    }
    ZWLog(QStringLiteral("watchkit exporter wrote preview image asset '%@': %@"), m_backgroundAssetName, tempPath);
    // The temporary file becomes the asset's universal 2x picture in the watch app's catalog and
    // is then deleted.
    exporter.writeImageAsset({{QStringLiteral("png_universal@2x"), tempPath}}, m_backgroundAssetName, screen,
                             QDir(m_watchKitAppDir).filePath(QStringLiteral("Images.xcassets")));
    QFile::remove(tempPath);
    return true;
}

// Writes the whole WatchKit app and extension. It needs the iOS exporter and a screen given
// through setFragment; otherwise it sets an error and returns false. It also returns false when a
// folder cannot be made or when this call produced the run's first error. A failed background
// picture or a failed file does not stop the later steps.
bool QBTFragmentWriter_AppleWatchKit::exportFlowClips(const QList<std::shared_ptr<QBTClipBaseElement>>& flowClips,
                                                      const QList<std::shared_ptr<QBTClipBaseElement>>& backgroundClips,
                                                      const QString& appName, QBTAppExporter& anyExporter,
                                                      ZWError* error)
{
    auto* exporter = dynamic_cast<QBTAppExporter_iOS7*>(&anyExporter);
    if (!exporter || !m_watchScreen)
        return ZWError::set(error, kQBTAppExportErrorDomain, kQBTAppExportScreenServiceError,
                            QStringLiteral("The WatchKit app is written by the iOS export of a watch screen."));
    // The run's error state is noted first so that an error from earlier in the run is not
    // reported as this export's own.
    const bool hadError = exporter->hasRunError();

    // 1: folders and names
    m_remoteActions.clear();
    m_usedIds.clear();
    seedStoryboardIds(appName, m_watchScreen->name());
    const QDir exportFolder(exporter->path());
    const QString extensionDir = exportFolder.filePath(ZWFormat(QStringLiteral("%@ WatchKit Extension"), appName));
    m_watchKitAppDir = exportFolder.filePath(ZWFormat(QStringLiteral("%@ WatchKit App"), appName));
    ZWLog(QStringLiteral("writing AppleWatch, dir: %@"), m_watchKitAppDir);
    m_backgroundAssetName = exporter->sanitizeAssetName(ZWFormat(QStringLiteral("%@ Watch Main Screen"), appName));

    // The templates, read before anything is written; their own storyboard ids are never drawn.
    const auto read = [&](const char* name) { return exporter->readCodeTemplate(QString::fromLatin1(name)); };
    const QString storyboard = read("ios_watchkitapp_interface_storyboard");
    // Captures the value of every `id="..."` or `sceneID="..."` attribute in the template, such as
    // `abc` from `sceneID="abc"`; the `\b` keeps names that merely end in "id" from matching.
    static const QRegularExpression templateIds(QStringLiteral("\\b(?:id|sceneID)=\"([^\"]+)\""));
    for (auto it = templateIds.globalMatch(storyboard); it.hasNext();)
        m_usedIds.insert(it.next().captured(1));

    // mkpath also makes any missing parent folders, and a folder that already exists counts as
    // made.
    for (const QString& folder : {m_watchKitAppDir + QStringLiteral("/Base.lproj"),
                                  m_watchKitAppDir + QStringLiteral("/Images.xcassets/AppIcon.appiconset"),
                                  extensionDir + QStringLiteral("/Images.xcassets")}) {
        if (!QDir().mkpath(folder)) {
            ZWLog(QStringLiteral("** %s: could not make the folder %@"), QBT_EXPORT_METHOD_NAME, folder);
            exporter->recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                                             ZWFormat(QStringLiteral("The folder '%@' could not be made."), folder)));
            // The first folder that cannot be made stops the export with the run's error.
            return ZWError::set(error, exporter->runError());
        }
    }

    // 2: the background picture
    _exportBackgroundAsImageWithExporter(*exporter, backgroundClips);

    // 3, 4: the flow elements at the watch's scale
    exporter->setFragmentPatchPixelsToDeviceUnitsScale(kPointsPerUnit38mm);
    const FlowTexts flow = _writeFlowClips(flowClips, *exporter);

    // 5: the watch app
    const auto plist = [&](const char* name) {
        return QBTAppExporter::fillCodeTemplate(
            read(name), {{QStringLiteral("{{MAINAPP_BUNDLEID}}"), QBTAppExporter::escapeStringForPlainXML(exporter->bundleId())},
                         {QStringLiteral("{{APPNAME}}"), QBTAppExporter::escapeStringForPlainXML(appName)},
                         {QStringLiteral("{{BUNDLEVERSION}}"),
                          QBTAppExporter::escapeStringForPlainXML(exporter->bundleVersion())}});
    };
    const QDir app(m_watchKitAppDir);
    writeFile(*exporter, app.filePath(QStringLiteral("Info.plist")), plist("ios_watchkitapp_info_plist"));
    writeFile(*exporter, app.filePath(QStringLiteral("Images.xcassets/AppIcon.appiconset/Contents.json")),
              read("ios_watchkitapp_appicon_contents_json"));
    // The storyboard template read earlier is the one whose ids were already reserved in
    // m_usedIds.
    writeFile(*exporter, app.filePath(QStringLiteral("Base.lproj/Interface.storyboard")),
              QBTAppExporter::fillCodeTemplate(
                  storyboard, {{QStringLiteral("{{CONTROLLER_CONTENTS}}"), indented(flow.controllerContents, 24)},
                               {QStringLiteral("{{CONTROLLER_CONNECTIONS}}"), indented(flow.controllerConnections, 24)},
                               {QStringLiteral("{{BACKGROUND_ASSET_NAME}}"),
                                QBTAppExporter::escapeStringForPlainXML(m_backgroundAssetName)}}));

    // 6: the interface controller; each action sends its name to the phone app through the session
    QString actionDeclarations;
    QString actions;
    // Each action name appears once in the map, so each one gets a single declaration and a single
    // method.
    for (auto it = m_remoteActions.cbegin(); it != m_remoteActions.cend(); ++it) {
        actionDeclarations += QStringLiteral("- (IBAction)") + it.key() + QStringLiteral(":(id)sender;\n");
        actions += QStringLiteral("- (IBAction)") + it.key() +
                   QStringLiteral(":(id)sender {\n    NSLog(@\"%s\", __func__);\n    \n"
                                  "    [[WCSession defaultSession] sendMessage:@{@\"type\": @\"") +
                   QBTAppExporter::escapeStringForSourceCode(it.key()) +
                   QStringLiteral("\"} replyHandler:nil\n        errorHandler:^(NSError *error) {\n"
                                  "            NSLog(@\"** %s: %@\", __func__, error);\n        }];\n}\n\n");
    }
    // Reads the "rowDesc" context that the paging code in showPagesCode attaches to each page.
    const QString awake = QStringLiteral("\nid rowDesc = [context objectForKey:@\"rowDesc\"];\nif (rowDesc) {\n"
                                         "    [self takeValuesFromDataSheetRowDesc:rowDesc];\n}\n");
    // The variable only with blocks that use it: an unused variable is a warning.
    const QString rowReading =
        QStringLiteral("\n- (void)takeValuesFromDataSheetRowDesc:(NSDictionary *)rowDesc\n{\n") +
        (flow.dataReading.isEmpty() ? QString() : QStringLiteral("    id val;\n    \n") + indented(flow.dataReading, 4)) +
        QStringLiteral("}\n");

    // 7, 8: the extension
    const QDir extension(extensionDir);
    writeFile(*exporter, extension.filePath(QStringLiteral("Info.plist")), plist("ios_watchkitextension_info_plist"));
    writeFile(*exporter, extension.filePath(QStringLiteral("PushNotificationPayload.apns")),
              read("ios_watchkitextension_pushnotif_apns"));
    writeFile(*exporter, extension.filePath(QStringLiteral("InterfaceController.h")),
              QBTAppExporter::fillCodeTemplate(read("ios_watchkitextension_interfacecontroller_h"),
                                               {{QStringLiteral("{{PUBLICPROPS}}"), flow.outletProperties},
                                                {QStringLiteral("{{ACTIONDECLS}}"), actionDeclarations}}));
    writeFile(*exporter, extension.filePath(QStringLiteral("InterfaceController.m")),
              QBTAppExporter::fillCodeTemplate(read("ios_watchkitextension_interfacecontroller_m"),
                                               {{QStringLiteral("{{PRIVATEIMPORTS}}"), QString()},
                                                {QStringLiteral("{{WILLACTIVATEIMPL}}"), QString()},
                                                {QStringLiteral("{{AWAKEWITHCONTEXTIMPL}}"), indented(awake, 4)},
                                                {QStringLiteral("{{ACTIONS}}"), actions},
                                                {QStringLiteral("{{ADDITIONALMETHODS}}"), rowReading}}));
    writeFile(*exporter, extension.filePath(QStringLiteral("NotificationController.h")),
              read("ios_watchkitextension_notificationcontroller_h"));
    writeFile(*exporter, extension.filePath(QStringLiteral("NotificationController.m")),
              read("ios_watchkitextension_notificationcontroller_m"));
    writeFile(*exporter, extension.filePath(QStringLiteral("ExtensionDelegate.h")),
              read("ios_watchkitextension_extensiondelegate_h"));
    // The data sheet request and the update handling depend on the kind of screen that was set
    // through setFragment.
    const DataSheetTexts session = extensionDelegateCode(m_watchScreen);
    writeFile(*exporter, extension.filePath(QStringLiteral("ExtensionDelegate.m")),
              QBTAppExporter::fillCodeTemplate(
                  read("ios_watchkitextension_extensiondelegate_m"),
                  {{QStringLiteral("{{PRIVATEIMPORTS}}"), QStringLiteral("#import <WatchConnectivity/WatchConnectivity.h>\n")},
                   {QStringLiteral("{{DIDFINISHLAUNCHINGIMPL}}"), indented(session.sessionStart, 4)},
                   {QStringLiteral("{{ADDITIONALMETHODS}}"), session.messageHandler}}));

    // 9: a failure of this export (a template, a folder, a file) is the run's new error
    if (!hadError && exporter->hasRunError())
        return ZWError::set(error, exporter->runError());
    return true;
}
