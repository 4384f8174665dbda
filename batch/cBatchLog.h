#pragma once
// The run log of the batch processor: one text file, opened once per run for appending, to which
// the run writes whole lines. Every line reaches the file as it is written, so a run that ends
// abruptly keeps each line it wrote; a signal that ends the run writes its own (RunSignals).

#include <QFile>
#include <QString>

class cBatchLog {
public:
    // Opens the named file for appending, creating it when missing; an empty name means
    // "Batch.log", a relative one lies in the current folder. While a log is open this does
    // nothing. Raises a run-time error when the file cannot be opened.
    void OpenLog(const QString& fileName);
    // Writes the text and CR LF in the ANSI code page. Raises a run-time error when no log is
    // open or the line cannot be written whole.
    void WriteLog(const QString& text);
    void CloseLog();
    // Deletes "Batch.log" in the current folder; raises 53 when there is none.
    void DeleteLog();

private:
    QFile file_;
};
