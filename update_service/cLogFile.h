#pragma once
// The batch update service's HTML update log: one appended line per step of the run, which a
// browser shows as headed paragraphs. Each entry opens, appends to and closes the file, so an
// entry is on disk when WriteLog returns and nothing stays open between entries.

#include <QDateTime>
#include <QString>
#include <functional>

class cLogFile {
public:
    using Clock = std::function<QDateTime()>;

    // The program's folder and "NoInitRUZ.Log" until Initialize; `clock` gives the local time
    // for the file name and the headings.
    explicit cLogFile(Clock clock = &QDateTime::currentDateTime);

    // Makes the folder (one level) when missing and takes it, trimmed and ending in "\", as the
    // log folder (sFilePath receives that form). The file is LatestLog of the client code's
    // provider key when that is a plain file name, else "RUZ_" and the time ("yyyymmdd_hhnnss")
    // and ".htm". Raises a run-time error when the folder is empty or cannot be made.
    void Initialize(QString& sFilePath, const QString& clientCode);

    QString FilePath() const { return filePath_; }
    QString FileName() const { return fileName_; }
    void setFileName(const QString& vData) { fileName_ = vData; }
    QString FullFileName() const { return filePath_ + fileName_; }
    // Kept for the property; nothing acts on it.
    qint16 DaysToKeep() const { return daysToKeep_; }
    void setDaysToKeep(qint16 vData) { daysToKeep_ = vData; }

    // Appends one entry in the ANSI code page, ended by CR LF: a heading ("<h3>", the date and
    // time in the user's locale, "</h3>", the message) when bNewFlag, else the message alone when
    // bSameLine, else a paragraph ("<p>", the message). "&", "<" and ">" in the message are
    // escaped. A failure loses this entry only, silently.
    void WriteLog(const QString& strMessage, bool bNewFlag, bool bSameLine) const;

    // LatestLog of the kept client code's provider key: the file name, or the empty text.
    // Neither reports its result.
    void SaveRegistry() const;
    void ClearRegistry() const;

private:
    QString entryLine(const QString& message, bool bNewFlag, bool bSameLine) const;

    Clock clock_;
    QString fileName_;
    QString filePath_;
    QString clientCode_;
    qint16 daysToKeep_ = -1;
};
