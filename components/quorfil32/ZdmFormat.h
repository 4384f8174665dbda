#pragma once
// The form file format ".zdm" version 1: UTF-8 XML, lengths in twips.

#include "components/quorfil32/Form.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace quorfil {

ReadResult readZdm(const QByteArray& data);
// The file's bytes; a form read from these bytes writes them again unchanged. None when the form
// holds text that a form file cannot carry.
std::optional<QByteArray> writeZdm(const FormData& form);

// The text without what a form file cannot carry: control characters other than tab and line
// feed, the non-characters U+FFFE and U+FFFF, and surrogates that are not part of a pair.
QString storableText(const QString& text);

}  // namespace quorfil
