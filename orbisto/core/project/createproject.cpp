/*
 * Makes new folders, projects and scene groups on disk and reports each outcome as a CreateResult.
 * createProject reads its text templates first, lets createFolder check the name and make the
 * folder, then unpacks the archive into it and edits the unpacked files; a failing step ends the
 * chain and the folder is removed. createGroup likewise loads what it needs before making a
 * folder, and removes that folder when a save fails.
 */
#include "orbisto/core/project/createproject.h"

#include "orbisto/core/project/folders.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/textfile.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QDir>
#include <QFileInfo>

namespace {

CreateResult failed(const QString& error)
{
    return {CreateStatus::Failed, QString(), error};
}

QString appFile(const QString& appDir, const char* rel)
{
    return withTrailingSlash(appDir) + QLatin1String(rel);
}

// The settings go into attribute values of tour.xml: markup characters must not break it.
QString xmlEscaped(const QString& value)
{
    // The apostrophe is replaced last: done first, the & of its &apos; would itself be escaped by
    // toHtmlEscaped. So a'b&c becomes a&apos;b&amp;c.
    return value.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&apos;"));
}

// Works on the raw text of tour.xml, not on a parsed document, which is why both values must be
// escaped here.
bool fillTourPlaceholders(const QString& projectDir, const NewProject& p, QString* error)
{
    const QString tour = resolveProjectPath(projectDir, QString::fromLatin1(layout::kTourXml));
    QString text;
    if (!readTextFile(tour, &text, error)) return false;
    text = substitutePlaceholders(text, {{QStringLiteral("#WebMap#"), xmlEscaped(p.webMap)},
                                         {QStringLiteral("#WebMapKey#"), xmlEscaped(p.webMapKey)}});
    return writeUtf16LeText(tour, text, error);
}

// One generated name fills both templates, so the group list and the group's own list agree with
// the folder on disk. A failed write leaves that folder behind; createProject then removes the
// whole project.
bool writeFirstGroup(const QString& projectDir, const QString& tourGroupsTemplate, const QString& groupScenesTemplate,
                     QString* group, QString* error)
{
    QString sceneDir;
    if (!makeProjectFolder(projectDir, QString::fromLatin1(layout::kSceneFolder), &sceneDir, error)) return false;
    if (!makeGeneratedFolder(sceneDir, QLatin1Char('G'), group, error)) return false;
    const QList<QPair<QString, QString>> name = {{QStringLiteral("#GROUPNAME#"), *group}};
    return writeUtf16LeText(resolveProjectPath(projectDir, QString::fromLatin1(layout::kTourGroupsXml)),
                            substitutePlaceholders(tourGroupsTemplate, name), error) &&
           writeUtf16LeText(resolveProjectPath(projectDir, groupScenesRelPath(*group)),
                            substitutePlaceholders(groupScenesTemplate, name), error);
}

bool writeProjectIdentity(const QString& projectDir, const QString& name, QString* error)
{
    XmlDocument doc;
    if (!loadProjectDocument(projectDir, QString::fromLatin1(layout::kProjectXml), &doc, error)) return false;
    xmlSetAttr(doc.root(), "name", name);
    xmlSetAttr(doc.root(), "datetime", systemDateTimeText(QDateTime::currentDateTime()));
    return doc.save(error);
}

CreateResult refused(NewNameCheck why)
{
    CreateResult r{CreateStatus::Refused, QString(), QString()};
    r.refusal = why;
    return r;
}

}  // namespace

