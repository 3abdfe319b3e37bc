/*
 * Inspects the fill gradient style of the selected styled shape: the panel shows its point count
 * (2–5), type, start and end points, a preview, and the color and position of one selected stop.
 * Every edit builds a new style from a copy of the current one and passes it to applyStyle.
 * applyStyle sets the style on the shape, tells the containing node its content changed, and
 * refreshes the display. It then registers setShapePropertyFromUndo with the previous style, so
 * undo and redo swap styles back and forth. updateDisplay raises m_displaying while it moves
 * controls, and the count, type, point, color and position actions ignore calls made during it.
 * Canvas picking is a session: pickPointAction remembers the button and the starting style, each
 * picked point is previewed on the shape without undo, and mouse-up records one undoable edit.
 */
#include "VivuGradientInspector.h"

#include "QBTDocument.h"
#include "QBTGraphicsBaseNode.h"
#include "QBTInterfaceFileBuilding.h"
#include "VivuGradientView.h"
#include "VivuInspectorDelegate.h"
#include "VivuLayer.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuLayerTransformNode.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWNumberScrubField.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWStyledShape.h"
#include "ZWUndoManager.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

const QString kTargetKey = QStringLiteral("target");
const QString kPropertyKey = QStringLiteral("property");
const QString kValueKey = QStringLiteral("value");
const QString kNodeKey = QStringLiteral("node");
const QString kGradientAccessorKey = QStringLiteral("fillGradientStyle");

// A gradient shows 2 to 5 points; segment i of the point-count control stands for i + kMinPoints
// points.
constexpr int kMinPoints = 2;
constexpr int kMaxPoints = 5;

QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 214));
    root->setObjectName(VivuGradientInspector::kInterfaceFileName);
    label(root, QString(), QRect(8, 6, 244, 17), "_infoText");
    label(root, QStringLiteral("Points"), QRect(8, 30, 48, 17));
    segments(root, "_numberOfPointsControl", {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")},
             QRect(60, 28, 120, 20));
    segments(root, "_typeControl", {QStringLiteral("Linear"), QStringLiteral("Radial")}, QRect(60, 54, 120, 20));
    label(root, QStringLiteral("Start"), QRect(8, 82, 48, 17));
    make<QLineEdit>(root, "_startXField", QRect(60, 80, 56, 20));
    make<QLineEdit>(root, "_startYField", QRect(120, 80, 56, 20));
    auto* pickStart = make<QPushButton>(root, "_pickStartButton", QRect(182, 79, 70, 22));
    pickStart->setText(QStringLiteral("Pick"));
    pickStart->setCheckable(true);
    label(root, QStringLiteral("End"), QRect(8, 108, 48, 17));
    make<QLineEdit>(root, "_endXField", QRect(60, 106, 56, 20));
    make<QLineEdit>(root, "_endYField", QRect(120, 106, 56, 20));
    auto* pickEnd = make<QPushButton>(root, "_pickEndButton", QRect(182, 105, 70, 22));
    pickEnd->setText(QStringLiteral("Pick"));
    pickEnd->setCheckable(true);
    make<VivuGradientView>(root, "_gradientView", QRect(8, 134, 176, 20));
    make<QPushButton>(root, "_reverseButton", QRect(188, 133, 64, 22))->setText(QStringLiteral("Reverse"));
    segments(root, "_pointSelector", {QStringLiteral("1"), QStringLiteral("2")}, QRect(8, 160, 150, 20));
    make<ZWColorWell>(root, "_colorWell", QRect(166, 158, 44, 23));
    auto* slider = make<QSlider>(root, "_positionSlider", QRect(8, 188, 244, 20));
    slider->setOrientation(Qt::Horizontal);
    // The position slider runs from 0 to kSliderSteps, so one step is 1/kSliderSteps of the
    // gradient's length.
    slider->setRange(0, VivuGradientInspector::kSliderSteps);
    return root;
}

QWidget* loadPanel()
{
    VivuGradientInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuGradientInspector::kInterfaceFileName);
}

// Wraps a style for the undo record; a null style becomes an invalid QVariant.
QVariant styleVariant(const ZWGradientStylePtr& style)
{
    return style ? ZWVariant(std::static_pointer_cast<ZWObject>(style)) : QVariant();
}

