#pragma once
// The stream a document or item stores itself to or loads itself from.

#include <QDataStream>

class CArchive {
public:
    enum Mode { load, store };

    CArchive(QIODevice* file, Mode mode) : m_stream(file), m_nMode(mode) {}

    bool IsStoring() const { return m_nMode == store; }
    QDataStream& GetStream() { return m_stream; }

private:
    QDataStream m_stream;
    Mode m_nMode;
};
