/*
 * Runs tilemill on one scene after another and merges the multires.xml it leaves into that scene's
 * scene.xml. makeMultiresolution walks the scenes and sorts their outcomes, processScene does the
 * work of one, and mergeMultiresDocument changes the documents in memory only. The record of the
 * inputs is removed before a run and written again only after the merged document is saved, so it
 * vouches for finished work.
 */
#include "orbisto/core/import/multires.h"

#include "orbisto/core/import/background.h"
#include "orbisto/core/import/multiresinputs.h"
#include "orbisto/core/project/layout.h"
#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr char kMultiresFile[] = "multires.xml";

// Skipped sets no failure and goes into neither list of the result, so the caller sees it only as
// a scene missing from both.
enum class Outcome { Done, Unchanged, Skipped, Failed };

// One scene; Failed with failure set (empty when the runner told the user already).
Outcome processScene(const ImportContext& ctx, const QString& group, const QString& scene, bool force, QString* failure)
{
    JobHost* host = ctx.host;
    // A name that is not plain does not reach the path resolver; the empty folder then ends in the
    // same message as a missing one.
    const QString folder = isPlainName(group) && isPlainName(scene)
                               ? resolveProjectPath(ctx.projectDir, itemFolder(cfScene, group, scene))
                               : QString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        *failure = QStringLiteral("The group \"%1\" has no scene folder \"%2\"").arg(group, scene);
        return Outcome::Failed;
    }
    const QString p = withTrailingSlash(folder);
    const QString multiresPath = p + QLatin1String(kMultiresFile);
    if (!force && multiresUpToDate(ctx.appDir, p)) {
        host->setStatusText(QStringLiteral("未变化，跳过") + scene);
        return Outcome::Unchanged;
    }
    // The record goes before the old result: with it gone, a run that breaks off further down is
    // not taken for up to date next time.
    removeMultiresInputs(p);
    if (QFileInfo::exists(multiresPath)) QFile::remove(multiresPath);
    // An old result that stays could not be told from a new one.
    if (QFileInfo::exists(multiresPath)) return Outcome::Skipped;

    host->showToolOutput(true);
    host->setStatusText(QStringLiteral("正在处理>>>") + scene);
    QStringList faces;
    for (const char* c : {"l", "f", "r", "b", "u", "d"})
        faces.append(p + QStringLiteral("cube/cube_") + QLatin1String(c) + QStringLiteral(".jpg"));
    // Hashed while the tool reads the same files: what the tiles are cut from, not what the faces
    // may become after the run.
    MultiresInputs inputs;
    bool hashed = false;
    const QStringList inputPaths = multiresInputPaths(ctx.appDir, p);
    BackgroundTask hashing([&] { hashed = hashMultiresInputs(inputPaths, &inputs, nullptr); });
    const QString program = QStringLiteral("Command/tilemill");
    const QStringList arguments = QStringList{QStringLiteral("tpl_multires.config")} + faces;
    const QString result = ctx.runner->run(program, arguments);
    // The task writes hashed and inputs through references to locals, so they may be read only
    // after this wait, and the returns below must stay behind it.
    hashing.wait();
    host->appendToolOutput(ctx.runner->commandLine(program, arguments), false);
    if (result != QLatin1String(kToolOK)) {
        *failure = toolFailureText(scene, QStringLiteral("tilemill"), *ctx.runner);
        return Outcome::Failed;
    }
    // The old multires.xml was removed above, so a file found here comes from this run.
    if (!QFileInfo(multiresPath).isFile()) {
        *failure = missingOutputText(scene, QStringLiteral("tilemill"), multiresPath);
        return Outcome::Failed;
    }

    host->setStatusText(QStringLiteral("正在处理scene.xml"));
    XmlDocument document, multires;
    QString error;
    // Saving is the last link of the chain: a failure to load or merge leaves scene.xml on disk as
    // it was.
    if (!document.load(p + QLatin1String(layout::kSceneDocument), &error) || !multires.load(multiresPath, &error) ||
        !mergeMultiresDocument(document, multires, &error) || !document.save(&error)) {
        *failure = error;
        return Outcome::Failed;
    }
    // Without the record the next run only cuts the tiles again.
    if (hashed) writeMultiresInputs(p, inputs, nullptr);
    return Outcome::Done;
}

}  // namespace

bool mergeMultiresDocument(XmlDocument& scene, const XmlDocument& multires, QString* error)
{
    // Looked up before anything is changed, so a false return leaves scene untouched.
    const pugi::xml_node image = xmlFind(multires.root(), "image");
    if (!image) {
        if (error) *error = QStringLiteral("\"%1\" has no image element").arg(multires.path());
        return false;
    }
    if (!xmlFind(scene.root(), "preview"))
        if (const pugi::xml_node preview = xmlFind(multires.root(), "preview")) scene.root().append_copy(preview);
    // The old image is removed through its own parent, wherever it was found; the new one becomes
    // the last child of scene.root().
    if (pugi::xml_node old = xmlFind(scene.root(), "image")) old.parent().remove_child(old);
    scene.root().append_copy(image);
    return true;
}

MultiresResult makeMultiresolution(const ImportContext& ctx, const QString& group, const QStringList& scenes,
                                   bool force)
{
    MultiresResult result;
    JobScope job(ctx.host);
    for (const QString& scene : scenes) {
        job.showProgress();
        QString failure;
        const Outcome outcome = processScene(ctx, group, scene, force, &failure);
        if (outcome == Outcome::Done) result.done.append(scene);
        if (outcome == Outcome::Unchanged) result.unchanged.append(scene);
        // A failed scene does not stop the loop; failed stays set while later scenes are still
        // processed.
        if (outcome != Outcome::Failed) continue;
        result.failed = true;
        if (!failure.isEmpty()) ctx.host->message(failure);
    }
    return result;
}
