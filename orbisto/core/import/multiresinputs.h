// Multi-resolution work that is never done twice: a content hash of what the tiles are cut from
// (the scene's six cube faces and tpl_multires.config), kept in multires.inputs beside
// multires.xml, with each input's size and time so that files nobody touched are not read again.
// Reads the disk; reentrant.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

inline constexpr char kMultiresInputsFile[] = "multires.inputs";

struct MultiresInputs {
    struct Stamp {
        QString name;  // "cube/cube_l.jpg", ..., "tpl_multires.config"
        qint64 size = -1;
        qint64 mtimeNs = -1;
    };
    QByteArray hash;  // hex SHA-256 over every input's name, size and bytes, in order
    QList<Stamp> stamps;
};

// The inputs of a scene's run: its six faces (l f r b u d), then the application's configuration.
// sceneFolder and appDir with "/".
QStringList multiresInputPaths(const QString& appDir, const QString& sceneFolder);
// Hashes the inputs. False with error when one cannot be read (a missing face: the run fails too).
bool hashMultiresInputs(const QStringList& paths, MultiresInputs* inputs, QString* error);
// True when the scene's tiles are still current: the record exists, multires.xml and every tile
// it names are there, and the inputs are the recorded ones (by size and time, else by content).
bool multiresUpToDate(const QString& appDir, const QString& sceneFolder);
// Writes the record atomically. False with error when it could not be written.
bool writeMultiresInputs(const QString& sceneFolder, const MultiresInputs& inputs, QString* error);
// Removes the record: the tiles that follow are not known to match anything yet.
bool removeMultiresInputs(const QString& sceneFolder);
