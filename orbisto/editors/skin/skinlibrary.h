// The skin library: the folder <app>Skins/ holding skins saved from projects, each as four files
// sharing one identifier: <id>.skin (zip of the project's skin folder), <id>.json (description),
// <id>.jpg (capture of the skin preview) and <id>.png (the capture fitted into 219 x 162).
#pragma once

#include "orbisto/editors/resources/editresult.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

inline constexpr int kSkinPreviewWidth = 219;
inline constexpr int kSkinPreviewHeight = 162;
// The most a skin archive may unpack to (archives come from other people).
inline constexpr qint64 kMaxSkinBytes = qint64(512) * 1024 * 1024;

// "旅游风光", "房产装饰", "地标街景", "商场店铺", "其它".
QStringList skinCategories();

struct SkinDescription {
    QString id;
    QString name;
    QString author;
    int category = -1;  // index into skinCategories(), -1 for none
    QString time;       // as the user chose it, in the system's date-time format
    QString readme;
};

// The description as one line of JSON: {"skin":[{"id":..,"name":..,...}]}, and read back (false
// when text is no such object).
QByteArray skinJson(const SkinDescription& d);
bool parseSkinJson(const QByteArray& text, SkinDescription* d);

// The identifier: now as yyyyMMddhhmmss followed by 4 random decimal digits (18 characters).
QString newSkinId(const QDateTime& now = QDateTime::currentDateTime());
// The preview: the capture itself when it fits into 219 x 162, else stretched to exactly that.
QImage skinPreview(const QImage& capture);

// "皮肤保存": writes <id>.json, .jpg and .png into library (made when missing), then zips the
// project's skin folder into <id>.skin. Refused with "该名称已被占用！" when <id>.skin exists.
EditResult saveSkinToLibrary(const QString& library, const QString& projectDir, SkinDescription description,
                             const QImage& capture);

struct SkinEntry {
    QString archive;  // full path of the .skin file
    QString name;     // file name without extension
    QString preview;  // <name>.png beside it, else <library>/null.preview
    QString caption;  // the description's name, else name
};
// The .skin files of library (extension in any letter case), sorted by name.
QList<SkinEntry> listSkinLibrary(const QString& library);

// "使用该皮肤": unpacks archive into a fresh folder inside the project first; only when that
// succeeded the project's skin folder is replaced by it. Unsafe entries (absolute paths, "..",
// links) or an archive that is not one refuse the whole skin and leave the old skin as it was.
bool useSkin(const QString& archive, const QString& projectDir, QString* error);

// "删除": removes the skin's .jpg, .png, .json and .skin files that exist.
void deleteLibrarySkin(const SkinEntry& entry);
