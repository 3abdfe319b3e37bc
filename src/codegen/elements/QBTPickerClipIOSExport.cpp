// The picker's iOS export: a UITextView subclass that shows the current value and, unless the picker only
// displays, opens a popover (full screen on compact displays) with a UIDatePicker or a UIPickerView above
// a toolbar with the cancel and done buttons.
#include "QBTPickerClipExport.h"

#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTPickerClip.h"
#include "QBTPlatformExporterNames.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

namespace {

// The class's nine varying pieces.
struct IOSPieces {
    // Each piece fills one slot of the generated class. protocols is appended right after
    // UIPopoverPresentationControllerDelegate, so it starts with a comma. publicProperties goes
    // before currentValue in the header and privateProperties into the class extension.
    // initStatements goes inside initWithFrame's if (self) block, setterBody into setCurrentValue,
    // and confirmStatements runs when Done is tapped. chooserCreation must add its view to vc.view
    // and set self.pickerView. extraMethods is emitted whether or not the chooser is. A picker
    // type no case matches leaves every piece empty.
    QString protocols, publicProperties, privateProperties, imports, initStatements, setterBody, confirmStatements,
        chooserCreation, extraMethods;
};

// Emits four statements that create the named formatter property and fix its locale to
// en_US_POSIX, its zone to GMT offset 0 and its pattern. With the fixed POSIX locale, the storage
// pattern parses and prints the same whatever the device's region settings. The property name
// fills the first four %@ in order, then the pattern. The leading newline separates successive
// set-ups.
QString formatterSetUp(const QString& property, const QString& pattern)
{
    return ZWFormat(QStringLiteral("\nself.%@ = [[NSDateFormatter alloc] init];\n"
                                   "[self.%@ setLocale:[NSLocale localeWithLocaleIdentifier:@\"en_US_POSIX\"]];\n"
                                   "[self.%@ setTimeZone:[NSTimeZone timeZoneForSecondsFromGMT:0]];\n"
                                   "[self.%@ setDateFormat:@\"%@\"];\n"),
                    property, property, property, property, pattern);
}

// Both date and time pickers expose minimumDateStr and maximumDateStr as strings in the storage
// pattern; isTime switches the patterns, the display styles and the UIDatePicker mode.
IOSPieces dateOrTimePieces(bool isTime)
{
    IOSPieces p;
    p.publicProperties = QStringLiteral("@property (nonatomic) NSString *minimumDateStr;\n@property (nonatomic) NSString *maximumDateStr;\n");
    p.privateProperties = QStringLiteral("@property (nonatomic) NSDateFormatter *storageFormatter;\n");
    // A time picker carries a second formatter in the date-and-time pattern, so its setter can
    // still accept a full date string when the time pattern fails to parse it.
    if (isTime)
        p.privateProperties += QStringLiteral("@property (nonatomic) NSDateFormatter *storageFormatterDateAndTime;\n");
    // The display formatter gets no fixed locale, so the shown text follows the device's locale
    // while staying in UTC like the stored value.
    p.privateProperties += QStringLiteral("@property (nonatomic) NSDateFormatter *displayFormatter;\n");

    // Stored values are UTC (their "Z" says so), and so is what the view shows and the chooser offers.
    p.initStatements = formatterSetUp(QStringLiteral("storageFormatter"),
                                      isTime ? QBTPickerClip::kStorageTimePattern : QBTPickerClip::kStorageDatePattern);
    if (isTime)
        p.initStatements += formatterSetUp(QStringLiteral("storageFormatterDateAndTime"), QBTPickerClip::kStorageDatePattern);
    // The trailing self.currentValue = nil runs the setter only after all formatters exist. The
    // nil fails to parse, falls back to [NSDate date] and is clamped, so a fresh view shows the
    // current date or time instead of nothing. Dates use medium date and no time; times use no
    // date and short time.
    p.initStatements += ZWFormat(QStringLiteral("\nself.displayFormatter = [[NSDateFormatter alloc] init];\n"
                                                "[self.displayFormatter setTimeZone:[NSTimeZone timeZoneForSecondsFromGMT:0]];\n"
                                                "[self.displayFormatter setDateStyle:%@];\n"
                                                "[self.displayFormatter setTimeStyle:%@];\n\nself.currentValue = nil;\n"),
                                 isTime ? QStringLiteral("NSDateFormatterNoStyle") : QStringLiteral("NSDateFormatterMediumStyle"),
                                 isTime ? QStringLiteral("NSDateFormatterShortStyle") : QStringLiteral("NSDateFormatterNoStyle"));

    // The setter writes _currentValue directly so it does not recurse into itself. A value
    // accepted by the date-and-time fallback is stored again through storageFormatter, so it ends
    // up in the time pattern. Example: minimumDateStr parses to 09:00 and the value parses to
    // 08:30; the date is raised to 09:00 and stored and shown as that.
    p.setterBody = QStringLiteral("NSDate *date = [self.storageFormatter dateFromString:currentValue];\n");
    if (isTime)
        p.setterBody += QStringLiteral("if ( !date) {\n    date = [self.storageFormatterDateAndTime dateFromString:currentValue];\n}\n");
    // The range applies only where a bound reads as a date.
    p.setterBody += QStringLiteral(
        "if ( !date) {\n"
        "    date = [NSDate date];  // fallback to current date.\n"
        "}\n"
        "NSDate *minDate = self.minimumDateStr ? [self.storageFormatter dateFromString:self.minimumDateStr] : nil;\n"
        "NSDate *maxDate = self.maximumDateStr ? [self.storageFormatter dateFromString:self.maximumDateStr] : nil;\n"
        "if (minDate && [date compare:minDate] == NSOrderedAscending) date = minDate;\n"
        "if (maxDate && [date compare:maxDate] == NSOrderedDescending) date = maxDate;\n"
        "\n"
        "_currentValue = [self.storageFormatter stringFromDate:date];\n"
        "\n"
        "self.attributedText = [[NSAttributedString alloc] initWithString:[self.displayFormatter stringFromDate:date] attributes:self.displayTextAttributes];\n");

    // The chosen date goes through the setter rather than into _currentValue, so clamping,
    // reformatting and the displayed text all happen on confirm.
    p.confirmStatements = QStringLiteral("self.currentValue = [self.storageFormatter stringFromDate:[self.pickerView date]];\n");

    // The UIDatePicker uses the same UTC zone as the formatters, so the wall-clock value the user
    // picks is the one stored. The current value is preselected only when it parses, and each
    // bound is applied only when it is set.
    p.chooserCreation = ZWFormat(
        QStringLiteral("UIDatePicker *datePicker = [[UIDatePicker alloc] init];\n"
                       "datePicker.datePickerMode = %@;\n"
                       "datePicker.timeZone = [NSTimeZone timeZoneForSecondsFromGMT:0];\n"
                       "NSDate *currentDate = self.currentValue ? [self.storageFormatter dateFromString:self.currentValue] : nil;\n"
                       "if (currentDate) {\n    datePicker.date = currentDate;\n}\n"
                       "if (self.minimumDateStr) {\n    datePicker.minimumDate = [self.storageFormatter dateFromString:self.minimumDateStr];\n}\n"
                       "if (self.maximumDateStr) {\n    datePicker.maximumDate = [self.storageFormatter dateFromString:self.maximumDateStr];\n}\n"
                       "[vc.view addSubview:datePicker];\n"
                       "self.pickerView = datePicker;\n"),
        isTime ? QStringLiteral("UIDatePickerModeTime") : QStringLiteral("UIDatePickerModeDate"));

    // Reassigning currentValue to itself reruns the setter, so the stored value is re-clamped and
    // redrawn against the new bound. If there is no value yet, the setter's fallback makes it the
    // current date.
    p.extraMethods = QStringLiteral("- (void)setMinimumDateStr:(NSString *)minimumDateStr\n{\n"
                                    "    _minimumDateStr = minimumDateStr;\n"
                                    "    self.currentValue = self.currentValue;  // validate current value\n}\n\n"
                                    "- (void)setMaximumDateStr:(NSString *)maximumDateStr\n{\n"
                                    "    _maximumDateStr = maximumDateStr;\n"
                                    "    self.currentValue = self.currentValue;  // validate current value\n}\n\n");
    return p;
}

// classPrefix names the imported "<prefix>DataSheet.h". columnKey is the Objective-C literal text
// of the row key: each row is a dictionary whose entry under that key holds the shown text under
// "value".
IOSPieces listPieces(const QString& classPrefix, const QString& columnKey)
{
    IOSPieces p;
    p.protocols = QStringLiteral(", UIPickerViewDataSource, UIPickerViewDelegate");
    p.publicProperties = QStringLiteral("@property (nonatomic) id dataSheet;\n\n");
    // A null prefix gives the import "DataSheet.h".
    p.imports = ZWFormat(QStringLiteral("#import \"%@.h\"\n"), classPrefix + QStringLiteral("DataSheet"));
    // A sheet without rows leaves the value empty rather than reading row 0.
    p.setterBody = QStringLiteral(
        "NSInteger rowCount = [self pickerView:self.pickerView numberOfRowsInComponent:0];\n"
        "NSInteger selectedRow = 0;\n"
        "for (NSInteger row = 0; row < rowCount; row++) {\n"
        "    NSString *value = [self pickerView:self.pickerView titleForRow:row forComponent:0];\n"
        "    if ([value isEqualToString:currentValue]) {\n"
        "        selectedRow = row;\n"
        "        break;\n"
        "    }\n"
        "}\n"
        "_currentValue = (rowCount > 0) ? [self pickerView:self.pickerView titleForRow:selectedRow forComponent:0] : nil;\n"
        "\n"
        "self.attributedText = [[NSAttributedString alloc] initWithString:_currentValue ?: @\"\" attributes:self.displayTextAttributes];\n");
    // The title of the selected row goes through the setter, which matches it back to its row and
    // updates the text.
    p.confirmStatements = QStringLiteral("NSInteger row = [self.pickerView selectedRowInComponent:0];\n"
                                         "self.currentValue = [self pickerView:self.pickerView titleForRow:row forComponent:0];\n");
    // This repeats the setter's first-match search against the new UIPickerView so the popover
    // opens on the current value. selectRow is only called when the sheet has rows.
    p.chooserCreation = QStringLiteral(
        "UIPickerView *pickerView = [[UIPickerView alloc] init];\n"
        "pickerView.dataSource = (id)self;\n"
        "pickerView.delegate = (id)self;\n"
        "NSInteger rowCount = [self pickerView:pickerView numberOfRowsInComponent:0];\n"
        "NSInteger selectedRow = 0;\n"
        "for (NSInteger row = 0; row < rowCount; row++) {\n"
        "    NSString *value = [self pickerView:pickerView titleForRow:row forComponent:0];\n"
        "    if ([value isEqualToString:self.currentValue]) {\n"
        "        selectedRow = row;\n"
        "        break;\n"
        "    }\n"
        "}\n"
        "if (rowCount > 0) {\n"
        "    [pickerView selectRow:selectedRow inComponent:0 animated:NO];\n"
        "}\n"
        "[vc.view addSubview:pickerView];\n"
        "self.pickerView = pickerView;\n");
    // The data-source methods read only self.dataSheet and ignore their pickerView argument. This
    // is why the setter can call them while self.pickerView is still nil. setDataSheet resets the
    // value to row 0's title, or to nil with a log line when the sheet has no rows.
    p.extraMethods = ZWFormat(
        QStringLiteral("#pragma mark --- UIPickerViewDataSource methods ---\n\n"
                       "- (NSInteger)numberOfComponentsInPickerView:(UIPickerView *)pickerView\n{\n    return 1;\n}\n\n"
                       "- (NSInteger)pickerView:(UIPickerView *)pickerView numberOfRowsInComponent:(NSInteger)component\n{\n"
                       "    return [[self.dataSheet rows] count];\n}\n\n"
                       "#pragma mark --- UIPickerViewDelegate methods ---\n\n"
                       "- (NSString *)pickerView:(UIPickerView *)pickerView titleForRow:(NSInteger)row forComponent:(NSInteger)component\n{\n"
                       "    NSDictionary *rowDesc = [[self.dataSheet rows] objectAtIndex:row];\n"
                       "    return [[rowDesc objectForKey:@\"%@\"] objectForKey:@\"value\"];\n}\n\n"
                       "- (void)setDataSheet:(id)dataSheet\n{\n"
                       "    _dataSheet = dataSheet;\n"
                       "    \n"
                       "    if ([[dataSheet rows] count] > 0) {\n"
                       "        self.currentValue = [self pickerView:self.pickerView titleForRow:0 forComponent:0];\n"
                       "    } else {\n"
                       "        NSLog(@\"** %%s: no data for current value\", __func__);\n"
                       "        self.currentValue = nil;\n"
                       "    }\n}\n\n"),
        columnKey);
    // In the setter, the first row whose title equals the value wins, and an unmatched value falls
    // back to row 0. Example: rows "A","B" and value "C" store "A"; an empty sheet stores nil and
    // shows "".
    return p;
}

// Builds the popover machinery: layout in setFrame, dismissal, the text-view hook that opens the
// chooser, and the adaptive-presentation delegate methods. okTitle and cancelTitle must already be
// Objective-C literal text.
QString chooserMethods(const QString& className, const IOSPieces& p, const QString& okTitle, const QString& cancelTitle)
{
    // While a popover is open, the toolbar is pinned to the bottom of preferredContentSize and the
    // picker fills the rest. Example: with a size of 320x480 and a toolbar that sizes to 44 points
    // high, the toolbar sits at y 436 and the picker is 320x436.
    QString text = QStringLiteral(
        "- (void)setFrame:(CGRect)frame\n{\n"
        "    [super setFrame:frame];\n"
        "    \n"
        "    if (self.popoverViewController) {\n"
        "        CGSize size = self.popoverViewController.preferredContentSize;\n"
        "        [self.toolbar sizeToFit];\n"
        "        CGRect toolbarFrame = self.toolbar.frame;\n"
        "        toolbarFrame.size.width = size.width;\n"
        "        toolbarFrame.origin.y = size.height - toolbarFrame.size.height;  // align bottom\n"
        "        self.toolbar.frame = toolbarFrame;\n"
        "        \n"
        "        [self.pickerView setFrame:CGRectMake(0, 0, size.width, size.height - toolbarFrame.size.height)];\n"
        "    }\n}\n\n");
    // Both buttons target this method, but only doneButton is compared against. Cancel therefore
    // just closes the popover without touching the value. Done runs the confirm statements first,
    // so the callback receives the clamped or matched value. Clearing popoverViewController lets
    // the next tap open a chooser again.
    text += ZWFormat(QStringLiteral("- (void)dismissPicker:(id)sender\n{\n"
                                    "    if (sender == self.doneButton) {\n%@        \n"
                                    "        if (self.onValueChangedCallback) {\n"
                                    "            self.onValueChangedCallback(self.currentValue);\n"
                                    "        }\n"
                                    "    }\n    \n"
                                    "    [self.popoverViewController dismissViewControllerAnimated:YES completion:nil];\n    \n"
                                    "    self.popoverViewController = nil;\n}\n\n"),
                     VivuIndentedString(p.confirmStatements, 8));
    // The hook always returns NO, which keeps the keyboard away. It also refuses while a popover
    // is already open. The chooser is presented from the view controller, or from its
    // containerViewController when that exists and is non-nil. The class itself answers
    // containerViewController with nil. preferredContentSize is set after presenting: the
    // presenting view's full bounds when the adaptive style was used or popovers are unavailable,
    // otherwise 320x480. The final self.frame = self.frame then reruns setFrame to lay out the
    // toolbar and picker at that size. The first title fills the Done button and the second the
    // Cancel button.
    text += ZWFormat(
        QStringLiteral(
            "#pragma mark --- UITextViewDelegate methods ---\n\n"
            "- (BOOL)textViewShouldBeginEditing:(UITextView *)textView\n{\n"
            "    if (self.popoverViewController) {\n        return NO;\n    }\n    \n"
            "    %@PickerViewController *vc = [[%@PickerViewController alloc] init];\n"
            "    self.popoverViewController = vc;\n    \n"
            "    UIViewController *presentingViewController = self.viewController;\n"
            "    if ([self.viewController respondsToSelector:@selector(containerViewController)]) {\n"
            "        UIViewController *container = [(id)self.viewController containerViewController];\n"
            "        if (container) {\n            presentingViewController = container;\n        }\n"
            "    }\n"
            "    vc.statusBarHidden = [presentingViewController prefersStatusBarHidden];\n"
            "    vc.view.backgroundColor = [UIColor whiteColor];\n    \n"
            "    BOOL supportsPopover = [vc respondsToSelector:@selector(popoverPresentationController)];\n"
            "    if (supportsPopover) {  // for iOS 8 and above\n"
            "        vc.modalPresentationStyle = UIModalPresentationPopover;\n"
            "        vc.popoverPresentationController.sourceView = self;\n"
            "        vc.popoverPresentationController.sourceRect = self.bounds;\n"
            "        vc.popoverPresentationController.delegate = self;\n"
            "    }\n    \n"
            "%@    \n"
            "    self.toolbar = [[UIToolbar alloc] init];\n"
            "    [vc.view addSubview:self.toolbar];\n    \n"
            "    UIBarButtonItem *space = [[UIBarButtonItem alloc] initWithBarButtonSystemItem:UIBarButtonSystemItemFlexibleSpace target:nil action:nil];\n"
            "    self.doneButton = [[UIBarButtonItem alloc] initWithTitle:@\"%@\" style:UIBarButtonItemStyleDone target:self action:@selector(dismissPicker:)];\n"
            "    UIBarButtonItem *cancelButton = [[UIBarButtonItem alloc] initWithTitle:@\"%@\" style:UIBarButtonItemStyleDone target:self action:@selector(dismissPicker:)];\n"
            "    [self.toolbar setItems:@[cancelButton, space, self.doneButton]];\n    \n"
            "    [presentingViewController presentViewController:vc animated:YES completion:nil];\n    \n"
            "    if (supportsPopover) {\n"
            "        const CGSize defaultPopoverSize = CGSizeMake(320, 480);\n"
            "        vc.preferredContentSize = self.usingAdaptivePresentationStyle ? presentingViewController.view.bounds.size : defaultPopoverSize;\n"
            "    } else {\n"
            "        vc.preferredContentSize = presentingViewController.view.bounds.size;\n"
            "    }\n"
            "    self.frame = self.frame;\n    \n"
            "    return NO;  // dont allow regular behavior.\n}\n\n"
            "- (UIViewController *)containerViewController\n{\n    return nil;\n}\n\n"),
        className, className, VivuIndentedString(p.chooserCreation, 4), okTitle, cancelTitle);
    // Compact environments get full screen. Returning nil keeps the same controller, and the flag
    // makes the later size choice use the presenting view's whole bounds.
    text += QStringLiteral(
        "#pragma mark --- UIAdaptivePresentationControllerDelegate methods ---\n\n"
        "- (UIModalPresentationStyle)adaptivePresentationStyleForPresentationController:(UIPresentationController *)controller\n{\n"
        "    return UIModalPresentationFullScreen;\n}\n\n"
        "- (UIViewController *)presentationController:(UIPresentationController *)controller viewControllerForAdaptivePresentationStyle:(UIModalPresentationStyle)style\n{\n"
        "    self.usingAdaptivePresentationStyle = YES;\n    return nil;\n}\n\n");
    // Returns the methods in the order they were appended.
    return text;
}

} // namespace

