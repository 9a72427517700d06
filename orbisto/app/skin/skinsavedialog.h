// The dialog "皮肤保存": the capture of the skin browser above the description of the skin to
// save into the library (name, author, category, time, readme). UI thread only.
#pragma once

#include "orbisto/editors/skin/skinlibrary.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;

class TFrmSkinSave : public QDialog {
    Q_OBJECT
public:
    TFrmSkinSave(const QImage& capture, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* authorEdit() const { return author_; }
    QComboBox* categoryList() const { return category_; }
    QDateTimeEdit* timeEdit() const { return time_; }
    QPlainTextEdit* readmeEdit() const { return readme_; }
    // What the fields say (the identifier is left to the library).
    SkinDescription description() const;

    // Shows the dialog; the description when the user confirms.
    static std::optional<SkinDescription> Execute(QWidget* parent, const QImage& capture);

private:
    QLineEdit* name_;
    QLineEdit* author_;
    QComboBox* category_;
    QDateTimeEdit* time_;
    QPlainTextEdit* readme_;
};
