#pragma once

#include <QObject>
#include <QPointer>
#include <QtGlobal>

class QAbstractButton;
class QBTBreadcrumbViewController;
class QLabel;
class QWidget;

// Told when the user goes back from what the breadcrumb bar shows.
class QBTBreadcrumbViewControllerDelegate {
public:
    virtual ~QBTBreadcrumbViewControllerDelegate() = default;
    virtual void breadcrumbControllerReturnByNumberOfLevels(QBTBreadcrumbViewController* controller, qint64 levels) = 0;
};

// The one-line bar over the sequence editor while an element is in focus: what is being viewed (`info`)
// and a Back button. Its view comes from the interface file "Breadcrumb" (outlets info, backButton) and
// belongs to the controller.
class QBTBreadcrumbViewController : public QObject {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "Breadcrumb"
    static void registerInterfaceFile();

    QBTBreadcrumbViewController();
    ~QBTBreadcrumbViewController() override;

    QWidget* view() const { return m_view.data(); }
    QLabel* info() const { return m_info; }
    QAbstractButton* backButton() const { return m_back; }
    QBTBreadcrumbViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QBTBreadcrumbViewControllerDelegate* delegate) { m_delegate = delegate; }

    // Goes back one level.
    void backAction();

private:
    QPointer<QWidget> m_view;
    QLabel* m_info = nullptr;
    QAbstractButton* m_back = nullptr;
    QBTBreadcrumbViewControllerDelegate* m_delegate = nullptr;
};
