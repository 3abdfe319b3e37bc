#pragma once

#include "ElementStage.h"
#include "MovieTestSupport.h"
#include "QBTVideoClip.h"
#include "VivuMovieBaseNode.h"

#include <gtest/gtest.h>

// Movies and a stage for the video element's tests (the element's and its writer's).

// A short solid-colour movie of the size, in the container of the name's extension.
inline QString solidMovie(const QString& name, const QString& size)
{
    return testMovie(name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("color=c=0x3060c0:s=%1:r=5:d=0.4").arg(size), QStringLiteral("-c:v"),
                            QStringLiteral("mjpeg"), QStringLiteral("-q:v"), QStringLiteral("2"),
                            QStringLiteral("-pix_fmt"), QStringLiteral("yuvj444p")});
}

inline std::shared_ptr<QBTVideoClip> placeVideo(ElementStage& stage, const QString& moviePath, const QRectF& frame)
{
    auto video = VivuLayer::create<QBTVideoClip>(QStringLiteral("video"));
    stage.container->addElement(video);
    if (!moviePath.isEmpty()) {
        EXPECT_TRUE(video->movieNode()->loadMovieFromPath(moviePath));
    }
    video->applyLayoutFrame(frame);
    return video;
}
