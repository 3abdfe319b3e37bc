/*
 * Drives real-time playback. startPlayback records the clock time and the document's frame,
 * creates and prerolls audio players for layers with sound, and starts a precise Qt timer whose
 * ticks call timerFired. timerFired turns elapsed clock time into a frame, wraps it at the patch's
 * duration and posts the time notification only when the frame changed. isPlaying simply means a
 * timer exists, so stopPlayback and the destructor key off the timer alone.
 */
#include "VivuPlayer.h"

#include "VivuDocumentServices.h"
#include "VivuDocumentTime.h"
#include "VivuLayer.h"
#include "VivuLayerAudioPlayer.h"
#include "VivuPatch.h"
#include "ZWNotificationCenter.h"
#include "ZWSystemInfo.h"

#include <QTimer>
#include <cmath>

VivuPlayer::VivuPlayer() : m_clock(ZWReferenceTimeGetCurrent) {}

VivuPlayer::~VivuPlayer()
{
    stopPlayback();
}

void VivuPlayer::setClock(Clock clock)
{
    // An empty function falls back to the reference clock, so m_clock is always callable.
    m_clock = clock ? std::move(clock) : Clock(ZWReferenceTimeGetCurrent);
}

void VivuPlayer::startPlayback()
{
    if (isPlaying() || !m_document)
        return;
    VivuPatch* patch = m_document->tiledPatch();
    if (!patch)
        return;
    const double fps = patch->framesPerSecond();
    // Written as !(fps > 0) so that NaN is rejected too.
    if (!(fps > 0) || !std::isfinite(fps))
        return;
    const qint64 startFrame = m_document->currentFrame();

    for (const VivuLayerPtr& layer : patch->layers()) {
        if (!layer->supportsAudio() || !layer->hasAudio())
            continue;
        if (std::unique_ptr<VivuLayerAudioPlayer> player = VivuLayerAudioPlayer::create(layer, m_clock)) {
            // Start position in seconds: frame 90 at 30 fps prerolls at 3.0 s, within 0 to
            // duration / fps.
            player->prerollPlaybackAtPatchTime(double(startFrame) / fps, 0, double(patch->durationInFrames()) / fps);
            m_players.push_back(std::move(player));
        }
        // Checked after each push, so only layers that produced a player count toward the eight.
        if (m_players.size() >= size_t(kMaximumLayerAudioPlayers))
            break;
    }

    m_frameLength = 1 / fps;
    m_timer = std::make_unique<QTimer>();
    m_timer->setTimerType(Qt::PreciseTimer);
    // 1/60 s is 16.67 ms, rounded to a 17 ms interval.
    m_timer->setInterval(int(std::lround(kTimerInterval * 1000)));
    // The timer is the connection's context object, so resetting the timer also drops the
    // connection.
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { timerFired(); });
    m_timer->start();
    m_startTime = m_clock();
    m_startFrame = startFrame;
    for (const std::unique_ptr<VivuLayerAudioPlayer>& player : m_players)
        player->startPlayback();
    // Syncs immediately. With elapsed near 0 the frame is the start frame, so nothing is posted
    // unless that frame wraps past the end.
    timerFired();
}

void VivuPlayer::stopPlayback()
{
    if (!isPlaying())
        return;
    for (const std::unique_ptr<VivuLayerAudioPlayer>& player : m_players)
        player->stopPlayback();
    m_players.clear();
    m_timer->stop();
    m_timer.reset();
    // m_frameLength is kept; only the start time is cleared.
    m_startTime = 0;
}

void VivuPlayer::timerFired()
{
    if (!m_document || !(m_frameLength > 0))
        return;
    VivuPatch* patch = m_document->tiledPatch();
    if (!patch)
        return;
    const qint64 duration = patch->durationInFrames();
    const qint64 current = m_document->currentFrame();
    // The 0.01 frame of slack absorbs clock jitter. At 30 fps, 0.09999 s gives 2.9997 + 0.01 =
    // 3.0097, so frame 3 rather than 2.
    const double elapsed = std::floor((m_clock() - m_startTime) / m_frameLength + 0.01);
    if (!std::isfinite(elapsed))
        return;
    qint64 frame = qint64(elapsed) + m_startFrame;
    // Wraps only at or past the end: duration 100, start 95, 10 frames elapsed gives 105 % 100 =
    // 5.
    if (duration > 0 && frame >= duration)
        frame %= duration;
    if (frame == current)
        return;
    m_document->setCurrentFrame(frame);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentTimeDidChangeNotification, ZWObjectRef(m_document));
}