// Assembles the header and implementation texts from the pieces and writes N.h and N.m through the
// exporter. It returns true on every path.
bool QBTPickerClipExport::exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError*)
{
    // The system font is on every device: only another face is the app's to carry.
    if (!m_clip.renderUsingSystemFont())
        registerFontWithExporter(exporter);
    // names is null when the exporter does not provide iOS names, and the list import then has no
    // prefix.
    const auto* names = dynamic_cast<const QBTIOSExporterNames*>(exporter);
    IOSPieces p;
    switch (m_clip.pickerTypeValue()) {
    case QBTPickerTypeDate:
        p = dateOrTimePieces(false);
        break;
    case QBTPickerTypeTime:
        p = dateOrTimePieces(true);
        break;
    case QBTPickerTypeList:
        p = listPieces(names ? names->classPrefix() : QString(),
                       QBTObjCStringLiteralText(m_clip.dataSheetColumnName().toLower()));
        break;
    default:
        break;
    }

    // currentValue is declared id, while the callback receives an NSString. The list protocols and
    // the min/max or dataSheet properties arrive through the pieces.
    const QString header = ZWFormat(
        QStringLiteral("#import <UIKit/UIKit.h>\n\n"
                       "@interface %@ : UITextView <UITextViewDelegate, UIPopoverPresentationControllerDelegate%@>\n\n"
                       "%@@property (nonatomic) id currentValue;\n"
                       "@property (nonatomic, strong) void (^onValueChangedCallback)(NSString *);\n\n"
                       "@property (nonatomic) NSDictionary *displayTextAttributes;\n\n"
                       "@property (nonatomic, weak) UIViewController *viewController;\n\n@end\n"),
        className, p.protocols, p.publicProperties);

    // The order of the implementation is: imports, the chooser controller class, the class
    // extension, init, the setter, the attribute setter, the chooser methods and the extra
    // methods.
    QString impl = ZWFormat(QStringLiteral("#import \"%@.h\"\n%@\n\n"), className, p.imports);
    // The chooser's controller reports statusBarHidden, which textViewShouldBeginEditing copies
    // from the presenting controller so the popover does not change the status bar.
    impl += ZWFormat(QStringLiteral("@interface %@PickerViewController : UIViewController\n\n"
                                    "@property (nonatomic) BOOL statusBarHidden;\n\n@end\n\n"
                                    "@implementation %@PickerViewController\n\n"
                                    "- (BOOL)prefersStatusBarHidden\n{\n    return self.statusBarHidden;\n}\n\n@end\n\n\n"),
                     className, className);
    impl += ZWFormat(QStringLiteral("@interface %@ ()\n"), className);
    impl += QStringLiteral("@property (nonatomic) UIViewController *popoverViewController;\n"
                           "@property (nonatomic) BOOL usingAdaptivePresentationStyle;\n"
                           "@property (nonatomic) id pickerView;\n"
                           "@property (nonatomic) UIToolbar *toolbar;\n"
                           "@property (nonatomic) UIBarButtonItem *doneButton;\n");
    impl += ZWFormat(QStringLiteral("%@@end\n\n"), p.privateProperties);
    impl += ZWFormat(QStringLiteral("@implementation %@\n\n"), className);
    impl += ZWFormat(QStringLiteral("- (id)initWithFrame:(CGRect)frame\n{\n"
                                    "    self = [super initWithFrame:frame];\n"
                                    "    if (self) {\n"
                                    "        self.delegate = self;\n        \n"
                                    "        self.backgroundColor = [UIColor clearColor];\n"
                                    "%@    }\n    return self;\n}\n\n"),
                     VivuIndentedString(p.initStatements, 8));
    impl += ZWFormat(QStringLiteral("- (void)setCurrentValue:(id)currentValue\n{\n%@}\n\n"), VivuIndentedString(p.setterBody, 4));
    // Replacing the attributes redraws the current text with them; the color update code relies on
    // this.
    impl += QStringLiteral("- (void)setDisplayTextAttributes:(NSDictionary *)displayTextAttributes\n{\n"
                           "    _displayTextAttributes = displayTextAttributes;\n    \n"
                           "    self.attributedText = [[NSAttributedString alloc] initWithString:self.text attributes:self.displayTextAttributes];\n"
                           "}\n\n");
    // A display-only picker gets no chooser, toolbar or dismissal code; the extra methods and the
    // setter still follow.
    if (!m_clip.displayOnly())
        impl += chooserMethods(className, p, QBTObjCStringLiteralText(m_clip.okButtonTitle()),
                               QBTObjCStringLiteralText(m_clip.cancelButtonTitle()));
    impl += p.extraMethods;
    impl += QStringLiteral("@end\n");

    // Without an exporter the texts are built but nothing is written.
    if (exporter) {
        exporter->writeSourceCode(header, className + QStringLiteral(".h"), &m_clip);
        exporter->writeSourceCode(impl, className + QStringLiteral(".m"), &m_clip);
    }
    return true;
}

