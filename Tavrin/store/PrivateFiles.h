#pragma once

#include <QString>

#include "Basalt/Result.h"

namespace Tavrin {

// Folders and files that hold what the user read and who they are: the store, the picture cache,
// the settings. Only the user may read them (folders 0700, files 0600), whatever the umask, and
// ones an earlier version left readable by others are narrowed when the program starts.
class PrivateFiles {
public:
    // Creates the folder and any missing parent as private folders; an existing folder loses its
    // group and other permissions.
    static Basalt::Result<Basalt::Unit, QString> makeFolder(const QString& path);
    // Creates an empty private file when there is none (in a private folder when that is
    // missing; an existing folder is left as it is); an existing file loses its group and other
    // permissions. Programs that write the file in place, or replace it with a copy of its
    // permissions, keep it private.
    static Basalt::Result<Basalt::Unit, QString> makeFile(const QString& path);
    // Takes the group and other permissions from the folder and from everything below it.
    // Symbolic links are neither followed nor changed.
    static Basalt::Result<Basalt::Unit, QString> narrowTree(const QString& path);
    // Takes the group and other permissions from one file or folder, when it exists.
    static Basalt::Result<Basalt::Unit, QString> narrow(const QString& path);
};

}  // namespace Tavrin
