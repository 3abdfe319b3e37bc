#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class ZWNumberScrubField;
class ZWSegmentedControl;

// The panel that shows the properties of one animation action: its duration (fast, slow or a number of
// seconds), its start delay, whether it moves physics-based, the slide direction and, for a hand-written
// CSS animation, the keyframes and animation declarations. It holds no logic beyond preparing its two
// number fields: the pane that embeds it places its view, connects its controls and reads and writes
// every value.
//
// Main thread only.
class QBTClipAnimationActionPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "ClipAnimationActionProperties"
    // The step of one scrub or arrow-key change of the two number fields.
    static constexpr double kNumberFieldIncrement = 0.1;

    // Loads the view from the interface file and prepares it (awakeFromNib).
    QBTClipAnimationActionPropertiesViewController();
    ~QBTClipAnimationActionPropertiesViewController();
    QBTClipAnimationActionPropertiesViewController(const QBTClipAnimationActionPropertiesViewController&) = delete;
    QBTClipAnimationActionPropertiesViewController& operator=(const QBTClipAnimationActionPropertiesViewController&) = delete;

    // Registers the interface file (once).
    static void registerInterfaceFile();

    // The panel's view; not owned once the embedding pane has made it a child of its own view.
    QWidget* view() const { return m_view; }

    // --- outlets
    // Duration: segment 0 fast, 1 slow, 2 custom.
    ZWSegmentedControl* durationSeg() const { return m_durationSeg; }
    // The custom duration in seconds and the start delay: number scrub fields that took the place of
    // the interface file's text fields.
    ZWNumberScrubField* customDuration() const { return m_customDuration; }
    ZWNumberScrubField* delay() const { return m_delay; }
    // Segment 0 not physics-based, 1 physics-based.
    ZWSegmentedControl* behaviorSeg() const { return m_behaviorSeg; }
    // The group of the direction control; shown for slide animations only.
    QWidget* directionBox() const { return m_directionBox; }
    // Direction: 0 top, 1 bottom, 2 left, 3 right.
    ZWSegmentedControl* directionSeg() const { return m_directionSeg; }
    // The custom-CSS area: no part of the panel's view until the pane adds it.
    QWidget* plinthworkCustomCSSView() const { return m_customCSSView; }
    QPlainTextEdit* plinthworkCustomCSSKeyframesText() const { return m_keyframesText; }
    QPlainTextEdit* plinthworkCustomCSSAnimationText() const { return m_animationText; }

private:
    void awakeFromNib();

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_customCSSView;
    ZWSegmentedControl* m_durationSeg = nullptr;
    ZWNumberScrubField* m_customDuration = nullptr;
    ZWNumberScrubField* m_delay = nullptr;
    ZWSegmentedControl* m_behaviorSeg = nullptr;
    QWidget* m_directionBox = nullptr;
    ZWSegmentedControl* m_directionSeg = nullptr;
    QPlainTextEdit* m_keyframesText = nullptr;
    QPlainTextEdit* m_animationText = nullptr;
};
