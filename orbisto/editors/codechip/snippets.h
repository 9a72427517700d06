// The user's snippet collection <app>CodeCollect.xml: one collect element per snippet, its name in
// lower case and its code as text. Each call loads the file and, when it changes it, saves it
// whole (keeping its encoding; a new file is UTF-8). Not thread-safe.
#pragma once

#include "orbisto/editors/codechip/chiptree.h"

#include <QString>
#include <optional>

inline constexpr char kCodeCollectFile[] = "CodeCollect.xml";

// "脚本收藏夹" (ntType) with one node per snippet (caption = name, syntax = name + "();",
// ntItemActionCollect); nullopt when the file does not exist or cannot be read.
std::optional<TChipNode> collectionNode(const QString& path);

// The code of the first snippet whose name equals caption, letter case ignored; nullopt when none.
std::optional<QString> snippetCode(const QString& path, const QString& caption);

// Stores code under the lower-cased name: replaces the code of the snippet of that name or
// appends one; creates the file when it is missing. False with error when the file is broken or
// could not be written; it is then unchanged.
bool collectSnippet(const QString& path, const QString& name, const QString& code, QString* error);

// Deletes the first snippet whose lower-cased name equals the lower-cased caption and saves the
// file; *deleted says whether there was one (nothing is written otherwise). False with error when
// the file could not be read or written.
bool deleteSnippet(const QString& path, const QString& caption, bool* deleted, QString* error);
