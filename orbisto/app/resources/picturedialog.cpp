/*
 * Lets the user pick one picture from a list of relative paths, with a preview of the current row.
 * The list's current row is the only state: the preview, the OK button and chosenPath all follow
 * it. choose wraps the whole exchange, running the dialog modally and returning a full path or
 * nothing.
 */
#include "orbisto/app/resources/picturedialog.h"

#include "orbisto/app/resources/picturepanel.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormSelectPicture::TFormSelectPicture(const QString& projectDir, const QStringList& pictures, QWidget* parent)
    : QDialog(parent),
      projectDir_(projectDir),
      list_(new QListWidget),
      preview_(new TPicturePanel),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setObjectName(QStringLiteral("FormSelectPicture"));
    setWindowTitle(QStringLiteral("选择图片"));
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Nothing is current at first; the row handler below enables the button once a row is.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
    list_->addItems(pictures);
    list_->setMinimumWidth(220);

    auto* left = new QVBoxLayout;
    if (pictures.isEmpty()) {
        // Nothing to choose yet: say where pictures come from.
        auto* hint = new QLabel(QStringLiteral("项目中还没有图片素材。\n请先把图片拖入“资源”中的“图片素材”。"));
        hint->setWordWrap(true);
        left->addWidget(hint);
    }
    left->addWidget(list_, 1);
    auto* row = new QHBoxLayout;
    row->addLayout(left);
    row->addWidget(preview_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(buttons_);
    resize(640, 420);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int r) {
        buttons_->button(QDialogButtonBox::Ok)->setEnabled(r >= 0);
        // The list has already moved its current item when this signal comes, so chosenPath names
        // the new row.
        if (r >= 0)
            preview_->showPicture(chosenPath());
        else
            preview_->clear();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString TFormSelectPicture::chosenPath() const
{
    const QListWidgetItem* item = list_->currentItem();
    // Joined without a separator, which is why projectDir must end in a slash: "D:/tour/" and
    // "media/a.png" give "D:/tour/media/a.png".
    return item ? projectDir_ + item->text() : QString();
}

std::optional<QString> TFormSelectPicture::choose(QWidget* parent, const QString& projectDir,
                                                  const QStringList& pictures)
{
    TFormSelectPicture dialog(projectDir, pictures, parent);
    // An accepted dialog without a current row counts as cancelled, so callers never get an empty
    // path.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenPath().isEmpty()) return std::nullopt;
    return dialog.chosenPath();
}
