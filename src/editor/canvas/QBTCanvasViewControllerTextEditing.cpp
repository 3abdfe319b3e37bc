// The in-place text editor over texts and button titles: where it opens, in which font, and how its
// text goes back into the element as one undo step.

#include "QBTCanvasViewController.h"

#include "KMTransform3D.h"
#include "QBTApplication.h"
#include "QBTButtonClip.h"
#include "QBTCanvasVendrilView.h"
#include "QBTClipBaseElement.h"
#include "QBTClipLayoutBatch.h"
#include "QBTClipTextAccess.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTInlineTextEditorWindow.h"
#include "QBTInlineTextEditorWindowController.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTAppPatch.h"
#include "QBTMobileScreenFormat.h"
#include "QBTProjectNotifications.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "QBTTextClipBase.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextEdit>
#include <cmath>
#include <exception>

namespace {

// The same action name is used when the edit is committed and when setElementTextFromUndo
// registers its inverse, so every undo and redo step carries this title.
const QString kEditTextActionName = QStringLiteral("Edit Text");

// Returns null unless the element offers QBTClipTextLayerAccess and its text layer is a
// VivuTextLayer.
std::shared_ptr<VivuTextLayer> textLayerOf(QBTClipBaseElement& element)
{
    auto* access = dynamic_cast<QBTClipTextLayerAccess*>(&element);
    return access ? std::dynamic_pointer_cast<VivuTextLayer>(access->textLayer()) : nullptr;
}

// The Qt font that draws `font` at `pixels` view points.
QFont editorFont(const ZWFontPtr& font, double pixels)
{
    QFont qfont;
    // Without a font, the family stays at QFont's default and only the size is set.
    if (font)
        qfont.setFamily(font->familyName());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Points = pixels × 72 / dpi. For example, 26 pixels at 96 dpi gives 19.5 points. Without a
    // screen, dpi is taken as 96; a dpi that is not positive uses the factor 0.75 directly. Pixel
    // sizes below 0.5 are raised to 0.5.
    qfont.setPointSizeF(std::max(0.5, pixels) * (dpi > 0 ? 72.0 / dpi : 0.75));
    return qfont;
}

// Always writes the node's text. A button's cached text takes cachedText when one is given, and
// otherwise the same text. Buttons and text clips are marked for a new layout; any other element
// only has its node updated.
void setTextOfElement(QBTClipBaseElement& element, VivuTextNode& node, const QString& text,
                      const std::optional<QString>& cachedText)
{
    node.setText(text);
    if (auto* button = dynamic_cast<QBTButtonClip*>(&element)) {
        button->setCachedText(cachedText.value_or(text));
        button->setContentNeedsUpdateInLayout(true);
    } else if (auto* textClip = dynamic_cast<QBTTextClipBase*>(&element)) {
        textClip->setContentNeedsUpdateInLayout(true);
    }
}

} // namespace