ZWGradientStylePtr copyOfStyle(const ZWGradientStylePtr& style)
{
    // Edits change the result of copyObject, not the shape's current style, which stays as the
    // undo value; with no style a default one is made.
    return style ? std::static_pointer_cast<ZWGradientStyle>(style->copyObject()) : std::make_shared<ZWGradientStyle>();
}

} // namespace

const QString VivuGradientInspector::kInterfaceFileName = QStringLiteral("GradientProperties");

void VivuGradientInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("_infoText"), QStringLiteral("_numberOfPointsControl"), QStringLiteral("_typeControl"),
              QStringLiteral("_startXField"), QStringLiteral("_startYField"), QStringLiteral("_endXField"),
              QStringLiteral("_endYField"), QStringLiteral("_pickStartButton"), QStringLiteral("_pickEndButton"),
              QStringLiteral("_gradientView"), QStringLiteral("_pointSelector"), QStringLiteral("_colorWell"),
              QStringLiteral("_positionSlider"), QStringLiteral("_reverseButton")},
             {}},
            buildPanel);
    });
}

VivuGradientInspector::VivuGradientInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    loadView();
}

VivuGradientInspector::~VivuGradientInspector() = default;

void VivuGradientInspector::loadView()
{
    QWidget* root = view();
    m_info = outlet<QLabel>(root, "_infoText");
    m_numPoints = outlet<ZWSegmentedControl>(root, "_numberOfPointsControl");
    m_type = outlet<ZWSegmentedControl>(root, "_typeControl");
    m_pickStart = outlet<QAbstractButton>(root, "_pickStartButton");
    m_pickEnd = outlet<QAbstractButton>(root, "_pickEndButton");
    m_preview = outlet<VivuGradientView>(root, "_gradientView");
    m_pointSelector = outlet<ZWSegmentedControl>(root, "_pointSelector");
    m_colorWell = outlet<ZWColorWell>(root, "_colorWell");
    m_slider = outlet<QSlider>(root, "_positionSlider");
    m_reverse = outlet<QAbstractButton>(root, "_reverseButton");
    if (m_type) {
        m_type->setFixedImageSize(QSize(14, 12));
        m_type->setFixedImageSizeEnabled(true);
    }
    // The four point fields become two-decimal scrub fields; the members hold the returned fields,
    // not the original line edits.
    m_startX = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "_startXField"), 2);
    m_startY = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "_startYField"), 2);
    m_endX = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "_endXField"), 2);
    m_endY = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "_endYField"), 2);

    if (m_numPoints)
        connect(m_numPoints, &ZWSegmentedControl::action, this, [this] { setNumberOfColorPointsAction(m_numPoints); });
    if (m_type)
        connect(m_type, &ZWSegmentedControl::action, this, [this] { selectGradientTypeAction(m_type); });
    for (ZWNumberScrubField* field : {m_startX, m_startY, m_endX, m_endY})
        if (field)
            connect(field, &ZWNumberScrubField::action, this, [this, field] { setPointPropertyAction(field); });
    for (QAbstractButton* button : {m_pickStart, m_pickEnd})
        if (button)
            connect(button, &QAbstractButton::clicked, this, [this, button] { pickPointAction(button); });
    if (m_reverse)
        connect(m_reverse, &QAbstractButton::clicked, this, [this] { reverseColorsAction(m_reverse); });
    if (m_pointSelector)
        connect(m_pointSelector, &ZWSegmentedControl::action, this,
                [this] { selectGradientPointAction(m_pointSelector); });
    if (m_colorWell)
        connect(m_colorWell, &ZWColorWell::colorChanged, this, [this] { setColorAction(m_colorWell); });
    if (m_slider) {
        // A drag is one step, made when the knob is let go; keys and clicks on the track are one each.
        connect(m_slider, &QSlider::valueChanged, this, [this] {
            if (!m_displaying && !m_slider->isSliderDown())
                setPositionAction(m_slider);
        });
        connect(m_slider, &QSlider::sliderReleased, this, [this] { setPositionAction(m_slider); });
    }
}

// --- what is inspected

ZWStyledShape* VivuGradientInspector::inspectedShape() const
{
    // Null when the inspected object is not a styled shape; most actions then do nothing.
    return dynamic_cast<ZWStyledShape*>(inspectedObject());
}

