#pragma once
// A batch's input file read into one text and cut into records by its input type: marker pairs
// for the tagged and sectioned types, fixed-length slices for the fixed-record type. Records are
// kept as positions into the text and cut out one at a time.

#include "batch/ClientData.h"

#include <QList>
#include <QString>
#include <optional>

class cBatchConfig;

// The records of a text: 1-based character positions, both ends inclusive; record k (from 1)
// runs from starts[k - 1] to ends[k - 1].
struct RecordPositions {
    QList<qint32> starts;
    QList<qint32> ends;
};

// Reads the batch's input file (INPUTPATH, "\" unless it ends in one, INPUTFILE) whole into
// `text`. A type-1 text that lacks a data marker is scrambled and is unscrambled; a text that
// cannot be unscrambled raises the scrambler's run-time error 9. True on failure: a missing,
// unreadable or empty file.
bool ReadInputFile(const cBatchConfig& config, qint32 batchIndex, qint32 inputType, qint32 recordLength,
                   QString& inputPath, QString& text);

// Reads a whole file. Type 3 is read as bytes, one character per byte of the ANSI code page;
// any other type as lines of ANSI text, each (the last one too) ending in CR LF, where CR LF or
// a lone LF ended a line in the file. `failed` is true for a missing, unreadable or empty file;
// nothing is raised. `recordLength` is not used.
void ReadFileText(const QString& path, QString& text, qint32 inputType, qint32 recordLength, bool& failed);

// True when the text does not hold both "<DATA>" and "</DATA>" (exactly, case-sensitive).
bool LacksDataMarkers(const QString& text);

// The first "<TANDREL " opening tag of a type-1 text up to its ">", or empty text.
QString FindWrapperElement(const QString& text);

// The records of a text of that input type; nothing for an input type outside 1 to 4. Markers are
// found without regard to case. A record length above 0 splits types 3 and 4 (4 except for the
// client code Dov) into fixed-length records with `separatorLength` characters between them.
std::optional<RecordPositions> SplitRecords(const QString& text, qint32 inputType, qint32 recordLength,
                                            qint32 separatorLength,
                                            const QString& clientCode = ClientData::ClientCode);

// Record k (from 1) as cut from the text; for the client code Dov and input type 4 wrapped in
// the link-file element.
QString RecordText(const QString& text, const RecordPositions& records, qint32 k, qint32 inputType,
                   const QString& clientCode = ClientData::ClientCode);
