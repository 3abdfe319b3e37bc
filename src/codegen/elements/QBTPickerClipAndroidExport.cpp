// The picker's Android export: a TextView that shows the value and, unless the picker only displays,
// opens the platform's date or time dialog when clicked; or an AppCompatSpinner filled from the sheet's
// column. Every class tells a value-changed listener of its own when the user chooses a value.
#include "QBTPickerClipExport.h"

#include "QBTAppExporter.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTPickerClip.h"
#include "QBTPlatformExporterNames.h"
#include "VivuTextNode.h"
#include "ZWLog.h"
#include "ZWShadow.h"
#include "ZWStringFormat.h"

namespace {

// The class's seven varying pieces.
struct AndroidPieces {
    // exportAsAndroidClassNamed pastes each piece into the class text. An empty `interfaces` drops
    // the implements clause and an empty `extraMethods` drops the trailing method block, while the
    // other pieces are inserted even when empty.
    QString imports, superclass, interfaces, fields, initStatements, setterBody, extraMethods;
};

// A Java expression, not a value: it is pasted into generated code wherever a UTC time zone is
// needed.
const QString kUTC = QStringLiteral("TimeZone.getTimeZone(\"UTC\")");

// Notifies the generated class's listener, if one is set, with mCurrentValue. It is not part of
// any setter body, only of the dialog callbacks and onItemSelected.
QString listenerCall()
{
    return QStringLiteral("if (mOnValueChangedListener != null) {\n    mOnValueChangedListener.onValueChanged(mCurrentValue);\n}\n");
}

// Builds the pieces of a TextView subclass for a date picker (isTime false) or a time picker.
// Values are stored as text in a fixed storage pattern and shown in a locale display format, all
// in UTC. With displayOnly the class gets no click interface, no click registration and no onClick
// method, so it only shows its value. The OK and Cancel titles must already be escaped for a Java
// string literal.
AndroidPieces dateOrTimePieces(bool isTime, bool displayOnly, const QString& okTitle, const QString& cancelTitle)
{
    AndroidPieces p;
    const QString dialog = isTime ? QStringLiteral("TimePickerDialog") : QStringLiteral("DatePickerDialog");
    // The DateFormat import is added only for a time picker, because only its dialog line calls
    // DateFormat.is24HourFormat.
    p.imports = ZWFormat(QStringLiteral("import android.app.AlertDialog;\nimport android.app.%@;\nimport android.content.Context;\n"
                                        "import android.content.DialogInterface;\n%@import android.util.AttributeSet;\n"
                                        "import android.view.View;\nimport android.widget.%@;\nimport android.widget.TextView;\n\n"
                                        "import java.text.ParseException;\nimport java.text.SimpleDateFormat;\n"
                                        "import java.util.Calendar;\nimport java.util.Date;\nimport java.util.Locale;\n"
                                        "import java.util.TimeZone;\n"),
                         dialog, isTime ? QStringLiteral("import android.text.format.DateFormat;\n") : QString(),
                         isTime ? QStringLiteral("TimePicker") : QStringLiteral("DatePicker"));
    p.superclass = QStringLiteral("TextView");
    if (!displayOnly)
        p.interfaces = QStringLiteral("View.OnClickListener");
    p.fields = QStringLiteral("private SimpleDateFormat mStorageDateFormat;\n");
    if (isTime)
        p.fields += QStringLiteral("private SimpleDateFormat mStorageDateFormatDateAndTime;\n");
    p.fields += QStringLiteral("private SimpleDateFormat mDisplayFormat;\n");

    // Stored values are UTC (their "Z" says so), and so is what the view shows and the dialog offers.
    p.initStatements = ZWFormat(QStringLiteral("mStorageDateFormat = new SimpleDateFormat(\"%@\", Locale.US);\n"
                                               "mStorageDateFormat.setTimeZone(%@);\n"),
                                isTime ? QBTPickerClip::kStorageTimePattern : QBTPickerClip::kStorageDatePattern, kUTC);
    // A time picker keeps a second parser with the date pattern, so a stored value that does not
    // match the time pattern gets a second try in the setter.
    if (isTime)
        p.initStatements += ZWFormat(QStringLiteral("mStorageDateFormatDateAndTime = new SimpleDateFormat(\"%@\", Locale.US);\n"
                                                    "mStorageDateFormatDateAndTime.setTimeZone(%@);\n"),
                                     QBTPickerClip::kStorageDatePattern, kUTC);
    // The display format is the platform's SHORT time or MEDIUM date instance for the default
    // locale. The final setCurrentValue(null) runs the setter's fallback, so a new view starts by
    // showing the current date or time rather than empty text.
    p.initStatements += ZWFormat(QStringLiteral("\nmDisplayFormat = (SimpleDateFormat) SimpleDateFormat.get%@Instance(java.text.DateFormat.%@);\n"
                                                "mDisplayFormat.setTimeZone(%@);\n\nsetCurrentValue(null);\n"),
                                 isTime ? QStringLiteral("Time") : QStringLiteral("Date"),
                                 isTime ? QStringLiteral("SHORT") : QStringLiteral("MEDIUM"), kUTC);
    if (!displayOnly)
        p.initStatements += QStringLiteral("\nsetOnClickListener(this);\n");

    // Parses with a UTC calendar. For a time picker the first failure is silent because the
    // date-pattern parser below retries; for a date picker it is logged and the fallback applies.
    p.setterBody = ZWFormat(QStringLiteral("Date date = null;\n"
                                           "if (value != null) {\n"
                                           "    try {\n"
                                           "        Calendar calendar = Calendar.getInstance(%@);\n"
                                           "        calendar.setTime(mStorageDateFormat.parse(value));\n"
                                           "        date = calendar.getTime();\n"
                                           "    } catch (ParseException e) {\n"
                                           "%@"
                                           "    }\n"
                                           "}\n"),
                            kUTC,
                            isTime ? QStringLiteral("        // read again below as a date and time\n")
                                   : QStringLiteral("        e.printStackTrace();\n"));
    if (isTime)
        p.setterBody += QStringLiteral("if (date == null && value != null) {\n"
                                       "    try {\n"
                                       "        date = mStorageDateFormatDateAndTime.parse(value);\n"
                                       "    } catch (ParseException e) {\n"
                                       "        e.printStackTrace();\n"
                                       "    }\n"
                                       "}\n");
    // Any null or unparsable value falls back to now, so these setters never leave mCurrentValue
    // null. It is always re-formatted with the storage pattern, which also turns a value read by
    // the date-pattern parser into the time pattern. Clearing the widget through
    // setCurrentValue(null) therefore sets it to the current date or time.
    p.setterBody += QStringLiteral("if (date == null) {\n"
                                   "    date = Calendar.getInstance().getTime();  // fallback to current date.\n"
                                   "}\n\n"
                                   "mCurrentValue = mStorageDateFormat.format(date);\n\n"
                                   "setText(mDisplayFormat.format(date));\n");

    // A display-only picker has no onClick, so no listener or dialog code is generated.
    if (displayOnly)
        return p;
    QString listener;
    QString dialogLine;
    if (isTime) {
        // calendar.clear() resets every field before hour and minute are set, so the stored time
        // carries the cleared calendar's date, not today's. The new value goes through
        // setCurrentValue for formatting and display, and only then is the value-changed listener
        // told.
        listener = ZWFormat(QStringLiteral("TimePickerDialog.OnTimeSetListener timeSetListener = new TimePickerDialog.OnTimeSetListener() {\n"
                                           "    @Override\n"
                                           "    public void onTimeSet(TimePicker view, int hourOfDay, int minute) {\n"
                                           "        Calendar calendar = Calendar.getInstance(%@);\n"
                                           "        calendar.clear();\n"
                                           "        calendar.set(Calendar.HOUR_OF_DAY, hourOfDay);\n"
                                           "        calendar.set(Calendar.MINUTE, minute);\n"
                                           "        setCurrentValue(mStorageDateFormat.format(calendar.getTime()));\n"
                                           "%@"
                                           "    }\n"
                                           "};\n"),
                            kUTC, VivuIndentedString(listenerCall(), 8));
        // The dialog opens at the hour and minute of the current value and follows the device's 12
        // or 24 hour setting.
        dialogLine = QStringLiteral("TimePickerDialog pickerDialog = new TimePickerDialog(getContext(), themeResId, timeSetListener,  "
                                    "calendar.get(Calendar.HOUR_OF_DAY), calendar.get(Calendar.MINUTE), DateFormat.is24HourFormat(getContext()));\n");
    } else {
        listener = ZWFormat(QStringLiteral("DatePickerDialog.OnDateSetListener dateSetListener = new DatePickerDialog.OnDateSetListener() {\n"
                                           "    @Override\n"
                                           "    public void onDateSet(DatePicker view, int year, int monthOfYear, int dayOfMonth) {\n"
                                           "        Calendar calendar = Calendar.getInstance(%@);\n"
                                           "        calendar.clear();\n"
                                           "        calendar.set(year, monthOfYear, dayOfMonth);\n"
                                           "        setCurrentValue(mStorageDateFormat.format(calendar.getTime()));\n"
                                           "%@"
                                           "    }\n"
                                           "};\n"),
                            kUTC, VivuIndentedString(listenerCall(), 8));
        // Calendar.MONTH is zero-based like DatePickerDialog's monthOfYear, so the values pass
        // through unchanged in both directions.
        dialogLine = QStringLiteral("DatePickerDialog pickerDialog = new DatePickerDialog(getContext(), themeResId, dateSetListener,  "
                                    "calendar.get(Calendar.YEAR), calendar.get(Calendar.MONTH), calendar.get(Calendar.DAY_OF_MONTH));\n");
    }
    // onClick parses mCurrentValue into a UTC calendar to seed the dialog; if parsing fails, the
    // calendar keeps the current time. From API level 22 the device-default light dialog style is
    // used, and below it the AlertDialog theme constant. Both buttons get the configured titles,
    // with the dialog itself passed as their click listener.
    const QString body = listener
                         + ZWFormat(QStringLiteral("\nCalendar calendar = Calendar.getInstance(%@);\n"
                                                   "try {\n"
                                                   "    calendar.setTime(mStorageDateFormat.parse(mCurrentValue));\n"
                                                   "} catch (ParseException e) {\n"
                                                   "    e.printStackTrace();\n"
                                                   "}\n"
                                                   "int themeResId = (android.os.Build.VERSION.SDK_INT >= 22) ? "
                                                   "android.R.style.Theme_DeviceDefault_Light_Dialog : AlertDialog.THEME_DEVICE_DEFAULT_LIGHT;\n\n"),
                                    kUTC)
                         + dialogLine
                         + ZWFormat(QStringLiteral("pickerDialog.setButton(DialogInterface.BUTTON_POSITIVE, \"%@\", pickerDialog);\n"
                                                   "pickerDialog.setButton(DialogInterface.BUTTON_NEGATIVE, \"%@\", pickerDialog);\n"
                                                   "pickerDialog.show();\n"),
                                    okTitle, cancelTitle);
    p.extraMethods = ZWFormat(QStringLiteral("@Override\npublic void onClick(View v) {\n%@}\n"), VivuIndentedString(body, 4));
    return p;
}

// Builds the pieces of an AppCompatSpinner subclass whose items are the text cells of one
// data-sheet column. `columnKey` must already be lowercased and escaped for a Java string literal.
AndroidPieces listPieces(const QString& columnKey)
{
    AndroidPieces p;
    p.imports = QStringLiteral("import android.content.Context;\nimport android.support.v7.widget.AppCompatSpinner;\n"
                               "import android.util.AttributeSet;\nimport android.view.View;\nimport android.widget.AdapterView;\n"
                               "import android.widget.ArrayAdapter;\n\nimport java.util.HashMap;\n");
    p.superclass = QStringLiteral("AppCompatSpinner");
    p.interfaces = QStringLiteral("AdapterView.OnItemSelectedListener");
    p.fields = QStringLiteral("private ArrayAdapter<String> mPickerAdapter;\n");
    p.initStatements = QStringLiteral("mPickerAdapter = new ArrayAdapter<String>(getContext(), android.R.layout.simple_spinner_dropdown_item);\n"
                                      "setAdapter(mPickerAdapter);\n\nsetOnItemSelectedListener(this);\n");
    // An empty adapter leaves the value empty rather than reading item 0.
    p.setterBody = QStringLiteral("int selectedRow = 0;\n"
                                  "for (int i = 0; i < mPickerAdapter.getCount(); ++i) {\n"
                                  "    String val = mPickerAdapter.getItem(i);\n"
                                  "    if (val.equals(value)) {\n"
                                  "        selectedRow = i;\n"
                                  "    }\n"
                                  "}\n"
                                  "if (mPickerAdapter.getCount() == 0) {\n"
                                  "    mCurrentValue = null;\n"
                                  "    return;\n"
                                  "}\n"
                                  "setSelection(selectedRow);\n\n"
                                  "mCurrentValue = mPickerAdapter.getItem(selectedRow);\n");
    // setDataSheet replaces all items with the column's cells whose type is "text" and whose value
    // is not null, then re-applies the current value so the selection survives a refill. A value
    // that is not found selects row 0. With items a, b, c, a current "b" selects row 1, while "z"
    // selects row 0 and the value becomes "a". With duplicate items the last match wins, because
    // the search loop does not stop. onItemSelected stores the chosen item and tells the listener.
    p.extraMethods = ZWFormat(QStringLiteral("public void setDataSheet(DataSheet dataSheet) {\n"
                                             "    mPickerAdapter.clear();\n"
                                             "    if (dataSheet != null) {\n"
                                             "        for (HashMap<String, HashMap<String, Object>> rowDesc : dataSheet.getRows()) {\n"
                                             "            HashMap<String, Object> val;\n"
                                             "            if ((val = rowDesc.get(\"%@\")) != null && \"text\".equals(val.get(\"type\")) && val.get(\"value\") != null) {\n"
                                             "                mPickerAdapter.add(val.get(\"value\").toString());\n"
                                             "            }\n"
                                             "        }\n"
                                             "    }\n"
                                             "    setCurrentValue(mCurrentValue);\n"
                                             "}\n\n"
                                             "@Override\n"
                                             "public void onItemSelected(AdapterView<?> parent, View view, int position, long id) {\n"
                                             "    mCurrentValue = (String) parent.getItemAtPosition(position);\n"
                                             "%@"
                                             "}\n\n"
                                             "@Override\n"
                                             "public void onNothingSelected(AdapterView<?> parent) {\n"
                                             "}\n"),
                              columnKey, VivuIndentedString(listenerCall(), 4));
    return p;
}

} // namespace

