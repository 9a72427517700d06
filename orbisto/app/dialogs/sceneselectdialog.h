// The scene selection dialog "请选择...": the groups of the open project (and, where offered, its 3D
// objects and giga images) on the left, their items with small pictures on the right; returns the
// chosen group path and item path. UI thread only.
#pragma once

#include "orbisto/app/prompts.h"
#include "orbisto/editors/dialogs/sceneselect.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmSceneSelect : public QDialog {
    Q_OBJECT
public:
    TfrmSceneSelect(const QString& projectDir, Prompts prompts, QWidget* parent = nullptr);

    // Fills the group tree and shows the first group's items. False with error when the project's
    // group list cannot be read.
    bool load(bool scenesOnly, QString* error);

    // groupName: the current path prefix ("Scene/<G>/", "Object/", ...); sceneName: the chosen
    // item's path (empty until a row is chosen, and "确定" stays off until then).
    const QString& groupName() const { return groupName_; }
    const QString& sceneName() const { return sceneName_; }
    QTreeWidget* groupTree() const { return groups_; }
    QTreeWidget* itemList() const { return items_; }

    // Opens the dialog modally. True with the group path and item path when the user chose an
    // item; false when cancelled or when the project could not be read (reported through prompts).
    static bool Execute(QWidget* parent, const QString& projectDir, bool scenesOnly, const Prompts& prompts,
                        QString* groupPath, QString* itemPath);

private:
    void groupChanged(QTreeWidgetItem* current);
    void itemChanged(QTreeWidgetItem* current);

    QString projectDir_;
    Prompts prompts_;
    QList<TSceneGroupData> roots_;
    QString groupName_, sceneName_;
    QTreeWidget* groups_;
    QTreeWidget* items_;
    QLabel* path_;
    QPushButton* ok_;
};
