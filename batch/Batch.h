#pragma once
// The program KVBatch: its start-up (Main, which runs every batch once), its command line and the
// number conversion that the run uses for the configuration's numbers.
//
//   KVBatch                    runs every batch once and ends
//   KVBatch /RegServer         records JubKVBatch.cBatch in the store (the program as its server)
//   KVBatch /UnregServer       removes it
//   KVBatch --help             the usage, on standard output
//
// "-Embedding" (a start by the component system) is accepted and ignored.

#include <QString>
#include <QStringList>

namespace Batch {

// Exit statuses of the program.
inline constexpr int ExitSucceeded = 0;
inline constexpr int ExitBatchFailed = 1;    // the configuration could not be loaded, or a batch failed
inline constexpr int ExitRunEnded = 2;       // an error ended the run; also a command line not understood

// Creates a cBatch and runs it. An error that ends the run is shown in a message box captioned
// "KVBatch". Gives the exit status.
int Main();

// `arguments` starts with the program's name. Gives the exit status.
int KVBatchMain(const QStringList& arguments);

// 0 for empty text and for exactly one blank; otherwise the text as a 32-bit whole number
// (raises 13 when it is none, 6 when it is out of range).
qint32 ToLong(const QString& text);

}  // namespace Batch
