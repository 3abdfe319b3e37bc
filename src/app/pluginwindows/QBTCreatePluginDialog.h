#pragma once

#include "QBTScriptedPlugin.h"

#include <QDialog>
#include <optional>

class QBTPluginController;
class QComboBox;
class QLabel;
class QLineEdit;

// The dialog that makes a new plug-in from a template: the display name, the package identifier
// pattern ("{NAME}" stands for the name as an identifier), a preview of the identifier and the type.
// Each type item carries a tag that selects a template archive of the application's resources
// ("plugintemplates/<template>.zip"); the new bundle "<name>.plugin" is filled in, loaded, installed
// into the user's plug-in folder of its kind and registered.
//
// A refusal (no name, a name or identifier in use, an unusable name) keeps the dialog open; every
// later failure ends it with none. The dialog ends once: finishedWithPlugin tells how.
class QBTCreatePluginDialog : public QDialog {
    Q_OBJECT
public:
    struct Template {
        int tag = 0;
        QString name;       // the archive's name without ".zip"
        bool webService = false; // the web-service plug-in folder, else the element one
    };
    // The templates by tag: 201, 401, 402 (element plug-ins) and 450 (web service).
    static QList<Template> templates();

    // A dialog over `registry` (not owned), reading the templates from `templatesFolder` (empty: the
    // application's "plugintemplates" resources).
    explicit QBTCreatePluginDialog(QBTPluginController* registry, const QString& templatesFolder = {},
                                   QWidget* parent = nullptr);
    ~QBTCreatePluginDialog() override;

    // Made ready to be shown again: the preview filled, centred on the screen.
    void prepare();

    // The create button's command: makes the plug-in, or refuses (see above).
    void saveNewPlugin();
    void cancelNewPlugin();

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* packageIdField() const { return m_packageId; }
    QLabel* packageIdPreview() const { return m_preview; }
    QComboBox* typePopup() const { return m_type; }

    // Values filled into a template: text of an XML element, and the inside of a script string literal.
    static QString escapedForXMLText(const QString& text);
    static QString escapedForScriptString(const QString& text);

signals:
    void finishedWithPlugin(const QBTScriptedPluginPtr& plugin);

protected:
    void reject() override;

private:
    QString packageId() const;
    void updatePreview();
    void finish(const QBTScriptedPluginPtr& plugin);
    // Steps after the checks: unpack, fill in, load, install. None (after an alert) on failure.
    QBTScriptedPluginPtr makePlugin(const Template& chosen, const QString& templateZip, const QString& displayName,
                                    const QString& packageId);

    QBTPluginController* m_registry = nullptr;
    QString m_templatesFolder;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_packageId = nullptr;
    QLabel* m_preview = nullptr;
    QComboBox* m_type = nullptr;
    bool m_finishing = false;
};