// Assembles the Java view class from the pieces for the picker type and writes it as
// <className>.java in the exporter's Java sources folder. It records className in
// m_androidClassName, which androidValueListener needs to name the listener type, so this must run
// before the view-init and save-content code is generated. It returns true on every path,
// including when no exporter is given and nothing is written; `error` is not used.
bool QBTPickerClipExport::exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError*)
{
    // An exporter without Android names gives an empty package name and the folder "java/".
    const auto* names = dynamic_cast<const QBTAndroidExporterNames*>(exporter);
    const QString packageId = names ? names->packageId() : QString();
    // The titles are escaped because they end up inside Java string literals in the dialog code.
    const QString okTitle = QBTJavaStringLiteralText(m_clip.okButtonTitle());
    const QString cancelTitle = QBTJavaStringLiteralText(m_clip.cancelButtonTitle());
    AndroidPieces p;
    switch (m_clip.pickerTypeValue()) {
    case QBTPickerTypeDate:
        p = dateOrTimePieces(false, m_clip.displayOnly(), okTitle, cancelTitle);
        break;
    case QBTPickerTypeTime:
        p = dateOrTimePieces(true, m_clip.displayOnly(), okTitle, cancelTitle);
        break;
    case QBTPickerTypeList:
        // The column name is lowercased before escaping; setDataSheet uses it unchanged as the row
        // key.
        p = listPieces(QBTJavaStringLiteralText(m_clip.dataSheetColumnName().toLower()));
        break;
    default:
        // Another kind shows its value in a plain text view.
        p.imports = QStringLiteral("import android.content.Context;\nimport android.util.AttributeSet;\nimport android.widget.TextView;\n");
        p.superclass = QStringLiteral("TextView");
        p.setterBody = QStringLiteral("mCurrentValue = value;\nsetText(value != null ? value : \"\");\n");
        break;
    }

    QString text = ZWFormat(QStringLiteral("package %@;\n\n"), packageId);
    text += ZWFormat(QStringLiteral("%@\n"), p.imports);
    // The implements clause appears only when the pieces name an interface, which display-only
    // date and time pickers and the plain text view do not.
    text += ZWFormat(QStringLiteral("public class %@ extends %@%@ {\n\n"), className, p.superclass,
                     p.interfaces.isEmpty() ? QString() : ZWFormat(QStringLiteral(" implements %@"), p.interfaces));
    text += QStringLiteral("    // Told when the user chooses a value.\n"
                           "    public interface OnValueChangedListener {\n"
                           "        void onValueChanged(String value);\n"
                           "    }\n    \n");
    text += ZWFormat(QStringLiteral("    private String mCurrentValue;\n    private OnValueChangedListener mOnValueChangedListener;\n%@    \n"),
                     VivuIndentedString(p.fields, 4));
    text += ZWFormat(QStringLiteral("    public %@(Context context) {\n        super(context);\n        init();\n    }\n    \n"
                                    "    public %@(Context context, AttributeSet attrs) {\n        super(context, attrs);\n        init();\n    }\n    \n"
                                    "    public %@(Context context, AttributeSet attrs, int defStyle) {\n        super(context, attrs, defStyle);\n        init();\n    }\n    \n"),
                     className, className, className);
    text += ZWFormat(QStringLiteral("    public void init() {\n%@    }\n    \n"), VivuIndentedString(p.initStatements, 8));
    text += ZWFormat(QStringLiteral("    public String getCurrentValue() {\n        return mCurrentValue;\n    }\n    \n"
                                    "    public void setCurrentValue(String value) {\n%@    }\n    \n"
                                    "    public void setOnValueChangedListener(OnValueChangedListener listener) {\n"
                                    "        mOnValueChangedListener = listener;\n    }\n"),
                     VivuIndentedString(p.setterBody, 8));
    if (!p.extraMethods.isEmpty())
        text += ZWFormat(QStringLiteral("    \n%@"), VivuIndentedString(p.extraMethods, 4));
    text += QStringLiteral("\n}\n");

    // Recorded before the exporter check, so the listener code can still name the class when no
    // file is written.
    m_androidClassName = className;
    if (exporter) {
        const QString folder = names ? names->javaSourcesExportPath() : QStringLiteral("java/");
        exporter->writeSourceCode(text, ZWFormat(QStringLiteral("%@/%@.java"), folder, className), &m_clip);
    }
    return true;
}

