// The dialog "选择图片": the project's pictures in a list, the clicked one shown beside it; a
// double-click or "确定" picks it. UI thread only.
#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QDialogButtonBox;
class QListWidget;
class TPicturePanel;

class TFormSelectPicture : public QDialog {
    Q_OBJECT
public:
    // pictures: paths relative to projectDir (which ends in "/").
    TFormSelectPicture(const QString& projectDir, const QStringList& pictures, QWidget* parent = nullptr);
    // projectDir + the chosen relative path; empty while none is chosen.
    QString chosenPath() const;
    QListWidget* list() const { return list_; }

    // Asks; nullopt when the user cancels.
    static std::optional<QString> choose(QWidget* parent, const QString& projectDir, const QStringList& pictures);

private:
    QString projectDir_;
    QListWidget* list_;
    TPicturePanel* preview_;
    QDialogButtonBox* buttons_;
};
