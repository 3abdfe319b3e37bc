/*
 * Builds the "Selected Blocks" preset panel, a note field and a save button, and saves the
 * inspected objects as a new preset. Saving gathers the inspected objects that still have an
 * owning shared pointer, takes the first free preset name and asks the shared preset store to
 * create the preset and then write it. Each outcome is reported to the user in an alert. Only a
 * successful save posts the plug-ins-updated notification with the new preset and empties the
 * note.
 */
#include "QBTPresetInspector.h"

#include "QBTInterfaceFileBuilding.h"
#include "QBTPluginController.h"
#include "QBTProjectMapPresetStore.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"

#include <QLineEdit>
#include <QPushButton>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// Lays out the 260×60 panel; the two object names must match those registered and looked up as
// outlets.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 60));
    root->setObjectName(QBTPresetInspector::kInterfaceFileName);
    label(root, QStringLiteral("Note"), QRect(8, 9, 40, 17));
    make<QLineEdit>(root, "userNote", QRect(50, 6, 202, 22));
    make<QPushButton>(root, "saveButton", QRect(132, 34, 120, 22))->setText(QStringLiteral("Save as Preset"));
    return root;
}

QWidget* loadPanel()
{
    QBTPresetInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(QBTPresetInspector::kInterfaceFileName);
}

// Shows an informational alert with a single Ok button, parented to the view's window when there
// is a view.
void inform(QWidget* view, const QString& message, const QString& informative)
{
    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    alert.messageText = message;
    alert.informativeText = informative;
    alert.buttons = {QStringLiteral("Ok")};
    alert.window = view ? view->window() : nullptr;
    ZWPrompter::current()->runAlert(alert);
}

} // namespace

const QString QBTPresetInspector::kInterfaceFileName = QStringLiteral("PresetProperties");

void QBTPresetInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("userNote"), QStringLiteral("saveButton")}, {}}, buildPanel);
    });
}

QBTPresetInspector::QBTPresetInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    m_note = outlet<QLineEdit>(view(), "userNote");
    m_save = outlet<QAbstractButton>(view(), "saveButton");
    if (m_save)
        connect(m_save, &QAbstractButton::clicked, this, [this] { saveAsPresetAction(); });
}

QBTPresetInspector::~QBTPresetInspector() = default;

// Example: with "Preset" and "Preset 2" taken it returns "Preset 3"; with no store installed the
// loop never runs and "Preset" is returned.
QString QBTPresetInspector::freePresetName()
{
    QBTProjectMapPresetStore* store = QBTProjectMapPresetStore::shared();
    QString name = QStringLiteral("Preset");
    for (qint64 n = 2; store && store->hasPresetNamed(name); ++n)
        name = QStringLiteral("Preset %1").arg(n);
    return name;
}

void QBTPresetInspector::saveAsPresetAction()
{
    QList<ZWObjectPtr> blocks;
    // Objects whose weak_from_this cannot be locked are skipped; with nothing inspected an empty
    // list reaches createPreset.
    for (ZWObject* object : inspectedObjects().value_or(QList<ZWObject*>())) {
        if (ZWObjectPtr block = object->weak_from_this().lock())
            blocks.append(block);
    }
    QBTProjectMapPresetStore* store = QBTProjectMapPresetStore::shared();
    const QString name = freePresetName();
    const QString note = m_note ? m_note->text() : QString();
    // A null note is passed as an empty string; with no store the preset is null and the failure
    // path below runs.
    const ZWObjectPtr preset = store ? store->createPreset(name, blocks, note.isNull() ? QStringLiteral("") : note)
                                     : nullptr;
    if (!preset) {
        ZWLog(QStringLiteral("** %s failed"), QStringLiteral("-[QBTPresetInspector saveAsPresetAction:]"));
        inform(view(), QStringLiteral("Could not save."), QStringLiteral("Creating the preset failed."));
        return;
    }
    // The store is non-null here, since a preset can only come from a store.
    if (!store->addPresetSavingInUserPresets(preset)) {
        inform(view(), QStringLiteral("Could not save."), QStringLiteral("Saving the preset failed."));
        return;
    }
    ZWNotificationCenter::defaultCenter().post(kQBTPluginsWereUpdatedNotification, ZWObjectRef(preset.get()));
    inform(view(), QStringLiteral("Preset saved."),
           QStringLiteral("Preset \"%1\" was saved successfully and is now available in the Create Visual Block menu "
                          "in toolbar.")
               .arg(name));
    // Only a successful save clears the note, so a failed attempt keeps what was typed.
    if (m_note)
        m_note->clear();
}
