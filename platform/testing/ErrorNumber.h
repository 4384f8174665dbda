#pragma once
// For tests: the number of the run-time error that a call raises, 0 when it raises none.

#include "platform/error/RuntimeError.h"

namespace testing_support {

template <typename Call>
int errorOf(Call call)
{
    try {
        call();
    } catch (const rt::RuntimeError& error) {
        return error.number();
    }
    return 0;
}

}  // namespace testing_support
