/*
 * Fills a set of callbacks with the standard Qt dialogs, each of which blocks until the user
 * answers. Callbacks that take a pointer read the starting value from it, so it must not be null,
 * and write to it only after a confirmed choice.
 */
#include "orbisto/app/prompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

Prompts standardPrompts()
{
    Prompts p;
    p.inputText = [](QWidget* parent, const QString& title, const QString& label, QString* text) {
        bool ok = false;
        // OK on an empty box also counts as an answer: the result is true and the text empty, so
        // callers must check for that themselves.
        const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, *text, &ok);
        if (ok) *text = answer;
        return ok;
    };
    p.confirm = [](QWidget* parent, const QString& title, const QString& text) {
        // Cancel is the default button, so a hasty Enter confirms nothing; closing the box counts
        // as Cancel too.
        return QMessageBox::warning(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) ==
               QMessageBox::Ok;
    };
    p.ask = [](QWidget* parent, const QString& title, const QString& text) {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    p.inform = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, QStringLiteral("提示"), text);
    };
    p.errorReport = [](QWidget* parent, const QString& text) {
        QMessageBox::critical(parent, QStringLiteral("错误"), text);
    };
    p.chooseFolder = [](QWidget* parent, const QString& title, QString* folder) {
        const QString chosen = QFileDialog::getExistingDirectory(parent, title, *folder);
        // Qt reports a cancelled chooser as an empty path.
        if (chosen.isEmpty()) return false;
        *folder = chosen;
        return true;
    };
    p.chooseSaveFile = [](QWidget* parent, const QString& title, const QString& filter, QString* file) {
        const QString chosen = QFileDialog::getSaveFileName(parent, title, *file, filter);
        if (!chosen.isEmpty()) *file = chosen;
        return !chosen.isEmpty();
    };
    p.chooseOpenFile = [](QWidget* parent, const QString& title, const QString& filter, QString* file) {
        const QString chosen = QFileDialog::getOpenFileName(parent, title, *file, filter);
        if (!chosen.isEmpty()) *file = chosen;
        return !chosen.isEmpty();
    };
    return p;
}