void QBTCanvasViewController::oscEnterFieldEditorForLayerUIController(VivuCanvasEditingOSC& control)
{
    const ZWObjectPtr object = control.representedObject();
    const auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(object);
    // Only clip elements can be edited in place. Anything else is logged with its class and
    // description, or with "nil" when there is no object.
    if (!element) {
        ZWLog(QStringLiteral("** %s: can't request field editor for %@: %@"), ZW_METHOD_NAME,
              object ? object->className() : QStringLiteral("nil"), object ? object->description() : QStringLiteral("nil"));
        return;
    }
    // Both the transform from the latest render and the view are needed to map the box onto the
    // screen.
    if (!m_latestImageToViewTransform || !m_vendrilView) {
        ZWLog(QStringLiteral("** %s: no transform (view has not been rendered)"), ZW_METHOD_NAME);
        return;
    }
    // A box just drawn waits in the open layout batch: the editor needs its frame now.
    if (QBTClipLayoutBatch::isOpen() && m_fragment && m_fragment->containsClip(element.get()))
        m_fragment->performClipLayoutForFormat(m_fragment->screenFormatInEditing());
    // The element's box less a button's padding, carried into view pixels like the rest of the frame.
    QRectF box = element->layoutFrame();
    if (const auto* button = dynamic_cast<const QBTButtonClip*>(element.get())) {
        const QBTMobileScreenFormat format = formatInEditing();
        double pad = button->paddingInPoints();
        // A padding override for the format being edited, when there is one, replaces the button's
        // own padding.
        if (const QBTScreenFormatPropertyOverridePtr override = button->paddingInPointsOverride())
            override->getDouble(&pad, format);
        const double padPixels = pad * QBTMobileScreenFormatPixelsPerPoint(format);
        // Moving y alone keeps the bottom edge fixed. setHeight then recomputes the height from
        // the unchanged layoutFrame, minus the floor of two paddings. For example, pad 4 at 2
        // pixels per point gives 8 pixels: y + 8 and height − 16.
        box.setY(box.y() + padPixels);
        box.setHeight(element->layoutFrame().height() - std::floor(2 * padPixels));
    }
    double x = box.x(), y = box.y(), z = 0;
    // The origin goes through KMTransform3DTransformVector and the size through
    // KMTransform3DTransformDistance.
    KMTransform3DTransformVector(m_latestImageToViewTransform, &x, &y, &z);
    double w = box.width(), h = box.height(), d = 0;
    KMTransform3DTransformDistance(m_latestImageToViewTransform, &w, &h, &d);
    // The absolute values keep the size positive even if the transform flips an axis. The height
    // is kept to at least 15 so the editor never collapses on a flat box.
    w = std::fabs(w);
    h = std::max(15.0, std::fabs(h));
    // Divides by the backing scale to go from the view's device pixels to widget coordinates. A
    // scale that is not positive is treated as 1.
    const double scale = vendrilViewBackingScale() > 0 ? vendrilViewBackingScale() : 1.0;
    x /= scale;
    y /= scale;
    w /= scale;
    h /= scale;
    const QPointF topLeft = m_vendrilView->mapToGlobal(QPointF(x, y));

    QBTInlineTextEditorWindowController& editor = QBTInlineTextEditorWindowController::sharedController();
    // An editor open over another element commits first.
    if (editor.isEditing())
        editor.window()->hidePopUp();
    // The window reaches 3 pixels past the box on each side: x − 3 and width + 6.
    editor.window()->setGeometry(QRect(int(std::lround(topLeft.x() - 3.0)), int(std::lround(topLeft.y())),
                                       int(std::lround(w + 6.0)), int(std::lround(h))));
    editor.setRepresentedObject(element);

    QTextCharFormat attributes;
    QString text;
    if (const std::shared_ptr<VivuTextLayer> layer = textLayerOf(*element)) {
        if (const std::shared_ptr<VivuTextNode> node = layer->textNode()) {
            const ZWFontPtr font = node->font();
            // The editor font follows the node's font size, or 13 without a font, multiplied by
            // the current zoom. The text then looks as large as it does on the canvas.
            attributes.setFont(editorFont(font, (font ? font->pointSize() : 13.0) * _currentZoomFactor()));
            text = node->text();
        }
    }
    // The editor's text is always black, whatever the element's own colour.
    attributes.setForeground(QColor(Qt::black));
    // A button's cached text, when it is not null, replaces the node's text.
    if (const auto* button = dynamic_cast<const QBTButtonClip*>(element.get()); button && !button->cachedText().isNull())
        text = button->cachedText();
    // A text of just one space or just one tab opens as an empty editor.
    if (text == QStringLiteral(" ") || text == QStringLiteral("\t"))
        text.clear();
    editor.startEditingWithAttributedString(text, attributes, this);
}

