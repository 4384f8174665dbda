#pragma once
// Forms made from other documents: printed-report text (".out") and rich text (".rtf"). An
// imported form has no fields: letter portrait pages of monospaced labels, one a line.

#include "components/quorfil32/Form.h"

#include <QByteArray>

namespace quorfil {

// Windows-1252 text; a page ends at a form feed (none after the last) or after 60 lines.
ReadResult importOut(const QByteArray& data);
// Rich text beginning with "{\rtf": its text with paragraph and page breaks.
ReadResult importRtf(const QByteArray& data);

}  // namespace quorfil
