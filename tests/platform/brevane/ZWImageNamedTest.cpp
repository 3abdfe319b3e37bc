/*
 * Checks ZWImageNamed, which looks up a picture by name in the resource folder and in its images
 * subfolder, with or without an extension, and caches what it reads. Names that are empty,
 * unknown, absolute, climb with "..", hold a backslash or name a folder answer a null image.
 * ZWSetImageForName registers a picture that takes precedence over the file of the same name until
 * a null image unregisters it.
 */
#include "ZWImageNamed.h"

#include "PlinthResourceDir.h"

#include <gtest/gtest.h>

TEST(ZWImageNamedTest, AnswersTheResourcesPicturesByNameOnceRead)
{
    // A name without an extension is found under images/ in the resource folder, as the comparison
    // with the file below shows.
    const QImage picture = ZWImageNamed(QStringLiteral("ui_playbutton_bg"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(60, 60));
    // Read once: later calls answer the same picture.
    EXPECT_EQ(ZWImageNamed(QStringLiteral("ui_playbutton_bg")).cacheKey(), picture.cacheKey());
    const QImage fromFile(QStringLiteral(PLINTH_RESOURCE_DIR "/images/ui_playbutton_bg.png"));
    // Converting to the file's format first makes the comparison about pixels rather than storage
    // format.
    EXPECT_EQ(picture.convertToFormat(fromFile.format()), fromFile);
    // With its extension, and from the resources folder itself.
    EXPECT_FALSE(ZWImageNamed(QStringLiteral("ui_playbutton_bg_darker.png")).isNull());
    EXPECT_EQ(ZWImageNamed(QStringLiteral("ui_icon_image")).size(),
              QImage(QStringLiteral(PLINTH_RESOURCE_DIR "/ui_icon_image.png")).size());
}

TEST(ZWImageNamedTest, UnknownAndUnsafeNamesAnswerNone)
{
    for (const char* name : {"", "no_such_picture", "../resources/ui_icon_image", "/etc/passwd", "images/../ui_icon_image",
                             "fonts", "images/", "ui_icon_image\\x"}) {
        EXPECT_TRUE(ZWImageNamed(QString::fromUtf8(name)).isNull()) << name;
    }
}

TEST(ZWImageNamedTest, RegisteredPicturesComeFirstUntilUnregistered)
{
    QImage mine(4, 3, QImage::Format_ARGB32);
    mine.fill(Qt::green);
    ZWSetImageForName(mine, QStringLiteral("outside_app_icon"));
    EXPECT_EQ(ZWImageNamed(QStringLiteral("outside_app_icon")), mine);

    ZWSetImageForName(mine, QStringLiteral("ui_icon_image"));
    EXPECT_EQ(ZWImageNamed(QStringLiteral("ui_icon_image")), mine);
    // Registering a null image removes the registration, so the resource file is answered again.
    ZWSetImageForName(QImage(), QStringLiteral("ui_icon_image"));
    EXPECT_EQ(ZWImageNamed(QStringLiteral("ui_icon_image")).size(),
              QImage(QStringLiteral(PLINTH_RESOURCE_DIR "/ui_icon_image.png")).size());
    ZWSetImageForName(QImage(), QStringLiteral("outside_app_icon"));
    EXPECT_TRUE(ZWImageNamed(QStringLiteral("outside_app_icon")).isNull());
}
