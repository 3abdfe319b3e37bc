#pragma once

#include "QBTPropertiesViewController.h"

class QLineEdit;
class ZWSegmentedControl;

// The multipart button panel: the number of parts (segment n gives n + 1 parts), the five part titles
// (fields tagged 10 to 14 in one view) and the data format.
class QBTMultipartButtonClipPropertiesViewController : public QBTPropertiesViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "MultipartButtonClipProperties"
    static constexpr int kFirstPartLabelTag = 10;
    static constexpr int kPartCount = 5;

    explicit QBTMultipartButtonClipPropertiesViewController(QObject* parent = nullptr);
    static void registerInterfaceFile();

    ZWSegmentedControl* numPartsSeg() const { return m_numPartsSeg; }
    ZWSegmentedControl* dataFormatSeg() const { return m_dataFormatSeg; }
    // The title field of part `index` (0–4), found by its tag in the view holding the first; or null.
    QLineEdit* partLabel(int index) const;

private:
    ZWSegmentedControl* m_numPartsSeg = nullptr;
    ZWSegmentedControl* m_dataFormatSeg = nullptr;
};
