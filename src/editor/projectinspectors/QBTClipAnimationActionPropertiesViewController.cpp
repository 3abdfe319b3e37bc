/*
 * Registers the "ClipAnimationActionProperties" interface file and wraps a loaded copy of it.
 * buildPanel makes two widgets without a common parent: the panel root, with the duration, delay,
 * behavior and direction controls, and a parentless custom-CSS area whose pointer it stores in the
 * root's "customCSSView" dynamic property. The constructor registers the file, loads it, resolves
 * the outlets by name, reads the CSS area back from that property and finds its two text edits by
 * object name. It then runs awakeFromNib, which swaps the custom-duration and delay line edits for
 * number scrub fields. Whoever reparents a widget takes over freeing it.
 */
#include "QBTClipAnimationActionPropertiesViewController.h"

#include "QBTInterfaceFile.h"
#include "ZWNumberScrubField.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <mutex>

const QString QBTClipAnimationActionPropertiesViewController::kInterfaceFileName =
    QStringLiteral("ClipAnimationActionProperties");

namespace {

constexpr int kPanelWidth = 260;
// 130 is where the last row ends: the direction box starts at 104 and is 26 px tall.
constexpr int kPanelHeight = 130;
constexpr int kCSSViewHeight = 180;
// Every number field of the system is made with this interface tint.
constexpr int kNumberFieldTint = 2;

// Sets the object name and returns the same pointer with its own type, so creating and naming fit
// into one expression.
template <class W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

void label(const QString& text, const QRect& frame, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    title->setGeometry(frame);
}

// Every control made here lets one segment be selected. The count is set before the labels so
// indices 0 to n-1 exist.
ZWSegmentedControl* segments(const QString& name, const QStringList& labels, const QRect& frame, QWidget* parent)
{
    auto* control = named(new ZWSegmentedControl(parent), name);
    control->setTrackingMode(ZWSegmentedControl::SelectOne);
    control->setSegmentCount(int(labels.size()));
    for (int i = 0; i < labels.size(); ++i)
        control->setLabel(labels[i], i);
    control->setGeometry(frame);
    return control;
}

// The panel, and under it (as a second top-level widget the builder hands over through the root's
// "customCSSView" property) the custom-CSS area.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->resize(kPanelWidth, kPanelHeight);
    label(QStringLiteral("Duration:"), QRect(4, 6, 70, 20), root);
    segments(QStringLiteral("durationSeg"), {QStringLiteral("Fast"), QStringLiteral("Slow"), QStringLiteral("Custom")},
             QRect(76, 4, 160, 22), root);
    named(new QLineEdit(root), QStringLiteral("customDuration"))->setGeometry(76, 30, 60, 20);
    label(QStringLiteral("seconds"), QRect(140, 30, 80, 20), root);
    label(QStringLiteral("Delay:"), QRect(4, 56, 70, 20), root);
    named(new QLineEdit(root), QStringLiteral("delay"))->setGeometry(76, 56, 60, 20);
    label(QStringLiteral("seconds"), QRect(140, 56, 80, 20), root);
    label(QStringLiteral("Behavior:"), QRect(4, 82, 70, 20), root);
    segments(QStringLiteral("behaviorSeg"), {QStringLiteral("Normal"), QStringLiteral("Physics")}, QRect(76, 80, 160, 22),
             root);
    // The direction label and segments are children of this box, so hiding directionBox hides
    // both.
    auto* box = named(new QWidget(root), QStringLiteral("directionBox"));
    box->setGeometry(0, 104, kPanelWidth, 26);
    label(QStringLiteral("Direction:"), QRect(4, 3, 70, 20), box);
    segments(QStringLiteral("directionSeg"),
             {QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Left"), QStringLiteral("Right")},
             QRect(76, 2, 176, 22), box);

    // Created without a parent, the CSS area stays outside the panel until the embedding pane
    // reparents it.
    auto* css = named(new QWidget, QStringLiteral("plinthworkCustomCSSView"));
    css->resize(kPanelWidth, kCSSViewHeight);
    label(QStringLiteral("Keyframes:"), QRect(4, 2, 200, 18), css);
    named(new QPlainTextEdit(css), QStringLiteral("plinthworkCustomCSSKeyframesText"))->setGeometry(4, 20, 236, 68);
    label(QStringLiteral("Animation:"), QRect(4, 90, 200, 18), css);
    named(new QPlainTextEdit(css), QStringLiteral("plinthworkCustomCSSAnimationText"))->setGeometry(4, 108, 236, 68);
    // The pointer is stored as a QObject*, because the constructor reads it back with
    // value<QObject*>() and casts it to QWidget.
    root->setProperty("customCSSView", QVariant::fromValue(static_cast<QObject*>(css)));
    // the area lives as long as the panel, in it or not
    QObject::connect(root, &QObject::destroyed, css, [css] {
        if (!css->parentWidget())
            delete css;
    });
    return root;
}

} // namespace

