#pragma once

#include "ZWObject.h"

#include <memory>

// One named, user-adjustable number of a canvas script. The script reads it by name; its value is the
// stored number, or the result of its JavaScript expression unless a temporary override is in force.
class VivuScriptParameter : public ZWObject {
    ZW_OBJECT(VivuScriptParameter, ZWObject)
public:
    VivuScriptParameter() = default;
    VivuScriptParameter(const VivuScriptParameter&) = delete;
    VivuScriptParameter& operator=(const VivuScriptParameter&) = delete;

    static void defineProperties(ZWClassInfo& info);

    // A null name is "no name"; a parameter with an empty name is not offered to the script.
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    double doubleValue() const { return m_value; }
    void setDoubleValue(double value) { m_value = value; }
    QString javaScriptExpression() const { return m_jsExpression; }
    void setJavaScriptExpression(const QString& expression) { m_jsExpression = expression; }
    ZWObjectPtr owner() const { return m_owner.lock(); }
    void setOwner(const ZWObjectPtr& owner) { m_owner = owner; }
    // While set, the stored value is used even when an expression is set.
    bool hasTemporaryOverrideValue() const { return m_hasTempOverrideValue; }
    void setHasTemporaryOverrideValue(bool flag) { m_hasTempOverrideValue = flag; }
    double sliderMin() const { return m_sliderMin; }
    double sliderMax() const { return m_sliderMax; }
    void setSliderMin(double min, double max)
    {
        m_sliderMin = min;
        m_sliderMax = max;
    }

    // Copies the name, the expression, the slider range and the stored value; the owner and the
    // temporary override are not copied.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void setSliderMinimum(double min) { m_sliderMin = min; }
    void setSliderMaximum(double max) { m_sliderMax = max; }

    QString m_name;
    double m_sliderMin = 0;
    double m_sliderMax = 0;
    QString m_jsExpression;
    double m_value = 0;
    bool m_hasTempOverrideValue = false;
    std::weak_ptr<ZWObject> m_owner;
};

using VivuScriptParameterPtr = std::shared_ptr<VivuScriptParameter>;