// Emits the per-instance setup. The braces keep whatever the text-attribute code declares local,
// so several pickers' setups can sit in one method.
std::optional<QString> QBTPickerClipExport::writeCustomIOSViewInitWithExporter(QBTAppExporter* exporter,
                                                                               const QString& v)
{
    QString code = ZWFormat(QStringLiteral("{\n%@    %@.displayTextAttributes = displayTextAttrs;\n}\n"),
                            VivuIndentedString(_writeIOSTextAttrsInitWithExporter(exporter, QStringLiteral("display")), 4), v);
    // self here is the generated controller, which becomes the presenter of the chooser. Scrolling
    // is off, so the text view only shows the value.
    code += ZWFormat(QStringLiteral("%@.viewController = self;\n%@.scrollEnabled = NO;\n"), v, v);
    // The sheet is read from the application delegate only for a list picker whose sheet has a
    // variable name. Assigning it runs setDataSheet, which selects the first row.
    if (m_clip.pickerTypeValue() == QBTPickerTypeList && m_clip.dataSheet() && exporter) {
        const QString sheetVar = exporter->varNameForDataSheet(m_clip.dataSheet().get());
        if (!sheetVar.isEmpty())
            code += ZWFormat(QStringLiteral("%@.dataSheet = [(id)[[UIApplication sharedApplication] delegate] %@];\n"), v,
                             sheetVar);
    }
    // With the content saved, the saving callback also serves the "Selection Change" slots.
    if (!m_clip.savesContentToDataSlot())
        code += iosValueCallback(exporter, v, selectionChangeSlotNames());
    return code;
}

