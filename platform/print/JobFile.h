#pragma once
// The file of a folder printer's job: written under a temporary name in the printer's folder and
// put in place under the job's name only when it is whole, never replacing another file.

#include <QString>
#include <memory>

class QFileDevice;

namespace print {

// A new, open, hidden temporary file in the folder (removed again unless delivered), with the
// mode a report file gets (0666 less the umask); null, with the folder and the system's reason in
// `error`, when it cannot be created.
std::unique_ptr<QFileDevice> openJobFile(const QString& hostFolder, QString* error);
// Makes sure every byte reached the disk, then gives the file the first free name of
// "<stem>.<ext>", "<stem>-2.<ext>", "<stem>-3.<ext>" ... (from `fileName`, "<stem>.<ext>") in
// the folder. False, with the file removed and the file and the system's reason in `error`, when
// it is not whole or cannot be named.
bool deliverJobFile(QFileDevice& file, const QString& hostFolder, const QString& fileName, QString* error);

}  // namespace print
