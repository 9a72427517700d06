// The small dialogs of the tour property tree's "添加" command: a new custom context-menu item,
// a new security entry, and the file dialog that picks an XML file to include. UI thread only.
#pragma once

#include "orbisto/editors/tour/tourdocument.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;

// "New Contextmenu": the caption ("显示文字") and the onclick text ("点击事件") of a new item.
class TFormNewContextMenu : public QDialog {
    Q_OBJECT
public:
    explicit TFormNewContextMenu(QWidget* parent = nullptr);
    QLineEdit* captionEdit() const { return caption_; }
    QComboBox* onclickList() const { return onclick_; }
    QString caption() const;
    QString onclick() const;

private:
    QLineEdit* caption_;
    QComboBox* onclick_;
};

// "Security Setup": a URL or domain and whether it is a cross-domain policy file or an allowed
// domain (the latter preselected).
class TFormSecuritySetup : public QDialog {
    Q_OBJECT
public:
    explicit TFormSecuritySetup(QWidget* parent = nullptr);
    QLineEdit* textEdit() const { return text_; }
    QRadioButton* crossDomainButton() const { return crossDomain_; }
    QRadioButton* allowDomainButton() const { return allowDomain_; }
    QString text() const;
    TSecurityKind kind() const;

private:
    QLineEdit* text_;
    QRadioButton* crossDomain_;
    QRadioButton* allowDomain_;
};

// The file dialog of a new include: opens in the project folder, shows "spheon XML Files" (*.xml),
// and offers an encoding choice (UTF-8 preselected) that changes nothing. The chosen existing
// file, or empty when cancelled.
QString chooseIncludeFile(QWidget* parent, const QString& projectDir);
// Object name of that dialog's encoding list, for whoever needs to find it.
inline constexpr char kIncludeEncodingList[] = "cbEncoding";
