/*
 * Gives a GUI test its own application folder and a main window made on demand, whose boxes are
 * answered from lists instead of by a user. A test fills answers, confirmations, files or
 * publishAnyway before it triggers a command; each box that needs an answer records its question,
 * takes the front entry and fails the test when the list is empty. Files the window reads at its
 * start must be in place before the first call of window(), which model(), select(), expand() and
 * run() make too. Dialogs that are truly modal are answered from a timer through whenModalWidget.
 */
#include "orbisto/app/tests/guifixture.h"

#include "orbisto/core/project/createproject.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// done is asked before the first wait, so a condition that already holds returns without
// processing events, and once more after the loop, so one met during the last wait still counts.
// It may run many times and should change nothing.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) QTest::qWait(10);
    return done();
}

// Returns at once and must be called before the dialog opens: the dialog's own event loop then
// drives the timer. Timer and clock outlive this call, hence the heap.
void whenModalWidget(std::function<bool(QWidget*)> answer, int timeoutMs)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        // An answer of false, as whenModal gives for a dialog of another type, keeps the polling
        // going until the time is up.
        if (modal && modal->isVisible() && answer(modal)) {
            timer->stop();
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            ADD_FAILURE() << "no dialog came to answer";
        } else {
            return;
        }
        // The timer is still emitting its signal, so its deletion waits for the event loop. The
        // return above keeps both objects for the next tick.
        timer->deleteLater();
        delete clock;
    });
    timer->start();
}

// target must end in "/", as relative paths are appended to it directly. It should be fresh:
// QFile::copy and QFile::link do not replace a file that is already there.
void layOutAppFolder(const QString& target)
{
    const QString source = qs(app_dir()) + QLatin1Char('/');
    QDir().mkpath(target);
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = file.mid(source.size());
        // Whatever is not named here stays behind, Projects/ and Config.ini included. The last
        // case takes pictures of the top level only: a.bmp passes, other/a.bmp does not.
        const bool wanted =
            (rel.startsWith(QStringLiteral("Command/")) && it.fileName() != QStringLiteral("tmp.config")) ||
            (rel.startsWith(QStringLiteral("HtmlPageView/")) && it.fileName() != QStringLiteral("tmp.xml")) ||
            rel == QStringLiteral("CodeChip.xml") || rel.startsWith(QStringLiteral("tips/")) ||
            rel.startsWith(QStringLiteral("Skins/")) ||
            (!rel.contains(QLatin1Char('/')) && rel.endsWith(QStringLiteral(".bmp")));
        if (!wanted) continue;
        QDir().mkpath(QFileInfo(target + rel).path());
        // The tools are linked: they run from here as from the built folder.
        if (QFileInfo(file).isExecutable())
            QFile::link(file, target + rel);
        else
            QFile::copy(file, target + rel);
    }
}

void GuiTest::SetUp()
{
    appDir = qs(dir / "app/");
    layOutAppFolder(appDir);
    // Tips are tested on their own; elsewhere they would only cover the window.
    write_file(dir / "app/Config.ini", "[Config]\nShowTip=0\n");
}

void GuiTest::TearDown()
{
    // The window is closed while still whole, then destroyed; the wait lets pending events run
    // while the temporary folder still exists. A test that never called window() has none to
    // close.
    if (window_) window_->close();
    window_.reset();
    QTest::qWait(0);
}

TFormMain& GuiTest::window()
{
    if (window_) return *window_;
    window_ = std::make_unique<TFormMain>(appDir, scriptedPrompts());
    // The findings before publishing are answered like the other boxes, never by a modal window.
    window_->setPublishCheckDialog([this](const CheckReport& report) {
        publishChecks.append(report);
        // With no answer listed, the findings fail the test and false is returned, as if the user
        // had declined.
        if (publishAnyway.empty()) {
            ADD_FAILURE() << "unexpected check findings before publishing:\n" << ss(checkReportTable(report));
            return false;
        }
        const bool go = publishAnyway.front();
        publishAnyway.pop_front();
        return go;
    });
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return *window_;
}

