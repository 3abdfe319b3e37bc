#pragma once

#include "QBTSatelliteAppNodeViewController.h"

#include <QAbstractButton>
#include <QPointer>
#include <memory>

class QBTAppPatch;

// The content controller of the Tizen wearable satellite app's block: whether the wearable app is a
// companion of the phone app (one undo step), a button that adds a wearable screen to the project
// (one undo step, "Add Watch Screen"), the explanation of companion apps, and the export of the project
// for the Tizen IDE.
class QBTTizenWearableSatelliteAppNodeViewController : public QBTSatelliteAppNodeViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName;        // "TizenWearableSatelliteAppNodeEmb"
    static const QString kAddWatchScreenActionName; // "Add Watch Screen"
    static const QString kCompanionAppActionName;   // "Set Companion App"
    static void registerInterfaceFile();

    explicit QBTTizenWearableSatelliteAppNodeViewController(const QString& interfaceFileName);
    QString controllerClassName() const override { return QStringLiteral("QBTTizenWearableSatelliteAppNodeViewController"); }

    void setNode(const TBNNodePtr& node) override;

    // The wearable app is a companion app when the check box is on.
    void toggleIsCompanionAppAction();
    // A new wearable screen, named and placed by the count of wearable screens in the project.
    void addSatelliteScreenAction() override;
    // The explanation of companion apps.
    void showSatelliteAppHelpAction() override;
    // The project's window exports the project for the Tizen IDE and opens it there.
    void exportToTizenIDEAction();

    // The name the next wearable screen takes in a graph holding `count` of them, and its centre from the
    // satellite block's centre.
    static QString nextWatchScreenName(const QBTAppPatch& graph, qint64 count);
    static QPointF watchScreenCenter(const QPointF& satelliteCenter, qint64 count);

    QAbstractButton* companionAppCheckbox() const { return m_companionAppCheckbox.data(); }
    QAbstractButton* addScreenButton() const { return m_addScreenButton.data(); }
    QAbstractButton* helpButton() const { return m_helpButton.data(); }
    QAbstractButton* exportButton() const { return m_exportButton.data(); }

private:
    QPointer<QAbstractButton> m_companionAppCheckbox;
    QPointer<QAbstractButton> m_addScreenButton;
    QPointer<QAbstractButton> m_helpButton;
    QPointer<QAbstractButton> m_exportButton;
};
