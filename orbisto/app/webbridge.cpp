#include "orbisto/app/webbridge.h"

#include "orbisto/app/webbrowser.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <memory>

QString WebBridge::JS_GetValue(Browser browser, const QString& path)
{
    return call(browser, QStringLiteral("ORB_GetValue"), {path});
}

QString WebBridge::JS_SetValue(Browser browser, const QString& path, const QString& value)
{
    return call(browser, QStringLiteral("ORB_SetValue"), {path, value});
}

QString WebBridge::JS_Call(Browser browser, const QString& code)
{
    return call(browser, QStringLiteral("ORB_Call"), {code});
}

QString WebBridge::call(Browser browser, const QString& function, const QStringList& args)
{
    TWebBrowser* view = browserOf_ ? browserOf_(browser) : nullptr;
    if (!view || view->isBlank()) return {};
    // The answer may come after the wait was given up; it then lands here and is dropped.
    struct Wait {
        QEventLoop loop;
        QString result;
        bool answered = false;
    };
    auto wait = std::make_shared<Wait>();
    std::weak_ptr<Wait> pending = wait;
    view->page()->runJavaScript(bridgeScript(function, args), [pending](const QVariant& value) {
        if (auto w = pending.lock()) {
            w->result = value.toString();
            w->answered = true;
            w->loop.quit();
        }
    });
    if (!wait->answered) {
        QTimer::singleShot(timeoutMs_, &wait->loop, &QEventLoop::quit);
        // Only the page's answer, timers and painting get through meanwhile: a click or key
        // press must not start another command in the middle of this one.
        wait->loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return wait->answered ? wait->result : QString();
}