// On success only the initializer is filled. The method fails when there is no exporter or when
// the content slot has no variable name.
bool QBTPickerClipExport::writeIOSSaveContentMethodPtr(QString*, QString* initializer, QBTAppExporter* exporter,
                                                       const QString& v)
{
    const QString slotName = m_clip.contentUpdateSourceDataSlotName();
    if (!exporter || exporter->_varNameForDataSlotNamed(slotName).isEmpty()) {
        ZWLog(QStringLiteral("** can't find data slot '%@' referenced by clip '%@'"), slotName, m_clip.name());
        return false;
    }
    // The content slot comes first, followed by the selection slots not already listed. Example:
    // content "Date" with selection slots "Date","Log" gives "Date","Log".
    QStringList savedSlots{slotName};
    for (const QString& name : selectionChangeSlotNames())
        if (!savedSlots.contains(name))
            savedSlots.append(name);
    if (initializer)
        *initializer = iosValueCallback(exporter, v, savedSlots);
    return true;
}

// Only a value typed "text" is taken; the setter then parses or matches it. The column name plays
// no part.
std::optional<QString> QBTPickerClipExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& c, const QString& w, const QString& t, const QString&)
{
    return ZWFormat(QStringLiteral("if ([%@ isEqual:@\"text\"]) {\n    %@.currentValue = %@;\n}\n"), t, c, w);
}

