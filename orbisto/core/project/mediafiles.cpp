/*
 * Holds the extension lists for pictures, sounds and videos, each built once on first use, and
 * sorts a file name into one of them by its last extension.
 */
#include "orbisto/core/project/mediafiles.h"

const QStringList& pictureExtensions()
{
    static const QStringList list = {QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".gif")};
    return list;
}

const QStringList& soundExtensions()
{
    static const QStringList list = {QStringLiteral(".mp3"), QStringLiteral(".wav")};
    return list;
}

const QStringList& videoExtensions()
{
    static const QStringList list = {QStringLiteral(".webm"), QStringLiteral(".mp4"), QStringLiteral(".mov"),
                                     QStringLiteral(".flv")};
    return list;
}

MediaKind mediaKindOf(const QString& fileName)
{
    // For "a.b.mp4" dot is 3 and ext is ".mp4", hence Video; a name ending in a dot gives "." and
    // None.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return MediaKind::None;
    const QString ext = fileName.mid(dot);
    if (pictureExtensions().contains(ext)) return MediaKind::Picture;
    if (soundExtensions().contains(ext)) return MediaKind::Sound;
    if (videoExtensions().contains(ext)) return MediaKind::Video;
    return MediaKind::None;
}
