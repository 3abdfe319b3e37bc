/*
 * Defines the satellite app node classes. The base class gives every kind one input, "first
 * launch", and finds the screen wired to it. Only the Tizen wearable kind has a property table:
 * its isCompanionApp flag is archived by encoding and decoding the class's properties after the
 * superclass's state.
 */
#include "QBTSatelliteAppNode.h"

#include "QBTFragment.h"
#include "ZWCoder.h"

// Only the Tizen kind uses the WITH_PROPERTIES form, to match its defineProperties.
ZW_DEFINE_CLASS(QBTSatelliteAppNode, QBTProjectNode)
ZW_DEFINE_CLASS(QBTSamsungEdgeSatelliteAppNode, QBTSatelliteAppNode)
ZW_DEFINE_CLASS(QBTAppleWatchSatelliteAppNode, QBTSatelliteAppNode)
ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTTizenWearableSatelliteAppNode, QBTSatelliteAppNode)
ZW_DEFINE_CLASS(QBTAndroidWearSatelliteAppNode, QBTSatelliteAppNode)

// --- base

QBTSatelliteAppNode::QBTSatelliteAppNode(const QString& name) : QBTProjectNode(name)
{
    // This single input is what connectedFragment reads through primeInput.
    _setInputs({TBNInput::create(QStringLiteral("first launch"))});
}

QBTFragment* QBTSatelliteAppNode::connectedFragment() const
{
    // Each step may be empty: no input, an unconnected input, or an owner that is not a
    // QBTFragment. Any of these gives nullptr.
    const TBNInputPtr input = primeInput();
    const TBNOutputPtr output = input ? input->connectedOutput() : nullptr;
    return output ? dynamic_cast<QBTFragment*>(output->owner()) : nullptr;
}

// --- wearable

void QBTTizenWearableSatelliteAppNode::defineProperties(ZWClassInfo& info)
{
    using T = QBTTizenWearableSatelliteAppNode;
    info.addProperty("isCompanionApp", &T::isCompanionApp, &T::setIsCompanionApp)
        .archived("QBT::SatelliteApp::isCompanionApp");
}

void QBTTizenWearableSatelliteAppNode::encodeWithCoder(ZWCoder& coder) const
{
    // The superclass state is written first, then this class's own table.
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTTizenWearableSatelliteAppNode::initWithCoder(ZWCoder& coder)
{
    // The short-circuit means properties are decoded only when the superclass decoded
    // successfully; a failure there returns false at once.
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
