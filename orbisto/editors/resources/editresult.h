// What a command of the resource and style editors did, and what the user is to be told. Refused:
// the user is shown message and nothing changed. Failed: message is the error; documents and
// files are as they were before the command.
#pragma once

#include <QString>

enum class EditStatus { Done, Unchanged, Refused, Failed };

struct EditResult {
    EditStatus status = EditStatus::Unchanged;
    QString message;

    bool done() const { return status == EditStatus::Done; }
    static EditResult ok() { return {EditStatus::Done, QString()}; }
    static EditResult refused(const QString& message) { return {EditStatus::Refused, message}; }
    static EditResult failed(const QString& error) { return {EditStatus::Failed, error}; }
};