std::shared_ptr<TBNNode> VivuGradientInspector::containingNode() const
{
    // The node is held as an object reference and recovered as a shared pointer through
    // weak_from_this. This gives null if it is not a TBNNode or is no longer owned by a
    // shared_ptr.
    ZWObject* node = m_containingNode.zwObject();
    return node ? std::dynamic_pointer_cast<TBNNode>(node->weak_from_this().lock()) : nullptr;
}

ZWGradientStylePtr VivuGradientInspector::currentStyle() const
{
    ZWStyledShape* shape = inspectedShape();
    return shape ? shape->fillGradientStyle() : nullptr;
}

std::optional<QPointF> VivuGradientInspector::_layerPointFromImagePoint(QPointF imagePoint) const
{
    // Maps a canvas image point into the layer's own coordinates through the inverse of its
    // transform node, with z = 0. With no controlling layer there is no point; with no inverse the
    // point comes back unchanged.
    auto* owned = dynamic_cast<VivuLayerOwnedBaseNode*>(m_containingNode.zwObject());
    const std::shared_ptr<VivuLayer> layer = owned ? owned->controllingLayer() : nullptr;
    if (!layer)
        return std::nullopt;
    auto* transform = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get());
    KMTransform3DRef inverse = transform ? transform->inverseTransform3D() : nullptr;
    double x = imagePoint.x();
    double y = imagePoint.y();
    double z = 0;
    if (inverse)
        KMTransform3DTransformVector(inverse, &x, &y, &z);
    return QPointF(x, y);
}

// --- display

void VivuGradientInspector::updateDisplay()
{
    // A delegate may suspend updates; then nothing, not even the info text, is refreshed.
    if (delegate() && delegate()->updatesAreDisabledForInspector(this))
        return;
    ZWStyledShape* shape = inspectedShape();
    if (m_info)
        m_info->setText(shape ? QStringLiteral("Showing fill gradient for selected shape")
                              : QStringLiteral("Showing fill gradient for selected object"));
    const ZWGradientStylePtr style = currentStyle();
    // Without a style or a gradient, the controls keep whatever they showed last.
    if (!style || !style->gradient())
        return;
    const ZWGradientPtr& gradient = style->gradient();
    m_displaying = true;
    // Stop counts outside 2–5 are shown clamped: 7 stops show as 5 and select segment 3.
    const int shown = int(std::clamp<qint64>(gradient->numberOfColorStops(), kMinPoints, kMaxPoints));
    if (m_numPoints)
        m_numPoints->setSelectedSegment(shown - kMinPoints);
    if (m_preview)
        m_preview->setGradient(gradient);
    if (m_type)
        m_type->setSelectedSegment(int(gradient->gradientType()));
    const std::pair<ZWNumberScrubField*, double> fields[] = {{m_startX, style->originPoint().x()},
                                                            {m_startY, style->originPoint().y()},
                                                            {m_endX, style->endPoint().x()},
                                                            {m_endY, style->endPoint().y()}};
    for (const auto& [field, value] : fields)
        if (field)
            field->setDoubleValue(value);
    // The selection is pulled back into range when the count shrinks; index 4 in a 5-point
    // gradient becomes min(4, 2) = 2 after switching to 3 points.
    m_selPoint = std::min(m_selPoint, shown - 1);
    if (m_pointSelector) {
        m_pointSelector->setSegmentCount(shown);
        for (int i = 0; i < shown; ++i)
            m_pointSelector->setLabel(QString::number(i + 1), i);
        m_pointSelector->setSelectedSegment(m_selPoint);
    }
    if (m_colorWell) {
        // The blocker stops setColor from emitting colorChanged, which would otherwise run
        // setColorAction and record an edit.
        const QSignalBlocker block(m_colorWell);
        m_colorWell->setColor(ZWQColorFromColor(gradient->colorStopAtIndex(m_selPoint)));
    }
    if (m_slider) {
        // The end stops are pinned: the first shows at 0 and the last at 1, with the slider
        // disabled. An inner stop shows its stored position × kSliderSteps, rounded.
        const bool first = m_selPoint == 0;
        const bool last = m_selPoint == shown - 1;
        const double position = first ? 0.0 : last ? 1.0 : gradient->positionOfColorStopAtIndex(m_selPoint);
        m_slider->setValue(int(std::lround(position * kSliderSteps)));
        m_slider->setEnabled(!first && !last);
    }
    m_displaying = false;
}

// --- the gradients of the edits

