/*
 * Builds and drives the text panel. buildPanel lays out the style radio buttons, their samples, a
 * navigation-bar sample, the alignment segments and an empty box, and registerInterfaceFile
 * registers that builder once with its outlet names and tags. The constructor looks up the
 * outlets, makes the font-style editor, starts with the editor hidden and gives each alignment
 * segment its picture. showCustomFontStyle moves the editor into or out of the box and resizes the
 * view, and updateFontStyleDisplay renders the root's four text styles into the samples.
 */
#include "QBTTextClipPropertiesViewController.h"

#include "QBTAppPatchRootNode.h"
#include "QBTFontStyleViewController.h"
#include "ZWSegmentedControl.h"
#include "ZWViewWithTag.h"

#include <QButtonGroup>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

using Panel = QBTTextClipPropertiesViewController;
constexpr QSize kAlignmentImageSize(14, 12);
constexpr int kSampleWidth = 220;
constexpr int kSampleHeight = 34;

// An alignment picture: four lines of text set left, centred, right or justified.
QImage alignmentImage(int alignment)
{
    // The image is twice the logical size at ratio 2, so the 14×12 picture stays sharp on
    // high-density screens.
    QImage image(kAlignmentImageSize * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int lengths[] = {14, 9, 12, 7};
    for (int line = 0; line < 4; ++line) {
        // Justified (3) draws every line at full width; the other alignments use the ragged
        // lengths.
        const int length = alignment == 3 ? 14 : lengths[line];
        // The x offset of each line in the 14-wide image: centred (1) with length 9 gives (14 − 9)
        // / 2 = 2, right (2) gives 5, and left (0) and justified give 0.
        const int x = alignment == 1 ? (14 - length) / 2 : (alignment == 2 ? 14 - length : 0);
        painter.fillRect(QRectF(x, 1 + line * 3, length, 1.5), Qt::black);
    }
    return image;
}

QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 420));
    root->setObjectName(Panel::kInterfaceFileName);
    auto* group = new QButtonGroup(root);
    const std::pair<int, QString> styles[] = {{Panel::kBodyStyleTag, QStringLiteral("Body")},
                                              {Panel::kHeadlineStyleTag, QStringLiteral("Headline")},
                                              {Panel::kActionStyleTag, QStringLiteral("Action")},
                                              {QBTTextClipPropertiesViewController::kCustomStyleTag,
                                               QStringLiteral("Custom")}};
    // Each row is one sample height plus 4, so the buttons land at y = 8, 46, 84 and 122.
    int y = 8;
    for (int i = 0; i < 4; ++i) {
        QRadioButton* button = make<QRadioButton>(root, nullptr, QRect(8, y, 80, 20));
        button->setText(styles[i].second);
        ZWSetViewTag(button, styles[i].first);
        group->addButton(button);
        // Only the first three styles get a sample beside their button, tagged 301–303; the custom
        // style has none.
        if (i < 3) {
            QLabel* sample = make<QLabel>(root, nullptr, QRect(90, y, kSampleWidth - 60, kSampleHeight));
            ZWSetViewTag(sample, Panel::kFirstSampleTag + i);
        }
        y += kSampleHeight + 4;
    }
    // After the loop y = 160: the navigation-bar title sample, tag 304, takes its own row with no
    // button beside it.
    QLabel* navBarSample = make<QLabel>(root, nullptr, QRect(90, y, kSampleWidth - 60, kSampleHeight));
    ZWSetViewTag(navBarSample, Panel::kFirstSampleTag + 3);
    y += kSampleHeight + 4;
    // Four untitled segments; the constructor gives each one its alignment picture by index.
    segments(root, "alignSeg", {QString(), QString(), QString(), QString()}, QRect(8, y, 120, 20));
    y += 26;
    make<QWidget>(root, "customFontStyleBox", QRect(0, y, 260, 210));
    return root;
}

} // namespace

const QString QBTTextClipPropertiesViewController::kInterfaceFileName = QStringLiteral("TextClipProperties");

