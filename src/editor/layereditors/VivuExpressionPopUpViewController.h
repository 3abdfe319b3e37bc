#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;
class VivuExpressionPopUpViewControllerDelegate;
class VivuLayer;
class ZWNumberScrubField;

// The content of the small floating pop-up in which the expression of one animatable parameter of a
// layer is edited, with the two slider values ("slider1", "slider2") its expression context offers the
// expression. Choosing a parameter whose context has no "slider1" gives the context both values at 0.
// Each change is told to the delegate (before and after an expression change; after a slider change).
//
// The view has the floating panels' light-on-dark look. Main thread only.
class VivuExpressionPopUpViewController : public QObject {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ExpressionPopUp"
    static void registerInterfaceFile();

    explicit VivuExpressionPopUpViewController(QObject* parent = nullptr);
    ~VivuExpressionPopUpViewController() override;

    QWidget* view() const { return m_view; }

    std::shared_ptr<VivuLayer> layer() const { return m_layer; }
    void setLayer(const std::shared_ptr<VivuLayer>& layer);
    QString parameterName() const { return m_paramName; }
    void setParameterName(const QString& name);
    VivuExpressionPopUpViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(VivuExpressionPopUpViewControllerDelegate* delegate) { m_delegate = delegate; }

    // --- controls
    QLabel* nameField() const { return m_nameField; }
    QLineEdit* expressionField() const { return m_expression; }
    QSlider* slider1() const { return m_slider1; }
    QSlider* slider2() const { return m_slider2; }
    ZWNumberScrubField* slider1Field() const { return m_slider1Field; }
    ZWNumberScrubField* slider2Field() const { return m_slider2Field; }
    QAbstractButton* clearButton() const { return m_clear; }

    // The slider positions per unit of value: a slider runs from 0 to 100 in steps of 0.01.
    static constexpr int kSliderStepsPerUnit = 100;

    // --- actions
    void setValueAction(QObject* sender);
    void setExpressionAction(QObject* sender);
    void clearExpressionAction(QObject* sender);

private:
    void updateUI();
    void storeExpression(const QString& expression);

    QPointer<QWidget> m_view;
    QLabel* m_nameField = nullptr;
    QLineEdit* m_expression = nullptr;
    QSlider* m_slider1 = nullptr;
    ZWNumberScrubField* m_slider1Field = nullptr;
    QSlider* m_slider2 = nullptr;
    ZWNumberScrubField* m_slider2Field = nullptr;
    QAbstractButton* m_clear = nullptr;
    std::shared_ptr<VivuLayer> m_layer;
    QString m_paramName;
    VivuExpressionPopUpViewControllerDelegate* m_delegate = nullptr;
    bool m_updating = false;
};