void QBTClipAnimationActionPropertiesViewController::registerInterfaceFile()
{
    // Runs the registration one time however often it is called, including from every constructor.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("durationSeg"), QStringLiteral("customDuration"), QStringLiteral("delay"),
              QStringLiteral("behaviorSeg"), QStringLiteral("directionBox"), QStringLiteral("directionSeg")},
             {}},
            buildPanel);
    });
}

QBTClipAnimationActionPropertiesViewController::QBTClipAnimationActionPropertiesViewController()
{
    registerInterfaceFile();
    m_view = QBTInterfaceFile::load(kInterfaceFileName);
    // Looks up an outlet in the loaded view by name. qobject_cast then gives null when an outlet
    // is missing or has another type.
    auto outlet = [this](const char* name) { return QBTInterfaceFile::outlet(m_view, QString::fromLatin1(name)); };
    m_durationSeg = qobject_cast<ZWSegmentedControl*>(outlet("durationSeg"));
    m_behaviorSeg = qobject_cast<ZWSegmentedControl*>(outlet("behaviorSeg"));
    m_directionBox = outlet("directionBox");
    m_directionSeg = qobject_cast<ZWSegmentedControl*>(outlet("directionSeg"));
    // Null if the property is absent or does not hold a QWidget. In that case the two text-edit
    // pointers stay null.
    m_customCSSView = qobject_cast<QWidget*>(m_view->property("customCSSView").value<QObject*>());
    if (m_customCSSView) {
        m_keyframesText = m_customCSSView->findChild<QPlainTextEdit*>(QStringLiteral("plinthworkCustomCSSKeyframesText"));
        m_animationText = m_customCSSView->findChild<QPlainTextEdit*>(QStringLiteral("plinthworkCustomCSSAnimationText"));
    }
    awakeFromNib();
}

QBTClipAnimationActionPropertiesViewController::~QBTClipAnimationActionPropertiesViewController()
{
    // The QPointers become null once their widget has been freed elsewhere. Only a widget still
    // without a parent is deleted here, since a parented one belongs to its parent.
    if (m_customCSSView && !m_customCSSView->parentWidget())
        delete m_customCSSView.data();
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

void QBTClipAnimationActionPropertiesViewController::awakeFromNib()
{
    // The text field from the interface file is handed over and the returned scrub field is kept.
    // A failed cast passes null in.
    m_customDuration = ZWReplaceInputFieldWithNumberScrubField(
        qobject_cast<QLineEdit*>(QBTInterfaceFile::outlet(m_view, QStringLiteral("customDuration"))), kNumberFieldTint);
    m_delay = ZWReplaceInputFieldWithNumberScrubField(
        qobject_cast<QLineEdit*>(QBTInterfaceFile::outlet(m_view, QStringLiteral("delay"))), kNumberFieldTint);
    // Each non-null field steps by kNumberFieldIncrement (0.1 s) per scrub or arrow-key change.
    for (ZWNumberScrubField* field : {m_customDuration, m_delay})
        if (field)
            field->setIncrement(kNumberFieldIncrement);
}
