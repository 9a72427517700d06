// Patching the top or bottom cube face of a scene: the face is exported to a JPEG, retouched
// elsewhere and imported back. An import keeps the previous face as "<face>.bak" until the patch
// is confirmed or undone, and remakes the face's list thumbnail. One patch per dialog; not shared
// between threads.
#pragma once

#include <QSize>
#include <QString>

enum TUpDownType { udtUp, udtDown, udtAll };

// The chosen export name with the extension ".jpg" in place of any other: "a/sky.png" -> "a/sky.jpg".
QString jpegFileName(const QString& chosen);

class CubePatch {
public:
    // sceneFolder: the scene's folder (trailing separator optional); type: udtUp or udtDown.
    CubePatch(const QString& sceneFolder, TUpDownType type);
    CubePatch(const CubePatch&) = delete;
    CubePatch& operator=(const CubePatch&) = delete;

    // FN: <scene>/cube/cube_u.jpg or cube_d.jpg; empty for udtAll.
    const QString& faceFile() const { return face_; }
    QString backupFile() const { return face_ + QStringLiteral(".bak"); }
    bool hasFace() const;
    // The size a face of this scene has: the patched face's, else that of another face of the
    // cube; invalid when the scene has no readable face.
    QSize faceSize() const;

    // Writes the face as it is to jpegFileName(chosen) and returns that name in written. False
    // with error when there is no face or the file could not be written (nothing is left then).
    bool exportFace(const QString& chosen, QString* written, QString* error) const;

    // Replaces the face with the picture at source and remakes its thumbnail. A JPEG of the face's
    // size is taken byte for byte; another format is re-encoded; a picture of the face's
    // proportions but another size is scaled to the face size (resized is then true). False with
    // error, and the face untouched, when source cannot be read or has other proportions; false
    // with error after the face was replaced when only the thumbnail failed.
    bool importFace(const QString& source, bool* resized, QString* error);

    // Whether an import replaced the face since the patch began (or was last confirmed or undone).
    bool imported() const { return imported_; }
    // Keeps the imported face and drops the backup.
    bool confirm(QString* error);
    // Puts the face back as it was before the first import (removing it when there was none) and
    // remakes the thumbnail. False with error when the backup could not be restored.
    bool undo(QString* error);

private:
    bool takeBackup(QString* error);
    bool remakeThumbnail(QString* error) const;

    QString scene_;
    QString face_;
    TUpDownType type_;
    bool imported_ = false;
    bool hadFace_ = false;  // whether a face existed before the first import (the backup holds it)
};