// description turns any source object into a string, for example an NSNumber 5 into "5". A date
// picker that cannot parse the result falls back to the current date.
std::optional<QString> QBTPickerClipExport::writeIOSContentUpdateCodeWithExporter(QBTAppExporter*, const QString& c,
                                                                                  const QString& s)
{
    return ZWFormat(QStringLiteral("%@.currentValue = [%@ description];\n"), c, s);
}

// The copied attributes get the new foreground color and are assigned back, so the attribute
// setter redraws the text. The clip is reached as a property of self.
std::optional<QString> QBTPickerClipExport::writeIOSColorUpdateCodeWithExporter(QBTAppExporter*, const QString& c,
                                                                                const QString& s)
{
    return ZWFormat(QStringLiteral("NSMutableDictionary *displayTextAttrs = [self.%@.displayTextAttributes mutableCopy];\n"
                                   "[displayTextAttrs setObject:%@ forKey:NSForegroundColorAttributeName];\n"
                                   "self.%@.displayTextAttributes = displayTextAttrs;\n"),
                    c, s, c);
}

// Returning nullopt emits no code for text updates.
std::optional<QString> QBTPickerClipExport::writeIOSTextUpdateCodeWithExporter(QBTAppExporter*, const QString&,
                                                                               const QString&)
{
    return std::nullopt;
}

// Collects the stored string, which is the storage pattern for dates and times and the cell text
// for lists.
std::optional<QString> QBTPickerClipExport::dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter*,
                                                                                              const QString& v)
{
    return ZWFormat(QStringLiteral("%@.currentValue"), v);
}

// Clearing runs the setter with nil. A date or time picker then shows the current date or time,
// and a list picker goes back to its first row, or to empty when it has none.
std::optional<QString> QBTPickerClipExport::dataClearingCodeForIOSControlWithExporter(QBTAppExporter*, const QString& v)
{
    return ZWFormat(QStringLiteral("self.%@.currentValue = nil;\n"), v);
}
