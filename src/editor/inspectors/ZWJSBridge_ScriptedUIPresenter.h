#pragma once

#include "ZWJSBridge_ZWGPresenter.h"

#include <optional>

class QBTAppPatch;
class QBTFragment;
class ZWGSelectorButtonController_cocoa;

// The presenter the scripted inspector hands a plug-in script for each of its controls: adds the
// inspector context's instance identifier ("instanceId", read-only). The project pickers' presenters
// derive from it; a host may give them the project graph (setAppPatch) and the screen being edited
// (setFragmentInEditing), which they read their ids from. Neither is retained.
class ZWJSBridge_ScriptedUIPresenter : public ZWJSBridge_ZWGPresenter {
    ZW_OBJECT(ZWJSBridge_ScriptedUIPresenter, ZWJSBridge_ZWGPresenter)
public:
    explicit ZWJSBridge_ScriptedUIPresenter(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);
    ~ZWJSBridge_ScriptedUIPresenter() override;

    static QString staticConstructorName() { return QStringLiteral("<ScriptedUIPresenter>"); }
    QString constructorName() const override { return staticConstructorName(); }

    QString uiContextInstanceId() const { return m_uiContextInstanceId; }
    void setUiContextInstanceId(const QString& identifier) { m_uiContextInstanceId = identifier; }
    QString instanceId() const { return m_uiContextInstanceId; }

    // Whether the presenter reads the graph or the screen (the pickers that do answer true).
    virtual bool takesAppPatch() const { return false; }
    virtual bool takesFragmentInEditing() const { return false; }
    QBTAppPatch* appPatch() const { return m_appPatch; }
    void setAppPatch(QBTAppPatch* patch) { m_appPatch = patch; }
    QBTFragment* fragmentInEditing() const { return m_fragmentInEditing; }
    void setFragmentInEditing(QBTFragment* fragment) { m_fragmentInEditing = fragment; }

protected:
    static void defineProperties(ZWClassInfo& info);

    // For the pickers: the chosen title (none for index 0, no titles or no choice), and choosing the
    // title `value` (index 0 when it is not among the titles; nothing without titles).
    ZWGSelectorButtonController_cocoa* selector() const;
    QVariant selectedTitle() const;
    void selectTitle(const QVariant& value);
    // The tag written to an id property as an integer: none for a number or an empty text (nothing
    // is logged for those), else the text's integer value (0 when it is none).
    static std::optional<qint64> tagFromIdValue(const QVariant& value);

private:
    QString m_uiContextInstanceId;
    QBTAppPatch* m_appPatch = nullptr;
    QBTFragment* m_fragmentInEditing = nullptr;
};