// The callbacks hold this, so the fixture must outlive whatever uses the result. They read the
// lists when a box comes up, not now, so a test can add answers later.
Prompts GuiTest::scriptedPrompts()
{
    Prompts p;
    p.inputText = [this](QWidget*, const QString& title, const QString& label, QString* text) {
        // Recorded before the answer overwrites *text, so asked keeps the default the box came
        // with.
        asked.append(title + QLatin1Char('|') + label + QLatin1Char('|') + *text);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected input box " << ss(title) << ": " << ss(label);
            return false;
        }
        // nullopt plays Cancel: *text stays and false is returned. An empty string is a real
        // answer and clears the text.
        const std::optional<QString> a = answers.front();
        answers.pop_front();
        if (a) *text = *a;
        return a.has_value();
    };
    p.confirm = [this](QWidget*, const QString& title, const QString& text) {
        confirmed.append(title + QLatin1Char('|') + text);
        if (confirmations.empty()) {
            ADD_FAILURE() << "unexpected confirmation " << ss(text);
            return false;
        }
        const bool ok = confirmations.front();
        confirmations.pop_front();
        return ok;
    };
    p.ask = p.confirm;  // Yes / No answered from the same list as OK / Cancel
    p.inform = [this](QWidget*, const QString& text) { informed.append(text); };
    p.errorReport = [this](QWidget*, const QString& text) { reported.append(text); };
    // Shares answers with the input boxes, so entries must be listed in the order in which boxes
    // and choosers come up.
    p.chooseFolder = [this](QWidget*, const QString& title, QString* folder) {
        asked.append(title + QLatin1Char('|') + *folder);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected folder chooser " << ss(title);
            return false;
        }
        const std::optional<QString> a = answers.front();
        answers.pop_front();
        if (a) *folder = *a;
        return a.has_value();
    };
    // Both choosers take from files and differ only in the recorded kind. kind is kept as a
    // pointer, so it must be a string literal.
    auto choose = [this](const char* kind) {
        return [this, kind](QWidget*, const QString& title, const QString& filter, QString* file) {
            fileChoosers.append(QLatin1String(kind) + QLatin1Char('|') + title + QLatin1Char('|') + filter);
            if (files.empty()) {
                ADD_FAILURE() << "unexpected file chooser " << ss(title);
                return false;
            }
            const std::optional<QString> f = files.front();
            files.pop_front();
            if (f) *file = *f;
            return f.has_value();
        };
    };
    p.chooseSaveFile = choose("save");
    p.chooseOpenFile = choose("open");
    return p;
}

QModelIndex GuiTest::node(std::function<bool(const Tdirdata&)> match)
{
    return model().findNode(match);
}

QModelIndex GuiTest::nodeNamed(const QString& display)
{
    return node([&](const Tdirdata& d) { return d.Display == display; });
}

void GuiTest::select(const QModelIndex& index)
{
    window().workspaceTree()->setCurrentIndex(index);
}

void GuiTest::expand(const QModelIndex& index)
{
    window().workspaceTree()->expand(index);
}

// A missing or disabled command fails the test before trigger(). The assertions leave only this
// function; the calling test goes on.
void GuiTest::run(const char* command)
{
    QAction* a = window().command(QLatin1String(command));
    ASSERT_TRUE(a) << command;
    ASSERT_TRUE(a->isEnabled()) << command << " is disabled";
    a->trigger();
}

QString GuiTest::makeProject(const QString& name, const QString& parent)
{
    // layOutAppFolder brings no Projects/, so the parent folder is made first.
    QDir().mkpath(parent.isEmpty() ? workspace() : parent);
    NewProject p{appDir, parent.isEmpty() ? workspace() : parent, name, QString(), QString()};
    const CreateResult r = createProject(p);
    EXPECT_EQ(r.status, CreateStatus::Created) << ss(r.error);
    return r.folder;
}

// The enter event must come first: Qt sends the move and the drop to the widget that accepted it.
// No drag is running, so source() is null and the files look like they come from outside.
void GuiTest::dropFiles(QWidget* target, const QStringList& files)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& f : files) urls.append(QUrl::fromLocalFile(f));
    mime.setUrls(urls);
    const QPointF at = QRectF(target->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
}
