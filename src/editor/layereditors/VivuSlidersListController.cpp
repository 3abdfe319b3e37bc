/*
 * Builds and drives a list panel of parameter controls for a filter node: a fixed number of slider
 * rows, each with a detail view holding a curve button and a keyframe button, followed by a fixed
 * number of colour pickers. The list is built once, on the first `nativeView` or `loadView` call,
 * and stays in place afterwards. Each button carries a view tag of its base plus the slider index,
 * so a click and a lookup can both recover the row from the tag. Values are read from the node's
 * render context by parameter name, and button clicks and control edits are passed on to the
 * delegate.
 */
#include "VivuSlidersListController.h"

#include "VivuSlidersListControllerDelegate.h"
#include "VivuTorvixFilterNode.h"
#include "ZWGColorPickerController.h"
#include "ZWGDetailedViewController.h"
#include "ZWGListController.h"
#include "ZWGSliderAndFieldController.h"
#include "ZWImageNamed.h"
#include "ZWLog.h"
#include "ZWSegmentedControl.h"
#include "ZWViewWithTag.h"
#include "ZWXRenderContext.h"

#include <QPainter>
#include <cmath>

namespace {

// The picture drawn at `height` with its proportions kept, at `opacity`.
QImage buttonImage(const QString& name, int height, double opacity, QSize* size)
{
    // A missing or zero-height picture is returned as it is, with a square size of the asked
    // height.
    const QImage source = ZWImageNamed(name);
    if (source.isNull() || source.height() <= 0) {
        *size = QSize(height, height);
        return source;
    }
    // The width keeps the source's proportions at the asked height, and is never less than 1: a 40
    // × 20 picture at height 14 gives width 28.
    const int width = std::max(1, int(std::lround(double(source.width()) * height / source.height())));
    *size = QSize(width, height);
    // The image keeps its own pixel size; only `size` is scaled, and the caller passes it on as
    // the button's fixed image size.
    if (opacity >= 1.0)
        return source;
    // Below full opacity, the picture is redrawn onto a transparent image through the painter's
    // opacity, so its alpha is multiplied by that value.
    QImage faded(source.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, source);
    painter.end();
    return faded;
}

ZWSegmentedControl* makeButton(const QRect& frame, int tag, const QString& image, int imageHeight, double opacity)
{
    auto* button = new ZWSegmentedControl;
    button->setGeometry(frame);
    button->setSegmentCount(1);
    // Each button is a control with a single segment whose selected state stands for the button
    // being on or off.
    button->setTrackingMode(ZWSegmentedControl::SelectAny);
    button->setControlSize(ZWSegmentedControl::MiniSize);
    button->setFontPointSize(9);
    // The tag is the only link from a button back to its slider; `buttonOfSlider` and the action
    // handlers both compute the index from it.
    ZWSetViewTag(button, tag);
    QSize size;
    button->setImage(buttonImage(image, imageHeight, opacity, &size), 0);
    button->setFixedImageSize(size);
    button->setFixedImageSizeEnabled(true);
    button->setEnabled(true);
    return button;
}

bool inRange(qint64 index, qint64 count)
{
    return index >= 0 && index < count;
}

} // namespace

VivuSlidersListController::VivuSlidersListController(QObject* parent) : QObject(parent) {}

VivuSlidersListController::~VivuSlidersListController() = default;

QWidget* VivuSlidersListController::nativeView()
{
    if (!m_list)
        loadView();
    return m_list->documentView();
}

