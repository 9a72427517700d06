// What the commands of orbisto-cli share: the parsed arguments, printing, and finding the project
// and group an argument names.
#pragma once

#include <QString>
#include <QStringList>
#include <map>

struct Args {
    bool help = false;  // --help, -help or -h anywhere an option may stand
    QString app;        // the application folder, with "/"
    QStringList positional;
    std::map<QString, QString> options;  // --name value; flags with an empty value
};

void print(const QString& line);
// Prints "orbisto-cli: message" on standard error; returns the exit code 1.
int fail(const QString& message);
// The same followed by the usage text.
int usageError(const QString& message);
QString option(const Args& args, const char* name, const QString& fallback = QString());
// True when the flag (--force, --json) was given.
bool hasOption(const Args& args, const char* name);

// PROJECT as given: a project folder, or the name of one below <app>Projects/. False with error
// when neither holds tour.xml. folder receives the project folder with "/".
bool findProject(const Args& args, const QString& project, QString* folder, QString* error);
// GROUP as given: a group's folder name, else its caption. False with error when the project has
// no such group or the caption is not unique.
bool findGroup(const QString& projectDir, const QString& group, QString* name, QString* error);

int importCommand(const Args& args);
int importContentCommand(const Args& args, bool giga);
int importResourceCommand(const Args& args);
int multiresCommand(const Args& args);
int serveCommand(const Args& args);
int checkCommand(const Args& args);
int skinsCommand(const Args& args);
int useSkinCommand(const Args& args);
