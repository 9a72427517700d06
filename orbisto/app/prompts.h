// The input boxes and message boxes the window asks through. Replaceable as a whole so that tests
// can answer them; the standard set uses QInputDialog and QMessageBox. UI thread only.
#pragma once

#include <QString>
#include <functional>

class QWidget;

struct Prompts {
    // An input box; false when cancelled. text holds the default on entry and the answer on exit.
    std::function<bool(QWidget* parent, const QString& title, const QString& label, QString* text)> inputText;
    // A warning box with OK and Cancel; true for OK.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirm;
    // A question with Yes and No; true for Yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> ask;
    // A message the user only acknowledges (user errors such as "重命名失败！...").
    std::function<void(QWidget* parent, const QString& text)> inform;
    // The report of an error that ended a command (a broken file, a failed write).
    std::function<void(QWidget* parent, const QString& text)> errorReport;
    // A folder chooser; false when cancelled. folder holds the start folder on entry and the choice
    // on exit.
    std::function<bool(QWidget* parent, const QString& title, QString* folder)> chooseFolder;
    // File choosers for saving and opening; false when cancelled. filter as Qt writes it
    // ("Jpg Files (*.jpg)"); file holds the chosen path on exit.
    std::function<bool(QWidget* parent, const QString& title, const QString& filter, QString* file)> chooseSaveFile;
    std::function<bool(QWidget* parent, const QString& title, const QString& filter, QString* file)> chooseOpenFile;
};

Prompts standardPrompts();
