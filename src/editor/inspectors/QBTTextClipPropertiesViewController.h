#pragma once

#include "QBTPropertiesViewController.h"

#include <memory>

class QAbstractButton;
class QBTAppPatchRootNode;
class QBTFontStyleViewController;
class QLabel;
class ZWSegmentedControl;

// The text panel: the text style choice (body, headline, action or a custom style), the alignment, the
// samples of the app's four text styles and, for a custom style, the embedded font-style editor.
class QBTTextClipPropertiesViewController : public QBTPropertiesViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "TextClipProperties"
    // Choice buttons of the text style.
    static constexpr int kBodyStyleTag = 201;
    static constexpr int kHeadlineStyleTag = 202;
    static constexpr int kActionStyleTag = 203;
    static constexpr int kCustomStyleTag = 299;
    // Sample fields of the body, headline, action and navigation-bar title styles.
    static constexpr int kFirstSampleTag = 301;

    explicit QBTTextClipPropertiesViewController(QObject* parent = nullptr);
    ~QBTTextClipPropertiesViewController() override;

    static void registerInterfaceFile();

    QAbstractButton* styleButton(int tag) const;
    QLabel* sampleField(int tag) const;
    ZWSegmentedControl* alignSeg() const { return m_alignSeg; }
    QWidget* customFontStyleBox() const { return m_customFontStyleBox; }
    QBTFontStyleViewController* customFontStyle() const { return m_customFontStyle.get(); }

    // Shows the font-style editor in its box and grows the panel by the box's height, or hides it and
    // shrinks the panel; showing what is shown (or hiding what is hidden) changes nothing.
    void showCustomFontStyle(bool show);
    // Draws the samples of the root's body, headline, action and navigation-bar title styles into the
    // fields 301–304 (an empty field for a style without a sample). The font editor then shows the last.
    void updateFontStyleDisplay(const QBTAppPatchRootNode* root);

private:
    ZWSegmentedControl* m_alignSeg = nullptr;
    QWidget* m_customFontStyleBox = nullptr;
    std::unique_ptr<QBTFontStyleViewController> m_customFontStyle;
};
