// A real project for the fuzz targets of the project files: made once from the application
// folder's template in a sandbox (two scenes, a plane-map index, the flat lists, a preview
// document), restored before each input, and the commands of the application that read its
// files, run over whatever the input made of one of them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

struct FuzzProject {
    QString app;      // application folder
    QString sandbox;  // holds only "ws/" before and after every command
    QString project;  // sandbox + "ws/tour/"
    QString group;    // the first group's folder name
    QStringList scenes;
    std::map<QString, QByteArray> files;  // every .xml and .json of the project after set-up
};

// The project in <parent>/ws/tour/. False with error when any step failed.
bool makeFuzzProject(const QString& app, const QString& parent, FuzzProject* out, QString* error);

// Puts every file of the snapshot back and removes groups made since.
void restoreFuzzProject(const FuzzProject& p);

// The documents below the project that load now (relative paths).
QStringList loadableDocuments(const FuzzProject& p);

// Every command that reads the project's index and item documents, with names taken from the
// fixed set-up and from the documents as they read now. Failures are expected and ignored.
void runProjectCommands(const FuzzProject& p);

// What must hold after the commands whatever the input was; aborts with a message otherwise:
// every document that loaded before still loads, the flat JSON lists parse, and nothing was
// written outside the project.
void checkProjectAfterCommands(const FuzzProject& p, const QStringList& loadableBefore);

// A document's bytes loaded, saved and loaded again must give the same bytes on the next save,
// and a saved document must load. Aborts otherwise.
void checkSaveRoundTrip(const QByteArray& bytes);
