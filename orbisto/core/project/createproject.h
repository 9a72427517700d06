// Making a new folder or project (from the application folder's template archive), and new scene
// groups.
// Reentrant; each call reads the templates it needs from the application folder.
#pragma once

#include "orbisto/core/project/names.h"
#include "orbisto/core/project/templatearchive.h"

#include <QString>

enum class CreateStatus {
    Created,
    Refused,  // the typed name or caption cannot be used (see refusal); nothing was written
    Failed,   // a template or index file is missing or broken, or a folder or file could not be
              // written: see error
};

struct NewProject {
    QString appDir;     // application folder (Command/ holds the templates)
    QString parentDir;  // the folder the project goes into
    QString name;       // display name, also the folder name
    QString webMap;     // map provider and key settings put into tour.xml
    QString webMapKey;
};

struct CreateResult {
    CreateStatus status = CreateStatus::Failed;
    QString folder;  // the new project folder (with "/") or the new group's name
    QString error;   // why it failed
    NewNameCheck refusal = NewNameCheck::Ok;
};

// <parent><name>/ for a new folder: refused when name is blank, not a plain folder name or taken
// in any letter case; failed when the parent is missing or the folder cannot be made.
CreateResult createFolder(const QString& parentDir, const QString& name);

// <parent><name>/ with the unpacked template, tour.xml's #WebMap#/#WebMapKey# filled in (saved as
// UTF-16 LE), a first group with scene/TourGroups.xml and its GroupScenes.xml, and project.xml's
// name and datetime. The folder is made as by createFolder; a project that fails half-way is
// removed again. result.folder = project.
CreateResult createProject(const NewProject& project, const UnpackProgressFn& progress = {});

// A new group G<stamp> below scene/ with caption: a groupitem appended to scene/TourGroups.xml and
// GroupScenes.xml written from the template. Refused (Empty) for a blank caption; nothing is
// written when TourGroups.xml or the template is missing or broken. result.folder = the group's
// folder name.
CreateResult createGroup(const QString& appDir, const QString& projectDir, const QString& caption);
