#pragma once

#include "QBTPropertiesViewController.h"

class QLineEdit;
class ZWPopUpButton;
class ZWSegmentedControl;

// The web panel: the embed type (a web address or a page of an asset folder) and the settings box of
// that type, which sits at the top of the settings container.
class QBTWebClipPropertiesViewController : public QBTPropertiesViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "WebClipProperties"
    // Embed types.
    static constexpr quint64 kWebAddressEmbedType = 0;
    static constexpr quint64 kAssetFolderEmbedType = 1;

    explicit QBTWebClipPropertiesViewController(QObject* parent = nullptr);
    ~QBTWebClipPropertiesViewController() override;

    static void registerInterfaceFile();

    ZWSegmentedControl* webEmbedTypeSeg() const { return m_webEmbedTypeSeg; }
    QWidget* embedTypeSettingsBox() const { return m_embedTypeSettingsBox; }
    QWidget* webUrlBox() const { return m_webUrlBox; }
    QLineEdit* urlField() const { return m_urlField; }
    QWidget* assetFolderBox() const { return m_assetFolderBox; }
    ZWPopUpButton* assetFolderPopup() const { return m_assetFolderPopup; }
    QLineEdit* indexFileNameField() const { return m_indexFileNameField; }

    quint64 webEmbedType() const { return m_webEmbedType; }
    // Stores the type and selects its segment; for the types 0 and 1 puts that type's box (when it is
    // not in place already) at the top of the settings container in place of the other.
    void setWebEmbedType(quint64 type);

private:
    quint64 m_webEmbedType = 0;
    ZWSegmentedControl* m_webEmbedTypeSeg = nullptr;
    QWidget* m_embedTypeSettingsBox = nullptr;
    QPointer<QWidget> m_webUrlBox;
    QLineEdit* m_urlField = nullptr;
    QPointer<QWidget> m_assetFolderBox;
    ZWPopUpButton* m_assetFolderPopup = nullptr;
    QLineEdit* m_indexFileNameField = nullptr;
};
