// The picture, sound and video files a project's resources are made of, told by their extension.
// The lists are the one place that knows them; constant, shared by every thread.
#pragma once

#include <QString>
#include <QStringList>

// Extensions in lower case with their dot, in the order they are shown to the user.
const QStringList& pictureExtensions();  // .jpg .png .gif
const QStringList& soundExtensions();    // .mp3 .wav
const QStringList& videoExtensions();    // .webm .mp4 .mov .flv

enum class MediaKind { None, Picture, Sound, Video };

// The kind of a file by the extension after its name's last ".", compared exactly as written
// (a ".JPG" file is none).
MediaKind mediaKindOf(const QString& fileName);
