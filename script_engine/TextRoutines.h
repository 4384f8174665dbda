#pragma once
// Text routines that the parser, start-up and the command actions share.

#include <QString>

// True when the text has at least two characters and both its first and last are a double quote.
bool IsQuoted(const QString& text);
// The text without its first and last characters (call only when IsQuoted is true).
QString StripQuotes(const QString& text);
// Quote stripping as every routine applies it to a name: StripQuotes when IsQuoted, else the name.
QString StripQuotesIfQuoted(const QString& name);
// "$(NAME)" or "$(NAME" gives "NAME"; a reference of three characters or fewer gives "".
QString StripMacroBrackets(const QString& reference);
// Replaces every occurrence of findText, ignoring case; text brought in by a replacement is
// never searched again in the same call.
QString ReplaceText(const QString& text, const QString& findText, const QString& replacement);
