/*
 * Builds the start-up state with no project open: openProject equals workspaceRoot, which is how
 * projectOpen() reports false.
 */
#include "orbisto/core/shell/appstate.h"

#include "orbisto/core/project/projectpaths.h"

AppState initialAppState(const QString& appDir)
{
    AppState s;
    s.appDir = withTrailingSlash(appDir);
    s.workspaceRoot = s.appDir + QLatin1String(layout::kWorkspaceFolder) + QLatin1Char('/');
    s.openProject = s.workspaceRoot;
    return s;
}