// Returns statements run after the view `v` is created. Date, time and plain text kinds get a
// custom typeface when a font file is registered. A list gets its data sheet hooked up, and a
// display-only spinner is disabled. A value-changed listener for the "Selection Change" slots is
// added only when the content is not saved to a data slot, and it stays empty until
// exportAsAndroidClassNamed has run.
std::optional<QString> QBTPickerClipExport::writeCustomAndroidViewInitWithExporter(QBTAppExporter* exporter,
                                                                                   const QString& v)
{
    registerFontWithExporter(exporter);
    QString code;
    const bool isList = m_clip.pickerTypeValue() == QBTPickerTypeList;
    if (!isList) {
        const QString fontFile = androidFontFileName(exporter);
        if (!fontFile.isEmpty())
            code += ZWFormat(QStringLiteral("%@.setTypeface(AppData.getTypeface(\"%@\", context));\n"), v,
                             QBTJavaStringLiteralText(fontFile));
    } else {
        // No data sheet, no exporter or no variable name for the sheet leaves the spinner without
        // items.
        const QString sheetVar =
            m_clip.dataSheet() && exporter ? exporter->varNameForDataSheet(m_clip.dataSheet().get()) : QString();
        if (!sheetVar.isEmpty())
            code += ZWFormat(QStringLiteral("%@.setDataSheet(AppData.%@);\n"), v, sheetVar);
        if (m_clip.displayOnly())
            code += ZWFormat(QStringLiteral("%@.setEnabled(false);\n"), v);
    }
    // With the content saved, the saving listener also serves the "Selection Change" slots.
    if (!m_clip.savesContentToDataSlot())
        code += androidValueListener(exporter, v, selectionChangeSlotNames());
    return code;
}