ZWGradientPtr VivuGradientInspector::gradientWithNumberOfPoints(const ZWGradient& gradient, int count)
{
    const qint64 n = gradient.numberOfColorStops();
    const ZWColor first = gradient.colorStopAtIndex(0);
    const ZWColor last = gradient.colorStopAtIndex(n - 1);
    // New stops start just past the last inner stop (stop n − 1 is the ending one, always at 1).
    const double start = n <= 2 ? 0.5 : 1.1 * gradient.positionOfColorStopAtIndex(n - 2);
    // The result keeps the old first and last colors. Inner stops 1..count−2 come from the old
    // inner stops where these exist; the rest take the last color. The gradient type is not
    // carried over here.
    ZWGradientPtr made = ZWGradient::gradientWithBeginningColor(first, last);
    for (qint64 i = 1; i <= count - 2; ++i) {
        ZWColor color = last;
        double position = 0;
        if (i < n - 1) {
            color = gradient.colorStopAtIndex(i);
            position = gradient.positionOfColorStopAtIndex(i);
        } else {
            // Going from 3 stops (inner at 0.4) to 5: start = 0.44 and i = 1 keeps the old stop. i
            // = 2 gets 0.44 + 0/2 × 0.56 = 0.44, and i = 3 gets 0.44 + 1/2 × 0.56 = 0.72. With 2
            // stops going to 4, the new stops land at 0.5 and 0.75.
            position = start + (double(i - (n - 1)) / double(count - n)) * (1.0 - start);
        }
        // Clamping keeps every inner stop between 0.01 and 0.99, off the two ends.
        made = made->gradientByAddingColorStop(color, std::clamp(position, 0.01, 0.99));
    }
    return made;
}

ZWGradientPtr VivuGradientInspector::reversedGradient(const ZWGradient& gradient)
{
    const qint64 n = gradient.numberOfColorStops();
    // Swaps the end colors and mirrors each inner stop, so a stop at 0.3 comes back at 0.7;
    // walking k downward keeps the colors running backward.
    ZWGradientPtr made = ZWGradient::gradientWithBeginningColor(gradient.colorStopAtIndex(n - 1),
                                                                gradient.colorStopAtIndex(0));
    made->setGradientType(gradient.gradientType());
    for (qint64 k = n - 2; k >= 1; --k)
        made = made->gradientByAddingColorStop(gradient.colorStopAtIndex(k), 1.0 - gradient.positionOfColorStopAtIndex(k));
    return made;
}

// --- common steps

ZWGradientStylePtr VivuGradientInspector::styleWithGradient(const ZWGradientPtr& gradient) const
{
    // Starts from a copy of the current style, so only the gradient differs from it.
    ZWGradientStylePtr style = copyOfStyle(currentStyle());
    style->setGradient(gradient);
    return style;
}

void VivuGradientInspector::_didModifyGradientStyle()
{
    // Nothing is announced without a containing node. A graphics node first has its content marked
    // updated, then the node is reported modified.
    const std::shared_ptr<TBNNode> node = containingNode();
    if (!node)
        return;
    if (auto* graphics = dynamic_cast<QBTGraphicsBaseNode*>(node.get()))
        graphics->contentWasUpdated();
    notifyOfModifiedNode(node, true);
}

void VivuGradientInspector::applyStyle(const ZWGradientStylePtr& style, const ZWGradientStylePtr& previous,
                                       const QString& actionName)
{
    ZWStyledShape* shape = inspectedShape();
    if (!shape)
        return;
    // The record names the shape, the accessor key and the containing node. The previous style is
    // added only when there was one; otherwise the record carries no value.
    QVariantMap record{{kTargetKey, strongVariant(shape)},
                       {kPropertyKey, kGradientAccessorKey},
                       {kNodeKey, QVariant::fromValue(m_containingNode)}};
    if (previous)
        record.insert(kValueKey, styleVariant(previous));
    // The style is set before notifying and refreshing so both see the new gradient; undo is
    // registered last, together with the action name.
    shape->setFillGradientStyle(style);
    _didModifyGradientStyle();
    updateDisplay();
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr) {
        undo->registerUndo(this, &VivuGradientInspector::setShapePropertyFromUndo, QVariant(record));
        undo->setActionName(actionName);
    }
}

