// The picker's export shared by both platforms: the fixed answers, the "Selection Change" slots and the
// statements that assign a chosen value to them.
#include "QBTPickerClipExport.h"

#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTPickerClip.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

QBTPickerClipExport::QBTPickerClipExport(QBTPickerClip& clip) : QBTExpandingTextClipExport(clip), m_clip(clip) {}

bool QBTPickerClipExport::implementsCustomTouchInteractions() const
{
    return m_clip.implementsCustomTouchInteractions();
}

bool QBTPickerClipExport::savesContentToDataSlot() const
{
    return m_clip.savesContentToDataSlot();
}

// Collects the target slot names of the clip's element-specific interaction events in event order,
// skipping events without a target slot, empty names and repeats. The list is empty when there is
// no such sequence.
QStringList QBTPickerClipExport::selectionChangeSlotNames() const
{
    QStringList names;
    const QBTInteractEventSequencePtr sequence =
        m_clip.interactEventsForTouchInteraction(QBTTouchInteractionElementSpecific);
    if (!sequence)
        return names;
    for (const QBTInteractEventDescriptorPtr& event : sequence->interactEvents()) {
        if (!event || !event->targetDataSlot())
            continue;
        const QString name = event->targetDataSlotName();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

// Builds one iOS block that assigns the new value to each slot. A slot without a data access
// expression is logged and skipped, and an empty text comes back when no slot resolves, so no
// callback is installed.
QString QBTPickerClipExport::iosValueCallback(QBTAppExporter* exporter, const QString& varName,
                                              const QStringList& slotNames) const
{
    QString assignments;
    for (const QString& name : slotNames) {
        const QString access = exporter ? exporter->_writeDataAccessForDataSlotNamed(name) : QString();
        if (access.isEmpty()) {
            ZWLog(QStringLiteral("** can't find data slot '%@' referenced by clip '%@'"), name, m_clip.name());
            continue;
        }
        assignments += ZWFormat(QStringLiteral("    %@ = value;\n"), access);
    }
    if (assignments.isEmpty())
        return QString();
    // The block parameter is named value, matching the assignments built above.
    return ZWFormat(QStringLiteral("[%@ setOnValueChangedCallback:^(NSString *value) {\n%@}];\n"), varName, assignments);
}

QString QBTPickerClipExport::androidValueListener(QBTAppExporter* exporter, const QString& varName,
                                                  const QStringList& slotNames) const
{
    // The listener type is nested in the generated class, so nothing is produced until
    // exportAsAndroidClassNamed has recorded its name.
    if (m_androidClassName.isEmpty())
        return QString();
    QString assignments;
    for (const QString& name : slotNames) {
        const QString access = exporter ? exporter->_writeDataAccessForDataSlotNamed(name) : QString();
        QString set = exporter ? exporter->_writeSetValueCodeForDataSlotNamed(name, QStringLiteral("value")) : QString();
        // A trailing newline is added so the closing brace of the guard starts its own line.
        if (!set.isEmpty() && !set.endsWith(QLatin1Char('\n')))
            set += QLatin1Char('\n');
        if (access.isEmpty() || set.isEmpty()) {
            ZWLog(QStringLiteral("** can't find data slot '%@' referenced by clip '%@'"), name, m_clip.name());
            continue;
        }
        // Each write is guarded, so a null value or one equal to the slot's current value is not
        // written again.
        assignments += ZWFormat(QStringLiteral("if (value != null && !value.equals(%@)) {\n%@}\n"), access,
                                VivuIndentedString(set, 4));
    }
    if (assignments.isEmpty())
        return QString();
    return ZWFormat(QStringLiteral("%@.setOnValueChangedListener(new %@.OnValueChangedListener() {\n"
                                   "    @Override\n"
                                   "    public void onValueChanged(String value) {\n"
                                   "%@"
                                   "    }\n"
                                   "});\n"),
                    varName, m_androidClassName, VivuIndentedString(assignments, 8));
}
