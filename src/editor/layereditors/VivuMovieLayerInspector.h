#pragma once

#include "VivuInspector.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class VivuMovieLayer;

// The "Movie" panel of a movie layer: its movie file (the path shown with the home folder as "~", the
// movie's frame size, duration and frame rate), loaded from the path field or an open panel. A file
// that cannot be opened as a movie brings an alert and leaves the layer as it was. Loading registers no
// undo step. Main thread only.
class VivuMovieLayerInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "MovieLayerProperties"
    static void registerInterfaceFile();
    // The movie file types the open panel allows: "mov", "mp4", "m4v".
    static QStringList acceptedImageFileTypes();

    explicit VivuMovieLayerInspector(QObject* parent = nullptr);
    ~VivuMovieLayerInspector() override;

    VivuMovieLayer* inspectedLayer() const;

    QLineEdit* pathField() const { return m_path; }
    QLabel* infoField() const { return m_info; }
    QAbstractButton* browseButton() const { return m_browse; }

    void updateDisplay() override;

    void browseForFileAction(QObject* sender);
    void setPathAction(QObject* sender);

private:
    bool _loadFromPath(const QString& path);

    QLineEdit* m_path = nullptr;
    QLabel* m_info = nullptr;
    QAbstractButton* m_browse = nullptr;
};