void VivuGradientInspector::setShapePropertyFromUndo(const QVariantMap& record)
{
    const auto shape = ZWObjectFromVariant<ZWStyledShape>(record.value(kTargetKey));
    if (!shape)
        return;
    // The reverse record carries the style being replaced, so undoing this undo (redo) runs
    // through the same method.
    QVariantMap reverse = record;
    reverse.remove(kValueKey);
    if (shape->fillGradientStyle())
        reverse.insert(kValueKey, styleVariant(shape->fillGradientStyle()));
    shape->setFillGradientStyle(ZWObjectFromVariant<ZWGradientStyle>(record.value(kValueKey)));
    // The record's node is swapped in only for the notification, because it may differ from the
    // node inspected now; the current one is restored afterwards.
    const ZWObjectRef current = m_containingNode;
    m_containingNode = record.value(kNodeKey).value<ZWObjectRef>();
    _didModifyGradientStyle();
    m_containingNode = current;
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr)
        undo->registerUndo(this, &VivuGradientInspector::setShapePropertyFromUndo, QVariant(reverse));
}

// --- actions

void VivuGradientInspector::setNumberOfColorPointsAction(QObject* sender)
{
    auto* control = qobject_cast<ZWSegmentedControl*>(sender);
    const ZWGradientStylePtr style = currentStyle();
    // Runs only for a user choice, not while displaying and not with no segment selected; segment
    // 2 means 2 + 2 = 4 points.
    if (!control || m_displaying || !style || !style->gradient() || control->selectedSegment() < 0)
        return;
    const int count = control->selectedSegment() + kMinPoints;
    applyStyle(styleWithGradient(gradientWithNumberOfPoints(*style->gradient(), count)), style,
               QStringLiteral("Set Gradient Color"));
}

void VivuGradientInspector::selectGradientTypeAction(QObject* sender)
{
    auto* control = qobject_cast<ZWSegmentedControl*>(sender);
    const ZWGradientStylePtr style = currentStyle();
    if (!control || m_displaying || !style || control->selectedSegment() < 0)
        return;
    const ZWGradientStylePtr copy = copyOfStyle(style);
    // The type is set on a copy of the gradient, not on the one the style holds.
    auto gradient = std::static_pointer_cast<ZWGradient>(copy->gradient()->copyObject());
    gradient->setGradientType(control->selectedSegment());
    copy->setGradient(gradient);
    applyStyle(copy, style, QStringLiteral("Set Gradient Type"));
}

void VivuGradientInspector::setPointPropertyAction(QObject* sender)
{
    const ZWGradientStylePtr style = currentStyle();
    if (m_displaying || !style || !inspectedShape())
        return;
    const ZWGradientStylePtr copy = copyOfStyle(style);
    // Both fields of the pair are read, so editing X alone sends the point together with the Y
    // field's shown value.
    if ((sender == m_startX || sender == m_startY) && m_startX && m_startY)
        copy->setOriginPoint(QPointF(m_startX->doubleValue(), m_startY->doubleValue()));
    else if ((sender == m_endX || sender == m_endY) && m_endX && m_endY)
        copy->setEndPoint(QPointF(m_endX->doubleValue(), m_endY->doubleValue()));
    else
        return;
    applyStyle(copy, style, QStringLiteral("Set Gradient Point"));
}

void VivuGradientInspector::selectGradientPointAction(QObject* sender)
{
    if (sender != m_pointSelector || !m_pointSelector || m_pointSelector->selectedSegment() < 0)
        return;
    // Choosing a point only changes which stop is shown; nothing is recorded.
    m_selPoint = m_pointSelector->selectedSegment();
    updateDisplay();
}

void VivuGradientInspector::setColorAction(QObject* sender)
{
    auto* well = qobject_cast<ZWColorWell*>(sender);
    const ZWGradientStylePtr style = currentStyle();
    if (!well || m_displaying || !style || !style->gradient())
        return;
    const ZWGradient& old = *style->gradient();
    const qint64 n = old.numberOfColorStops();
    const ZWColor color = ZWColorFromQColor(well->color());
    // The chosen color goes to the selected stop: the first or last through the beginning colors,
    // an inner stop in the loop. Every position stays unchanged.
    ZWGradientPtr made = ZWGradient::gradientWithBeginningColor(m_selPoint == 0 ? color : old.colorStopAtIndex(0),
                                                                m_selPoint == n - 1 ? color : old.colorStopAtIndex(n - 1));
    made->setGradientType(old.gradientType());
    for (qint64 i = 1; i <= n - 2; ++i)
        made = made->gradientByAddingColorStop(i == m_selPoint ? color : old.colorStopAtIndex(i),
                                               old.positionOfColorStopAtIndex(i));
    applyStyle(styleWithGradient(made), style, QStringLiteral("Set Gradient Color"));
}

