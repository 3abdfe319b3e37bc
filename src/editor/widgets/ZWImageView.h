#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

// A view that shows one picture, centred and scaled down (keeping its proportions) when it does not fit.
// It carries a target and an action that its owner fires (a cell hands clicks on to it); the view itself
// takes no mouse events, so clicks go on to the view below it.
class ZWImageView : public QWidget {
    Q_OBJECT
public:
    // Called with the target and the image view that sent it.
    using Action = std::function<void(QObject* target, ZWImageView* sender)>;

    explicit ZWImageView(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    // A picture's size in points is its pixels over its pixel ratio; a null image shows nothing.
    void setImage(const QImage& image);

    // The target is not owned: it becomes none when it is destroyed.
    QObject* target() const { return m_target.data(); }
    void setTarget(QObject* target) { m_target = target; }
    const Action& action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }
    // Sends the action to the target with this view as sender; false (nothing sent) without a target or
    // without an action.
    bool sendAction();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    QPointer<QObject> m_target;
    Action m_action;
};
