#pragma once
// The form file format ".zdm" version 1: UTF-8 XML, lengths in twips.

#include "components/quorfil32/Form.h"

#include <QByteArray>

namespace quorfil {

ReadResult readZdm(const QByteArray& data);
// The file's bytes; a form read from these bytes writes them again unchanged.
QByteArray writeZdm(const FormData& form);

}  // namespace quorfil