void VivuSlidersListController::loadView()
{
    // Building twice would append a second set of rows, so a list that already exists is kept.
    if (m_list)
        return;
    m_list = ZWGListController::listController();
    m_list->setDrawsHorizontalLines(true);
    QWidget* listView = m_list->documentView();
    listView->resize(kListWidth, listView->height());

    for (int i = 0; i < kSliderCount; ++i) {
        auto slider = std::make_unique<ZWGSliderAndFieldController>();
        slider->setLabel(QStringLiteral("mmmmmmmm"));
        slider->setTitle(ZWXStandardParamName(kZWXStandardParamKind_Slider, i));
        slider->loadView();
        slider->view()->resize(kListWidth, slider->view()->height());
        slider->setDelegate(this);
        // Slider 0 starts at 0.5 and the others at 0, until `takeValuesFromNode` sets real values.
        slider->setDoubleValue(i == 0 ? 0.5 : 0.0);
        slider->setLabelEditable(true);

        auto entry = std::make_unique<ZWGDetailedViewController>(std::move(slider));
        // The curve button spans x 0–28 and the keyframe button x 28–58, side by side in the
        // detail view.
        ZWSegmentedControl* curve = makeButton(QRect(0, 0, 28, 19), kCurveButtonTagBase + i,
                                               QStringLiteral("ui_curvebutton"), 14, 1.0);
        connect(curve, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* c) { showKeyframeEditorAction(c); });
        ZWSegmentedControl* key = makeButton(QRect(28, 0, 30, 19), kKeyframeButtonTagBase + i,
                                             QStringLiteral("ui_keybutton"), 11, 0.79);
        connect(key, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* c) { toggleKeyframeAction(c); });
        const QRect both = curve->geometry().united(key->geometry());
        auto* detail = new QWidget;
        // The two buttons together are 58 × 19 points, so the detail view is 64 × 19, leaving 6
        // points on the right.
        detail->resize(both.width() + 6, both.height());
        curve->setParent(detail);
        key->setParent(detail);
        entry->setDetailView(detail);
        entry->loadView();
        // The list takes ownership of the entry; only the returned pointer is kept, cast back to
        // the type that was appended.
        m_sliders[size_t(i)] = static_cast<ZWGDetailedViewController*>(m_list->appendItem(std::move(entry)));
    }
    for (int i = 0; i < kColorPickerCount; ++i) {
        auto picker = std::make_unique<ZWGColorPickerController>();
        picker->loadView();
        picker->setDelegate(this);
        const QString name = QStringLiteral("Color Picker %1").arg(i + 1);
        picker->setLabel(name);
        picker->setTitle(name);
        // Picker 0 starts as (0, 1, 1, 1) and the others as opaque white.
        picker->setRGBAValue(i == 0 ? ZWGColorPickerController::RGBA{0, 1, 1, 1} : ZWGColorPickerController::RGBA{1, 1, 1, 1});
        m_pickers[size_t(i)] = static_cast<ZWGColorPickerController*>(m_list->appendItem(std::move(picker)));
    }
    // The list lays out its rows again after all of them have been appended.
    m_list->repack();
}

// --- the list's controls

ZWGDetailedViewController* VivuSlidersListController::sliderEntry(qint64 index) const
{
    // Out-of-range indexes give null, and every setter below logs and returns in that case.
    return inRange(index, kSliderCount) ? m_sliders[size_t(index)] : nullptr;
}

ZWGSliderAndFieldController* VivuSlidersListController::sliderControl(qint64 index) const
{
    ZWGDetailedViewController* entry = sliderEntry(index);
    return entry ? static_cast<ZWGSliderAndFieldController*>(entry->mainViewController()) : nullptr;
}

ZWGColorPickerController* VivuSlidersListController::colorPickerEntry(qint64 index) const
{
    return inRange(index, kColorPickerCount) ? m_pickers[size_t(index)] : nullptr;
}

ZWSegmentedControl* VivuSlidersListController::buttonOfSlider(qint64 index, int tagBase) const
{
    ZWGDetailedViewController* entry = sliderEntry(index);
    QWidget* detail = entry ? entry->detailView() : nullptr;
    // The button is found by its tag inside the row's detail view; a row without a detail view, or
    // a tagged view of another type, gives null.
    return detail ? qobject_cast<ZWSegmentedControl*>(ZWViewWithTag(detail, tagBase + int(index))) : nullptr;
}

ZWSegmentedControl* VivuSlidersListController::curveButton(qint64 index) const
{
    return buttonOfSlider(index, kCurveButtonTagBase);
}

ZWSegmentedControl* VivuSlidersListController::keyframeButton(qint64 index) const
{
    return buttonOfSlider(index, kKeyframeButtonTagBase);
}

// --- values

void VivuSlidersListController::takeValuesFromNode(const VivuTorvixFilterNode* node)
{
    // Without a node or context, sliders are set to 0, labels to empty and colours to (0, 0, 0,
    // 0).
    const std::shared_ptr<ZWXRenderContext> context = node ? node->zwxRenderContext() : nullptr;
    for (int i = 0; i < kSliderCount; ++i) {
        const QString name = ZWXStandardParamName(kZWXStandardParamKind_Slider, i);
        setDoubleValueForSliderAtIndex(context ? context->doubleValueForParameterNamed(name) : 0.0, i);
        setLabelForSliderAtIndex(node ? node->customNameForSliderAtIndex(i) : QString(), i);
    }
    for (int i = 0; i < kColorPickerCount; ++i) {
        const QString name = ZWXStandardParamName(kZWXStandardParamKind_Color, i);
        // A colour parameter whose name comes back null is read as (0, 0, 0, 0), without asking
        // the context.
        setRGBAValueForColorPickerAtIndex(context && !name.isNull() ? context->rgbaValueForParameterNamed(name)
                                                                    : ZWXRenderContext::RGBA{0, 0, 0, 0},
                                          i);
    }
}

