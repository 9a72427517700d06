// orbisto-cli skins and use-skin: the skin library of <app>Skins/ and "使用该皮肤" on the console.
#include "cli.h"
#include "orbisto/editors/skin/skinlibrary.h"

#include <QFileInfo>

namespace {

QString libraryFolder(const Args& args)
{
    return args.app + QStringLiteral("Skins");
}

// SKIN as given: a .skin file, else a library skin by its identifier, else by its name (which
// must then be unique). False with error otherwise.
bool findSkin(const Args& args, const QString& skin, QString* archive, QString* error)
{
    if (QFileInfo(skin).isFile()) {
        *archive = QFileInfo(skin).absoluteFilePath();
        return true;
    }
    const QList<SkinEntry> library = listSkinLibrary(libraryFolder(args));
    QStringList byName;
    for (const SkinEntry& e : library) {
        if (e.name == skin) {
            *archive = e.archive;
            return true;
        }
        if (e.caption == skin) byName.append(e.archive);
    }
    if (byName.size() == 1) {
        *archive = byName.front();
        return true;
    }
    *error = byName.isEmpty()
                 ? QStringLiteral("no skin \"%1\": give a .skin file, or a skin of %2/ by its identifier or name")
                       .arg(skin, libraryFolder(args))
                 : QStringLiteral("Several skins are named \"%1\": give one by its identifier").arg(skin);
    return false;
}

}  // namespace

int skinsCommand(const Args& args)
{
    if (args.positional.size() != 1) return usageError(QStringLiteral("skins takes no arguments"));
    for (const SkinEntry& e : listSkinLibrary(libraryFolder(args)))
        print(QStringList{e.name, e.caption}.join(QLatin1Char('\t')));
    return 0;
}

int useSkinCommand(const Args& args)
{
    if (args.positional.size() != 3) return usageError(QStringLiteral("use-skin takes PROJECT and SKIN"));
    QString project, archive, error;
    if (!findProject(args, args.positional[1], &project, &error) ||
        !findSkin(args, args.positional[2], &archive, &error))
        return fail(error);
    if (!useSkin(archive, project, &error))
        return fail(
            QStringLiteral("The skin \"%1\" was not applied, the project keeps its skin: %2").arg(archive, error));
    return 0;
}
