/*
 * Builds three modal questions and hands back the answers as plain values. The two form dialogs
 * share one button row, whose buttons end exec() with Accepted or Rejected; the caller then reads
 * the answer from the dialog object, which must still exist. The file question runs its dialog
 * itself and returns only a path. The entered text is passed on as typed, without a check.
 */
#include "orbisto/app/tour/tourdialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The box has no parent yet. Adding it to the dialog's layout gives it one, so each caller has to
// do that.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

TFormNewContextMenu::TFormNewContextMenu(QWidget* parent)
    : QDialog(parent), caption_(new QLineEdit), onclick_(new QComboBox)
{
    setObjectName(QStringLiteral("FormNewContextMenu"));
    setWindowTitle(QStringLiteral("New Contextmenu"));
    caption_->setObjectName(QStringLiteral("edtCaption"));
    onclick_->setObjectName(QStringLiteral("cbOnClick"));
    onclick_->setEditable(true);
    // Text typed into the editable box is not added to its list. currentText() still returns it,
    // so onclick() gives typed text and a picked entry alike.
    onclick_->setInsertPolicy(QComboBox::NoInsert);
    onclick_->setMinimumWidth(260);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("显示文字"), caption_);
    form->addRow(QStringLiteral("点击事件"), onclick_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

QString TFormNewContextMenu::caption() const
{
    return caption_->text();
}

QString TFormNewContextMenu::onclick() const
{
    return onclick_->currentText();
}

TFormSecuritySetup::TFormSecuritySetup(QWidget* parent)
    : QDialog(parent),
      text_(new QLineEdit),
      crossDomain_(new QRadioButton(QStringLiteral("crossdomainxml "))),
      allowDomain_(new QRadioButton(QStringLiteral("allowdomain ")))
{
    setObjectName(QStringLiteral("FormSecuritySetup"));
    setWindowTitle(QStringLiteral("Security Setup"));
    text_->setObjectName(QStringLiteral("edtSecurity"));
    text_->setMinimumWidth(300);
    crossDomain_->setObjectName(QStringLiteral("rbCrossDomain"));
    allowDomain_->setObjectName(QStringLiteral("rbAllowDomain"));
    // The two buttons exclude each other because the layout makes both children of this dialog;
    // kind() therefore has to look at only one of them.
    allowDomain_->setChecked(true);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(crossDomain_);
    kinds->addWidget(allowDomain_);
    kinds->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(kinds);
    layout->addWidget(okCancel(this));
}

QString TFormSecuritySetup::text() const
{
    return text_->text();
}

TSecurityKind TFormSecuritySetup::kind() const
{
    return crossDomain_->isChecked() ? TSecurityKind::CrossDomain : TSecurityKind::AllowDomain;
}

QString chooseIncludeFile(QWidget* parent, const QString& projectDir)
{
    // The dialog lives on the stack, and the combo box and label added below are its children, so
    // they go with it on return.
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgInclude"));
    // Qt's own dialog, so that the encoding choice can sit below the file name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(projectDir);
    dialog.setNameFilter(QStringLiteral("spheon XML Files (*.xml)"));
    // A name typed without an ending gets this one: "menu" is looked up as "menu.xml".
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    auto* encoding = new QComboBox(&dialog);
    encoding->setObjectName(QLatin1String(kIncludeEncodingList));
    encoding->addItems({"ANSI", "ASCII", "Unicode", "Unicode Big Endian", "UTF-8", "UTF-7"});
    encoding->setCurrentText(QStringLiteral("UTF-8"));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // Read once, before anything is added: with 4 rows both widgets go into row 4, whereas a
        // second rowCount() after the label would give 5.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QStringLiteral("编码："), &dialog), row, 0);
        grid->addWidget(encoding, row, 1);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}
