/*
 * Carries out the run-time parts of MsgBox, DelDir and RegDelKey that need more than one library
 * call.
 */
#include "script_engine/commands/CommandActions.h"

#include "platform/fs/Drives.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/ScriptTitle.h"
#include "script_engine/FileRoutines.h"
#include "script_engine/FolderActions.h"
#include "script_engine/RefusedWrites.h"


void ShowScriptMessage(const QString& text)
{
    ui::messageBox({ScriptTitle, text, ui::Buttons::Ok, ui::Icon::None});
}

void DeleteFolderAtRunTime(const QString& folder)
{
    const QString noted = fs::currentFolder();
    if (DirExists(folder)) {
        fs::changeDrive(folder.at(0));
        fs::changeFolder(folder);
        DeleteTreeChecked(folder);
    }
    // The folder noted before is restored whether or not the target existed; its first character
    // is taken as the drive.
    fs::changeDrive(noted.at(0));
    fs::changeFolder(noted);
}

void DeleteOneRegKey(const QString& keyPath)
{
    CheckWriteRights(registry::deleteKey(registry::HKEY_LOCAL_MACHINE, keyPath), registry::HKEY_LOCAL_MACHINE, keyPath);
}