void VivuSlidersListController::setDoubleValueForSliderAtIndex(double value, qint64 index)
{
    ZWGSliderAndFieldController* slider = sliderControl(index);
    if (!slider) {
        ZWLog(QStringLiteral("index oob (%ld)"), index);
        return;
    }
    slider->setDoubleValue(value);
}

void VivuSlidersListController::setLabelForSliderAtIndex(const QString& label, qint64 index)
{
    ZWGSliderAndFieldController* slider = sliderControl(index);
    if (!slider) {
        ZWLog(QStringLiteral("index oob (%ld)"), index);
        return;
    }
    // A null label is shown as an empty one.
    slider->setLabel(label.isNull() ? QStringLiteral("") : label);
}

void VivuSlidersListController::setRGBAValueForColorPickerAtIndex(const std::array<double, 4>& rgba, qint64 index)
{
    ZWGColorPickerController* picker = colorPickerEntry(index);
    if (!picker) {
        ZWLog(QStringLiteral("index oob (%ld)"), index);
        return;
    }
    picker->setRGBAValue(rgba);
}

void VivuSlidersListController::setHasKeyframeForSliderAtIndex(bool hasKeyframe, qint64 index)
{
    if (!inRange(index, kSliderCount)) {
        ZWLog(QStringLiteral("index o.o.b. (%ld)"), index);
        return;
    }
    if (ZWSegmentedControl* button = keyframeButton(index))
        button->setSelected(hasKeyframe, 0);
}

void VivuSlidersListController::keyframeWindowWillCloseForSliderAtIndex(qint64 index)
{
    if (!inRange(index, kSliderCount)) {
        ZWLog(QStringLiteral("index o.o.b."));
        return;
    }
    ZWSegmentedControl* button = curveButton(index);
    if (!button) {
        ZWLog(QStringLiteral("** %s: couldn't find button for index %ld"), ZW_METHOD_NAME, index);
        return;
    }
    // The curve button is deselected so that it no longer shows the editor as open once its window
    // closes.
    button->setSelected(false, 0);
}

// --- buttons

void VivuSlidersListController::showKeyframeEditorAction(ZWSegmentedControl* sender)
{
    // The slider index is the tag minus the base: a curve button tagged base + 2 belongs to slider
    // 2.
    const qint64 index = qint64(ZWViewTag(sender)) - kCurveButtonTagBase;
    if (index < 0 || index >= kSliderCount) {
        ZWLog(QStringLiteral("** %s: slider index is out of bounds"), ZW_METHOD_NAME);
        return;
    }
    if (m_delegate)
        m_delegate->listControllerShowKeyframeEditor(this, sender->isSelectedForSegment(0),
                                                     ZWXStandardParamName(kZWXStandardParamKind_Slider, index));
}

void VivuSlidersListController::toggleKeyframeAction(ZWSegmentedControl* sender)
{
    // Same recovery as for the curve button, but from the keyframe button's tag base.
    const qint64 index = qint64(ZWViewTag(sender)) - kKeyframeButtonTagBase;
    if (index < 0 || index >= kSliderCount) {
        ZWLog(QStringLiteral("** %s: slider index is out of bounds"), ZW_METHOD_NAME);
        return;
    }
    if (m_delegate)
        m_delegate->toggleKeyframeInListController(this, ZWXStandardParamName(kZWXStandardParamKind_Slider, index));
}

// --- the controls' calls

void VivuSlidersListController::valuesDidChangeInViewController(ZWGCommonUIController* viewController)
{
    // A null control is not passed on to the delegate.
    if (m_delegate && viewController)
        m_delegate->valueDidChangeInListController(this, viewController);
}

void VivuSlidersListController::actionInViewController(QObject* viewController, const QVariant& context, const QVariant&)
{
    auto* control = qobject_cast<ZWGCommonUIController*>(viewController);
    // Only the slider controls' label-set action is handled here; any other sender or context is
    // ignored.
    if (!control || context.toString() != ZWGSliderAndFieldController::kSetLabelContext)
        return;
    if (m_delegate)
        m_delegate->labelDidChangeInListController(this, control);
    // The label edit ends: the row's view takes the focus from the label.
    if (QWidget* view = control->view())
        if (QWidget* parent = view->parentWidget()) {
            // Giving the row's parent view the focus takes it from the label field, which ends the
            // edit. Click focus is set first so that the parent can take the focus at all.
            parent->setFocusPolicy(Qt::ClickFocus);
            parent->setFocus();
        }
}
