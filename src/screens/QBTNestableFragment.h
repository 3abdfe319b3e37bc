#pragma once

#include "QBTMenuFragment.h"
#include "QBTNestedLayoutHooks.h"

// The stencil: a single-page screen that the nesting elements (nested blocks, lists, grids) show inside
// other screens. It has no device size: it is as large as its content size in points (or the size a
// nesting element or a screen writer sets for the time being), and only while it is the screen in the
// editor, outside an export, may it stretch across the device's full width.
//
// Main thread only.
class QBTNestableFragment : public QBTMenuFragment,
                            public QBTNestableFragmentTraits,
                            public QBTStencilContentSizing {
    ZW_OBJECT(QBTNestableFragment, QBTMenuFragment)
public:
    static constexpr double kDefaultStencilSideInPoints = 50;

    // A new stencil fills the width in its editor and is 50 × 50 points.
    explicit QBTNestableFragment(const QString& name = QString());
    ~QBTNestableFragment() override;
    static void defineProperties(ZWClassInfo& info);

    static QString displayNameOfKind() { return QStringLiteral("Stencil"); }
    QString kindDisplayName() const override { return displayNameOfKind(); }

    bool fillScreenHorizontally() const { return m_fillScreenHorizontally; }
    void setFillScreenHorizontally(bool value) { m_fillScreenHorizontally = value; }
    // A zero size: none.
    QSizeF overrideContentSizeInPoints() const { return m_overrideContentSizeInPoints; }
    void setOverrideContentSizeInPoints(const QSizeF& size) override { m_overrideContentSizeInPoints = size; }
    QSizeF contentSizeInPoints() const override { return QBTMenuFragment::contentSizeInPoints(); }

    bool isResizable() const override { return true; }
    bool canBeFilledOutByDataSheet() const override { return true; }
    bool generatesDataSheetMethods() const override { return true; }
    bool supportsMasterScreenGuides() const override { return false; }
    // Every screen but this stencil itself.
    bool canBeNestedInsideFragment(const QBTFragment* fragment) const override { return fragment != this; }

    // The override size (else the content size) in pixels of the format; the width is the format's full
    // width while filling in the editor.
    std::optional<QSizeF> renderSizeForFormat(QBTMobileScreenFormat format) const override;
    // Hides the status bar, then resizes and lays out when the size changed.
    void applyScreenFormat(QBTMobileScreenFormat format) override;

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    // Whether the document shows this stencil in its editor.
    bool isFragmentInEditing() const;

    bool m_fillScreenHorizontally = true;
    QSizeF m_overrideContentSizeInPoints;
};

using QBTNestableFragmentPtr = std::shared_ptr<QBTNestableFragment>;
