// The tiler's scratch configuration tmp.config, made from a template of the application folder
// for one run. It goes into <app>Command/ when that folder is writable; an installed, read-only
// application folder gets a temporary folder of its own instead. UI thread.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class ScratchConfig {
public:
    enum class Status { Written, NotDeleted, Failed };

    explicit ScratchConfig(const QString& appDir);

    // Reads <app>Command/<templateName>, replaces every "#PATH#" with itemPath and writes the text
    // as tmp.config in the template's encoding. NotDeleted when an old <app>Command/tmp.config
    // cannot be removed; Failed with error when the template cannot be read or the file written.
    Status write(const QString& templateName, const QString& itemPath, QString* error);

    // What the tiler's command line names: "tmp.config", or the full path of the temporary copy.
    const QString& argument() const { return argument_; }

private:
    QString commandDir_;
    QString argument_;
    std::unique_ptr<QTemporaryDir> temporary_;
};

// The message when an old tmp.config cannot be removed.
QString scratchNotDeletedText();

// A configuration's text for a file outside commandDir: its relative template and include paths
// made absolute against commandDir, where the tiler would otherwise have looked for them.
QString relocatedConfigText(const QString& text, const QString& commandDir);
