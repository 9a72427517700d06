// GUI test fixture: a fresh application folder (the built Command/ tools and templates, tips and
// pictures, no Projects/ and no Config.ini) and a main window whose input and message boxes are answered
// from scripted lists.
#pragma once

#include "orbisto/app/mainwindow.h"
#include "orbisto/app/workspaceview.h"
#include "orbisto/core/check/finding.h"
#include "orbisto/testing/qtstrings.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// The application folder content the window reads, copied from the built application folder
// (its tools linked).
void layOutAppFolder(const QString& target);

// Waits (processing events) until done() is true or timeoutMs passed; returns done().
bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000);

// Answers the next modal dialog: once QApplication::activeModalWidget() is a T, answer(dialog)
// runs inside the dialog's own event loop. Fails the test when none came in time.
template <typename T>
void whenModal(std::function<void(T*)> answer, int timeoutMs = 5000);
void whenModalWidget(std::function<bool(QWidget*)> answer, int timeoutMs);

template <typename T>
void whenModal(std::function<void(T*)> answer, int timeoutMs)
{
    whenModalWidget(
        [answer](QWidget* w) {
            T* dialog = qobject_cast<T*>(w);
            if (!dialog) return false;
            answer(dialog);
            return true;
        },
        timeoutMs);
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The window, made and shown on first use.
    TFormMain& window();
    WorkspaceViewModel& model() { return *window().workspaceModel(); }
    QModelIndex node(std::function<bool(const Tdirdata&)> match);
    QModelIndex nodeNamed(const QString& display);
    void select(const QModelIndex& index);
    void expand(const QModelIndex& index);
    void run(const char* command);
    // Files dragged from the desktop's file manager and dropped on the centre of target: enter,
    // move and drop events; the drop must be accepted.
    void dropFiles(QWidget* target, const QStringList& files);
    // A project made from the shipped template, as the application makes it; returns its folder.
    QString makeProject(const QString& name, const QString& parent = QString());
    QString workspace() const { return appDir + QStringLiteral("Projects/"); }
    // The input, message and file boxes answered from the lists below, as the window gets them.
    Prompts scriptedPrompts();

    TempDir dir;
    QString appDir;                              // with trailing "/"
    std::deque<std::optional<QString>> answers;  // input boxes and folder choosers in turn; nullopt cancels
    std::deque<bool> confirmations;              // OK / Cancel (or Yes / No) in turn
    QStringList asked;      // "title|label|default" of every input box, "title|start folder" of choosers
    QStringList confirmed;  // "title|text" of every confirmation
    QStringList informed;   // user messages
    QStringList reported;   // error reports
    std::deque<std::optional<QString>> files;  // file choosers in turn; nullopt cancels
    QStringList fileChoosers;                  // "save|title|filter" or "open|..." of every chooser
    std::deque<bool> publishAnyway;            // answers when the check before publishing finds errors
    QList<CheckReport> publishChecks;          // the reports shown before publishing

private:
    std::unique_ptr<TFormMain> window_;
};