// Every kind gets a fixed medium text appearance and padding. Text colour, font, shadow and
// alignment are added only by the Zavira Android exporter, and only when the clip has a text node.
std::optional<QString> QBTPickerClipExport::writeCustomAndroidViewLayoutXMLAttrsWithExporter(QBTAppExporter* exporter)
{
    QString attrs = QStringLiteral("android:textAppearance=\"?android:attr/textAppearanceMedium\"\n"
                                   "android:paddingLeft=\"4.75dp\"\nandroid:paddingTop=\"7.0dp\"\n");
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    if (auto* android = dynamic_cast<QBTAppExporter_AndroidZavira*>(exporter); android && node) {
        // The shadow is passed only when it is visible; otherwise null.
        const ZWShadow* shadow = hasVisibleTextShadow() ? node->textShadow().get() : nullptr;
        attrs += android->writeTextAttributesForTextNode(*node, m_clip.renderUsingSystemFont(), !m_clip.useCustomColor(),
                                                         m_clip.clipColorType(), shadow, node->textAlignment(), false);
    }
    return attrs;
}

// Produces the listener that writes the chosen value to the content slot and to every "Selection
// Change" slot, content slot first and each name once: content "city" with selection slots city
// and region gives city, region. Returns false and logs when the exporter is missing or the
// content slot has no variable; `code` may be null to only check.
bool QBTPickerClipExport::writeAndroidSaveContentCodePtr(QString* code, QBTAppExporter* exporter, const QString& v)
{
    const QString slotName = m_clip.contentUpdateSourceDataSlotName();
    if (!exporter || exporter->_varNameForDataSlotNamed(slotName).isEmpty()) {
        ZWLog(QStringLiteral("** can't find data slot '%@' referenced by clip '%@'"), slotName, m_clip.name());
        return false;
    }
    QStringList savedSlots{slotName};
    for (const QString& name : selectionChangeSlotNames())
        if (!savedSlots.contains(name))
            savedSlots.append(name);
    if (code)
        *code = androidValueListener(exporter, v, savedSlots);
    return true;
}

