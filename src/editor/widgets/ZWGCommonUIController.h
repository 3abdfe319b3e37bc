#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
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

    bool isHidden() const { return m_hidden; }
    // Marks the row; the list lays it out (or leaves it out) at its next repack.
    void setHidden(bool hidden) { m_hidden = hidden; }

private:
    Type m_type;
    QPointer<QWidget> m_view;
    bool m_hidden = false;
    QString m_label;
    QString m_title;
    ZWGCommonUIControllerDelegate* m_delegate = nullptr;
};