CreateResult createFolder(const QString& parentDir, const QString& name)
{
    const QString parent = withTrailingSlash(parentDir);
    // Tested before the name, because checkNewEntryName looks for a clash inside this folder. The
    // single arg call fills all places at once, so a "%2" within the parent path is not taken for
    // a placeholder.
    if (!QFileInfo(parent).isDir())
        return failed(
            QStringLiteral("Cannot create the folder \"%1%2\": the folder \"%1\" does not exist").arg(parent, name));
    const NewNameCheck check = checkNewEntryName(parent, name);
    if (check != NewNameCheck::Ok) return refused(check);
    // mkdir also fails when the entry has appeared since the check, so Created means that this
    // very call made the folder. The cleanup in createProject relies on that.
    if (!QDir(parent).mkdir(name)) return failed(QStringLiteral("Cannot create the folder \"%1%2\"").arg(parent, name));
    return {CreateStatus::Created, parent + name + QLatin1Char('/'), QString()};
}

CreateResult createProject(const NewProject& p, const UnpackProgressFn& progress)
{
    const QString archive = appFile(p.appDir, layout::kProjectArchive);
    QString tourGroupsTemplate, groupScenesTemplate, error;
    // The archive and both templates are checked before the folder is made, so a missing one
    // leaves nothing on disk.
    if (!QFileInfo(archive).isFile())
        return failed(QStringLiteral("The project template \"%1\" does not exist").arg(archive));
    if (!readTextFile(appFile(p.appDir, layout::kTourGroupsTemplate), &tourGroupsTemplate, &error) ||
        !readTextFile(appFile(p.appDir, layout::kGroupScenesTemplate), &groupScenesTemplate, &error))
        return failed(error);

    const CreateResult folder = createFolder(p.parentDir, p.name);
    if (folder.status != CreateStatus::Created) return folder;
    const QString projectDir = folder.folder;

    QString group;
    // The order matters: the later steps edit files that unpacking puts in place, and && stops at
    // the first failure, so error keeps that step's message.
    if (unpackArchive(archive, projectDir, progress, &error) && fillTourPlaceholders(projectDir, p, &error) &&
        writeFirstGroup(projectDir, tourGroupsTemplate, groupScenesTemplate, &group, &error) &&
        writeProjectIdentity(projectDir, p.name, &error))
        return {CreateStatus::Created, projectDir, QString()};
    // createFolder has just made this folder, so no older content is deleted; the null argument
    // leaves error to the step that failed.
    removeFolderTree(projectDir, nullptr);
    return failed(error);
}

CreateResult createGroup(const QString& appDir, const QString& projectDir, const QString& caption)
{
    // Only the test trims: a caption with outer spaces is stored as typed.
    if (caption.trimmed().isEmpty()) return refused(NewNameCheck::Empty);
    QString groupScenesTemplate, error;
    if (!readTextFile(appFile(appDir, layout::kGroupScenesTemplate), &groupScenesTemplate, &error))
        return failed(error);
    XmlDocument tourGroups;
    if (!loadProjectDocument(projectDir, QString::fromLatin1(layout::kTourGroupsXml), &tourGroups, &error))
        return failed(error);
    pugi::xml_node groups = tourGroupsContainer(tourGroups, &error);
    if (!groups) return failed(error);

    QString sceneDir, group;
    if (!makeProjectFolder(projectDir, QString::fromLatin1(layout::kSceneFolder), &sceneDir, &error) ||
        !makeGeneratedFolder(sceneDir, QLatin1Char('G'), &group, &error))
        return failed(error);

    // The group's own list first: a project whose group list names a group without one does not
    // open, so a crash between the two saves must leave only an unlisted folder.
    const QString text = substitutePlaceholders(groupScenesTemplate, {{QStringLiteral("#GROUPNAME#"), group}});
    // Changes the document in memory only; TourGroups.xml on disk stays as it was until the save
    // below.
    pugi::xml_node item = groups.append_child("groupitem");
    xmlSetAttr(item, "name", group);
    xmlSetAttr(item, "caption", caption);
    if (!writeUtf16LeText(resolveProjectPath(projectDir, groupScenesRelPath(group)), text, &error) ||
        !tourGroups.save(&error)) {
        removeFolderTree(sceneDir + group, nullptr);
        return failed(error);
    }
    return {CreateStatus::Created, group, QString()};
}