void QBTCanvasViewController::inlineTextEditorWillClose(QBTInlineTextEditorWindowController& editor)
{
    // The text and the element are read before the represented object is cleared, because both
    // come from the editor.
    const QString text = editor.editor()->toPlainText();
    const auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(editor.representedObject());
    editor.setRepresentedObject(nullptr);

    // The click that closed the editor does nothing more on the canvas; an Escape leaves none.
    m_inlineEditorDismissEventNum = -1;
    if (QBTApplication* app = QBTApplication::shared()) {
        // A failure to get the current event is logged and leaves the value at -1. The text is
        // still written.
        try {
            if (const std::optional<ZWEvent> event = app->currentEvent(); event && event->type() != ZWEventType::KeyDown)
                m_inlineEditorDismissEventNum = event->eventNumber();
        } catch (const std::exception& error) {
            ZWLog(QStringLiteral("** %s -- %@"), ZW_METHOD_NAME, QString::fromUtf8(error.what()));
        }
    }

    // Without the fragment, or with the element no longer in it, the text is dropped. The
    // represented object has already been cleared.
    if (!element || !m_fragment || !m_fragment->containsClip(element.get())) {
        ZWLog(QStringLiteral("** %s: the edited element is no longer on the screen; its text is not written"),
              ZW_METHOD_NAME);
        return;
    }
    const std::shared_ptr<VivuTextLayer> layer = textLayerOf(*element);
    const std::shared_ptr<VivuTextNode> node = layer ? layer->textNode() : nullptr;
    if (!node) {
        ZWLog(QStringLiteral("** %s: invalid clip type: %@"), ZW_METHOD_NAME, element->description());
        return;
    }
    const auto* button = dynamic_cast<const QBTButtonClip*>(element.get());
    const QString oldText = node->text();
    const QString oldCached = button ? button->cachedText() : QString();
    // No undo step is registered when nothing changed. For a button, both the node text and the
    // cached text must equal the new text.
    if (oldText == text && (!button || oldCached == text))
        return;

    ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr;
    if (undo) {
        undo->beginUndoGrouping();
        // The record holds the old text and the old cached text. setElementTextFromUndo puts both
        // back, inside the same group as the change below.
        undo->registerUndo(this, &QBTCanvasViewController::setElementTextFromUndo,
                           QVariantMap{{QStringLiteral("element"), ZWVariant(element->sharedAs<ZWObject>())},
                                       {QStringLiteral("text"), oldText},
                                       {QStringLiteral("cachedText"), oldCached}});
        undo->setActionName(kEditTextActionName);
    }
    // With no cached text given, a button's cached text becomes the new text, so both match after
    // the edit.
    setTextOfElement(*element, *node, text, std::nullopt);
    notifyOfModifiedNode(node, layer);
    if (undo)
        undo->endUndoGrouping();
    // The layout runs after the undo group has closed.
    _performClipLayoutAndNotifyOfClips(QVariantList{ZWVariant(element->sharedAs<ZWObject>())});

    QBTAppPatch* graph = m_doc ? m_doc->appPatch() : nullptr;
    // For an element that supports localization, its new text is saved into the app patch's
    // localization sheet, and the app patch is announced as modified outside the editor.
    if (element->supportsLocalization() && graph) {
        if (QBTLocalizationSheetNode* sheet = graph->localizationSheet()) {
            sheet->saveLocalizationDataFromClip(*element);
            ZWNotificationCenter::defaultCenter().post(
                kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph),
                {{QStringLiteral("modifiedNode"), ZWVariant(sheet->sharedAs<ZWObject>())},
                 {QStringLiteral("modifiedOutsideEditor"), true},
                 {QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)}});
        }
    }
}

// Used for both undo and redo. Before applying the record, it registers the element's current
// texts as the opposite step, so each call prepares the next one.
void QBTCanvasViewController::setElementTextFromUndo(const QVariantMap& record)
{
    const auto element = ZWObjectFromVariant<QBTClipBaseElement>(record.value(QStringLiteral("element")));
    const std::shared_ptr<VivuTextLayer> layer = element ? textLayerOf(*element) : nullptr;
    const std::shared_ptr<VivuTextNode> node = layer ? layer->textNode() : nullptr;
    if (!node) {
        ZWLog(QStringLiteral("** %s: no text to restore"), ZW_METHOD_NAME);
        return;
    }
    const auto* button = dynamic_cast<const QBTButtonClip*>(element.get());
    ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr;
    if (undo) {
        undo->registerUndo(this, &QBTCanvasViewController::setElementTextFromUndo,
                           QVariantMap{{QStringLiteral("element"), record.value(QStringLiteral("element"))},
                                       {QStringLiteral("text"), node->text()},
                                       {QStringLiteral("cachedText"), button ? button->cachedText() : QString()}});
        undo->setActionName(kEditTextActionName);
    }
    // cachedText is passed as a string, so setTextOfElement uses the recorded cached text for a
    // button rather than the new text.
    setTextOfElement(*element, *node, record.value(QStringLiteral("text")).toString(),
                     record.value(QStringLiteral("cachedText")).toString());
    notifyOfModifiedNode(node, layer);
    // The layout runs only while the element is still in the fragment. The text is restored either
    // way.
    if (m_fragment && m_fragment->containsClip(element.get()))
        _performClipLayoutAndNotifyOfClips(QVariantList{ZWVariant(element->sharedAs<ZWObject>())});
}
