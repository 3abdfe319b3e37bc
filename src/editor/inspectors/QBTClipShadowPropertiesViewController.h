#pragma once

#include "QBTPropertiesViewController.h"
#include "ZWNumberScrubFieldDelegate.h"

class ZWColorWell;
class ZWNumberScrubField;
class ZWSegmentedControl;

// The element shadow panel: the shadow preset and, for the custom shadow, its blur size, offset and
// colour. The element style pane edits the same properties; this panel is not shown by the element pane.
class QBTClipShadowPropertiesViewController : public QBTPropertiesViewController, public ZWNumberScrubFieldDelegate {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ClipShadowProperties"

    explicit QBTClipShadowPropertiesViewController(QObject* parent = nullptr);
    static void registerInterfaceFile();

    ZWSegmentedControl* shadowSeg() const { return m_shadowSeg; }
    ZWNumberScrubField* shadowSizeField() const { return m_shadowSizeField; }
    ZWNumberScrubField* shadowDistanceXField() const { return m_shadowDistanceXField; }
    ZWNumberScrubField* shadowDistanceYField() const { return m_shadowDistanceYField; }
    ZWColorWell* shadowColor() const { return m_shadowColor; }

    // Tab moves between the scrub fields that sit directly in the size field's container.
    void startTabbingBetweenScrubFields(ZWNumberScrubField* field) override;
    void endTabbingBetweenScrubFields(ZWNumberScrubField* field) override;

private:
    QList<ZWNumberScrubField*> siblingScrubFields() const;

    ZWSegmentedControl* m_shadowSeg = nullptr;
    ZWNumberScrubField* m_shadowSizeField = nullptr;
    ZWNumberScrubField* m_shadowDistanceXField = nullptr;
    ZWNumberScrubField* m_shadowDistanceYField = nullptr;
    ZWColorWell* m_shadowColor = nullptr;
};