void QBTTextClipPropertiesViewController::registerInterfaceFile()
{
    // Registration happens once per process, however many panels are made.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("alignSeg"), QStringLiteral("customFontStyleBox")},
                                        {kBodyStyleTag, kHeadlineStyleTag, kActionStyleTag, kCustomStyleTag,
                                         kFirstSampleTag, kFirstSampleTag + 1, kFirstSampleTag + 2,
                                         kFirstSampleTag + 3}},
                                       buildPanel);
    });
}

// The comma expression registers the interface file before the base constructor is given its name.
QBTTextClipPropertiesViewController::QBTTextClipPropertiesViewController(QObject* parent)
    : QBTPropertiesViewController((registerInterfaceFile(), kInterfaceFileName), parent)
{
    m_alignSeg = outlet<ZWSegmentedControl>("alignSeg");
    m_customFontStyleBox = outlet<QWidget>("customFontStyleBox");

    m_customFontStyle = std::make_unique<QBTFontStyleViewController>();
    m_customFontStyle->setHasOverrideButtons(true);
    showCustomFontStyle(false);
    // Segment i gets alignmentImage(i), so a segment's index is its alignment, 0–3.
    if (m_alignSeg) {
        for (int i = 0; i < m_alignSeg->segmentCount(); ++i)
            m_alignSeg->setImage(alignmentImage(i), i);
        m_alignSeg->setFixedImageSize(kAlignmentImageSize);
        m_alignSeg->setFixedImageSizeEnabled(true);
    }
}

QBTTextClipPropertiesViewController::~QBTTextClipPropertiesViewController()
{
    // The editor's view may sit in the box: it goes with the editor, before the panel's view.
    m_customFontStyle.reset();
}

QAbstractButton* QBTTextClipPropertiesViewController::styleButton(int tag) const
{
    return qobject_cast<QAbstractButton*>(ZWViewWithTag(view(), tag));
}

QLabel* QBTTextClipPropertiesViewController::sampleField(int tag) const
{
    return qobject_cast<QLabel*>(ZWViewWithTag(view(), tag));
}

void QBTTextClipPropertiesViewController::showCustomFontStyle(bool show)
{
    // Does nothing when either the box or the view is missing.
    QWidget* box = m_customFontStyleBox;
    if (!box || !view())
        return;
    // The box's height is added to the view on show and subtracted on hide, so showing and then
    // hiding gives back the view's first height.
    const int height = box->height();
    QWidget* editor = m_customFontStyle->view();
    if (show && box->isHidden()) {
        editor->setParent(box);
        editor->setGeometry(QRect(QPoint(0, 0), box->size()));
        editor->show();
        box->show();
        view()->resize(view()->width(), view()->height() + height);
    } else if (!show && !box->isHidden()) {
        editor->hide();
        editor->setParent(nullptr);
        box->hide();
        view()->resize(view()->width(), view()->height() - height);
    }
}

void QBTTextClipPropertiesViewController::updateFontStyleDisplay(const QBTAppPatchRootNode* root)
{
    if (!root)
        return;
    // The order matches the sample tags 301 to 304.
    const QBTTextStyleDescriptorPtr styles[] = {root->bodyTextStyle(), root->headlineTextStyle(),
                                                root->actionTextStyle(), root->navBarTitleStyle()};
    for (int i = 0; i < 4; ++i) {
        QLabel* field = sampleField(kFirstSampleTag + i);
        if (!field)
            continue;
        // A missing style clears its field rather than leaving an old sample.
        if (!styles[i]) {
            field->clear();
            continue;
        }
        const ZWAttributedText sample = m_customFontStyle->sampleForTextStyleDescriptor(*styles[i]);
        // Rendering at the field's size and pixel ratio keeps the sample sharp on high-density
        // screens.
        const qreal ratio = field->devicePixelRatioF();
        field->setPixmap(QPixmap::fromImage(sample.image(field->size(), ratio)));
    }
}
