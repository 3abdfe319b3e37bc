#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class VivuLayerAudioPlayer;
class VivuPlaybackDocument;

// Plays the patch a document is editing in real time: a 60 Hz timer moves the document's current frame
// with the clock (wrapping at the patch's end) and posts kQBTDocumentTimeDidChangeNotification once per
// new frame; the sound of up to eight top-level layers (in layer order) plays through layer audio
// players. Without an audio device playback runs silently.
//
// The frame at time `now`: floor((now - start time) / frame length + 0.01) + start frame, modulo the
// patch's duration. Main thread only.
class VivuPlayer {
public:
    using Clock = std::function<double()>;
    static constexpr int kMaximumLayerAudioPlayers = 8;
    static constexpr double kTimerInterval = 1.0 / 60;

    VivuPlayer();
    ~VivuPlayer();
    VivuPlayer(const VivuPlayer&) = delete;
    VivuPlayer& operator=(const VivuPlayer&) = delete;

    VivuPlaybackDocument* document() const { return m_document; }
    void setDocument(VivuPlaybackDocument* document) { m_document = document; }
    // The canvas showing the document; playback does not read it.
    void setCanvasController(QObject* controller) { m_canvasController = controller; }
    QObject* canvasController() const { return m_canvasController; }
    // Seconds of a monotonic clock; ZWReferenceTimeGetCurrent unless set (tests).
    void setClock(Clock clock);

    // Does nothing while playing, without a document or patch, or when the patch's frame rate is 0 or less.
    void startPlayback();
    void stopPlayback();
    bool isPlaying() const { return m_timer != nullptr; }
    void timerFired();

    const std::vector<std::unique_ptr<VivuLayerAudioPlayer>>& layerAudioPlayers() const { return m_players; }

private:
    VivuPlaybackDocument* m_document = nullptr;
    QPointer<QObject> m_canvasController;
    Clock m_clock;
    std::unique_ptr<QTimer> m_timer;
    double m_startTime = 0;
    double m_frameLength = 0;
    qint64 m_startFrame = 0;
    std::vector<std::unique_ptr<VivuLayerAudioPlayer>> m_players;
};
