#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class ZWGCommonUIControllerDelegate;
class ZWGListController;

// One row of a list controller (ZWGListController). The generic-view kind shows any view the owner
// gives it; the row owns that view from then on (a view set before is deleted). A hidden row keeps its
// place in the list but takes no room at the next repack.
//
// The control kinds (slider and field, colour picker) are subclasses that build their own view in
// loadView(); every kind carries a label (what the row shows) and a title (the name of what it edits),
// and tells its delegate of the user's changes.
class ZWGCommonUIController : public QObject {
    Q_OBJECT
public:
    enum Type { kZWGCommonUI_GenericNSView = 0, kZWGCommonUI_SliderAndField = 1, kZWGCommonUI_ColorPicker = 2 };

    explicit ZWGCommonUIController(Type type = kZWGCommonUI_GenericNSView);
    ~ZWGCommonUIController() override;

    Type type() const { return m_type; }
    QWidget* view() const { return m_view.data(); }
    void setView(QWidget* view);
    // Builds the kind's view (once); the generic kind has nothing to build.
    virtual void loadView() {}

    QString label() const { return m_label; }
    virtual void setLabel(const QString& label) { m_label = label; }
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    ZWGCommonUIControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(ZWGCommonUIControllerDelegate* delegate) { m_delegate = delegate; }

    // The control's name (what a definition calls it), the definition map it was built from and the
    // script bindings it carries (its action under kZWUIActionBinding).
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }
    QVariantMap scriptBindings() const { return m_scriptBindings; }
    void setScriptBindings(const QVariantMap& bindings) { m_scriptBindings = bindings; }

    // What the control shows as one value (the kinds that have one; none otherwise).
    virtual QVariant value() const { return {}; }
    virtual void setValue(const QVariant&) {}
    bool isEnabled() const { return !m_view || m_view->isEnabled(); }
    void setEnabled(bool enabled)
    {
        if (m_view)
            m_view->setEnabled(enabled);
    }

    bool isHidden() const { return m_hidden; }
    // Marks the row; the list lays it out (or leaves it out) at its next repack.
    void setHidden(bool hidden) { m_hidden = hidden; }

signals:
    // The user acted on the control; `info` says more where the kind has more to say.
    void userAction(const QVariantMap& info);

private:
    Type m_type;
    QPointer<QWidget> m_view;
    bool m_hidden = false;
    QString m_label;
    QString m_title;
    QString m_name;
    QVariant m_representedObject;
    QVariantMap m_scriptBindings;
    ZWGCommonUIControllerDelegate* m_delegate = nullptr;
};
