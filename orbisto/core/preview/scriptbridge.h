// The script bridge: how the editors read and set viewer values in the pages of the embedded
// browsers, through the functions ORB_GetValue, ORB_SetValue and ORB_Call that every project
// page defines. The front end implements it; calls are synchronous and made on the UI thread.
#pragma once

#include <QString>
#include <QStringList>

// The four embedded browsers of the main window.
enum class Browser {
    Preview,       // tab "预览": the preview URL, normally <prj>index.html
    SmallPreview,  // tab "场景", under the scene list: <prj>scene.html showing pano.xml
    Skin,          // tab "皮肤": <prj>SkinView.html
    SkinSite,      // tab "皮肤", sub-tab "网络资源": the online skin page
};

class ScriptBridge {
public:
    virtual ~ScriptBridge() = default;
    // Each returns the page function's result as text, or "" when the browser shows nothing
    // (about:blank), the page has no such function, the script throws or no answer came in time.
    // Nothing is ever shown to the user.
    virtual QString JS_GetValue(Browser browser, const QString& path) = 0;
    virtual QString JS_SetValue(Browser browser, const QString& path, const QString& value) = 0;
    virtual QString JS_Call(Browser browser, const QString& code) = 0;
};

// The viewer variable that tells whether a document is loading.
inline constexpr char kLoadStateVariable[] = "ide.loadstate";

// Exactly "Loading" is busy; any other value, the empty string included, is idle.
bool isLoadingState(const QString& loadState);
// The browser's page reports a document still loading.
bool browserIsLoading(ScriptBridge& bridge, Browser browser);

// The page script for a bridge call: calls the global function with the arguments as strings
// and evaluates to its result as a string, "" when the function is missing or throws.
QString bridgeScript(const QString& function, const QStringList& args);
