// The application state every part of the authoring application reads: which application
// folder, workspace, project, group and item are open. One instance, owned by the main window.
#pragma once

#include "orbisto/core/project/layout.h"
#include "orbisto/core/shell/settings.h"

#include <QString>

struct AppState {
    QString appDir;         // application folder, with a trailing "/"
    QString workspaceRoot;  // appDir + "Projects/"
    QString openProject;    // open project folder with "/"; equals workspaceRoot when none is open
    QString openGroup;      // folder name of the selected group; empty when none
    QString openItem;       // folder name of the scene, object or giga image in the scene editor
    TContentFlag contentKind = cfScene;
    QString groupStartScene;  // start scene of the open group
    QString previewUrl;       // page in the preview browser; <open project>index.html once opened
    QString copiedPath;       // remembered by the copy command; empty when none
    AppSettings settings;     // Config.ini

    bool projectOpen() const { return openProject != workspaceRoot; }
};

// The state at start-up for an application folder: workspace root <app>Projects/, no project,
// default settings.
AppState initialAppState(const QString& appDir);