// `t` is the cell's type expression and `w` its value expression. Only text cells are applied,
// through setCurrentValue on `c`, so date and time values are normalised by the setter.
std::optional<QString> QBTPickerClipExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& c, const QString& w, const QString& t, const QString&)
{
    return ZWFormat(QStringLiteral("if (%@ != null && %@.equals(\"text\")) {\n    %@.setCurrentValue((String) %@);\n}\n"), t, t,
                    c, w);
}

std::optional<QString> QBTPickerClipExport::writeAndroidContentUpdateCodeWithExporter(QBTAppExporter*, const QString& c,
                                                                                      const QString& s)
{
    return ZWFormat(QStringLiteral("%@.setCurrentValue(%@);\n"), c, s);
}

std::optional<QString> QBTPickerClipExport::writeAndroidColorUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                                    const QString& c, const QString& s)
{
    // A spinner gets no colour update code; the text-based kinds use the inherited one.
    if (m_clip.pickerTypeValue() == QBTPickerTypeList)
        return std::nullopt;
    return QBTExpandingTextClipExport::writeAndroidColorUpdateCodeWithExporter(exporter, c, s);
}

std::optional<QString> QBTPickerClipExport::writeAndroidTextUpdateCodeWithExporter(QBTAppExporter*, const QString&,
                                                                                   const QString&)
{
    // Text updates are not generated; the value reaches the view only through setCurrentValue.
    return std::nullopt;
}

std::optional<QString> QBTPickerClipExport::dataCollectionExpressionForAndroidWidgetWithExporter(QBTAppExporter*,
                                                                                                 const QString& v)
{
    return ZWFormat(QStringLiteral("%@.getCurrentValue()"), v);
}

std::optional<QString> QBTPickerClipExport::dataClearingCodeForAndroidWidgetWithExporter(QBTAppExporter*,
                                                                                         const QString& v)
{
    // Clearing goes through the setter: a date or time picker then shows the current date or time,
    // a list selects row 0 (value null when it has no items), and the plain kind shows empty text.
    return ZWFormat(QStringLiteral("%@.setCurrentValue(null);\n"), v);
}
