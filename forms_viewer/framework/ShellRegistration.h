#pragma once
// What a document program registers with the desktop: its file type in the registry store
// (type, extension, icon, the shell's open, print and print-to commands, which reach the
// running program as "/dde" requests), its document-server class, and, for the desktop's own
// launchers, a desktop entry, a MIME type and icons in the user's data folder.

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace shellreg {

struct FileType {
    QString program;       // the program's absolute path
    QString appName;       // "ZoViewerSvr": the desktop entry, its icon
    QString fileTypeId;    // "ZoViewerSvr.Document"
    QString fileTypeName;  // "ZoView Document"
    QString extension;     // ".zdm"
    QString mimeType;      // "application/x-zoview-document"
    QByteArray appIcon;    // PNG images
    QByteArray documentIcon;
};

// The store's file type and the extension (taken only when it names no other type), then the
// desktop's files where they are missing or different, whose databases are then brought up to
// date when their tools are on PATH. False when a store or file write failed.
bool registerFileType(const FileType& type);
// The document-server class: HKCR\<type>\CLSID, HKCR\CLSID\{…} with ProgID, LocalServer32,
// DefaultIcon and DocObject. False when a write failed.
bool registerServer(const FileType& type, const QUuid& classId);
// Removes all of the above (the extension only when it names this type); false when not all
// of it could be removed.
bool unregisterAll(const FileType& type, const QUuid& classId);

}  // namespace shellreg