void VivuGradientInspector::setPositionAction(QObject* sender)
{
    auto* slider = qobject_cast<QSlider*>(sender);
    const ZWGradientStylePtr style = currentStyle();
    if (!slider || m_displaying || !style || !style->gradient())
        return;
    const ZWGradient& old = *style->gradient();
    const qint64 n = old.numberOfColorStops();
    // Only inner stops take the slider value, since updateDisplay disables the slider for the
    // ends; a slider at half its range gives the selected stop position 0.5.
    const double value = double(slider->value()) / kSliderSteps;
    ZWGradientPtr made = ZWGradient::gradientWithBeginningColor(old.colorStopAtIndex(0), old.colorStopAtIndex(n - 1));
    made->setGradientType(old.gradientType());
    for (qint64 i = 1; i <= n - 2; ++i)
        made = made->gradientByAddingColorStop(old.colorStopAtIndex(i),
                                               i == m_selPoint ? value : old.positionOfColorStopAtIndex(i));
    applyStyle(styleWithGradient(made), style, QStringLiteral("Set Gradient Position"));
}

void VivuGradientInspector::reverseColorsAction(QObject*)
{
    const ZWGradientStylePtr style = currentStyle();
    // Reversing has no m_displaying check and reads no control; it always starts from the current
    // gradient.
    if (!style || !style->gradient())
        return;
    applyStyle(styleWithGradient(reversedGradient(*style->gradient())), style, QStringLiteral("Reverse Gradient Colors"));
}

// --- canvas picking

void VivuGradientInspector::pickPointAction(QObject* sender)
{
    auto* button = qobject_cast<QAbstractButton*>(sender);
    if (!button || !inspectedShape())
        return;
    // The button and the style at the start are kept, so every picked point, and the final one, is
    // applied to that starting style rather than to the previous preview.
    m_activePickSender = button;
    m_activePickOriginalGrad = currentStyle();
    if (delegate())
        delegate()->startPickingSessionForInspector(this);
}

void VivuGradientInspector::pickingSessionControllerPickedPointInImage(QBTCanvasViewController*, QPointF imagePoint,
                                                                       const QList<std::shared_ptr<VivuLayer>>&)
{
    ZWStyledShape* shape = inspectedShape();
    const std::optional<QPointF> point = _layerPointFromImagePoint(imagePoint);
    if (!shape || !point || !m_activePickSender)
        return;
    // Previews on the shape with no undo registration; only endPick records the change.
    const ZWGradientStylePtr copy = copyOfStyle(m_activePickOriginalGrad);
    if (m_activePickSender == m_pickStart)
        copy->setOriginPoint(*point);
    else
        copy->setEndPoint(*point);
    shape->setFillGradientStyle(copy);
    _didModifyGradientStyle();
    updateDisplay();
}

void VivuGradientInspector::pickingSessionControllerMouseUpAtPointInImage(QBTCanvasViewController*, QPointF imagePoint,
                                                                          const QList<std::shared_ptr<VivuLayer>>&)
{
    endPick(imagePoint);
}

void VivuGradientInspector::endPick(QPointF imagePoint)
{
    // The session state is cleared first, so a missing point or shape still leaves no session
    // behind.
    if (delegate())
        delegate()->endPickingSessionForInspector(this);
    QAbstractButton* sender = m_activePickSender;
    const ZWGradientStylePtr original = m_activePickOriginalGrad;
    m_activePickSender = nullptr;
    m_activePickOriginalGrad.reset();
    const std::optional<QPointF> point = _layerPointFromImagePoint(imagePoint);
    if (!point || !sender || !inspectedShape())
        return;
    const ZWGradientStylePtr copy = copyOfStyle(original);
    if (sender == m_pickStart)
        copy->setOriginPoint(*point);
    else
        copy->setEndPoint(*point);
    // One undo step covers the whole pick, from the starting style to the final point; the button
    // is unchecked only when that edit is applied.
    applyStyle(copy, original, QStringLiteral("Set Gradient Point"));
    sender->setChecked(false);
}
