#pragma once

#include "KMTypes.h"
#include "QBTFragmentWriter.h"
#include "QBTMobileScreenFormat.h"
#include "QBTSatelliteAppWriters.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <set>

class QBTAppExporter;
class QBTAppExporter_iOS7;
class QBTClipBaseElement;
class QBTFragment;
class QBTInteractEventSequence;

// Writes the WatchKit app and extension of the watch screen beside the iOS app: the app folder
// "<App> WatchKit App" (Info.plist, the icon set, the storyboard and the background picture's image set)
// and the extension folder "<App> WatchKit Extension" (Info.plist, push payload, interface controller,
// notification controller, extension delegate).
//
// The storyboard shows the flow elements top to bottom, grouped so that each element of the layout flow
// closes a group with the elements before it, over a picture of the background elements. Buttons send
// their action names to the phone app through the watch session; the phone runs the action's sequence
// (remoteActions, read by the watch node after the export). A screen filled from a data sheet asks the
// phone for the sheet's rows at launch and on every change and shows one page per row.
//
// Storyboard ids are drawn from a generator seeded with the app and screen names, so one project gives
// one storyboard; an id handed out before in the run is drawn again. A template that cannot be read or a
// file that cannot be written goes into the run's error slot and the export answers NO.
class QBTFragmentWriter_AppleWatchKit : public QBTFragmentWriter, public QBTWatchKitAppWriting {
    ZW_OBJECT(QBTFragmentWriter_AppleWatchKit, QBTFragmentWriter)
public:
    // Points of the 38 mm watch per layout unit; the exporter's pixel scale during the watch export.
    static constexpr double kPointsPerUnit38mm = 0.4358974358974359;
    // Points of the 42 mm watch per layout unit.
    static constexpr double kPointsPerUnit42mm = 0.5;
    // The first watch format: its pixels per point turn rule offsets in points into layout units.
    static constexpr QBTMobileScreenFormat kWatchRuleScreenFormat = 4096;
    // The interface controller of the storyboard template: every action connection points to it.
    static QString interfaceControllerStoryboardId() { return QStringLiteral("AgC-eL-Hgc"); }

    QBTFragmentWriter_AppleWatchKit();
    ~QBTFragmentWriter_AppleWatchKit() override;

    // --- QBTWatchKitAppWriting
    void setFragment(QBTFragment* fragment) override;
    bool exportFlowClips(const QList<std::shared_ptr<QBTClipBaseElement>>& flowClips,
                         const QList<std::shared_ptr<QBTClipBaseElement>>& backgroundClips, const QString& appName,
                         QBTAppExporter& exporter, ZWError* error) override;
    QMap<QString, std::shared_ptr<QBTInteractEventSequence>> remoteActions() const override { return m_remoteActions; }

    // Renders the watch screen with only the background elements shown (the status bar's rows cut off)
    // and writes it as the image set backgroundAssetName into the watch app's asset catalogue. Every
    // layer hidden for the render is shown again on every path. Answers whether the image set was written.
    bool _exportBackgroundAsImageWithExporter(QBTAppExporter_iOS7& exporter,
                                              const QList<std::shared_ptr<QBTClipBaseElement>>& backgroundClips);

    // The generator of storyboard ids, seeded from the two names; ids handed out before are never
    // answered again.
    void seedStoryboardIds(const QString& appName, const QString& screenName);
    // A new id of the form "AgC-eL-Hgc" (3, 2 and 3 letters or digits).
    QString randomStoryboardIdString();

    // What the flow elements make: the storyboard's controller contents and connections, the outlet
    // properties and the row-reading blocks. Fills remoteActions.
    struct FlowTexts {
        QString controllerContents;
        QString controllerConnections;
        QString outletProperties;
        QString dataReading;
    };
    FlowTexts _writeFlowClips(const QList<std::shared_ptr<QBTClipBaseElement>>& flowClips, QBTAppExporter& exporter);

    // The row-taking code of the extension delegate for the watch screen: the session start and the
    // message handler (the code of the extension delegate's two placeholders).
    struct DataSheetTexts {
        QString sessionStart;
        QString messageHandler;
    };
    static DataSheetTexts extensionDelegateCode(const QBTFragment* watchScreen);

private:
    bool writeFile(QBTAppExporter& exporter, const QString& path, const QString& text);

    QMap<QString, std::shared_ptr<QBTInteractEventSequence>> m_remoteActions;
    QString m_watchKitAppDir;
    QString m_backgroundAssetName;
    QBTFragment* m_watchScreen = nullptr;
    KMRdStateRef m_idState = nullptr;
    std::set<QString> m_usedIds;
};
