#pragma once
// Text routines that the parser, start-up and the command actions share.

#include <QString>

// Quote stripping, which every routine applies to a name, is text::withoutQuotes.
// "$(NAME)" or "$(NAME" gives "NAME"; a reference of three characters or fewer gives "".
QString StripMacroBrackets(const QString& reference);
// Replaces every occurrence of findText, ignoring case; text brought in by a replacement is
// never searched again in the same call.
QString ReplaceText(const QString& text, const QString& findText, const QString& replacement);
