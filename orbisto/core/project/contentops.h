// 3D objects and giga images: their index files object/Objects.xml and gigaimage/GigaImages.xml
// kept in step with their folders. A missing or broken index file ends an operation with an
// error and nothing written; all return false with error set on failure. Reentrant.
#pragma once

#include "orbisto/core/project/layout.h"
#include "orbisto/core/project/sceneops.h"

#include <QList>
#include <QString>

// Appends an objectitem or gigaitem per item (order = count + 1), sorts and saves the index.
bool recordImportedContent(const QString& projectDir, TContentFlag kind, const QList<NewItem>& items, QString* error);

// Deletes object/<S>/ or gigaimage/<S>/, then its item; the rest are renumbered 1..n and the index
// saved. When the folder cannot be removed nothing else changes.
bool DeleteFocusedContent(const QString& projectDir, TContentFlag kind, const QString& name, QString* error);
