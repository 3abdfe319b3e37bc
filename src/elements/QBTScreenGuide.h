#pragma once

#include "QBTMobileScreenFormat.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "ZWObject.h"

#include <functional>

// Where a guide's position is measured from.
enum QBTScreenGuideOrigin : quint64 {
    QBTScreenGuideOriginStart = 0,  // top of a horizontal guide, left of a vertical one
    QBTScreenGuideOriginCenter = 1,
    QBTScreenGuideOriginEnd = 2,    // bottom or right; positions inside the screen are negative
};

// A horizontal or vertical line that layout rules can pin element edges to. The position is stored
// once, in pixels of a base screen format, and scaled to the layout box of every other format; single
// formats can override it. Guides belong to a screen or, as master guides, to the app root node.
class QBTScreenGuide : public ZWObject {
    ZW_OBJECT(QBTScreenGuide, ZWObject)
public:
    QBTScreenGuide();
    static void defineProperties(ZWClassInfo& info);

    static std::shared_ptr<QBTScreenGuide> screenGuideParallelToXAxisAtPosition(double position,
                                                                                QBTMobileScreenFormat format);
    static std::shared_ptr<QBTScreenGuide> screenGuideParallelToYAxisAtPosition(double position,
                                                                                QBTMobileScreenFormat format);

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    // The screen or app root node holding the guide; not retained and never archived.
    ZWObjectPtr owner() const { return m_owner.lock(); }
    void setOwner(const ZWObjectPtr& owner) { m_owner = owner; }
    bool isParallelToXAxis() const { return m_isParallelToXAxis; }
    void setIsParallelToXAxis(bool value) { m_isParallelToXAxis = value; }
    QBTMobileScreenFormat baseFormat() const { return m_baseFormat; }
    void setBaseFormat(QBTMobileScreenFormat format) { m_baseFormat = format; }
    double basePosition() const { return m_basePosition; }
    void setBasePosition(double position) { m_basePosition = position; }
    quint64 screenGuideOrigin() const { return m_screenGuideOrigin; }
    void setScreenGuideOrigin(quint64 origin) { m_screenGuideOrigin = origin; }
    ZWObjectPtr associatedObject() const { return m_associatedObject; }
    void setAssociatedObject(const ZWObjectPtr& object) { m_associatedObject = object; }
    QBTScreenFormatPropertyOverridePtr positionOverride() const { return m_positionOverride; }

    // The position in pixels for the format, measured in the owner's layout box; `maxDim`, when given,
    // receives the span of the box along the guide's axis (its height for a horizontal guide).
    double computedPositionForScreenFormat(QBTMobileScreenFormat format, double* maxDim = nullptr) const;

    QList<QBTMobileScreenFormat> overriddenScreenFormats() const;
    bool getOverridePosition(double* position, QBTMobileScreenFormat format) const;
    void setOverridePosition(double position, QBTMobileScreenFormat format);
    void clearOverridePositionForScreenFormat(QBTMobileScreenFormat format);

    // The guide's on-canvas editing control, made on first request by the factory that the editor
    // installs; none while no factory is installed (batch mode, tests).
    ZWObjectPtr canvasEditingUIController();
    using EditingControllerFactory = std::function<ZWObjectPtr(QBTScreenGuide& guide)>;
    static void setCanvasEditingUIControllerFactory(EditingControllerFactory factory);

    // Guides are equal when name, axis, base format and origin are equal and the base positions differ
    // by less than 2^-23; tag, owner, overrides, associated object and class are not compared.
    bool isEqual(const ZWObject& other) const override;
    // A copy has an override table of its own, and no tag, owner or editing control.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    template <class G> static std::shared_ptr<G> makeGuide(bool parallelToX, double position, QBTMobileScreenFormat format)
    {
        auto guide = std::make_shared<G>();
        guide->setIsParallelToXAxis(parallelToX);
        guide->setBasePosition(position);
        guide->setBaseFormat(format);
        return guide;
    }

private:
    void setPositionOverride(const QBTScreenFormatPropertyOverridePtr& value) { m_positionOverride = value; }
    void decodePositionOverride(ZWCoder& coder, const QString& key);

    QBTScreenFormatPropertyOverridePtr m_positionOverride;
    ZWObjectPtr m_uiController;
    bool m_isParallelToXAxis = false;
    QString m_name;
    qint64 m_tag = 0;
    std::weak_ptr<ZWObject> m_owner;
    QBTMobileScreenFormat m_baseFormat = 0;
    double m_basePosition = 0;
    quint64 m_screenGuideOrigin = QBTScreenGuideOriginStart;
    ZWObjectPtr m_associatedObject;
};

using QBTScreenGuidePtr = std::shared_ptr<QBTScreenGuide>;
