#pragma once
// Why a GET gave no file, in words for people and logs.

#include "platform/http/HttpGet.h"

#include <QString>

namespace http {

// "the server answered with status 404", "no complete answer within 60 s", "no answer: Connection
// refused", "more than 16777216 bytes"; empty for a 200 answer taken whole.
QString failureText(const Result& result, const Limits& limits);

}  // namespace http
