// The dialog "请选择分类" that asks which resource category dropped files go to. UI thread only.
#pragma once

#include "orbisto/core/import/resourceimport.h"

#include <QDialog>
#include <optional>

class QButtonGroup;

class TFormSelectCategory : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectCategory(QWidget* parent = nullptr);
    ResourceCategory category() const;

    // Asks; nullopt when the user cancels.
    static std::optional<ResourceCategory> ask(QWidget* parent);

private:
    QButtonGroup* choices_;
};
