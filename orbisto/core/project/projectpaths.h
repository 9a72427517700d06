// Paths inside a project folder: any spelling of a project-relative path ("Scene\G…\S…\scene.xml",
// "Include/PublicResource.xml") reaches the one file on disk; new fixed folders are made in their
// lower-case spelling. Also the URL form documents use (%FIRSTXML%). Reentrant; reads the disk.
#pragma once

#include "orbisto/core/project/layout.h"

#include <QString>

// The folder with exactly one trailing "/".
QString withTrailingSlash(const QString& folder);

// Absolute path of relPath inside projectDir ("\" and "/" both separate). Each component that
// exists is matched without regard to case (an exact match wins); components that do not exist
// yet keep their spelling, except the fixed project folders, which take their lower-case form.
// Empty when relPath is absolute or climbs out of the project with "..".
QString resolveProjectPath(const QString& projectDir, const QString& relPath);

// Resolves relFolder and creates what is missing of it. False with error when it failed.
bool makeProjectFolder(const QString& projectDir, const QString& relFolder, QString* folder, QString* error);

// A folder is a project when it holds tour.xml (in any letter case).
bool isProjectFolder(const QString& folder);

// Path to URL: "%FIRSTXML%/" + the path with "/" separators, all lower case; a value that
// already contains %FIRSTXML% (any case) is returned unchanged.
QString pathToUrl(const QString& relPath);

// URL to path: lower-cased, the first %swfpath% and the first %firstxml% removed, then resolved
// inside projectDir like any project path. Empty when it would leave the project.
QString urlToPath(const QString& projectDir, const QString& url);

// The scene document of an item: scene/<G>/<S>/scene.xml, object/<S>/scene.xml,
// gigaimage/<S>/scene.xml or panovideo/<S>/scene.xml, resolved inside projectDir.
QString itemDocumentPath(const QString& projectDir, TContentFlag kind, const QString& group, const QString& item);
// The item's folder relative to the project, without trailing separator ("scene/<G>/<S>").
QString itemFolder(TContentFlag kind, const QString& group, const QString& item);
