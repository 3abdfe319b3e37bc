#pragma once

#include "QBTProjectNode.h"

class QBTFragment;

// Export targets of the satellite apps.
enum : qint64 {
    kQBTExportTargetEdgePanel = 0x1000,
    kQBTExportTargetWatchKit = 0x1001,
    kQBTExportTargetTizenWearable = 0x1002,
};

// A companion app on a second device (watch, edge panel, wearable): a map block whose one input, "first
// launch", is connected to the satellite app's screen. A project holds at most one node of each kind. The
// writers of the kinds (QBTSatelliteAppNodeExport.h, src/codegen/project) write the satellite apps.
class QBTSatelliteAppNode : public QBTProjectNode {
    ZW_OBJECT(QBTSatelliteAppNode, QBTProjectNode)
public:
    explicit QBTSatelliteAppNode(const QString& name = QString());

    // The screen connected to "first launch", or none.
    QBTFragment* connectedFragment() const;
};

// The edge panel of a phone with an edge screen: written into the Android project as a provider class
// with a preview picture.
class QBTSamsungEdgeSatelliteAppNode : public QBTSatelliteAppNode {
    ZW_OBJECT(QBTSamsungEdgeSatelliteAppNode, QBTSatelliteAppNode)
public:
    using QBTSatelliteAppNode::QBTSatelliteAppNode;

    QString displayName() const override { return QStringLiteral("Samsung Edge"); }
};

// The watch app: written beside the iOS app; its actions that run on the phone become a handler in the
// app delegate.
class QBTAppleWatchSatelliteAppNode : public QBTSatelliteAppNode {
    ZW_OBJECT(QBTAppleWatchSatelliteAppNode, QBTSatelliteAppNode)
public:
    using QBTSatelliteAppNode::QBTSatelliteAppNode;

    QString displayName() const override { return QStringLiteral("Apple Watch"); }
};

// The wearable app of a Tizen watch, standalone or as a companion of the phone app.
class QBTTizenWearableSatelliteAppNode : public QBTSatelliteAppNode {
    ZW_OBJECT(QBTTizenWearableSatelliteAppNode, QBTSatelliteAppNode)
public:
    using QBTSatelliteAppNode::QBTSatelliteAppNode;
    static void defineProperties(ZWClassInfo& info);

    QString displayName() const override { return QStringLiteral("Tizen Wearable Satellite App"); }
    bool isCompanionApp() const { return m_isCompanionApp; }
    void setIsCompanionApp(bool companion) { m_isCompanionApp = companion; }

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    bool m_isCompanionApp = true;
};

// A wearable app kind that nothing creates; kept so that archives naming it still load.
class QBTAndroidWearSatelliteAppNode : public QBTSatelliteAppNode {
    ZW_OBJECT(QBTAndroidWearSatelliteAppNode, QBTSatelliteAppNode)
public:
    using QBTSatelliteAppNode::QBTSatelliteAppNode;
};
