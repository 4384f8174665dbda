#pragma once
// tandrel-regsvr [/u] [/s] LIBRARY: registers (or with /u unregisters) a component library
// through its own exports; /s writes nothing. Gives the exit status: 0 done, 1 failed, 2 usage.
// tandrel-regsvr --help writes the usage to standard output.

#include <QStringList>

namespace regsvr {

int run(const QStringList& arguments);

}  // namespace regsvr
