// The cube patch dialog "补天修地": the top or bottom face of a scene, exported to a JPEG for
// retouching and imported back. "确定" keeps an import, "取消" (or closing) puts the face back.
// UI thread only.
#pragma once

#include "orbisto/app/prompts.h"
#include "orbisto/editors/dialogs/cubepatch.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TFrmModifyUpDown : public QDialog {
    Q_OBJECT
public:
    // ScenePath: the scene folder; PicType: udtUp or udtDown.
    TFrmModifyUpDown(const QString& ScenePath, TUpDownType PicType, Prompts prompts, QWidget* parent = nullptr);

    const QString& FN() const { return patch_.faceFile(); }

    void btnExportClick();
    void btnImportClick();
    void done(int result) override;

    // Opens the dialog modally; true when it was closed with "确定" (the face may have changed).
    static bool Execute(QWidget* parent, const QString& ScenePath, TUpDownType PicType, const Prompts& prompts);

private:
    void showFace(const QString& note = QString());

    CubePatch patch_;
    Prompts prompts_;
    QLabel* picture_;
    QLabel* info_;
    QPushButton* export_;
};
